// MainWindow: opening the account view with the configuration, and closing it.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTabWidget>
#include <QWindow>

#include <functional>

#include "AccountGrid.h"
#include "Backup.h"
#include "ClipboardHelper.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "FontFamily.h"
#include "Foreground.h"
#include "MainWindow.h"
#include "LineFile.h"
#include "LoginView.h"
#include "RowMenu.h"
#include "SettingsPage.h"
#include "Util.h"
#include "WindowMessages.h"
#include "WindowSettings.h"


void MainWindow::openAccountView()
{
    if (m_mainOpen || !m_created) return;

    // The window manager tells the frame of a window not yet framed while the view is made.
    if (windowHandle() && !windowHandle()->isExposed()) Platform::askFrameBeforeMap(this);
    // The account view covers the login view; after a lock it is made already.
    const bool made = m_tabs != nullptr;
    // Column 0 as wide as "Max" in the login font, measured before the
    // configured font replaces it.
    const int numberWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Max"));
    WindowSettings stored;
    stored.read(*m_configStore);
    // The grids are made in the font they show: made in the login font, they
    // would lay out their headers in both and load both sizes.
    applyConfiguredFont(stored);
    if (!made) createAccountView();
    m_tabs->setGeometry(rect());
    m_tabs->show();
    m_tabs->raise();
    m_login->setEnabled(false);
    m_login->hide();
    m_login->setLocked(false);

    readConfiguration(stored, numberWidth);

    // From now on the timer runs only while another program is active.
    if (!made) connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            m_foreignWindowTimer->stop();
            recheckSoon();  // the other machine's rows before the user edits
        } else
            m_foreignWindowTimer->start();
    });

    m_mainOpen = true;
    m_inSettings = false;
    m_rowsChanged = false;
    m_rowMenu->enableRowCommands(true);

    loadRows();

    m_currentGrid->setFocus();
    applyMinimumSize();
    startLockTimer();
    watchFolder();
    QTimer::singleShot(0, this, &MainWindow::recheckFiles);
    // After a lock: the settings page's unsaved row as it was typed.
    restorePageEdits();
}

void MainWindow::applyConfiguredFont(const WindowSettings &stored)
{
    QFont f = font();
    if (stored.fontSize > 0)
        f.setPointSize(stored.fontSize);
    else
        f.setPixelSize(1);  // a size of 0 or less cannot be drawn any smaller
    setWindowFont(Platform::fromCodePage(stored.fontName), f);
}

void MainWindow::setWindowFont(const QString &family, QFont font)
{
    m_fontFamily = family;
    font.setFamily(installedFamily(family));
    setFont(font);
}

// The one place the configuration comes into the window, its grids and the settings page.
void MainWindow::readConfiguration(WindowSettings stored, int numberWidth)
{
    // Fewer rows than the account file fills (no or an old "Max") would hide
    // accounts, and the next save of all rows would erase them.
    std::array<int, AccountBook::TabCount> lastStored;
    for (int t = 0; t < AccountBook::TabCount; ++t) lastStored[t] = AccountBook::lastStoredRow(*m_accountStore, t);
    stored.showStoredRows(lastStored);
    stored.fitSelectedRows();

    placeWindow(stored.left, stored.top, stored.width, stored.height);
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int c = 0; c < AccountEntry::FieldCount; ++c) m_grids[t]->setFieldWidth(AccountEntry::Fields[c], stored.columnWidths[t][c]);
    for (int t = 0; t < AccountBook::TabCount; ++t) m_grids[t]->setDataRowCount(stored.rowCounts[t]);

    for (AccountGrid *g : m_grids) g->setNumberColumnWidth(numberWidth);

    for (int t = 0; t < AccountBook::TabCount; ++t) setTabName(t, Platform::fromCodePage(stored.tabNames[t]));

    if (m_settings) m_settings->showFontName(m_fontFamily);
    // A width the file does not hold yet shows its header whole in this font.
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int c = 0; c < AccountEntry::FieldCount; ++c)
            if (!stored.columnWidthStored[t][c]) {
                const AccountField field = AccountEntry::Fields[c];
                m_grids[t]->setFieldWidth(field, qMax(64, m_grids[t]->headerTextWidth(field)));
            }

    m_storedCsvFolder = stored.csvFolder;
    m_csvFolder = Platform::fromCodePage(stored.csvFolder);
    m_pageSettings = stored;
    // A setting the files do not follow (the .enc gone or made by hand) shows as they are.
    m_pageSettings.encryptAccounts = m_sealed;
    showCommonSettings();
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        m_grids[t]->setCurrentRow(stored.selectedRows[t]);
        m_grids[t]->setDefaultRowHeight(stored.cellHeight);
    }

    // Open tab (setting it by program is no page change).
    m_currentGrid = m_grids[stored.page];
    {
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(stored.page);
    }
}

WindowLayout MainWindow::windowLayout() const
{
    WindowLayout layout;
    // With no grid painted yet, the open account tab.
    layout.page = m_currentGrid ? m_currentGrid->tab() : qBound(0, m_tabs->currentIndex(), AccountBook::TabCount - 1);
    const QRect g = frameGeometry();
    layout.left = g.left(), layout.top = g.top(), layout.width = g.width(), layout.height = g.height();
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        for (int c = 0; c < AccountEntry::FieldCount; ++c)
            layout.columnWidths[t][c] = m_grids[t]->fieldWidth(AccountEntry::Fields[c]);
        layout.selectedRows[t] = m_grids[t]->currentRow();
        layout.rowCounts[t] = m_grids[t]->dataRowCount();
    }
    if (!Platform::toCodePage(m_csvFolder, &layout.csvFolder)) layout.csvFolder = m_storedCsvFolder;
    return layout;
}

// The one place the window, its grids and the settings page go back to the configuration.
void MainWindow::writeConfiguration()
{
    WindowSettings stored;
    static_cast<WindowLayout &>(stored) = windowLayout();
    static_cast<CommonSettings &>(stored) = commonSettings();
    stored.encryptAccounts = m_sealed;  // as the files are now, after switchSealing
    stored.write(*m_configStore);
}

bool MainWindow::closeAccountView()
{
    // From the login view nothing is written, and a second request does nothing.
    if (m_closed) return true;
    // At the lock, input kept from the settings page lives only in memory:
    // a close there would drop it, so it asks first.
    if (!m_mainOpen && m_login->isLocked() && m_keptEditTab >= 0 && !m_displayGone
        && Dialogs::ask(this, WindowMessages::lockedCloseQuestion(), QString::fromUtf8(caption), Dialogs::BoxIcon::Warning,
                        Dialogs::Answer::No)
            == Dialogs::Answer::No)
        return false;
    m_closed = true;
    if (!m_tabs || !m_tabs->isVisible() || !m_mainOpen) {
        if (m_configStore) m_configStore->writeOnDestroy = false;
        if (m_accountStore) m_accountStore->writeOnDestroy = false;
        return true;
    }

    // Every file is written before any box of the close is shown: a box
    // waits for the user, and the session or the display may end meanwhile.
    QList<std::function<void()>> reports;
    const SectionStore::OriginalKeptHandler keptHandler = SectionStore::setOriginalKeptHandler(
        [&](const QString &fileName, const QString &copyName) {
            reports.append([&keptHandler, fileName, copyName] {
                if (keptHandler) keptHandler(fileName, copyName);
            });
        });
    QStringList unwritten;
    const LineFile::WriteErrorHandler errorHandler = LineFile::setWriteErrorHandler([&](const QString &fileName) {
        if (!unwritten.contains(fileName)) unwritten.append(fileName);
    });

    // Merged with what other machines wrote first; a text that failed
    // earlier in the session (保存 on a full disk) is tried once more.
    AccountMergeResult tookIn;
    const bool rowsWritten = writeAccountsMerged(&tookIn, true);
    if (m_encryptedElsewhere && !m_displayGone && hasUnwrittenRows()
        && Dialogs::ask(this, WindowMessages::closeDropsRowsQuestion(), QString::fromUtf8(caption),
                        Dialogs::BoxIcon::Warning, Dialogs::Answer::No)
            == Dialogs::Answer::No) {
        SectionStore::setOriginalKeptHandler(keptHandler);
        LineFile::setWriteErrorHandler(errorHandler);
        m_closed = false;
        return false;
    }
    switchSealing();
    writeConfiguration();
    const bool accountsWritten = rowsWritten && (m_encryptedElsewhere || m_accountStore->updateFile(true));
    const bool configWritten = writeConfigurationMerged();
    reports.append([this] { tellJoinedSealing(); });
    if (tookIn.tookIn()) reports.append([this, tookIn] { tellMerged(tookIn); });
    reports.append([this] { tellSwitchFailed(); });

    SectionStore::setOriginalKeptHandler(keptHandler);
    LineFile::setWriteErrorHandler(errorHandler);
    if (!m_displayGone && (!accountsWritten || !configWritten)) {
        // The session's changes live only here now: the program stays, so the
        // user can make room (or export) and close again.
        m_closed = false;
        for (const auto &report : std::as_const(reports)) report();
        if (!accountsWritten && !unwritten.contains(m_accountStore->fileName())) unwritten.prepend(m_accountStore->fileName());
        if (!configWritten && !unwritten.contains(m_configStore->fileName())) unwritten.append(m_configStore->fileName());
        Dialogs::tell(this, WindowMessages::closeRefused(unwritten), QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
        return false;
    }
    for (const QString &fileName : std::as_const(unwritten))
        reports.append([&errorHandler, fileName] {
            if (errorHandler) errorHandler(fileName);
        });

    // (The clipboard went with a lost display.)
    if (!m_displayGone) m_clipboard->clearOnExit();

    const QString secPath = m_accountStore->fileName();
    m_accountStore.reset();
    m_configStore.reset();

    // Backup: only into a chosen folder, only when missing or older. A
    // failure is said once, naming the folder; the close goes on.
    const WindowSettings &values = commonSettings();
    const QString folder = Platform::fromCodePage(values.backupFolder);
    const bool backupFailed = values.backupOnExit && !folder.isEmpty() && !backUpFile(secPath, folder);
    // The plain copy this program left there goes with the plain file (also
    // with the backup unticked now: the copy is there all the same).
    if (m_sealed && !folder.isEmpty()) removeOwnPlainBackup(folder);

    for (const auto &report : std::as_const(reports)) report();
    if (backupFailed)
        Dialogs::tell(this, WindowMessages::backupFailed(folder), QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
    showRemovedCopies();
    return true;
}
