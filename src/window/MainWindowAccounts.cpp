// MainWindow: the account rows, the row commands and the hand-off of a copied
// login to the window the user came from.
#include <QTimer>

#include "AccountGrid.h"
#include "ClipboardHelper.h"
#include "ClipboardSeconds.h"
#include "CommaText.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "Foreground.h"
#include "MainWindow.h"
#include "SettingsPage.h"
#include "Shell.h"
#include "Util.h"

// The one place the rows come from the account file.
void MainWindow::loadRows()
{
    for (int t = 0; t < TabCount; ++t) LoadEntryList(*accountStore, t, grids[t]->RowCount(), rows[t]);
}

// The two places rows go back: one row, and all of them.
void MainWindow::saveRow(int tab, int row) { SaveEntryRow(*accountStore, tab, rows[tab], row); }

void MainWindow::saveAllRows() { SaveAllEntryRows(*accountStore, rows[0], rows[1], rows[2]); }

void MainWindow::rowsChangedBy(bool changed)
{
    if (!changed) return;
    rowsChanged = true;
    currentGrid->Invalidate();
}

void MainWindow::actOnSelectedCell()
{
    if (!currentGrid) return;
    switch (currentGrid->Col()) {
    case 2: copyUserId(); break;
    case 3: copyPassword(); break;
    default: openUrl(); break;
    }
}

void MainWindow::copyText(const QByteArray &text, bool secret)
{
    clipboard->copy(text, secret, settings ? settings->clipboardSeconds() : DefaultClipboardSeconds);
}

// The entry of the selected row, split; false when there is no such entry.
bool MainWindow::selectedEntry(QList<QByteArray> &items) const
{
    if (!currentGrid || !mainOpen) return false;
    const TEntryList &list = rows[currentGrid->tab()];
    int i = currentGrid->Row() - 1;
    if (i < 0 || i >= list.size()) return false;
    items = SplitCommaText(list.at(i));
    return true;
}

void MainWindow::copyField(int field)
{
    QList<QByteArray> items;
    if (!selectedEntry(items)) return;
    if (items.size() > 2) {
        copyText(items.at(field), field == 2);
        Platform::HandOff(lastForeignWindow, this);
    }
}

void MainWindow::openUrl()
{
    QList<QByteArray> items;
    if (!selectedEntry(items)) return;
    if (items.size() >= 4 && !IsBlank(items.at(3))) {
        copyText(items.at(1), false);
        OpenDocument(items.at(3));
    }
}

void MainWindow::deleteRow()
{
    if (!currentGrid || !mainOpen) return;
    TEntryList &list = rows[currentGrid->tab()];
    const int r = currentGrid->Row();
    if (r - 1 >= list.size()) return;
    const QList<QByteArray> items = SplitCommaText(list.at(r - 1));
    const QByteArray name = items.isEmpty() ? QByteArray() : items.at(0);
    const QString caption = U("No%1　%2").arg(r).arg(Platform::FromAnsi(name));
    int answer = Platform::MessageBox(this, U("この行を削除しますか？"), caption,
                                      Platform::MB_YESNO | Platform::MB_ICONQUESTION | Platform::MB_DEFBUTTON2);
    if (answer == Platform::IDNO) return;
    DeleteEntryRow(list, r);
    rowsChangedBy(true);
}

void MainWindow::insertRow()
{
    if (!currentGrid || !mainOpen) return;
    switch (InsertEmptyEntryRow(rows[currentGrid->tab()], currentGrid->Row())) {
    case InsertResult::Inserted:
        rowsChangedBy(true);
        break;
    case InsertResult::WouldLoseRow:
        showWarning(U("この行に挿入すると、%1行目のアカウントが保存できる範囲（%1行）の外に出てしまいます。\r"
                      "先に不要な行を削除してください。")
                        .arg(MaxSavedRow));
        break;
    case InsertResult::NoEntry:
        break;
    }
}

void MainWindow::moveRowUp()
{
    if (!currentGrid || !mainOpen) return;
    rowsChangedBy(MoveEntryRowUp(rows[currentGrid->tab()], currentGrid->Row()));
}

void MainWindow::moveRowDown()
{
    if (!currentGrid || !mainOpen) return;
    rowsChangedBy(MoveEntryRowDown(rows[currentGrid->tab()], currentGrid->Row(), currentGrid->RowCount()));
}

void MainWindow::moveSelectionByWheel(int delta)
{
    // The settings page edits the selected row: it must not move underneath it.
    if (!mouseInside || !currentGrid || inSettings) return;
    int r = currentGrid->Row();
    if (delta > 0)
        r = qMax(1, r - 1);
    else
        r = qMin(currentGrid->RowCount() - 1, r + 1);
    if (r != currentGrid->Row()) currentGrid->SetRow(r);
}
