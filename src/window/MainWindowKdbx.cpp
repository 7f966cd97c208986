// MainWindow: the accounts of a KeePassXC database moved in, read in memory
// with its master password (and key file), placed as a CSV file's rows.
#include <QFileInfo>

#include "AccountImport.h"
#include "CodePage.h"
#include "CoreMessages.h"
#include "CsvText.h"
#include "Dialogs.h"
#include "KdbxReader.h"
#include "MainWindow.h"
#include "WindowMessages.h"

namespace {

// Far above any database of logins; a key file may be any file, hashed whole.
constexpr qsizetype MaxDatabaseBytes = 64 << 20;

void tell(MainWindow *w, const QString &text, Dialogs::BoxIcon icon)
{
    Dialogs::tell(w, text, QString::fromUtf8(MainWindow::caption), icon);
}

// Overwrites a file's bytes before they are let go.
void wipeBytes(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

}  // namespace

void MainWindow::importKdbx()
{
    if (!mainOpen || inSettings || !accountStore)
        return;
    const QString caption = QString::fromUtf8(MainWindow::caption);
    QString path = csvFolder.isEmpty() ? QDir::homePath() : csvFolder;
    if (!Dialogs::pickOpenFile(this, WindowMessages::kdbxDialogTitle(), path,
                               U("KeePassデータベース (*.kdbx);;すべてのファイル (*)")))
        return;
    csvFolder = QFileInfo(path).absolutePath();
    QByteArray file;
    QString error;
    bool tooLarge = false;
    if (!readBoundedFile(path, MaxDatabaseBytes, &file, &error, &tooLarge)) {
        tell(this, WindowMessages::kdbxReadError(path, tooLarge ? QString() : error), Dialogs::BoxIcon::Error);
        return;
    }

    QString typed;
    if (!Dialogs::askPassword(this, WindowMessages::kdbxPasswordPrompt(path), caption, typed))
        return;
    SecretBytes password = SecretBytes::fromUtf8(typed);
    typed.fill(u' ');
    typed.clear();

    QByteArray keyFile;
    const Dialogs::Answer withKey = Dialogs::askOrCancel(this, WindowMessages::kdbxKeyFileQuestion(), caption,
                                                         Dialogs::BoxIcon::Question, Dialogs::Answer::No);
    if (withKey == Dialogs::Answer::Cancel)
        return;
    if (withKey == Dialogs::Answer::Yes) {
        QString keyPath = QFileInfo(path).absolutePath();
        if (!Dialogs::pickOpenFile(this, WindowMessages::keyFileDialogTitle(), keyPath,
                                   U("キーファイル (*.keyx *.key);;すべてのファイル (*)")))
            return;
        if (!readBoundedFile(keyPath, MaxDatabaseBytes, &keyFile, &error, &tooLarge)) {
            tell(this, WindowMessages::kdbxReadError(keyPath, tooLarge ? QString() : error), Dialogs::BoxIcon::Error);
            return;
        }
    }

    KdbxReader::Result read;
    // The key derivation takes its second away from the window's thread.
    runOffThread([&] { read = KdbxReader::read(file, password, keyFile); });
    password.clear();
    wipeBytes(keyFile);
    file.clear();
    if (closed)
        return;
    if (read.status != KdbxReader::Status::Ok) {
        tell(this, WindowMessages::kdbxUnopenable(path, read.status), Dialogs::BoxIcon::Error);
        return;
    }

    QList<ImportRecord> records;
    records.reserve(read.entries.size());
    int n = 0;
    for (const KdbxEntry &e : read.entries) {
        ImportRecord r;
        r.line = ++n;
        r.group = e.groupPath;
        r.title = e.title;
        r.userId = e.userName;
        r.password = e.password;
        r.url = e.url;
        r.hasNotes = !e.notes.trimmed().isEmpty();
        records << r;
    }
    AccountTabs tabs = accountTabs();
    const ImportResult result =
        importRecords(records, tabs, currentGrid ? currentGrid->tab() : 0, {Platform::toCodePage, Platform::fromCodePage});
    for (ImportRecord &r : records) r.wipe();
    applyImport(result, tabs);
    tell(this, CoreMessages::importReport(result, tabs, true),
         result.refused > 0 ? Dialogs::BoxIcon::Warning : Dialogs::BoxIcon::Information);
}
