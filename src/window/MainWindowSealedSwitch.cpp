// MainWindow: turning the sealing on and off at the close, and finishing a
// turn-on that was cut short.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CodePage.h"
#include "Dialogs.h"
#include "FileSync.h"
#include "LineFile.h"
#include "MainWindow.h"
#include "Util.h"
#include "WindowMessages.h"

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
    for (const QString &copy : std::as_const(copies)) {
        if (QFileInfo(copy).isSymLink()) continue;
        if (QFile::remove(copy))
            m_removedCopies << copy;
        else if (QFileInfo::exists(copy))
            m_turnOnLeftFiles << copy;
    }
}

void MainWindow::removeOwnPlainBackup(const QString &folder)
{
    if (!m_turnedOnNow) return;
    const QString copy = QDir(folder).filePath(QFileInfo(m_secPathName).fileName());
    const QFileInfo info(copy);
    if (!info.isFile() || info.isSymLink()) return;
    if (QFile::remove(copy))
        m_removedCopies << QDir::toNativeSeparators(copy);
    else
        m_turnOnLeftFiles << copy;
}

void MainWindow::showRemovedCopies()
{
    if (!m_turnedOnNow || (m_removedCopies.isEmpty() && m_turnOnLeftFiles.isEmpty()) || m_displayGone) return;
    if (m_turnOnLeftFiles.isEmpty()) {
        Dialogs::tell(this, WindowMessages::copiesRemoved(m_encPathName, m_removedCopies), QString::fromUtf8(caption),
                      Dialogs::BoxIcon::Information);
        return;
    }
    QString text = WindowMessages::readableLeft(m_turnOnLeftFiles);
    if (!m_removedCopies.isEmpty())
        text = WindowMessages::copiesRemoved(m_encPathName, m_removedCopies) + QStringLiteral("\r\r") + text;
    Dialogs::tell(this, text, QString::fromUtf8(caption), Dialogs::BoxIcon::Warning);
}

void MainWindow::tellSwitchFailed()
{
    if (m_displayGone) return;
    if (!m_turnOffFailedFile.isEmpty())
        Dialogs::tell(this, WindowMessages::turnOffFailed(m_turnOffFailedFile, m_encPathName), QString::fromUtf8(caption),
                      Dialogs::BoxIcon::Error);
    m_turnOffFailedFile.clear();
    if (m_turnOnFailedFile.isEmpty()) return;
    QString text = WindowMessages::turnOnFailed(m_turnOnFailedFile, m_secPathName);
    if (!m_turnOnLeftFiles.isEmpty()) text += QStringLiteral("\r\r") + WindowMessages::readableLeft(m_turnOnLeftFiles);
    m_turnOnFailedFile.clear();
    m_turnOnLeftFiles.clear();
    Dialogs::tell(this, text, QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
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
    WindowSettings::writeEncryptAccounts(*m_configStore, true);
    // The .sec stays until the .ini without the password is on the disk
    // (the write's box said why not); the next start tries again.
    if (!m_configStore->updateFile()) return;
    if (QFile::remove(m_secPathName))
        m_removedCopies << m_secPathName;
    else if (QFileInfo::exists(m_secPathName))
        m_turnOnLeftFiles << m_secPathName;
    removeReadableCopies();
    Platform::syncFolderOf(m_secPathName);
    m_turnedOnNow = true;  // the close removes the backup folder's plain copy too
    QString told = WindowMessages::turnOnFinished(m_removedCopies);
    if (!m_turnOnLeftFiles.isEmpty()) told += QStringLiteral("\r\r") + WindowMessages::readableLeft(m_turnOnLeftFiles);
    Dialogs::tell(this, told, QString::fromUtf8(caption),
                  m_turnOnLeftFiles.isEmpty() ? Dialogs::BoxIcon::Information : Dialogs::BoxIcon::Warning);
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
        // Each step leaves files that a start opens: the .ini says "Crypt"
        // only once the sealed file opens, and nothing goes before that .ini
        // is on the disk. A failed step undoes what this attempt wrote, the
        // tick goes, and the close or the lock says so.
        const auto fail = [&](const QString &fileName) {
            values.encryptAccounts = false;
            showCommonSettings();
            m_turnOnFailedFile = fileName;
        };
        // Sealed elsewhere meanwhile (and said so): that file is never overwritten here.
        if (QFileInfo::exists(m_encPathName) || QFileInfo(m_encPathName).isSymLink()) {
            values.encryptAccounts = false;
            return;
        }
        // The plain file first holds what the sealed one will: a turn-on cut
        // short is then told by the same text in both.
        if (!m_accountStore->updateFile()) {
            fail(m_secPathName);
            return;
        }
        const QByteArray text = m_accountStore->buildText();
        if (!writeSealedChecked(text)) {
            // No .enc was there: what is there now is this attempt's.
            QFile::remove(m_encPathName);
            fail(m_encPathName);
            return;
        }
        // The scrambled password leaves the .ini before the .sec goes: killed
        // in between, both account files stand and the sealed one is used.
        const QByteArray keptPassword = m_configStore->readString("Config", "pPass", {});
        const bool keptNoPassword = WindowSettings::readNoPasswordNextTime(*m_configStore);
        WindowSettings::forgetStartPassword(*m_configStore);
        WindowSettings::writeEncryptAccounts(*m_configStore, true);
        if (!m_configStore->updateFile()) {
            // The .ini on the disk still holds the password for the .sec: the
            // .enc goes, and the store is back to what the disk says.
            if (!keptPassword.isEmpty()) m_configStore->writeString("Config", "pPass", keptPassword);
            if (keptNoPassword) m_configStore->writeBool("Config", "nPass", true);
            WindowSettings::writeEncryptAccounts(*m_configStore, false);
            m_sealKey = SealKey();
            if (!QFile::remove(m_encPathName) && QFileInfo::exists(m_encPathName)) m_turnOnLeftFiles << m_encPathName;
            Platform::syncFolderOf(m_encPathName);
            fail(m_iniPathName);
            return;
        }
        m_accountStore->writeOnDestroy = false;
        m_accountStore = sealedStore(text);
        if (!QFile::remove(m_secPathName) && QFileInfo::exists(m_secPathName)) m_turnOnLeftFiles << m_secPathName;
        removeReadableCopies();
        Platform::syncFolderOf(m_secPathName);  // the plain file gone for good
        m_sealed = true;
        m_turnedOnNow = true;
    } else if (!values.encryptAccounts && m_sealed) {
        const QByteArray text = m_accountStore->buildText();
        // A failed step leaves the sealed file the accounts' file, as the
        // .ini on the disk says, and the old .sec back under its name.
        QString copy;
        const auto fail = [&](const QString &fileName) {
            if (!copy.isEmpty() && QFile::remove(m_secPathName)) QFile::rename(copy, m_secPathName);
            Platform::syncFolderOf(m_secPathName);
            values.encryptAccounts = true;
            showCommonSettings();
            m_turnOffFailedFile = fileName;
        };
        // A .sec there (the Windows program's, or one synced in) is never
        // overwritten: it steps aside under a name of its own first.
        if (QFileInfo::exists(m_secPathName)) {
            const QString aside = m_secCopyName.isEmpty() || QFileInfo::exists(m_secCopyName) ? freeCopyName(m_secPathName) : m_secCopyName;
            if (!QFile::rename(m_secPathName, aside)) {
                fail(m_secPathName);
                return;
            }
            copy = aside;
        }
        if (!LineFile::writeFileBytes(m_secPathName, text)) {
            if (!copy.isEmpty()) QFile::rename(copy, m_secPathName);
            copy.clear();
            fail(m_secPathName);
            return;
        }
        // The password is back in the .ini before the .enc goes, so no start
        // finds the plain accounts without their password.
        WindowSettings::writeStartPassword(*m_configStore, m_startPassword);
        WindowSettings::writeEncryptAccounts(*m_configStore, false);
        if (!m_configStore->updateFile()) {
            WindowSettings::forgetStartPassword(*m_configStore);
            WindowSettings::writeEncryptAccounts(*m_configStore, true);
            if (copy.isEmpty()) QFile::remove(m_secPathName);
            fail(m_iniPathName);
            return;
        }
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
