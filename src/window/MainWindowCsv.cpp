// MainWindow: moving the accounts out to a CSV file and in from one. The rules
// live in the core (CsvAccounts); here are the dialogs and the grids.
#include <QDir>
#include <QTabWidget>

#include "CsvAccounts.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "CsvText.h"
#include "MainWindow.h"

namespace {

TAnsiCodec ProgramCodec() { return {Platform::ToAnsi, Platform::FromAnsi}; }

int Box(MainWindow *w, const QString &text, unsigned flags)
{
    return Platform::MessageBox(w, text, QString::fromUtf8(MainWindow::Caption), flags);
}

TAccountTabs AccountTabs(const MainWindow *w)
{
    return {{w->FRows1, w->FRows2, w->FRows3}, {w->Edit6->text(), w->Edit7->text(), w->Edit8->text()}};
}

}  // namespace

void MainWindow::exportCsv()
{
    if (!FMainOpen || FInSettings) return;
    const int answer =
        Box(this,
            U("書き出すCSVファイルには、すべてのパスワードが暗号化されずにそのまま書かれます。\r"
              "誰でも読める場所に置かず、使い終わったら削除してください。\r\r書き出しますか？"),
            Platform::MB_YESNO | Platform::MB_ICONQUESTION | Platform::MB_DEFBUTTON2);
    if (answer != Platform::IDYES) return;
    QString path = QDir::home().filePath(QStringLiteral("vorpass.csv"));
    if (!Platform::PickSaveFile(this, U("CSVへ書き出し"), path, U("CSVファイル (*.csv)"))) return;

    const TAccountTabs tabs = AccountTabs(this);
    const TCsvExport out = ExportAccountsCsv(tabs, ProgramCodec());
    QString error;
    if (!WritePrivateFile(path, out.Text, &error)) {
        Box(this, CsvWriteErrorText(path, error), Platform::MB_ICONERROR);
        return;
    }
    Box(this, CsvExportReport(out, tabs, path),
        out.Damaged.isEmpty() ? Platform::MB_ICONINFORMATION : Platform::MB_ICONWARNING);
}

void MainWindow::importCsv()
{
    if (!FMainOpen || FInSettings || !FSecIni) return;
    QString path = QDir::homePath();
    if (!Platform::PickOpenFile(this, U("CSVから読み込み"), path, U("CSVファイル (*.csv);;すべてのファイル (*)")))
        return;

    QByteArray bytes;
    QString error;
    bool tooLarge = false;
    if (!ReadBoundedFile(path, MaxCsvFileBytes, &bytes, &error, &tooLarge)) {
        Box(this, tooLarge ? CsvTooLargeText(path) : CsvReadErrorText(path, error), Platform::MB_ICONERROR);
        return;
    }
    TAccountTabs tabs = AccountTabs(this);
    const TCsvImport result = ImportAccountsCsv(bytes, tabs, FCurGrid ? FCurGrid->Tag : 0, ProgramCodec());
    if (result.Failed != TCsvImport::None) {
        Box(this, CsvImportFailureText(result, path), Platform::MB_ICONERROR);
        return;
    }

    if (result.Added() > 0) {
        TSpinEdit *spins[3] = {Spin1, Spin2, Spin3};
        for (int t = 0; t < 3; ++t) {
            *EntryListOfTag(t) = tabs.Lists[t];
            // The grid grows to show the rows that came in.
            const int last = result.AddedRows[t].isEmpty() ? 0 : result.AddedRows[t].back();
            TDrawGrid *grid = GridOfTag(t);
            if (last > grid->RowCount() - 1) {
                spins[t]->SetValue(last);
                grid->SetRowCount(last + 1);
            }
            grid->Invalidate();
        }
        // The account file once, as the settings page's Save writes it. After
        // row commands the file's rows no longer match the lists: all go then.
        if (FDirty) {
            SaveAllEntryRows();
        } else {
            for (int t = 0; t < 3; ++t)
                for (int row : result.AddedRows[t]) SaveEntryRow(t, *EntryListOfTag(t), row);
        }
        FSecIni->UpdateFile();
    }
    Box(this, CsvImportReport(result, tabs),
        result.Refused > 0 ? Platform::MB_ICONWARNING : Platform::MB_ICONINFORMATION);
}
