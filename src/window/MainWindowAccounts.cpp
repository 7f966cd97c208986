// MainWindow: the account book: entry lists, grids, row commands and the
// hand-off of a copied login to the window the user came from.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabWidget>
#include <QTimer>

#include "CommaText.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "Foreground.h"
#include "MainWindow.h"
#include "Shell.h"
#include "Util.h"


void MainWindow::LoadEntryLists()
{
    LoadEntryList(*FSecIni, 0, DrawG1->RowCount(), FRows1);
    LoadEntryList(*FSecIni, 1, DrawG2->RowCount(), FRows2);
    LoadEntryList(*FSecIni, 2, DrawG3->RowCount(), FRows3);
}

void MainWindow::SaveEntryRow(int tab, TEntryList &list, int row) { ::SaveEntryRow(*FSecIni, tab, list, row); }

void MainWindow::SaveAllEntryRows() { ::SaveAllEntryRows(*FSecIni, FRows1, FRows2, FRows3); }

void MainWindow::SetCurrentGrid(TDrawGrid *grid)
{
    if (!grid) return;
    FCurGrid = grid;
    FCurRows = EntryListOfTag(grid->Tag);
}

QByteArray MainWindow::DrawG1DrawCell(TDrawGrid *sender, int col, int row)
{
    // While the settings page shows, its row is the one of the grid shown last.
    if (!FInSettings) SetCurrentGrid(sender);
    return CellText(*EntryListOfTag(sender->Tag), col, row, FCellParts);
}

void MainWindow::DrawG1DblClick()
{
    if (!FCurGrid) return;
    switch (FCurGrid->Col()) {
    case 2: UP1Click(ID1); break;
    case 3: UP1Click(UP1); break;
    default: H1Click(); break;
    }
}

void MainWindow::SetClipboardText(const QByteArray &text, bool secret)
{
    auto *mime = new QMimeData;
    mime->setText(Platform::FromAnsi(text));
    // Clipboard histories (Klipper and others) skip data marked like this.
    if (secret) mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    const QString copied = mime->text();
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    if (secret) watchSecretCopy(copied);
}

// The entry of the selected row, split; empty when there is no such entry.
static bool SelectedEntry(MainWindow *w, QList<QByteArray> &items)
{
    if (!w->FCurGrid || !w->FCurRows || !w->FMainOpen) return false;
    int i = w->FCurGrid->Row() - 1;
    if (i < 0 || i >= w->FCurRows->size()) return false;
    items = SplitCommaText(w->FCurRows->at(i));
    return true;
}

void MainWindow::UP1Click(QAction *sender)
{
    if (!SelectedEntry(this, FWork)) return;
    int k = sender ? sender->data().toInt() : 0;
    if (FWork.size() > 2) {
        SetClipboardText(FWork.at(k), k == 2);
        Platform::HandOff(FLastForeign, this);
    }
}

void MainWindow::H1Click()
{
    if (!SelectedEntry(this, FWork)) return;
    if (FWork.size() >= 4 && !IsBlank(FWork.at(3))) {
        const QByteArray url = FWork.at(3);
        SetClipboardText(FWork.at(1), false);
        OpenDocument(url);
    }
}

void MainWindow::D1Click()
{
    if (!FCurGrid || !FCurRows || !FMainOpen) return;
    int r = FCurGrid->Row();
    if (r - 1 >= FCurRows->size()) return;
    FWork = SplitCommaText(FCurRows->at(r - 1));
    QByteArray name = FWork.isEmpty() ? QByteArray() : FWork.at(0);
    QString caption = U("No%1　%2").arg(r).arg(Platform::FromAnsi(name));
    int answer = Platform::MessageBox(this, U("この行を削除しますか？"), caption,
                                      Platform::MB_YESNO | Platform::MB_ICONQUESTION | Platform::MB_DEFBUTTON2);
    if (answer == Platform::IDNO) return;
    DeleteEntryRow(*FCurRows, r);
    FDirty = true;
    FCurGrid->Invalidate();
}

void MainWindow::I1Click()
{
    if (!FCurGrid || !FCurRows || !FMainOpen) return;
    switch (InsertEmptyEntryRow(*FCurRows, FCurGrid->Row())) {
    case InsertResult::Inserted:
        FDirty = true;
        FCurGrid->Invalidate();
        break;
    case InsertResult::WouldLoseRow:
        ShowWarning(U("この行に挿入すると、%1行目のアカウントが保存できる範囲（%1行）の外に出てしまいます。\r"
                      "先に不要な行を削除してください。")
                        .arg(MaxSavedRow));
        break;
    case InsertResult::NoEntry:
        break;
    }
}

void MainWindow::N2Click()
{
    if (!FCurGrid || !FCurRows || !FMainOpen) return;
    if (MoveEntryRowUp(*FCurRows, FCurGrid->Row())) {
        FDirty = true;
        FCurGrid->Invalidate();
    }
}

void MainWindow::N4Click()
{
    if (!FCurGrid || !FCurRows || !FMainOpen) return;
    if (MoveEntryRowDown(*FCurRows, FCurGrid->Row(), FCurGrid->RowCount())) {
        FDirty = true;
        FCurGrid->Invalidate();
    }
}

void MainWindow::N5Click() { OpenDocument(HelpPageAddress()); }

void MainWindow::WMMouseWheel(int delta)
{
    // The settings page edits the selected row: it must not move underneath it.
    if (!FMouseIn || !FCurGrid || FInSettings) return;
    int r = FCurGrid->Row();
    if (delta > 0)
        r = qMax(1, r - 1);
    else
        r = qMin(FCurGrid->RowCount() - 1, r + 1);
    if (r != FCurGrid->Row()) FCurGrid->SetRow(r);
}

void MainWindow::Timer1Timer()
{
    FLastForeign = Platform::NoteForeignWindow(FLastForeign);
}

void MainWindow::AppActivate() { Timer1->stop(); }

void MainWindow::AppDeactivate() { Timer1->start(); }
