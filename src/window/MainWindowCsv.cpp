// MainWindow: moving the accounts out to a CSV file and in from one. The rules
// live in the core (CsvAccounts); here are the dialogs and the grids.
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

#include "CsvAccounts.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "CsvText.h"
#include "AccountGrid.h"
#include "MainWindow.h"
#include "SettingsPage.h"

namespace {

CodePageCodec programCodec() { return {Platform::toCodePage, Platform::fromCodePage}; }

int box(MainWindow *w, const QString &text, unsigned flags)
{
    return Platform::messageBox(w, text, QString::fromUtf8(MainWindow::caption), flags);
}

}  // namespace

void MainWindow::exportCsv()
{
    if (!mainOpen || inSettings) return;
    const int answer =
        box(this,
            U("書き出すCSVファイルには、すべてのパスワードが暗号化されずにそのまま書かれます。\r"
              "誰でも読める場所に置かず、使い終わったら削除してください。\r"
              "値はそのまま書かれるため、表計算ソフトで開くと「=」「+」「-」「@」で始まる値が"
              "数式として扱われることがあります。\r\r書き出しますか？"),
            Platform::MB_YESNO | Platform::MB_ICONQUESTION | Platform::MB_DEFBUTTON2);
    if (answer != Platform::IDYES) return;
    QString path = QDir(csvFolder.isEmpty() ? QDir::homePath() : csvFolder).filePath(QStringLiteral("vorpass.csv"));
    if (!Platform::pickSaveFile(this, U("CSVへ書き出し"), path, U("CSVファイル (*.csv)"))) return;
    csvFolder = QFileInfo(path).absolutePath();
    if (!confirmReplace(path)) return;

    const AccountTabs tabs = accountTabs();
    const CsvExport out = exportAccountsCsv(tabs, programCodec());
    QString error;
    if (!writePrivateFile(path, out.text, &error)) {
        box(this, csvWriteErrorText(path, error), Platform::MB_ICONERROR);
        return;
    }
    box(this, csvExportReport(out, tabs, path),
        out.damaged.isEmpty() ? Platform::MB_ICONINFORMATION : Platform::MB_ICONWARNING);
}

bool MainWindow::confirmReplace(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return true;
    // A link is named with the file it leads to: that file is what is replaced.
    const QString text = info.isSymLink()
        ? U("%1 はリンクです。書き出すと、リンク先の次のファイルが置き換えられます。\r\r%2\r\r置き換えますか？")
              .arg(path, info.symLinkTarget())
        : U("%1 は既にあります。\r置き換えますか？").arg(path);
    return box(this, text, Platform::MB_YESNO | Platform::MB_ICONWARNING | Platform::MB_DEFBUTTON2)
        == Platform::IDYES;
}

void MainWindow::importCsv()
{
    if (!mainOpen || inSettings || !accountStore) return;
    QString path = csvFolder.isEmpty() ? QDir::homePath() : csvFolder;
    if (!Platform::pickOpenFile(this, U("CSVから読み込み"), path, U("CSVファイル (*.csv);;すべてのファイル (*)")))
        return;
    csvFolder = QFileInfo(path).absolutePath();

    QByteArray bytes;
    QString error;
    bool tooLarge = false;
    if (!readBoundedFile(path, MaxCsvFileBytes, &bytes, &error, &tooLarge)) {
        box(this, tooLarge ? csvTooLargeText(path) : csvReadErrorText(path, error), Platform::MB_ICONERROR);
        return;
    }
    AccountTabs tabs = accountTabs();
    const CsvImport result = importAccountsCsv(bytes, tabs, currentGrid ? currentGrid->tab() : 0, programCodec());
    if (result.Failed != CsvImport::None) {
        box(this, csvImportFailureText(result, path), Platform::MB_ICONERROR);
        return;
    }

    if (result.added() > 0) {
        book = tabs.book;
        for (int t = 0; t < TabCount; ++t) {
            // The grid grows to show the rows that came in.
            const int last = result.addedRows[t].isEmpty() ? 0 : result.addedRows[t].back();
            AccountGrid *grid = grids[t];
            if (last > grid->rowCount() - 1) {
                settings->setRowCount(t, last);
                grid->setRowCount(last + 1);
            }
            grid->invalidate();
        }
        // The account file once, as the settings page's Save writes it. After
        // row commands the file's rows no longer match the lists: all go then.
        if (rowsChanged) {
            saveAllRows();
        } else {
            for (int t = 0; t < TabCount; ++t)
                for (int row : result.addedRows[t]) saveRow(t, row);
        }
        accountStore->updateFile();
    }
    box(this, csvImportReport(result, tabs),
        result.refused > 0 ? Platform::MB_ICONWARNING : Platform::MB_ICONINFORMATION);
}

AccountTabs MainWindow::accountTabs() const
{
    AccountTabs out;
    out.book = book;
    for (int t = 0; t < TabCount; ++t) {
        out.names[t] = settings->tabName(t);
    }
    return out;
}
