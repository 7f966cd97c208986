// MainWindow: the accounts of a KeePassXC database moved in, read in memory
// with its master password (and key file), placed as a CSV file's rows.
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "AccountGrid.h"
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

}  // namespace

void MainWindow::importKdbx()
{
    if (!m_mainOpen || m_inSettings || !m_accountStore)
        return;
    const QString title = QString::fromUtf8(caption);
    QString path = csvStartFolder();
    if (!Dialogs::pickOpenFile(this, WindowMessages::kdbxDialogTitle(), path,
                               U("KeePassデータベース (*.kdbx);;すべてのファイル (*)")))
        return;
    m_csvFolder = QFileInfo(path).absolutePath();
    QByteArray file;
    QString error;
    bool tooLarge = false;
    if (!readBoundedFile(path, MaxDatabaseBytes, &file, &error, &tooLarge)) {
        tell(this, tooLarge ? WindowMessages::kdbxTooLarge(path, MaxDatabaseBytes >> 20) : WindowMessages::kdbxReadError(path, error),
             Dialogs::BoxIcon::Error);
        return;
    }

    QString typed;
    if (!Dialogs::askPassword(this, WindowMessages::kdbxPasswordPrompt(path), title, typed, Dialogs::PasswordRule::AnyText))
        return;
    SecretBytes password = SecretBytes::fromUtf8(typed);
    typed.fill(u' ');
    typed.clear();

    QByteArray keyFile;
    const Dialogs::Answer withKey = Dialogs::askOrCancel(this, WindowMessages::kdbxKeyFileQuestion(), title,
                                                         Dialogs::BoxIcon::Question, Dialogs::Answer::No);
    if (withKey == Dialogs::Answer::Cancel)
        return;
    if (withKey == Dialogs::Answer::Yes) {
        QString keyPath = QFileInfo(path).absolutePath();
        if (!Dialogs::pickOpenFile(this, WindowMessages::keyFileDialogTitle(), keyPath,
                                   U("キーファイル (*.keyx *.key);;すべてのファイル (*)")))
            return;
        if (!readBoundedFile(keyPath, MaxDatabaseBytes, &keyFile, &error, &tooLarge)) {
            tell(this,
                 tooLarge ? WindowMessages::kdbxTooLarge(keyPath, MaxDatabaseBytes >> 20) : WindowMessages::kdbxReadError(keyPath, error),
                 Dialogs::BoxIcon::Error);
            return;
        }
    }

    KdbxReader::Result read;
    // The key derivation takes its second away from the window's thread.
    runOffThread([&] { read = KdbxReader::read(file, password, keyFile); });
    password.clear();
    SealedFile::wipe(keyFile);
    file.clear();
    if (m_closed)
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
        r.entry = e.groupPath.isEmpty() ? e.title : e.groupPath + u'/' + e.title;
        r.group = e.groupPath;
        // The entry's standard strings, each into the field a CSV column of its name goes to.
        const std::pair<const char *, const QString *> strings[] = {
            {"Title", &e.title}, {"UserName", &e.userName}, {"Password", &e.password}, {"URL", &e.url}, {"Notes", &e.notes}};
        for (const auto &[key, text] : strings)
            if (const std::optional<AccountField> field = fieldOfColumnName(QLatin1String(key)))
                r.field(*field) = *text;
        // Notes no field takes may hold secrets too: looked at in place, never copied.
        r.hasNotes = !fieldOfColumnName(QStringLiteral("Notes"))
            && std::any_of(e.notes.begin(), e.notes.end(), [](QChar c) { return !c.isSpace(); });
        records << r;
    }
    AccountTabs tabs = accountTabs();
    const ImportResult result =
        importRecords(records, tabs, m_currentGrid ? m_currentGrid->tab() : 0, {Platform::toCodePage, Platform::fromCodePage});
    for (ImportRecord &r : records) r.wipe();
    applyImport(result, tabs);
    tell(this, CoreMessages::importReport(result, tabs, true),
         result.refused > 0 ? Dialogs::BoxIcon::Warning : Dialogs::BoxIcon::Information);
}
