// MainWindow: moving the accounts out to a CSV file and in from one. The rules
// live in the core (CsvAccounts); here are the dialogs and the grids.
#include <QDir>
#include <QFileInfo>

#include "CsvAccounts.h"
#include "AccountGrid.h"
#include "CodePage.h"
#include "CsvText.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "CoreMessages.h"
#include "SettingsPage.h"
#include "WindowMessages.h"

namespace {

CodePageCodec programCodec() { return {Platform::toCodePage, Platform::fromCodePage}; }

void tell(MainWindow *w, const QString &text, Dialogs::BoxIcon icon)
{
    Dialogs::tell(w, text, QString::fromUtf8(MainWindow::caption), icon);
}

// Both questions take no by default: each may give away or replace data.
bool askNoByDefault(MainWindow *w, const QString &text, Dialogs::BoxIcon icon)
{
    return Dialogs::ask(w, text, QString::fromUtf8(MainWindow::caption), icon, Dialogs::Answer::No)
        == Dialogs::Answer::Yes;
}

}  // namespace

void MainWindow::exportCsv()
{
    if (!m_mainOpen || m_inSettings) return;
    const bool yes =
        askNoByDefault(this,
            WindowMessages::csvExportQuestion(),
            Dialogs::BoxIcon::Question);
    if (!yes) return;
    QString path = QDir(csvStartFolder()).filePath(QStringLiteral("vorpass.csv"));
    if (!Dialogs::pickSaveFile(this, U("CSVへ書き出し"), path, U("CSVファイル (*.csv)"))) return;
    m_csvFolder = QFileInfo(path).absolutePath();
    if (!confirmReplace(path)) return;

    const AccountTabs tabs = accountTabs();
    const CsvExport out = exportAccountsCsv(tabs, programCodec());
    QString error;
    if (!writePrivateFile(path, out.text, &error)) {
        tell(this, CoreMessages::csvWriteErrorText(path, error), Dialogs::BoxIcon::Error);
        return;
    }
    tell(this, CoreMessages::csvExportReport(out, tabs, path),
        out.damaged.isEmpty() ? Dialogs::BoxIcon::Information : Dialogs::BoxIcon::Warning);
}

QString MainWindow::csvStartFolder() const
{
    return !m_csvFolder.isEmpty() && QFileInfo(m_csvFolder).isDir() ? m_csvFolder : QDir::homePath();
}

bool MainWindow::confirmReplace(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return true;
    // A link is named with the file it leads to: that file is what is replaced.
    const QString text = info.isSymLink() ? WindowMessages::replaceLinkQuestion(path, info.symLinkTarget())
                                          : WindowMessages::replaceFileQuestion(path);
    return askNoByDefault(this, text, Dialogs::BoxIcon::Warning);
}

void MainWindow::importCsv()
{
    if (!m_mainOpen || m_inSettings || !m_accountStore) return;
    QString path = csvStartFolder();
    if (!Dialogs::pickOpenFile(this, U("CSVから読み込み"), path, U("CSVファイル (*.csv);;すべてのファイル (*)")))
        return;
    m_csvFolder = QFileInfo(path).absolutePath();

    QByteArray bytes;
    QString error;
    bool tooLarge = false;
    if (!readBoundedFile(path, MaxCsvFileBytes, &bytes, &error, &tooLarge)) {
        tell(this, tooLarge ? CoreMessages::csvTooLargeText(path) : CoreMessages::csvReadErrorText(path, error), Dialogs::BoxIcon::Error);
        return;
    }
    AccountTabs tabs = accountTabs();
    const CsvImport result = importAccountsCsv(bytes, tabs, m_currentGrid ? m_currentGrid->tab() : 0, programCodec());
    if (result.failure != CsvImport::None) {
        tell(this, CoreMessages::csvImportFailureText(result, path), Dialogs::BoxIcon::Error);
        return;
    }

    applyImport(result, tabs);
    tell(this, CoreMessages::csvImportReport(result, tabs),
        result.refused > 0 ? Dialogs::BoxIcon::Warning : Dialogs::BoxIcon::Information);
}

void MainWindow::applyImport(const ImportResult &result, const AccountTabs &tabs)
{
    if (result.added() == 0)
        return;
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        // The grid grows to show the rows that came in.
        const int last = result.addedRows[t].isEmpty() ? 0 : result.addedRows[t].back();
        AccountGrid *grid = m_grids[t];
        if (last > grid->dataRowCount()) {
            commonSettings();
            m_pageSettings.rowCounts[t] = last;
            showCommonSettings();
            grid->setDataRowCount(last);
        }
        grid->accounts().setRows(tabs.book.rows(t));
    }
    // Merged with what another machine wrote meanwhile, and written as
    // every row is: only what differs.
    writeAccountsMerged();
}

AccountTabs MainWindow::accountTabs() const
{
    AccountTabs out;
    out.book = m_book;
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        out.names[t] = Platform::fromCodePage(commonSettings().tabNames[t]);
    }
    return out;
}
