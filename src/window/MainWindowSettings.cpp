// MainWindow: the settings page: editing the selected row, applying the
// common settings on leaving it, the font.
#include <QApplication>
#include <QLayout>
#include <QScopedValueRollback>
#include <QSignalBlocker>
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
    if (m_settings) return m_settings;
    m_settings = new SettingsPage;
    connect(m_settings, &SettingsPage::saveRequested, this, &MainWindow::saveEntry);
    connect(m_settings, &SettingsPage::fontRequested, this, &MainWindow::chooseFont);
    connect(m_settings, &SettingsPage::passwordGenerated, this,
            [this](const QByteArray &password) { copyText(password, true); });
    connect(m_settings, &SettingsPage::passwordCopied, this, [this](const QByteArray &text) { copyText(text, true); });
    connect(m_settings, &SettingsPage::encryptionToggled, this, &MainWindow::encryptionToggled);
    m_settings->showSettings(m_pageSettings);
    // Offered only with a startup password (the first one of this session
    // too); sealed accounts had one to open them.
    m_settings->offerEncryption(lockOffered());
    m_settings->offerLock(lockOffered(), WindowMessages::lockUnavailable());
    m_settings->showFontName(m_fontFamily);
    m_settingsHolder->layout()->addWidget(m_settings);
    m_settings->show();  // a layout shows a child of a shown widget only later
    m_settings->fitGenerateButton();
    return m_settings;
}

const WindowSettings &MainWindow::commonSettings() const
{
    if (m_settings) m_settings->readSettings(m_pageSettings);
    return m_pageSettings;
}

void MainWindow::showCommonSettings()
{
    if (m_settings) m_settings->showSettings(m_pageSettings);
}

void MainWindow::pageChanged()
{
    if (!m_mainOpen) return;
    if (m_tabs->currentIndex() < AccountBook::TabCount) {
        if (m_inSettings) leaveSettings();
        return;
    }
    // Back on the page after leaving it was called off: the fields stay as typed.
    if (m_currentGrid && !m_inSettings) enterSettings();
}

void MainWindow::enterSettings()
{
    m_inSettings = true;
    const int r = m_currentGrid->currentRow();
    SettingsPage *page = settingsPage();
    if (const AccountEntry *e = m_book.entry(m_currentGrid->tab(), r))
        page->showEntry(*e);
    else
        page->clearEntry();  // a row without entry is shown empty
    m_rowMenu->setActive(false);
    m_settingsHelpKey = true;
    qApp->installEventFilter(this);
    const QString tabName = Platform::fromCodePage(commonSettings().tabNames[m_currentGrid->tab()]);
    m_tabs->setTabText(SettingsTabIndex, U("設定（%1のNo%2）").arg(tabName).arg(r));
    page->focusEntry();  // ready to type
}

void MainWindow::leaveSettings()
{
    m_inSettings = false;
    applySettings();
    m_rowMenu->setActive(true);
    m_settingsHelpKey = false;
    qApp->removeEventFilter(this);
    for (int t = 0; t < AccountBook::TabCount; ++t) setTabName(t, Platform::fromCodePage(m_pageSettings.tabNames[t]));
    m_tabs->setTabText(SettingsTabIndex, U("設定"));
}

// The common settings take effect in the grids, brought within their bounds.
void MainWindow::applySettings()
{
    commonSettings();
    WindowSettings &values = m_pageSettings;
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        const int n = m_book.lastFilledRow(t);
        // No more rows than the account file holds.
        values.rowCounts[t] = qMin(AccountBook::MaxSavedRow, qMax(qMax(values.rowCounts[t], n), WindowSettings::MinRowCount));
        m_grids[t]->setDataRowCount(values.rowCounts[t]);
    }
    values.cellHeight = qMax(WindowSettings::MinCellHeight, values.cellHeight);
    for (AccountGrid *g : m_grids) g->setDefaultRowHeight(values.cellHeight);
    values.passwordLength = qMax(WindowSettings::MinPasswordLength, values.passwordLength);
    showCommonSettings();
    startLockTimer();
}

bool MainWindow::pageEditsUnsaved() const
{
    if (!m_settings || !m_currentGrid) return false;
    const AccountEntry typed = m_settings->entry();
    const AccountEntry *saved = m_book.entry(m_currentGrid->tab(), m_currentGrid->currentRow());
    return saved ? !(typed == *saved) : !typed.isEmpty();
}

void MainWindow::storePageEntry()
{
    const int r = m_currentGrid->currentRow();
    // A row without entry gets empty entries up to it, so the list covers it.
    m_currentGrid->accounts().setEntry(r, settingsPage()->entry());
    QCoreApplication::processEvents();
    if (!m_accountStore) return;
    writeAccountsMerged();
}

bool MainWindow::confirmLeavingSettings()
{
    if (!m_inSettings || m_leaveUnasked || !m_mainOpen || !pageEditsUnsaved()) return true;
    const int chosen = m_tabs->currentIndex();
    QWidget *typing = focusWidget();
    // The page stays in view behind the question, with the edits it is about.
    {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(SettingsTabIndex);
    }
    if (typing && m_settings && m_settings->isAncestorOf(typing)) typing->setFocus(Qt::OtherFocusReason);
    const Dialogs::Answer answer = Dialogs::askOrCancel(this, U("変更を保存しますか？"), QString::fromUtf8(caption),
                                                        Dialogs::BoxIcon::Question, Dialogs::Answer::Yes);
    if (answer == Dialogs::Answer::Cancel || !m_inSettings || !m_currentGrid) return false;
    if (answer == Dialogs::Answer::Yes) storePageEntry();
    if (!m_inSettings || !m_currentGrid) return false;
    const QScopedValueRollback unasked(m_leaveUnasked, true);
    m_tabs->setCurrentIndex(chosen);  // the tab chosen, its change handled in full now
    return false;
}

// 保存: the fields become the selected row, written at once.
void MainWindow::saveEntry()
{
    if (!m_currentGrid || !m_inSettings) return;
    const int tab = m_currentGrid->tab();
    storePageEntry();
    if (!m_accountStore || !m_currentGrid) return;
    {
        const QScopedValueRollback unasked(m_leaveUnasked, true);
        m_tabs->setCurrentIndex(tab);  // a page change: the leaving steps
    }
    m_currentGrid->setFocus();
}

void MainWindow::chooseFont()
{
    QFont f = font();
    f.setFamily(m_fontFamily);
    if (!Dialogs::pickFont(this, f)) return;
    QFont w = font();
    if (f.pointSize() > 0) w.setPointSize(f.pointSize());
    setWindowFont(f.family(), w);
    WindowSettings stored;
    if (!Platform::toCodePage(m_fontFamily, &stored.fontName)) stored.fontName = WindowSettings::defaultFontName();
    stored.fontSize = w.pointSize();
    stored.writeFont(*m_configStore);
    SettingsPage *page = settingsPage();
    page->showFontName(m_fontFamily);
    page->fitGenerateButton();
}

void MainWindow::openSettingsHelp() { openHelpPage(QStringLiteral("Set")); }
