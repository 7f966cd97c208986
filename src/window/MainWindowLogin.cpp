// MainWindow: the login view, the startup password gate and its reset.
#include "LoginView.h"
#include "MainWindow.h"
#include "Dialogs.h"
#include "Util.h"
#include "WindowMessages.h"

// A stored password counts only from 3 bytes on.
static bool hasStartPassword(const QByteArray &p) { return p.size() >= 3; }

void MainWindow::showLogin()
{
    if (!created) return;
    if (login->noPasswordNextTime()) {
        openAccountView();
        return;
    }
    if (sealed || hasStartPassword(startPassword) || login->isLocked())
        login->maskPassword();
    else
        login->askForFirstPassword();
    login->focusPassword();
}

void MainWindow::logIn()
{
    if (mainOpen || !created) return;
    const QByteArray t = trimBytes(login->password());
    const bool stored = hasStartPassword(startPassword);

    if (sealed) {
        // The file itself says whether the password is right.
        if (t.isEmpty()) {
            showWarning(WindowMessages::enterPassword());
            login->focusPassword();
            return;
        }
        openSealedAccounts(t);
        return;
    }

    if (stored && t != startPassword) {
        if (t.isEmpty()) {
            showWarning(WindowMessages::enterPassword());
            login->focusPassword();
            return;
        }
        showWarning(WindowMessages::passwordMismatch());
        refuseLogin();
        return;
    }

    if (login->noPasswordNextTime()) {
        openAccountView();
        WindowSettings::writeNoPasswordNextTime(*configStore);
        configStore->updateFile();
        return;
    }

    WindowSettings::clearNoPasswordNextTime(*configStore);
    if (stored) {
        openAccountView();
    } else if (t.size() >= 3) {
        WindowSettings::writeStartPassword(*configStore, t);
        // From now on the session has a startup password: the sealing and the lock are offered.
        startPassword = t;
        openAccountView();
    } else {
        showWarning(WindowMessages::passwordTooShort());
        login->focusPassword();
    }
}

void MainWindow::refuseLogin()
{
    // At the start a wrong password ends the program. At the lock it would
    // take the page's unsaved input with it: the lock view stays instead.
    if (login->isLocked()) {
        login->clearPassword();
        login->focusPassword();
        return;
    }
    endStatus = 1;
    close();
}

void MainWindow::resetStartPassword()
{
    if (!configStore) return;
    // Sealed, the reset changes the password: it says so.
    const Dialogs::Answer answer = Dialogs::ask(this, sealed ? WindowMessages::changePasswordQuestion()
                                                             : WindowMessages::resetPasswordQuestion(),
                                      QString::fromUtf8(caption),
                                      Dialogs::BoxIcon::Question, Dialogs::Answer::No);
    if (answer == Dialogs::Answer::No) return;
    if (sealed) {
        // Dropping the password would leave nothing to open the accounts
        // with: the file is sealed anew with the new one instead.
        resealWithNewPassword();
        return;
    }
    WindowSettings::forgetStartPassword(*configStore);
    close();
}
