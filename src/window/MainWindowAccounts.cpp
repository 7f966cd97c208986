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
#include "WindowMessages.h"

// The one place the rows come from the account file.
void MainWindow::loadRows()
{
    std::array<int, AccountBook::TabCount> dataRows;
    for (int t = 0; t < AccountBook::TabCount; ++t) dataRows[t] = grids[t]->dataRowCount();
    book.load(*accountStore, dataRows);
}

// The two places rows go back: one row, and all of them.
void MainWindow::saveRow(int tab, int row) { book.saveRow(*accountStore, tab, row); }

void MainWindow::saveAllRows() { book.saveAll(*accountStore); }

void MainWindow::rowsChangedBy(bool changed)
{
    if (!changed) return;
    rowsChanged = true;
}

void MainWindow::actOnSelectedCell()
{
    if (!currentGrid) return;
    switch (currentGrid->currentField()) {
    case AccountField::UserId: copyUserId(); break;
    case AccountField::Password: copyPassword(); break;
    case AccountField::Access:
    case AccountField::Url: openUrl(); break;
    }
}

void MainWindow::copyText(const QByteArray &text, bool secret)
{
    clipboard->copy(text, secret, commonSettings().clipboardSeconds);
}

const AccountEntry *MainWindow::selectedEntry() const
{
    if (!currentGrid || !mainOpen) return nullptr;
    return book.entry(currentGrid->tab(), currentGrid->currentRow());
}

void MainWindow::copyField(AccountField field)
{
    const AccountEntry *e = selectedEntry();
    if (!e) return;
    copyText(e->field(field), field == AccountField::Password);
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
    const int r = currentGrid->currentRow();
    const AccountEntry *e = book.entry(tab, r);
    if (!e) return;
    const QString caption = WindowMessages::rowCaption(r, Platform::fromCodePage(e->access));
    // The window manager may cut a long caption: the text names the row too.
    const Dialogs::Answer answer = Dialogs::ask(this, WindowMessages::deleteRowQuestion(caption), caption,
                                      Dialogs::BoxIcon::Question, Dialogs::Answer::No);
    if (answer == Dialogs::Answer::No) return;
    rowsChangedBy(currentGrid->accounts().deleteRow(r));
}

void MainWindow::insertRow()
{
    if (!currentGrid || !mainOpen) return;
    switch (currentGrid->accounts().insertEmptyRow(currentGrid->currentRow())) {
    case AccountBook::InsertResult::Inserted:
        rowsChangedBy(true);
        break;
    case AccountBook::InsertResult::WouldLoseRow:
        showWarning(WindowMessages::insertWouldLoseRow());
        break;
    case AccountBook::InsertResult::NoEntry:
        break;
    }
}

void MainWindow::moveRowUp()
{
    if (!currentGrid || !mainOpen) return;
    rowsChangedBy(currentGrid->accounts().moveUp(currentGrid->currentRow()));
}

void MainWindow::moveRowDown()
{
    if (!currentGrid || !mainOpen) return;
    rowsChangedBy(currentGrid->accounts().moveDown(currentGrid->currentRow()));
}

void MainWindow::moveSelectionByWheel(int delta)
{
    // The settings page edits the selected row: it must not move underneath it.
    if (!mouseInside || !currentGrid || inSettings) return;
    int r = currentGrid->currentRow();
    if (delta > 0)
        r = qMax(1, r - 1);
    else
        r = qMin(currentGrid->dataRowCount(), r + 1);
    if (r != currentGrid->currentRow()) currentGrid->setCurrentRow(r);
}
