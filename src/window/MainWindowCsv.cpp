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

TAnsiCodec ProgramCodec() { return {Platform::ToAnsi, Platform::FromAnsi}; }

int Box(MainWindow *w, const QString &text, unsigned flags)
{
    return Platform::MessageBox(w, text, QString::fromUtf8(MainWindow::Caption), flags);
}

}  // namespace

void MainWindow::exportCsv()
{
    if (!mainOpen || inSettings) return;
    const int answer =
        Box(this,
            U("書き出すCSVファイルには、すべてのパスワードが暗号化されずにそのまま書かれます。\r"
              "誰でも読める場所に置かず、使い終わったら削除してください。\r"
              "値はそのまま書かれるため、表計算ソフトで開くと「=」「+」「-」「@」で始まる値が"
              "数式として扱われることがあります。\r\r書き出しますか？"),
            Platform::MB_YESNO | Platform::MB_ICONQUESTION | Platform::MB_DEFBUTTON2);
    if (answer != Platform::IDYES) return;
    QString path = QDir(csvFolder.isEmpty() ? QDir::homePath() : csvFolder).filePath(QStringLiteral("vorpass.csv"));
    if (!Platform::PickSaveFile(this, U("CSVへ書き出し"), path, U("CSVファイル (*.csv)"))) return;
    csvFolder = QFileInfo(path).absolutePath();
    if (!confirmReplace(path)) return;

    const TAccountTabs tabs = accountTabs();
    const TCsvExport out = ExportAccountsCsv(tabs, ProgramCodec());
    QString error;
    if (!WritePrivateFile(path, out.Text, &error)) {
        Box(this, CsvWriteErrorText(path, error), Platform::MB_ICONERROR);
        return;
    }
    Box(this, CsvExportReport(out, tabs, path),
        out.Damaged.isEmpty() ? Platform::MB_ICONINFORMATION : Platform::MB_ICONWARNING);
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
    return Box(this, text, Platform::MB_YESNO | Platform::MB_ICONWARNING | Platform::MB_DEFBUTTON2)
        == Platform::IDYES;
}

void MainWindow::importCsv()
{
    if (!mainOpen || inSettings || !accountStore) return;
    QString path = csvFolder.isEmpty() ? QDir::homePath() : csvFolder;
    if (!Platform::PickOpenFile(this, U("CSVから読み込み"), path, U("CSVファイル (*.csv);;すべてのファイル (*)")))
        return;
    csvFolder = QFileInfo(path).absolutePath();

    QByteArray bytes;
    QString error;
    bool tooLarge = false;
    if (!ReadBoundedFile(path, MaxCsvFileBytes, &bytes, &error, &tooLarge)) {
        Box(this, tooLarge ? CsvTooLargeText(path) : CsvReadErrorText(path, error), Platform::MB_ICONERROR);
        return;
    }
    TAccountTabs tabs = accountTabs();
    const TCsvImport result = ImportAccountsCsv(bytes, tabs, currentGrid ? currentGrid->tab() : 0, ProgramCodec());
    if (result.Failed != TCsvImport::None) {
        Box(this, CsvImportFailureText(result, path), Platform::MB_ICONERROR);
        return;
    }

    if (result.Added() > 0) {
        book = tabs.Book;
        for (int t = 0; t < TabCount; ++t) {
            // The grid grows to show the rows that came in.
            const int last = result.AddedRows[t].isEmpty() ? 0 : result.AddedRows[t].back();
            AccountGrid *grid = grids[t];
            if (last > grid->RowCount() - 1) {
                settings->setRowCount(t, last);
                grid->SetRowCount(last + 1);
            }
            grid->Invalidate();
        }
        // The account file once, as the settings page's Save writes it. After
        // row commands the file's rows no longer match the lists: all go then.
        if (rowsChanged) {
            saveAllRows();
        } else {
            for (int t = 0; t < TabCount; ++t)
                for (int row : result.AddedRows[t]) saveRow(t, row);
        }
        accountStore->UpdateFile();
    }
    Box(this, CsvImportReport(result, tabs),
        result.Refused > 0 ? Platform::MB_ICONWARNING : Platform::MB_ICONINFORMATION);
}

TAccountTabs MainWindow::accountTabs() const
{
    TAccountTabs out;
    out.Book = book;
    for (int t = 0; t < TabCount; ++t) {
        out.Names[t] = settings->tabName(t);
    }
    return out;
}
