#pragma once
// A password's strength as a coloured bar and a short verdict beside it,
// for the row's password field and the generator. It shows the verdict,
// never the password; the verdict is the bar's accessible description, so a
// screen reader says it.
#include <QWidget>

#include "PasswordStrength.h"

class QLabel;
class QProgressBar;

class StrengthBar : public QWidget {
    Q_OBJECT
public:
    explicit StrengthBar(QWidget *parent = nullptr);

    // The other texts of the account, which the password should not be built from.
    void showStrength(const QString &password, const QStringList &userWords = {});
    void clear();

    PasswordStrength::Level level() const { return m_level; }
    QString verdict() const;

    // "とても弱い" .. "とても強い"; empty for no password.
    static QString verdictOf(PasswordStrength::Level level);

private:
    void showLevel(PasswordStrength::Level level);

    QProgressBar *m_bar;
    QLabel *m_label;
    PasswordStrength::Level m_level = PasswordStrength::Level::Empty;
};
