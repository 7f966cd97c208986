// MainWindow: the login view, the startup password gate and its reset.
#include "CodePage.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "Dialogs.h"
#include "Util.h"
#include "WindowMessages.h"

// A stored password counts only from 3 bytes on.
static bool hasStartPassword(const QByteArray &p) { return p.size() >= 3; }

void MainWindow::showLogin()
{
    if (!m_created) return;
    if (m_login->noPasswordNextTime()) {
        openAccountView();
        return;
    }
    if (m_sealed || hasStartPassword(m_startPassword) || m_login->isLocked())
        m_login->maskPassword();
    else
        m_login->askForFirstPassword();
    m_login->focusPassword();
}

void MainWindow::logIn()
{
    if (m_mainOpen || !m_created) return;
    const QByteArray t = trimBytes(m_login->password());
    const bool stored = hasStartPassword(m_startPassword);

    if (m_sealed) {
        // The file itself says whether the password is right.
        if (t.isEmpty()) {
            showWarning(WindowMessages::enterPassword());
            m_login->focusPassword();
            return;
        }
        openSealedAccounts(t);
        return;
    }

    if (stored && t != m_startPassword) {
        if (t.isEmpty()) {
            showWarning(WindowMessages::enterPassword());
            m_login->focusPassword();
            return;
        }
        showWarning(WindowMessages::passwordMismatch());
        refuseLogin();
        return;
    }

    if (m_login->noPasswordNextTime()) {
        openAccountView();
        WindowSettings::writeNoPasswordNextTime(*m_configStore);
        m_configStore->updateFile();
        return;
    }

    WindowSettings::clearNoPasswordNextTime(*m_configStore);
    if (stored) {
        openAccountView();
    } else if (t.size() >= 3) {
        if (!confirmFirstPassword(t)) return;
        WindowSettings::writeStartPassword(*m_configStore, t);
        // From now on the session has a startup password: the sealing and the lock are offered.
        m_startPassword = t;
        openAccountView();
    } else {
        showWarning(WindowMessages::passwordTooShort());
        m_login->focusPassword();
    }
}

bool MainWindow::takePassword(const QString &typed, QByteArray *bytes, QString *why)
{
    QByteArray raw;
    const bool fits = Platform::toCodePage(typed, &raw);
    bool control = false;
    for (const char c : std::as_const(raw))
        if (uchar(c) < 0x20 || uchar(c) == 0x7f) control = true;
    if (!fits || control) {
        *why = fits ? WindowMessages::controlCharRefused() : WindowMessages::charRefused(Platform::firstRefusedChar(typed));
    } else if (raw.size() > SectionStore::MaxScrambledBytes) {
        *why = WindowMessages::passwordTooLong();
    } else {
        *bytes = trimBytes(raw);
        if (bytes->size() < 3) *why = WindowMessages::passwordTooShort();
    }
    SealedFile::wipe(raw);
    if (why->isEmpty()) return true;
    SealedFile::wipe(*bytes);
    return false;
}

bool MainWindow::confirmFirstPassword(const QByteArray &first)
{
    // The login field shows the first entry in clear; a slip there would
    // still become the only way in, so the same keys are asked for once more.
    QString again;
    const bool answered =
        Dialogs::askPassword(this, WindowMessages::confirmPasswordPrompt(), QString::fromUtf8(caption), again);
    QByteArray second;
    QString why;
    const bool same = answered && takePassword(again, &second, &why) && second == first;
    again.fill(QChar(u' '));
    SealedFile::wipe(second);
    if (same) return true;
    if (answered) {
        // Either entry may hold the slip: the user starts over.
        showWarning(WindowMessages::firstPasswordsDiffer());
        m_login->clearPassword();
    }
    m_login->focusPassword();
    return false;
}

void MainWindow::refuseLogin()
{
    // At the start a wrong password ends the program. At the lock it would
    // take the page's unsaved input with it: the lock view stays instead.
    if (m_login->isLocked()) {
        m_login->clearPassword();
        m_login->focusPassword();
        return;
    }
    m_endStatus = 1;
    close();
}

void MainWindow::resetStartPassword()
{
    if (!m_configStore) return;
    // Sealed, the reset changes the password: it says so.
    const Dialogs::Answer answer = Dialogs::ask(this, m_sealed ? WindowMessages::changePasswordQuestion() : WindowMessages::resetPasswordQuestion(),
                                                QString::fromUtf8(caption),
                                                Dialogs::BoxIcon::Question, Dialogs::Answer::No);
    if (answer == Dialogs::Answer::No) return;
    if (m_sealed) {
        // Dropping the password would leave nothing to open the accounts
        // with: the file is sealed anew with the new one instead.
        resealWithNewPassword();
        return;
    }
    WindowSettings::forgetStartPassword(*m_configStore);
    close();
}
