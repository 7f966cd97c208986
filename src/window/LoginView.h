#pragma once
// The login view: the start password, 「実行」 and the box for starting
// without a password next time. It only asks; the window decides.
#include <QWidget>

class CodePageEdit;
class QCheckBox;
class QLabel;
class QToolButton;

class LoginView : public QWidget {
    Q_OBJECT
public:
    explicit LoginView(QWidget *parent);

    QByteArray password() const;
    bool noPasswordNextTime() const;
    void setNoPasswordNextTime(bool on);
    // The sealed accounts need the password at every start: the box is off and disabled.
    void refuseNoPassword();
    // A stored password exists: the field shows stars.
    void maskPassword();
    // No password is stored yet: the prompt asks for the first one.
    void askForFirstPassword();
    void focusPassword();
    void clearPassword();

signals:
    // Enter in the field or 「実行」.
    void submitted();

private:
    QLabel *prompt;
    CodePageEdit *passwordEdit;
    QToolButton *runButton;
    QCheckBox *noPasswordCheck;
};
