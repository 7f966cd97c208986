// MainWindow: the accounts sealed with the startup password (the .enc file):
// opening it at the login, writing it, and moving the accounts into and out of it.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "CodePage.h"
#include "Dialogs.h"
#include "FileSync.h"
#include "LineFile.h"
#include "LoginView.h"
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

void MainWindow::runOffThread(const std::function<void()> &work)
{
    // Argon2id takes its half second (several on a slow machine) away from
    // the window's thread; the window paints meanwhile and holds the input
    // until it is done, so nothing races the result.
    m_busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    QThread *thread = QThread::create(work);
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
    m_busy = false;
}

// The password's bytes are the code page 932 text the login field holds,
// the same on every system (the field takes only what the code page has).
void MainWindow::openSealedAccounts(const QByteArray &password)
{
    const QString title = QString::fromUtf8(caption);
    QByteArray file;
    QString error;
    if (!LineFile::readFileBytes(m_encPathName, &file, &error)) {
        Dialogs::tell(this, error, title, Dialogs::BoxIcon::Error);
        m_endStatus = 1;
        close();
        return;
    }
    if (SealedFile::readHeader(file).status == SealedFile::Status::Ok && !SealedFile::init()) {
        Dialogs::tell(this, WindowMessages::sodiumMissingAtLogin(SealedFile::libraryName(), m_encPathName), title,
                      Dialogs::BoxIcon::Error);
        m_endStatus = 1;
        close();
        return;
    }
    const SecretBytes secret = SecretBytes::fromBytes(password);
    SealedFile::OpenResult opened;
    m_login->setBusy(true);
    runOffThread([&] { opened = SealedFile::open(file, secret); });
    m_login->setBusy(false);
    if (m_closed) return;  // closed meanwhile: nothing more
    if (opened.status == SealedFile::Status::WrongPasswordOrDamaged) {
        showWarning(WindowMessages::passwordMismatch());
        refuseLogin();
        return;
    }
    if (opened.status != SealedFile::Status::Ok) {
        Dialogs::tell(this, WindowMessages::sealedFileUnopenable(m_encPathName, opened.status), title, Dialogs::BoxIcon::Error);
        m_endStatus = 1;
        close();
        return;
    }
    m_sealKey = std::move(opened.key);
    QByteArray text(opened.text.view().data(), opened.text.size());
    opened.text.clear();
    m_accountStore = sealedStore(text);
    if (m_interruptedTurnOn) finishInterruptedTurnOn(text);
    SealedFile::wipe(text);
    if (!Platform::isCodePageText(m_accountStore->savedText()))
        m_accountStore->keepOriginalBeforeWrite();
    // Kept for turning the sealing off, when the password goes back into the .ini.
    m_startPassword = password;

    // The settings page's row kept over the lock opens with the file's key;
    // if the file was sealed anew elsewhere meanwhile, with the password.
    if (!m_keptEditSealed.isEmpty()) {
        SealedFile::OpenResult edit = SealedFile::openWithKey(m_keptEditSealed, m_sealKey);
        if (edit.status == SealedFile::Status::WrongPasswordOrDamaged)
            runOffThread([&] { edit = SealedFile::open(m_keptEditSealed, secret); });
        m_keptEditSealed.clear();
        if (edit.status == SealedFile::Status::Ok)
            m_keptEdit = std::move(edit.text);
        else
            m_keptEditTab = -1;
    }
    openAccountView();
    if (m_keptEditTab < 0 && !m_keptEdit.isEmpty()) m_keptEdit.clear();
}

std::unique_ptr<SectionStore> MainWindow::sealedStore(const QByteArray &text)
{
    return SectionStore::fromBytes(m_encPathName, text, [this](const QByteArray &plain) {
        const QByteArray bytes = SealedFile::seal(plain, m_sealKey);
        if (bytes.isEmpty() || !LineFile::writeFileBytes(m_encPathName, bytes, LineFile::Access::OwnerOnly)) {
            LineFile::reportWriteError(m_encPathName);
            return false;
        }
        return true;
    });
}

bool MainWindow::writeSealedChecked(const QByteArray &text)
{
    const SecretBytes password = SecretBytes::fromBytes(m_startPassword);
    SealKey key;
    bool ok = false;
    const KdfParams params = newKeyParams();
    const QString encPath = m_encPathName;
    runOffThread([&] {
        key = SealedFile::newKey(password, params);
        if (!key.isValid()) return;
        const QByteArray bytes = SealedFile::seal(text, key);
        if (bytes.isEmpty() || !LineFile::writeFileBytes(encPath, bytes, LineFile::Access::OwnerOnly)) return;
        // Opened as the next start will: from the disk, with the password.
        QByteArray back;
        if (!LineFile::readFileBytes(encPath, &back, nullptr)) return;
        const SealedFile::OpenResult opened = SealedFile::open(back, password);
        ok = opened.status == SealedFile::Status::Ok && opened.text.view() == QByteArrayView(text);
    });
    if (ok) m_sealKey = std::move(key);
    return ok;
}

namespace {

// The program's ".orig" copies of a file: "<name>.orig" and "<name>.orig.N".
QStringList originalCopies(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString base = info.fileName() + QStringLiteral(".orig");
    QStringList copies;
    for (const QString &name : info.dir().entryList(QDir::Files | QDir::Hidden)) {
        bool numbered = false;
        if (name.startsWith(base + u'.')) name.mid(base.size() + 1).toInt(&numbered);
        if (name == base || numbered) copies << info.dir().filePath(name);
    }
    return copies;
}

bool holdsStartPassword(const QString &path)
{
    QByteArray bytes;
    if (!LineFile::readFileBytes(path, &bytes, nullptr)) return false;
    bool found = false;
    LineFile::forEachLine(bytes, [&](const char *line, qsizetype size) {
        if (QByteArray::fromRawData(line, size).trimmed().toLower().startsWith("ppass=")) found = true;
    });
    return found;
}

// A free name beside the .sec for the old one: "<name>.bak", ".bak2", ...
QString freeCopyName(const QString &secPath)
{
    for (int n = 1;; ++n) {
        const QString name = secPath + QStringLiteral(".bak") + (n > 1 ? QString::number(n) : QString());
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) return name;
    }
}

}  // namespace

void MainWindow::removeReadableCopies()
{
    // The .sec's copies hold every account; the .ini's hold the scrambled
    // startup password, which opens the sealed file. An .ini copy without it
    // holds only layout and is left as it is.
    QStringList copies = originalCopies(m_secPathName);
    for (const QString &copy : originalCopies(m_iniPathName))
        if (holdsStartPassword(copy)) copies << copy;
    for (const QString &copy : std::as_const(copies))
        if (!QFileInfo(copy).isSymLink() && QFile::remove(copy)) m_removedCopies << copy;
}

void MainWindow::removeOwnPlainBackup(const QString &folder)
{
    if (!m_turnedOnNow) return;
    const QString copy = QDir(folder).filePath(QFileInfo(m_secPathName).fileName());
    const QFileInfo info(copy);
    if (info.isFile() && !info.isSymLink() && QFile::remove(copy)) m_removedCopies << QDir::toNativeSeparators(copy);
}

void MainWindow::showRemovedCopies()
{
    if (!m_turnedOnNow || m_removedCopies.isEmpty() || m_displayGone) return;
    Dialogs::tell(this, WindowMessages::copiesRemoved(m_encPathName, m_removedCopies), QString::fromUtf8(caption),
                  Dialogs::BoxIcon::Information);
}

void MainWindow::finishInterruptedTurnOn(const QByteArray &text)
{
    m_interruptedTurnOn = false;
    QByteArray plain;
    // Only the same accounts: a .sec of other bytes (the Windows program's) stays.
    if (!LineFile::readFileBytes(m_secPathName, &plain, nullptr) || plain != QByteArrayView(text)) {
        SealedFile::wipe(plain);
        return;
    }
    SealedFile::wipe(plain);
    WindowSettings::forgetStartPassword(*m_configStore);
    m_configStore->updateFile();
    if (QFile::remove(m_secPathName)) m_removedCopies << m_secPathName;
    removeReadableCopies();
    Platform::syncFolderOf(m_secPathName);
    m_turnedOnNow = true;  // the close removes the backup folder's plain copy too
    Dialogs::tell(this, WindowMessages::turnOnFinished(m_removedCopies), QString::fromUtf8(caption),
                  Dialogs::BoxIcon::Information);
}

void MainWindow::switchSealing()
{
    WindowSettings &values = m_pageSettings;
    commonSettings();
    if (values.encryptAccounts && !m_sealed) {
        if (m_startPassword.size() < 3 || !SealedFile::init()) {
            values.encryptAccounts = false;  // nothing to derive a key from
            return;
        }
        // The plain file first holds what the sealed one will: a turn-on cut
        // short is then told by the same text in both.
        m_accountStore->updateFile();
        const QByteArray text = m_accountStore->buildText();
        if (!writeSealedChecked(text)) {
            // No .enc was there at the start: what is there now is this attempt's.
            QFile::remove(m_encPathName);
            LineFile::reportWriteError(m_encPathName);
            values.encryptAccounts = false;
            return;
        }
        // Only now that the sealed file opens do the plain ones go.
        // The scrambled password leaves the .ini before the .sec goes: killed
        // in between, both account files stand and the sealed one is used.
        WindowSettings::forgetStartPassword(*m_configStore);
        WindowSettings::writeEncryptAccounts(*m_configStore, true);
        m_configStore->updateFile();
        m_accountStore->writeOnDestroy = false;
        m_accountStore = sealedStore(text);
        QFile::remove(m_secPathName);
        removeReadableCopies();
        Platform::syncFolderOf(m_secPathName);  // the plain file gone for good
        m_sealed = true;
        m_turnedOnNow = true;
    } else if (!values.encryptAccounts && m_sealed) {
        const QByteArray text = m_accountStore->buildText();
        // A .sec there (the Windows program's, or one synced in) is never
        // overwritten: it steps aside under a name of its own first.
        if (QFileInfo::exists(m_secPathName)) {
            const QString copy = m_secCopyName.isEmpty() || QFileInfo::exists(m_secCopyName) ? freeCopyName(m_secPathName) : m_secCopyName;
            if (!QFile::rename(m_secPathName, copy)) {
                LineFile::reportWriteError(m_secPathName);
                values.encryptAccounts = true;
                return;
            }
        }
        if (!LineFile::writeFileBytes(m_secPathName, text)) {
            LineFile::reportWriteError(m_secPathName);
            values.encryptAccounts = true;
            return;
        }
        // The password is back in the .ini before the .enc goes, so no start
        // finds the plain accounts without their password.
        WindowSettings::writeStartPassword(*m_configStore, m_startPassword);
        WindowSettings::writeEncryptAccounts(*m_configStore, false);
        m_configStore->updateFile();
        m_accountStore->writeOnDestroy = false;
        m_accountStore = SectionStore::create(m_secPathName);
        if (!m_accountStore) return;  // cannot be: it was just written
        QFile::remove(m_encPathName);
        Platform::syncFolderOf(m_encPathName);  // the old .sec's new name and the .enc's removal
        m_sealed = false;
        m_sealKey = SealKey();
    }
}

void MainWindow::encryptionToggled(bool on)
{
    if (on && !m_sealed)
        askBeforeEncrypting();
    else if (!on && m_sealed)
        askBeforeDecrypting();
}

void MainWindow::askBeforeEncrypting()
{
    const QString title = QString::fromUtf8(caption);
    const auto refuse = [this] {
        commonSettings();
        m_pageSettings.encryptAccounts = false;
        showCommonSettings();
    };
    if (!SealedFile::init()) {
        Dialogs::tell(this, WindowMessages::sodiumMissing(SealedFile::libraryName()), title, Dialogs::BoxIcon::Error);
        refuse();
        return;
    }
    if (Dialogs::ask(this, WindowMessages::encryptQuestion(m_encPathName), title, Dialogs::BoxIcon::Warning,
                     Dialogs::Answer::No)
        == Dialogs::Answer::No) {
        refuse();
        return;
    }
    // The user proves to know the password that will be the only way in.
    QString typed;
    if (!Dialogs::askPassword(this, WindowMessages::encryptPasswordPrompt(), title, typed)) {
        refuse();
        return;
    }
    QByteArray raw;
    const bool fits = Platform::toCodePage(typed, &raw);
    typed.fill(QChar(u' '));
    const bool same = fits && trimBytes(raw) == m_startPassword;
    SealedFile::wipe(raw);
    if (!same) {
        showWarning(WindowMessages::encryptPasswordWrong());
        refuse();
    }
}

void MainWindow::askBeforeDecrypting()
{
    const QString title = QString::fromUtf8(caption);
    const auto keep = [this] {
        commonSettings();
        m_pageSettings.encryptAccounts = true;
        showCommonSettings();
    };
    if (Dialogs::ask(this, WindowMessages::stopEncryptingQuestion(), title, Dialogs::BoxIcon::Warning,
                     Dialogs::Answer::No)
        == Dialogs::Answer::No) {
        keep();
        return;
    }
    m_secCopyName.clear();
    if (QFileInfo::exists(m_secPathName)) {
        const QString copy = freeCopyName(m_secPathName);
        if (Dialogs::ask(this, WindowMessages::replaceSecQuestion(m_secPathName, copy), title, Dialogs::BoxIcon::Warning,
                         Dialogs::Answer::No)
            == Dialogs::Answer::No) {
            keep();
            return;
        }
        m_secCopyName = copy;
    }
}

// What the login field would take: code page 932 text of at most 28 bytes
// without control characters; trimmed as the login trims.
static bool takePassword(const QString &typed, QByteArray *bytes, QString *why)
{
    QByteArray raw;
    const bool fits = Platform::toCodePage(typed, &raw);
    bool control = false;
    for (const char c : std::as_const(raw))
        if (uchar(c) < 0x20 || uchar(c) == 0x7f) control = true;
    if (!fits || control) {
        *why = fits ? WindowMessages::controlCharRefused() : WindowMessages::charRefused(Platform::firstRefusedChar(typed));
    } else if (raw.size() > 28) {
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

bool MainWindow::askNewPassword(QByteArray *fresh)
{
    const QString title = QString::fromUtf8(caption);
    for (;;) {
        QString typed;
        if (!Dialogs::askPassword(this, WindowMessages::newPasswordPrompt(), title, typed)) return false;
        QByteArray first;
        QString why;
        const bool taken = takePassword(typed, &first, &why);
        typed.fill(QChar(u' '));
        if (!taken) {
            showWarning(why);  // and asked again
            continue;
        }
        QString again;
        if (!Dialogs::askPassword(this, WindowMessages::confirmPasswordPrompt(), title, again)) {
            SealedFile::wipe(first);
            return false;
        }
        QByteArray second;
        QString ignored;
        takePassword(again, &second, &ignored);
        again.fill(QChar(u' '));
        const bool same = !second.isEmpty() && second == first;
        SealedFile::wipe(second);
        if (!same) {
            SealedFile::wipe(first);
            showWarning(WindowMessages::passwordsDiffer());
            continue;
        }
        *fresh = first;
        SealedFile::wipe(first);
        return true;
    }
}

void MainWindow::resealWithNewPassword()
{
    const QString title = QString::fromUtf8(caption);
    QString typed;
    if (!Dialogs::askPassword(this, WindowMessages::currentPasswordPrompt(), title, typed)) return;
    QByteArray raw;
    const bool fits = Platform::toCodePage(typed, &raw);
    typed.fill(QChar(u' '));
    QByteArray current = fits ? trimBytes(raw) : QByteArray();
    SealedFile::wipe(raw);

    QByteArray old;
    QString error;
    if (!LineFile::readFileBytes(m_encPathName, &old, &error)) {
        SealedFile::wipe(current);
        Dialogs::tell(this, error, title, Dialogs::BoxIcon::Error);
        return;
    }
    SealedFile::OpenResult opened;
    {
        const SecretBytes secret = SecretBytes::fromBytes(current);
        SealedFile::wipe(current);
        runOffThread([&] { opened = SealedFile::open(old, secret); });
    }
    if (opened.status == SealedFile::Status::WrongPasswordOrDamaged) {
        showWarning(WindowMessages::passwordMismatch());
        return;
    }
    if (opened.status != SealedFile::Status::Ok) {
        Dialogs::tell(this, WindowMessages::sealedFileUnopenable(m_encPathName, opened.status), title, Dialogs::BoxIcon::Error);
        return;
    }

    QByteArray fresh;
    if (!askNewPassword(&fresh)) return;
    // While logged in, the store holds the newest text; otherwise the file does.
    QByteArray text = m_accountStore ? m_accountStore->buildText()
                                   : QByteArray(opened.text.view().data(), opened.text.size());
    opened.text.clear();
    const SecretBytes password = SecretBytes::fromBytes(fresh);
    SealKey key;
    bool done = false;
    const KdfParams params = newKeyParams();
    const QString encPath = m_encPathName;
    runOffThread([&] {
        key = SealedFile::newKey(password, params);
        const QByteArray bytes = key.isValid() ? SealedFile::seal(text, key) : QByteArray();
        done = !bytes.isEmpty() && LineFile::writeFileBytes(encPath, bytes, LineFile::Access::OwnerOnly);
        if (done) {
            // Opened as the next start will: from the disk, with the new password.
            QByteArray back;
            done = LineFile::readFileBytes(encPath, &back, nullptr);
            if (done) {
                const SealedFile::OpenResult check = SealedFile::open(back, password);
                done = check.status == SealedFile::Status::Ok && check.text.view() == QByteArrayView(text);
            }
            if (!done) LineFile::writeFileBytes(encPath, old, LineFile::Access::OwnerOnly);
        }
    });
    SealedFile::wipe(text);
    if (!done) {
        SealedFile::wipe(fresh);
        Dialogs::tell(this, WindowMessages::passwordUnchanged(m_encPathName), title, Dialogs::BoxIcon::Error);
        return;
    }
    if (m_accountStore) {
        // The session's saves and a later turn-off use the new password.
        m_sealKey = std::move(key);
        m_startPassword = fresh;
    }
    SealedFile::wipe(fresh);
    Dialogs::tell(this, WindowMessages::passwordChanged(), title, Dialogs::BoxIcon::Information);
}
