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
    // The lock: the controls centred in the whole window under a line that
    // says it is locked; the prompt always asks for the stored password.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // The key is being derived: a short text, and no input taken meanwhile.
    void setBusy(bool busy);

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    // Enter in the field or 「実行」.
    void submitted();

private:
    void placeControls();

    QLabel *m_lockedLabel;
    QLabel *m_busyLabel;
    bool m_locked = false;
    QLabel *m_prompt;
    CodePageEdit *m_passwordEdit;
    QToolButton *m_runButton;
    QCheckBox *m_noPasswordCheck;
};
