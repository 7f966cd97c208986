// MainWindow: the accounts sealed with the startup password (the .enc file):
// opening it at the login, writing it, and moving the accounts into and out of it.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CodePage.h"
#include "Dialogs.h"
#include "LineFile.h"
#include "MainWindow.h"
#include "SettingsPage.h"
#include "WindowMessages.h"
#include "Util.h"

static KdfParams &newKeyParams()
{
    static KdfParams params = KdfParams::defaults();
    return params;
}

void MainWindow::setKdfParamsForTests(const KdfParams &params) { newKeyParams() = params; }

QString MainWindow::sealedPathFor(const QString &secPath)
{
    const QFileInfo info(secPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".enc"));
}

// The password's bytes are the code page 932 text the login field holds,
// the same on every system (the field takes only what the code page has).
void MainWindow::openSealedAccounts(const QByteArray &password)
{
    QByteArray file;
    QString error;
    if (!LineFile::readFileBytes(encPathName, &file, &error)) {
        Dialogs::tell(this, error, QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
        endStatus = 1;
        close();
        return;
    }
    SealedFile::OpenResult opened = SealedFile::open(file, SecretBytes::fromBytes(password));
    if (opened.status == SealedFile::Status::WrongPasswordOrDamaged) {
        showWarning(WindowMessages::passwordMismatch());
        endStatus = 1;
        close();
        return;
    }
    if (opened.status != SealedFile::Status::Ok) {
        Dialogs::tell(this, WindowMessages::sealedFileUnopenable(encPathName, opened.status), QString::fromUtf8(caption),
                      Dialogs::BoxIcon::Error);
        endStatus = 1;
        close();
        return;
    }
    sealKey = std::move(opened.key);
    QByteArray text(opened.text.view().data(), opened.text.size());
    opened.text.clear();
    accountStore = sealedStore(text);
    SealedFile::wipe(text);
    if (!Platform::isCodePageText(accountStore->savedText()))
        accountStore->keepOriginalBeforeWrite();
    // Kept for turning the sealing off, when the password goes back into the .ini.
    startPassword = password;
    openAccountView();
}

std::unique_ptr<SectionStore> MainWindow::sealedStore(const QByteArray &text)
{
    return SectionStore::fromBytes(encPathName, text, [this](const QByteArray &plain) {
        const QByteArray bytes = SealedFile::seal(plain, sealKey);
        if (bytes.isEmpty() || !LineFile::writeFileBytes(encPathName, bytes, LineFile::Access::OwnerOnly))
            LineFile::reportWriteError(encPathName);
    });
}

bool MainWindow::writeSealedChecked(const QByteArray &text)
{
    const SecretBytes password = SecretBytes::fromBytes(startPassword);
    SealKey key = SealedFile::newKey(password, newKeyParams());
    if (!key.isValid()) return false;
    const QByteArray bytes = SealedFile::seal(text, key);
    if (bytes.isEmpty() || !LineFile::writeFileBytes(encPathName, bytes, LineFile::Access::OwnerOnly)) return false;
    // Opened as the next start will: from the disk, with the password.
    QByteArray back;
    if (!LineFile::readFileBytes(encPathName, &back, nullptr)) return false;
    const SealedFile::OpenResult opened = SealedFile::open(back, password);
    if (opened.status != SealedFile::Status::Ok || opened.text.view() != QByteArrayView(text)) return false;
    sealKey = std::move(key);
    return true;
}

void MainWindow::switchSealing()
{
    WindowSettings &values = pageSettings;
    commonSettings();
    if (values.encryptAccounts && !sealed) {
        if (startPassword.size() < 3) {
            values.encryptAccounts = false;  // nothing to derive a key from
            return;
        }
        const QByteArray text = accountStore->buildText();
        if (!writeSealedChecked(text)) {
            // No .enc was there at the start: what is there now is this attempt's.
            QFile::remove(encPathName);
            LineFile::reportWriteError(encPathName);
            values.encryptAccounts = false;
            return;
        }
        // Only now that the sealed file opens do the plain ones go.
        // The scrambled password leaves the .ini before the .sec goes: killed
        // in between, both account files stand and the sealed one is used.
        WindowSettings::forgetStartPassword(*configStore);
        configStore->updateFile();
        accountStore->writeOnDestroy = false;
        accountStore = sealedStore(text);
        QFile::remove(secPathName);
        sealed = true;
    } else if (!values.encryptAccounts && sealed) {
        const QByteArray text = accountStore->buildText();
        if (!LineFile::writeFileBytes(secPathName, text)) {
            LineFile::reportWriteError(secPathName);
            values.encryptAccounts = true;
            return;
        }
        // The password is back in the .ini before the .enc goes, so no start
        // finds the plain accounts without their password.
        WindowSettings::writeStartPassword(*configStore, startPassword);
        configStore->updateFile();
        accountStore->writeOnDestroy = false;
        accountStore = SectionStore::create(secPathName);
        if (!accountStore) return;  // cannot be: it was just written
        QFile::remove(encPathName);
        sealed = false;
        sealKey = SealKey();
    }
}

void MainWindow::askBeforeDecrypting(bool on)
{
    if (on || !sealed) return;
    const Dialogs::Answer answer = Dialogs::ask(this, WindowMessages::stopEncryptingQuestion(), QString::fromUtf8(caption),
                                                Dialogs::BoxIcon::Warning, Dialogs::Answer::No);
    if (answer == Dialogs::Answer::No) {
        commonSettings();  // the page's other values as they are now
        pageSettings.encryptAccounts = true;
        showCommonSettings();
    }
}

// Both passwords are taken as the login takes them: trimmed code page bytes.
static bool promptPassword(QWidget *parent, const QString &text, const QString &caption, QByteArray *bytes)
{
    QString typed;
    if (!Dialogs::askPassword(parent, text, caption, typed)) return false;
    QByteArray raw;
    const bool fits = Platform::toCodePage(typed, &raw);
    typed.fill(QChar(u' '));
    *bytes = fits ? trimBytes(raw) : QByteArray();
    SealedFile::wipe(raw);
    return true;
}

void MainWindow::resealWithNewPassword()
{
    const QString title = QString::fromUtf8(caption);
    QByteArray current;
    if (!promptPassword(this, WindowMessages::currentPasswordPrompt(), title, &current)) return;
    QByteArray old;
    QString error;
    if (!LineFile::readFileBytes(encPathName, &old, &error)) {
        SealedFile::wipe(current);
        Dialogs::tell(this, error, title, Dialogs::BoxIcon::Error);
        return;
    }
    SealedFile::OpenResult opened = SealedFile::open(old, SecretBytes::fromBytes(current));
    SealedFile::wipe(current);
    if (opened.status == SealedFile::Status::WrongPasswordOrDamaged) {
        showWarning(WindowMessages::passwordMismatch());
        return;
    }
    if (opened.status != SealedFile::Status::Ok) {
        Dialogs::tell(this, WindowMessages::sealedFileUnopenable(encPathName, opened.status), title, Dialogs::BoxIcon::Error);
        return;
    }

    QByteArray fresh;
    if (!promptPassword(this, WindowMessages::newPasswordPrompt(), title, &fresh)) return;
    if (fresh.size() < 3) {
        SealedFile::wipe(fresh);
        showWarning(WindowMessages::passwordTooShort());
        return;
    }
    // While logged in, the store holds the newest text; otherwise the file does.
    QByteArray text = accountStore ? accountStore->buildText()
                                   : QByteArray(opened.text.view().data(), opened.text.size());
    opened.text.clear();
    const SecretBytes password = SecretBytes::fromBytes(fresh);
    SealKey key = SealedFile::newKey(password, newKeyParams());
    const QByteArray bytes = key.isValid() ? SealedFile::seal(text, key) : QByteArray();
    bool done = !bytes.isEmpty() && LineFile::writeFileBytes(encPathName, bytes, LineFile::Access::OwnerOnly);
    if (done) {
        // Opened as the next start will: from the disk, with the new password.
        QByteArray back;
        done = LineFile::readFileBytes(encPathName, &back, nullptr);
        if (done) {
            const SealedFile::OpenResult check = SealedFile::open(back, password);
            done = check.status == SealedFile::Status::Ok && check.text.view() == QByteArrayView(text);
        }
        if (!done) LineFile::writeFileBytes(encPathName, old, LineFile::Access::OwnerOnly);
    }
    SealedFile::wipe(text);
    if (!done) {
        SealedFile::wipe(fresh);
        Dialogs::tell(this, WindowMessages::passwordUnchanged(encPathName), title, Dialogs::BoxIcon::Error);
        return;
    }
    if (accountStore) {
        // The session's saves and a later turn-off use the new password.
        sealKey = std::move(key);
        startPassword = fresh;
    }
    SealedFile::wipe(fresh);
    Dialogs::tell(this, WindowMessages::passwordChanged(), title, Dialogs::BoxIcon::Information);
}
