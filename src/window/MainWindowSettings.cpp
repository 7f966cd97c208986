// MainWindow: the settings page: editing the selected row, applying the
// common settings on leaving it, the font.
#include <QApplication>
#include <QTabWidget>

#include "AccountGrid.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "RowMenu.h"
#include "SettingsPage.h"
#include "Shell.h"
#include "Util.h"
#include "WindowSettings.h"

void MainWindow::pageChanged()
{
    if (!mainOpen) return;
    if (tabs->currentIndex() < AccountBook::TabCount) {
        if (inSettings) leaveSettings();
        return;
    }
    if (currentGrid) enterSettings();
}

void MainWindow::enterSettings()
{
    inSettings = true;
    const int r = currentGrid->currentRow();
    if (const AccountEntry *e = book.entry(currentGrid->tab(), r))
        settings->showEntry(*e);
    else
        settings->clearEntry();  // a row without entry is shown empty
    rowMenu->setActive(false);
    keyPreview = true;
    qApp->installEventFilter(this);
    tabs->setTabText(AccountBook::TabCount, U("設定（%1のNo%2）").arg(settings->tabName(currentGrid->tab())).arg(r));
    settings->focusEntry();  // ready to type
}

void MainWindow::leaveSettings()
{
    inSettings = false;
    applySettings();
    rowMenu->setActive(true);
    keyPreview = false;
    qApp->removeEventFilter(this);
    for (int t = 0; t < AccountBook::TabCount; ++t) setTabName(t, settings->tabName(t));
    tabs->setTabText(AccountBook::TabCount, U("設定"));
}

// The common settings take effect in the grids, brought within their bounds.
void MainWindow::applySettings()
{
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        const int n = book.lastFilledRow(t);
        // No more rows than the account file holds.
        settings->setRowCount(t, qMin(AccountBook::MaxSavedRow, qMax(qMax(settings->rowCount(t), n), WindowSettings::MinRowCount)));
        grids[t]->setDataRowCount(settings->rowCount(t));
    }
    const int h = qMax(20, settings->cellHeight());
    settings->setCellHeight(h);
    for (AccountGrid *g : grids) g->setDefaultRowHeight(h);
    if (settings->passwordLength() < 4) settings->setPasswordLength(4);
}

// 保存: the four fields become the selected row, written at once.
void MainWindow::saveEntry()
{
    if (!currentGrid || !inSettings) return;
    const int tab = currentGrid->tab();
    const int r = currentGrid->currentRow();
    // A row without entry gets empty entries up to it, so the list covers it.
    currentGrid->accounts().setEntry(r, settings->entry());
    QCoreApplication::processEvents();
    if (!accountStore || !currentGrid) return;
    saveRow(tab, r);
    accountStore->updateFile();
    tabs->setCurrentIndex(tab);  // a page change: the leaving steps
    currentGrid->setFocus();
}

void MainWindow::chooseFont()
{
    QFont f = font();
    if (!Dialogs::pickFont(this, f)) return;
    QFont w = font();
    w.setFamily(f.family());
    if (f.pointSize() > 0) w.setPointSize(f.pointSize());
    setFont(w);
    WindowSettings stored;
    if (!Platform::toCodePage(w.family(), &stored.fontName)) stored.fontName = WindowSettings::defaultFontName();
    stored.fontSize = w.pointSize();
    stored.writeFont(*configStore);
    settings->showFontName(w.family());
    settings->fitGenerateButton();
}

void MainWindow::openSettingsHelp() { openDocument(helpPageAddress() + "#Set"); }
