// MainWindow: the account rows, the row commands and the hand-off of a copied
// login to the window the user came from.

#include "AccountGrid.h"
#include "ClipboardHelper.h"
#include "ClipboardSeconds.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "Foreground.h"
#include "MainWindow.h"
#include "PasswordCheckDialog.h"
#include "SettingsPage.h"
#include "Shell.h"
#include "Util.h"
#include "WindowMessages.h"

// The one place the rows come from the account file.
void MainWindow::loadRows()
{
    std::array<int, AccountBook::TabCount> dataRows;
    for (int t = 0; t < AccountBook::TabCount; ++t) dataRows[t] = m_grids[t]->dataRowCount();
    AccountBook loaded;
    loaded.load(*m_accountStore, dataRows);
    for (int t = 0; t < AccountBook::TabCount; ++t) m_grids[t]->accounts().setRows(loaded.rows(t));
}

// The rows go back through writeAccountsMerged (MainWindowSync.cpp) alone.

void MainWindow::rowsChangedBy(bool changed)
{
    if (!changed) return;
    m_rowsChanged = true;
    // Written when made, as 保存 is: the other machines see it at once.
    writeAccountsMerged();
}

void MainWindow::actOnSelectedCell()
{
    if (!m_currentGrid) return;
    switch (m_currentGrid->currentField()) {
    case AccountField::UserId: copyUserId(); break;
    case AccountField::Password: copyPassword(); break;
    case AccountField::Access:
    case AccountField::Url: openUrl(); break;
    }
}

void MainWindow::copyText(const QByteArray &text, bool secret)
{
    m_clipboard->copy(text, secret, commonSettings().clipboardSeconds);
}

const AccountEntry *MainWindow::selectedEntry() const
{
    if (!m_currentGrid || !m_mainOpen) return nullptr;
    return m_book.entry(m_currentGrid->tab(), m_currentGrid->currentRow());
}

void MainWindow::copyField(AccountField field)
{
    const AccountEntry *e = selectedEntry();
    if (!e) return;
    copyText(e->field(field), field == AccountField::Password);
    Platform::handOff(m_lastForeignWindow, this);
}

void MainWindow::openUrl()
{
    const AccountEntry *e = selectedEntry();
    if (!e || isBlank(e->field(AccountField::Url))) return;
    const QByteArray url = e->field(AccountField::Url);
    copyText(e->field(AccountField::UserId), false);
    openDocument(url);
}

void MainWindow::deleteRow()
{
    if (!m_currentGrid || !m_mainOpen) return;
    const int tab = m_currentGrid->tab();
    const int r = m_currentGrid->currentRow();
    const AccountEntry *e = m_book.entry(tab, r);
    if (!e) return;
    const QString rowCaption = WindowMessages::rowCaption(r, Platform::fromCodePage(e->field(AccountField::Access)));
    // The window manager may cut a long caption: the text names the row too.
    const Dialogs::Answer answer = Dialogs::ask(this, WindowMessages::deleteRowQuestion(rowCaption), rowCaption,
                                                Dialogs::BoxIcon::Question, Dialogs::Answer::No);
    if (answer == Dialogs::Answer::No) return;
    rowsChangedBy(m_currentGrid->accounts().deleteRow(r));
}

void MainWindow::insertRow()
{
    if (!m_currentGrid || !m_mainOpen) return;
    switch (m_currentGrid->accounts().insertEmptyRow(m_currentGrid->currentRow())) {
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
    if (!m_currentGrid || !m_mainOpen) return;
    rowsChangedBy(m_currentGrid->accounts().moveUp(m_currentGrid->currentRow()));
}

void MainWindow::moveRowDown()
{
    if (!m_currentGrid || !m_mainOpen) return;
    rowsChangedBy(m_currentGrid->accounts().moveDown(m_currentGrid->currentRow()));
}

void MainWindow::moveSelectionByWheel(int delta)
{
    // The settings page edits the selected row: it must not move underneath it.
    if (!m_mouseInside || !m_currentGrid || m_inSettings) return;
    int r = m_currentGrid->currentRow();
    if (delta > 0)
        r = qMax(1, r - 1);
    else
        r = qMin(m_currentGrid->dataRowCount(), r + 1);
    if (r != m_currentGrid->currentRow()) m_currentGrid->setCurrentRow(r);
}

void MainWindow::checkPasswords()
{
    if (!m_mainOpen) return;
    std::array<int, AccountBook::TabCount> shown;
    QStringList tabNames;
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        shown[t] = m_grids[t]->dataRowCount();
        tabNames << m_tabs->tabText(t);
    }
    auto *report = new PasswordCheckDialog(::checkPasswords(m_book, shown), tabNames, this);
    report->setAttribute(Qt::WA_DeleteOnClose);
    connect(report, &PasswordCheckDialog::rowChosen, this, [this](int tab, int row) {
        if (m_inSettings || tab < 0 || tab >= AccountBook::TabCount) return;
        m_tabs->setCurrentIndex(tab);
        setCurrentGrid(m_grids[tab]);
        m_grids[tab]->setCurrentRow(row);
        m_grids[tab]->setFocus();
    });
    // Window-modal without a loop of its own: the lock closes it like any box.
    report->open();
}
