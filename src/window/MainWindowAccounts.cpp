// MainWindow: the account rows, the row commands and the hand-off of a copied
// login to the window the user came from.
#include <QTimer>

#include "AccountGrid.h"
#include "ClipboardHelper.h"
#include "ClipboardSeconds.h"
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
    std::array<int, TabCount> dataRows;
    for (int t = 0; t < TabCount; ++t) dataRows[t] = grids[t]->rowCount() - 1;
    book.load(*accountStore, dataRows);
}

// The two places rows go back: one row, and all of them.
void MainWindow::saveRow(int tab, int row) { book.saveRow(*accountStore, tab, row); }

void MainWindow::saveAllRows() { book.saveAll(*accountStore); }

void MainWindow::rowsChangedBy(bool changed)
{
    if (!changed) return;
    rowsChanged = true;
    currentGrid->invalidate();
}

void MainWindow::actOnSelectedCell()
{
    if (!currentGrid) return;
    switch (currentGrid->col()) {
    case 2: copyUserId(); break;
    case 3: copyPassword(); break;
    default: openUrl(); break;
    }
}

void MainWindow::copyText(const QByteArray &text, bool secret)
{
    clipboard->copy(text, secret, settings ? settings->clipboardSeconds() : DefaultClipboardSeconds);
}

const AccountEntry *MainWindow::selectedEntry() const
{
    if (!currentGrid || !mainOpen) return nullptr;
    return book.entry(currentGrid->tab(), currentGrid->row());
}

void MainWindow::copyField(int field)
{
    const AccountEntry *e = selectedEntry();
    if (!e) return;
    copyText(e->field(field), field == 2);
    Platform::handOff(lastForeignWindow, this);
}

void MainWindow::openUrl()
{
    const AccountEntry *e = selectedEntry();
    if (!e || isBlank(e->url)) return;
    const QByteArray url = e->url;
    copyText(e->userId, false);
    openDocument(url);
}

void MainWindow::deleteRow()
{
    if (!currentGrid || !mainOpen) return;
    const int tab = currentGrid->tab();
    const int r = currentGrid->row();
    const AccountEntry *e = book.entry(tab, r);
    if (!e) return;
    const QString caption = U("No%1　%2").arg(r).arg(Platform::fromCodePage(e->access));
    // The window manager may cut a long caption: the text names the row too.
    const Dialogs::Answer answer = Dialogs::ask(this, U("この行を削除しますか？") + QStringLiteral("\r\r") + caption, caption,
                                      Dialogs::BoxIcon::Question, Dialogs::Answer::No);
    if (answer == Dialogs::Answer::No) return;
    rowsChangedBy(book.deleteRow(tab, r));
}

void MainWindow::insertRow()
{
    if (!currentGrid || !mainOpen) return;
    switch (book.insertEmptyRow(currentGrid->tab(), currentGrid->row())) {
    case AccountBook::InsertResult::Inserted:
        rowsChangedBy(true);
        break;
    case AccountBook::InsertResult::WouldLoseRow:
        showWarning(U("この行に挿入すると、%1行目のアカウントが保存できる範囲（%1行）の外に出てしまいます。\r"
                      "先に不要な行を削除してください。")
                        .arg(AccountBook::MaxSavedRow));
        break;
    case AccountBook::InsertResult::NoEntry:
        break;
    }
}

void MainWindow::moveRowUp()
{
    if (!currentGrid || !mainOpen) return;
    rowsChangedBy(book.moveUp(currentGrid->tab(), currentGrid->row()));
}

void MainWindow::moveRowDown()
{
    if (!currentGrid || !mainOpen) return;
    rowsChangedBy(book.moveDown(currentGrid->tab(), currentGrid->row(), currentGrid->rowCount() - 1));
}

void MainWindow::moveSelectionByWheel(int delta)
{
    // The settings page edits the selected row: it must not move underneath it.
    if (!mouseInside || !currentGrid || inSettings) return;
    int r = currentGrid->row();
    if (delta > 0)
        r = qMax(1, r - 1);
    else
        r = qMin(currentGrid->rowCount() - 1, r + 1);
    if (r != currentGrid->row()) currentGrid->setRow(r);
}
