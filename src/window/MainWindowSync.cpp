// MainWindow: the files in a folder that a sync tool keeps alike with other
// machines, where another VorPass writes them too. Before every write the
// file is read again: what changed there since this process last read or
// wrote it is merged with this session's rows, and said. The folder is
// watched, so the grids show the other machine's rows before the user edits.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

#include "AccountGrid.h"
#include "AccountMerge.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "LineFile.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "SectionMerge.h"
#include "SettingsPage.h"
#include "WindowMessages.h"
#include "WindowSettings.h"

namespace {

// Every row the file holds, not only those the grids show.
TabRows fileRows(SectionStore &store)
{
    const uint32_t seed = store.randomSeed;  // reading a password moves the generator
    AccountBook book;
    book.load(store, perTab(AccountBook::MaxSavedRow - 1));
    store.randomSeed = seed;
    TabRows rows;
    for (int t = 0; t < AccountBook::TabCount; ++t) rows[t] = book.rows(t);
    return rows;
}

TabRows rowsOfText(const QString &fileName, const QByteArray &text)
{
    auto store = SectionStore::fromBytes(fileName, text, [](const QByteArray &) { return false; });
    store->writeOnDestroy = false;
    return fileRows(*store);
}

// A text as the store would hold it: line ends made CR LF, cut at a NUL.
QByteArray storeText(const QString &fileName, const QByteArray &bytes)
{
    auto store = SectionStore::fromBytes(fileName, bytes, [](const QByteArray &) { return false; });
    store->writeOnDestroy = false;
    return store->savedText();
}

// A sync tool's conflict copy of the file: Syncthing's
// "<name>.sync-conflict-<date>-<time>-<device>.<ext>", Nextcloud's (and
// ownCloud's) "<name> (conflicted copy <date> <time>).<ext>" and Dropbox's
// "<name> (<who>'s conflicted copy <date>).<ext>", in Japanese
// "<name> (<who> の競合コピー <date>).<ext>", with " (1)" and on for more.
bool isConflictCopy(const QString &name, const QString &base, const QString &suffix)
{
    if (!name.endsWith(QLatin1Char('.') + suffix)) return false;
    if (name.startsWith(base + QStringLiteral(".sync-conflict-"))) return true;
    return name.startsWith(base + QStringLiteral(" ("))
        && (name.contains(QStringLiteral("conflict"), Qt::CaseInsensitive) || name.contains(QStringLiteral("競合")))
        && name.endsWith(QStringLiteral(").") + suffix);
}

QStringList conflictCopiesOf(const QString &path)
{
    const QFileInfo file(path);
    QStringList copies;
    const QDir folder = file.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (isConflictCopy(name, file.completeBaseName(), file.suffix())) copies.append(folder.filePath(name));
    return copies;
}

}  // namespace

void MainWindow::watchFolder()
{
    if (m_folderWatch) return;
    m_sealedFileAtOpen = QFileInfo::exists(m_encPathName);
    m_cryptAtOpen = m_configStore && m_configStore->readBool("Config", "Crypt");
    m_folderWatch = new QFileSystemWatcher(this);
    // The folder, not the file: a save renames a new file over the old one,
    // which ends a watch on the file.
    m_folderWatch->addPath(QFileInfo(m_secPathName).absolutePath());
    m_recheckTimer = new QTimer(this);
    m_recheckTimer->setSingleShot(true);
    m_recheckTimer->setInterval(300);  // a sync tool's write comes in several steps
    connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, m_recheckTimer, qOverload<>(&QTimer::start));
    connect(m_recheckTimer, &QTimer::timeout, this, &MainWindow::recheckFiles);
}

void MainWindow::recheckSoon()
{
    if (m_recheckTimer) m_recheckTimer->start();
}

void MainWindow::recheckFiles()
{
    if (!m_mainOpen || m_closed || !m_accountStore || m_syncing) return;
    // Not inside a box or dialog: the code that opened it goes on afterwards.
    if (Dialogs::openDialogs() > 0 || QApplication::activeModalWidget() || m_busy) {
        m_recheckTimer->start(1000);
        return;
    }
    // Refused once and said: asked again only when the user saves.
    if (m_encryptedElsewhere) return;
    // A look of its own, not the user's write: no password prompt comes from it.
    const QScopedValueRollback looking(m_rechecking, true);
    AccountMergeResult merged;
    if (takeInDiskRows(&merged) && merged.tookIn()) {
        // Only what the disk lacks is written: a take-in of the other
        // machine's rows alone leaves the file as it is.
        AccountMergeResult more;
        writeAccountsMerged(&more);
        tellMerged(merged);
    }
    mergeConflictCopies();
}

std::unique_ptr<SectionStore> MainWindow::accountsOnDisk(DiskState *state)
{
    *state = DiskState::Ok;
    // A file missing for a moment: a sync tool swaps it in two steps.
    const int waits = m_accountStore->diskText().isEmpty() ? 0 : 10;
    if (!m_sealed) {
        for (int i = 0; i < waits && !QFileInfo::exists(m_secPathName); ++i) QThread::msleep(30);
        if (!QFileInfo::exists(m_secPathName)) {
            *state = DiskState::Missing;
            return nullptr;
        }
        QString error;
        auto store = SectionStore::create(m_secPathName, &error);
        if (!store)
            *state = DiskState::Unreadable;
        else
            store->writeOnDestroy = false;
        return store;
    }
    QByteArray bytes;
    for (int i = 0; i < waits && !QFileInfo::exists(m_encPathName); ++i) QThread::msleep(30);
    if (!QFileInfo::exists(m_encPathName)) {
        *state = DiskState::Missing;
        return nullptr;
    }
    if (!LineFile::readFileBytes(m_encPathName, &bytes, nullptr)) {
        *state = DiskState::Unreadable;
        return nullptr;
    }
    SealedFile::OpenResult opened = SealedFile::openWithKey(bytes, m_sealKey);
    if (opened.status != SealedFile::Status::Ok) {
        // Sealed anew elsewhere (a new salt, or a new password).
        const SecretBytes password = SecretBytes::fromBytes(m_startPassword);
        runOffThread([&] { opened = SealedFile::open(bytes, password); });
        if (opened.status != SealedFile::Status::Ok && !askChangedPassword(bytes, &opened)) {
            *state = DiskState::OtherPassword;
            SealedFile::wipe(bytes);
            return nullptr;
        }
        m_sealKey = std::move(opened.key);
    }
    SealedFile::wipe(bytes);
    QByteArray text(opened.text.view().data(), opened.text.size());
    auto store = sealedStore(text);
    SealedFile::wipe(text);
    store->writeOnDestroy = false;
    return store;
}

bool MainWindow::askChangedPassword(const QByteArray &file, SealedFile::OpenResult *opened)
{
    QString text = WindowMessages::passwordChangedElsewhere();
    for (;;) {
        QString typed;
        if (!Dialogs::askPassword(this, text, QString::fromUtf8(caption), typed)) return false;
        QByteArray bytes;
        if (!Platform::toCodePage(typed.trimmed(), &bytes)) bytes.clear();
        const SecretBytes password = SecretBytes::fromBytes(bytes);
        runOffThread([&] { *opened = SealedFile::open(file, password); });
        if (opened->status == SealedFile::Status::Ok) {
            SealedFile::wipe(m_startPassword);
            m_startPassword = bytes;
            return true;
        }
        SealedFile::wipe(bytes);
        text = WindowMessages::passwordChangedElsewhere() + QStringLiteral("\n\n") + WindowMessages::passwordMismatch();
    }
}

bool MainWindow::hasUnwrittenRows() const
{
    if (!m_accountStore) return false;
    auto scratch = SectionStore::fromBytes(m_accountStore->fileName(), m_accountStore->diskText(),
                                           [](const QByteArray &) { return false; });
    scratch->writeOnDestroy = false;
    const QByteArray before = scratch->savedText();
    m_book.saveChangedRows(*scratch);
    return scratch->buildText() != before;
}

bool MainWindow::takeInDiskRows(AccountMergeResult *merged)
{
    *merged = AccountMergeResult();
    if (!m_accountStore) return false;
    // Never a readable file again beside the sealed one.
    if ((m_encryptedElsewhere || encryptedElsewhere()) && !joinSealing()) return false;
    DiskState state;
    std::unique_ptr<SectionStore> disk = accountsOnDisk(&state);
    switch (state) {
    case DiskState::Ok: break;
    case DiskState::Missing: return true;  // removed there: this session's rows make it anew
    case DiskState::Unreadable:
        LineFile::reportWriteError(m_sealed ? m_encPathName : m_secPathName);
        return false;
    case DiskState::OtherPassword: return false;
    }
    if (disk->savedText() == m_accountStore->diskText()) return true;

    TabRows ours;
    for (int t = 0; t < AccountBook::TabCount; ++t) ours[t] = m_book.rows(t);
    const TabRows base = rowsOfText(m_accountStore->fileName(), m_accountStore->diskText());
    const TabRows theirs = fileRows(*disk);
    *merged = AccountMerge::merge(base, ours, m_book.origins(), theirs);
    if (!merged->ok()) {
        const QString tabName = Platform::fromCodePage(commonSettings().tabNames[merged->tabWithoutRoom]);
        Dialogs::tell(this, WindowMessages::noRoomForOther(tabName), QString::fromUtf8(caption),
                      Dialogs::BoxIcon::Warning);
        return false;
    }
    showMergedRows(merged->rows);
    // From now on the disk's text is what this process last read.
    m_accountStore->writeOnDestroy = false;
    m_accountStore = std::move(disk);
    m_accountStore->writeOnDestroy = true;
    m_book.setOrigins(AccountMerge::matchByContent(theirs, merged->rows));
    return true;
}

void MainWindow::showMergedRows(const TabRows &rows)
{
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        if (rows[t] == m_book.rows(t)) continue;
        m_grids[t]->accounts().setRows(rows[t]);
        // Rows that came in are shown, up to the rows the file holds.
        const int last = qMin(AccountBook::MaxSavedRow, m_book.lastFilledRow(t));
        if (last > m_grids[t]->dataRowCount()) {
            m_grids[t]->setDataRowCount(last);
            m_pageSettings.rowCounts[t] = last;
            showCommonSettings();
        }
    }
}

bool MainWindow::writeAccountsMerged(AccountMergeResult *tookIn, bool retryFailed)
{
    if (!m_accountStore) return false;
    const QScopedValueRollback syncing(m_syncing, true);
    AccountMergeResult merged;
    bool done = false;
    for (int attempt = 0; attempt < 5 && !done; ++attempt) {
        AccountMergeResult now;
        // Encryption turned on elsewhere: nothing is written, and that was said.
        if (!takeInDiskRows(&now)) return m_encryptedElsewhere;
        if (now.tookIn()) merged = now;
        m_book.saveChangedRows(*m_accountStore);
        if (m_accountStore->buildText() == m_accountStore->savedText() && !(retryFailed && m_accountStore->writeFailed())) {
            done = true;
        } else if (!diskMovedSinceRead()) {
            // Checked once more just before the write: another machine's
            // save meanwhile is merged first, in the next round.
            if (!m_accountStore->updateFile(retryFailed)) return false;
            done = true;
        }
    }
    if (!done) {
        LineFile::reportWriteError(m_sealed ? m_encPathName : m_secPathName);
        return false;
    }
    m_book.rebaseOrigins();
    if (tookIn)
        *tookIn = merged;
    else
        tellMerged(merged);
    return true;
}

bool MainWindow::diskMovedSinceRead() const
{
    const QString path = m_sealed ? m_encPathName : m_secPathName;
    QByteArray bytes;
    if (!QFileInfo::exists(path)) return false;
    if (!LineFile::readFileBytes(path, &bytes, nullptr)) return false;
    if (m_sealed) {
        const SealedFile::OpenResult opened = SealedFile::openWithKey(bytes, m_sealKey);
        return opened.status != SealedFile::Status::Ok || opened.text.view() != QByteArrayView(m_accountStore->diskText());
    }
    return storeText(path, bytes) != m_accountStore->diskText();
}

void MainWindow::tellMerged(const AccountMergeResult &merged, const QString &copyName)
{
    if (!merged.tookIn() && copyName.isEmpty()) return;
    QString text = copyName.isEmpty() ? WindowMessages::mergedFromOther(merged.added, merged.changed, merged.deleted)
                                      : WindowMessages::conflictCopyMerged(QDir::toNativeSeparators(copyName),
                                                                           merged.added, merged.conflicts.size());
    const WindowSettings &values = commonSettings();
    for (const RowConflict &c : merged.conflicts)
        text += QStringLiteral("\n\n")
            + WindowMessages::rowKeptTwice(Platform::fromCodePage(values.tabNames[c.tab]), c.ourRow,
                                           Platform::fromCodePage(c.ourAccess), c.otherRow,
                                           Platform::fromCodePage(c.otherAccess));
    Dialogs::tell(this, text, QString::fromUtf8(caption),
                  merged.conflicts.isEmpty() ? Dialogs::BoxIcon::Information : Dialogs::BoxIcon::Warning);
}

void MainWindow::mergeConflictCopies()
{
    if (!m_mainOpen || m_closed || !m_accountStore) return;
    // The sealed file's copies, and the readable file's (a copy of it holds
    // every password readable: it goes once merged, also when sealed now).
    QStringList copies = conflictCopiesOf(m_secPathName);
    if (m_sealed) copies += conflictCopiesOf(m_encPathName);
    for (const QString &copy : std::as_const(copies)) {
        if (m_unreadableCopies.contains(copy)) continue;
        TabRows rows;
        bool read = false;
        if (copy.endsWith(QStringLiteral(".enc"))) {
            QByteArray bytes;
            if (LineFile::readFileBytes(copy, &bytes, nullptr)) {
                SealedFile::OpenResult opened = SealedFile::openWithKey(bytes, m_sealKey);
                if (opened.status != SealedFile::Status::Ok) {
                    const SecretBytes password = SecretBytes::fromBytes(m_startPassword);
                    runOffThread([&] { opened = SealedFile::open(bytes, password); });
                }
                // Sealed with another startup password (changed on one side
                // while the other was offline): opened with it, if the user knows it.
                QString prompt = WindowMessages::conflictCopyPasswordPrompt(QDir::toNativeSeparators(copy));
                while (opened.status == SealedFile::Status::WrongPasswordOrDamaged) {
                    QString typed;
                    if (!Dialogs::askPassword(this, prompt, QString::fromUtf8(caption), typed)) break;
                    QByteArray raw;
                    if (!Platform::toCodePage(typed.trimmed(), &raw)) raw.clear();
                    typed.fill(QChar(u' '));
                    const SecretBytes password = SecretBytes::fromBytes(raw);
                    SealedFile::wipe(raw);
                    runOffThread([&] { opened = SealedFile::open(bytes, password); });
                    prompt = WindowMessages::conflictCopyPasswordPrompt(QDir::toNativeSeparators(copy))
                        + QStringLiteral("\n\n") + WindowMessages::passwordMismatch();
                }
                SealedFile::wipe(bytes);
                if (opened.status == SealedFile::Status::Ok) {
                    rows = rowsOfText(copy, QByteArray(opened.text.view().data(), opened.text.size()));
                    read = true;
                }
            }
        } else if (auto store = SectionStore::create(copy)) {
            store->writeOnDestroy = false;
            rows = fileRows(*store);
            read = true;
        }
        if (!read) {
            m_unreadableCopies.append(copy);
            Dialogs::tell(this, WindowMessages::conflictCopyUnreadable(QDir::toNativeSeparators(copy)),
                          QString::fromUtf8(caption), Dialogs::BoxIcon::Warning);
            continue;
        }
        TabRows ours;
        for (int t = 0; t < AccountBook::TabCount; ++t) ours[t] = m_book.rows(t);
        const AccountMergeResult merged = AccountMerge::mergeCopy(ours, rows);
        if (!merged.ok()) {
            const QString tabName = Platform::fromCodePage(commonSettings().tabNames[merged.tabWithoutRoom]);
            Dialogs::tell(this, WindowMessages::noRoomForOther(tabName), QString::fromUtf8(caption),
                          Dialogs::BoxIcon::Warning);
            return;
        }
        showMergedRows(merged.rows);
        // The copy goes only once its rows are in the file.
        AccountMergeResult alsoFromFile;
        if (!writeAccountsMerged(&alsoFromFile) || m_encryptedElsewhere) return;
        QFile::remove(copy);
        tellMerged(alsoFromFile);
        tellMerged(merged, copy);
    }
    // The configuration's copies: keys only they hold come in; never a
    // startup password beside sealed accounts.
    for (const QString &copy : conflictCopiesOf(m_iniPathName)) {
        auto store = SectionStore::create(copy);
        if (!store || !m_configStore) continue;
        store->writeOnDestroy = false;
        QList<KeyChange> added;
        for (const KeyChange &c : SectionMerge::changedKeys(m_configStore->buildText(), store->buildText()))
            if (!c.deleted && m_configStore->readString(c.section, c.key, "\n") == "\n" && !isSecurityKey(c.key))
                added.append(c);
        SectionMerge::apply(*m_configStore, added);
        if (writeConfigurationMerged()) QFile::remove(copy);
    }
}

bool MainWindow::isSecurityKey(const QByteArray &key)
{
    const QByteArray k = key.toLower();
    return k == "ppass" || k == "npass" || k == "crypt";
}

bool MainWindow::writeConfigurationMerged()
{
    if (!m_configStore) return false;
    auto disk = SectionStore::create(m_iniPathName);
    if (disk && disk->savedText() != m_configStore->diskText()) {
        // Only the keys this session changed; every other as the other
        // machine left it. The close writes every setting, also those at
        // their defaults: the text as read is compared in that form too.
        auto asRead = SectionStore::fromBytes(m_iniPathName, m_configStore->diskText(),
                                              [](const QByteArray &) { return false; });
        asRead->writeOnDestroy = false;
        WindowSettings values;
        values.read(*asRead);
        values.write(*asRead);
        QList<KeyChange> changes = SectionMerge::changedKeys(asRead->buildText(), m_configStore->buildText());
        // Encryption turned on elsewhere holds: no startup password in the
        // clear and no "Crypt" taken back.
        const bool sealedThere = disk->readBool("Config", "Crypt") || QFileInfo::exists(m_encPathName);
        if (sealedThere)
            changes.removeIf([](const KeyChange &c) { return isSecurityKey(c.key); });
        SectionMerge::apply(*disk, changes);
        m_configStore->writeOnDestroy = false;  // its text is in the merged one
        m_configStore = std::move(disk);
    } else if (disk) {
        disk->writeOnDestroy = false;
    }
    return m_configStore->updateFile(true);
}

void MainWindow::waitForSwappedFiles(const QString &iniPath, const QString &secPath)
{
    const auto present = [&] { return QFileInfo::exists(secPath) || QFileInfo::exists(m_encPathName); };
    if (present()) return;
    // Only read: the store made next tidies the folder, and a first start
    // has no file to read.
    QByteArray bytes;
    if (!QFileInfo::exists(iniPath) || !LineFile::readFileBytes(iniPath, &bytes, nullptr)) return;
    auto config = SectionStore::fromBytes(iniPath, bytes, [](const QByteArray &) { return false; });
    config->writeOnDestroy = false;
    // A first start: no startup password and no encryption yet.
    if (config->readString("Config", "pPass", {}).isEmpty() && !config->readBool("Config", "Crypt")) return;
    // A sync tool swaps a file in well under this. Still missing, it is
    // none (a password set, no account saved yet), or the sealed file's
    // absence that the start says anyway.
    for (int i = 0; i < 10 && !present(); ++i) QThread::msleep(30);
}
