// MainWindow: the settings page: editing the selected row, applying the
// common settings on leaving it, the font.
#include <QApplication>
#include <QLayout>
#include <QTabWidget>

#include "AccountGrid.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "RowMenu.h"
#include "SettingsPage.h"
#include "Shell.h"
#include "Util.h"
#include "WindowMessages.h"
#include "WindowSettings.h"

SettingsPage *MainWindow::settingsPage()
{
    if (settings) return settings;
    settings = new SettingsPage;
    connect(settings, &SettingsPage::saveRequested, this, &MainWindow::saveEntry);
    connect(settings, &SettingsPage::fontRequested, this, &MainWindow::chooseFont);
    connect(settings, &SettingsPage::passwordGenerated, this,
            [this](const QByteArray &password) { copyText(password, true); });
    connect(settings, &SettingsPage::passwordCopied, this, [this](const QByteArray &text) { copyText(text, true); });
    connect(settings, &SettingsPage::encryptionToggled, this, &MainWindow::encryptionToggled);
    settings->showSettings(pageSettings);
    // Offered only with a startup password (the first one of this session
    // too); sealed accounts had one to open them.
    settings->offerEncryption(lockOffered());
    settings->offerLock(lockOffered(), WindowMessages::lockUnavailable());
    settings->showFontName(fontFamily);
    settingsHolder->layout()->addWidget(settings);
    settings->show();  // a layout shows a child of a shown widget only later
    settings->fitGenerateButton();
    return settings;
}

const WindowSettings &MainWindow::commonSettings() const
{
    if (settings) settings->readSettings(pageSettings);
    return pageSettings;
}

void MainWindow::showCommonSettings()
{
    if (settings) settings->showSettings(pageSettings);
}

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
    SettingsPage *page = settingsPage();
    if (const AccountEntry *e = book.entry(currentGrid->tab(), r))
        page->showEntry(*e);
    else
        page->clearEntry();  // a row without entry is shown empty
    rowMenu->setActive(false);
    settingsHelpKey = true;
    qApp->installEventFilter(this);
    const QString tabName = Platform::fromCodePage(commonSettings().tabNames[currentGrid->tab()]);
    tabs->setTabText(AccountBook::TabCount, U("設定（%1のNo%2）").arg(tabName).arg(r));
    page->focusEntry();  // ready to type
}

void MainWindow::leaveSettings()
{
    inSettings = false;
    applySettings();
    rowMenu->setActive(true);
    settingsHelpKey = false;
    qApp->removeEventFilter(this);
    for (int t = 0; t < AccountBook::TabCount; ++t) setTabName(t, Platform::fromCodePage(pageSettings.tabNames[t]));
    tabs->setTabText(AccountBook::TabCount, U("設定"));
}

// The common settings take effect in the grids, brought within their bounds.
void MainWindow::applySettings()
{
    commonSettings();
    WindowSettings &values = pageSettings;
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        const int n = book.lastFilledRow(t);
        // No more rows than the account file holds.
        values.rowCounts[t] = qMin(AccountBook::MaxSavedRow, qMax(qMax(values.rowCounts[t], n), WindowSettings::MinRowCount));
        grids[t]->setDataRowCount(values.rowCounts[t]);
    }
    values.cellHeight = qMax(WindowSettings::MinCellHeight, values.cellHeight);
    for (AccountGrid *g : grids) g->setDefaultRowHeight(values.cellHeight);
    values.passwordLength = qMax(WindowSettings::MinPasswordLength, values.passwordLength);
    showCommonSettings();
    startLockTimer();
}

// 保存: the four fields become the selected row, written at once.
void MainWindow::saveEntry()
{
    if (!currentGrid || !inSettings) return;
    const int tab = currentGrid->tab();
    const int r = currentGrid->currentRow();
    // A row without entry gets empty entries up to it, so the list covers it.
    currentGrid->accounts().setEntry(r, settingsPage()->entry());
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
    f.setFamily(fontFamily);
    if (!Dialogs::pickFont(this, f)) return;
    QFont w = font();
    if (f.pointSize() > 0) w.setPointSize(f.pointSize());
    setWindowFont(f.family(), w);
    WindowSettings stored;
    if (!Platform::toCodePage(fontFamily, &stored.fontName)) stored.fontName = WindowSettings::defaultFontName();
    stored.fontSize = w.pointSize();
    stored.writeFont(*configStore);
    SettingsPage *page = settingsPage();
    page->showFontName(fontFamily);
    page->fitGenerateButton();
}

void MainWindow::openSettingsHelp() { openHelpPage(QStringLiteral("Set")); }
