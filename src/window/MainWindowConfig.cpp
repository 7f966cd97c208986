// MainWindow: opening the account view with the configuration, and closing it.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "AccountGrid.h"
#include "Backup.h"
#include "ClipboardHelper.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "FontFamily.h"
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
    if (mainOpen || !created) return;

    // The account view covers the login view; after a lock it is made already.
    const bool made = tabs != nullptr;
    // Column 0 as wide as "Max" in the login font, measured before the
    // configured font replaces it.
    const int numberWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Max"));
    WindowSettings stored;
    stored.read(*configStore);
    // The grids are made in the font they show: made in the login font, they
    // would lay out their headers in both and load both sizes.
    applyConfiguredFont(stored);
    if (!made) createAccountView();
    tabs->setGeometry(rect());
    tabs->show();
    tabs->raise();
    login->setEnabled(false);
    login->hide();
    login->setLocked(false);

    readConfiguration(stored, numberWidth);

    // From now on the timer runs only while another program is active.
    if (!made) connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            foreignWindowTimer->stop();
        else
            foreignWindowTimer->start();
    });

    mainOpen = true;
    inSettings = false;
    rowsChanged = false;
    rowMenu->enableRowCommands(true);

    loadRows();
    for (AccountGrid *g : grids) g->accounts().reload();

    currentGrid->setFocus();
    applyMinimumSize();
    startLockTimer();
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
    fontFamily = family;
    font.setFamily(installedFamily(family));
    setFont(font);
}

// The one place the configuration comes into the window, its grids and the settings page.
void MainWindow::readConfiguration(WindowSettings stored, int numberWidth)
{
    // Fewer rows than the account file fills (no or an old "Max") would hide
    // accounts, and the next save of all rows would erase them.
    std::array<int, AccountBook::TabCount> lastStored;
    for (int t = 0; t < AccountBook::TabCount; ++t) lastStored[t] = AccountBook::lastStoredRow(*accountStore, t);
    stored.showStoredRows(lastStored);
    stored.fitSelectedRows();

    placeWindow(stored.left, stored.top, stored.width, stored.height);
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int c = 0; c < AccountEntry::FieldCount; ++c) grids[t]->setFieldWidth(AccountEntry::Fields[c], stored.columnWidths[t][c]);
    for (int t = 0; t < AccountBook::TabCount; ++t) grids[t]->setDataRowCount(stored.rowCounts[t]);

    for (AccountGrid *g : grids) g->setNumberColumnWidth(numberWidth);

    for (int t = 0; t < AccountBook::TabCount; ++t) setTabName(t, Platform::fromCodePage(stored.tabNames[t]));

    if (settings) settings->showFontName(fontFamily);
    // A width the file does not hold yet shows its header whole in this font.
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int c = 0; c < AccountEntry::FieldCount; ++c)
            if (!stored.columnWidthStored[t][c]) {
                const AccountField field = AccountEntry::Fields[c];
                grids[t]->setFieldWidth(field, qMax(64, grids[t]->headerTextWidth(field)));
            }

    pageSettings = stored;
    // A setting the files do not follow (the .enc gone or made by hand) shows as they are.
    pageSettings.encryptAccounts = sealed;
    showCommonSettings();
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        grids[t]->setCurrentRow(stored.selectedRows[t]);
        grids[t]->setDefaultRowHeight(stored.cellHeight);
    }

    // Open tab (setting it by program is no page change).
    currentGrid = grids[stored.page];
    {
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(stored.page);
    }
}

// The one place the window, its grids and the settings page go back to the configuration.
void MainWindow::writeConfiguration()
{
    WindowSettings stored;
    // With no grid painted yet, the open account tab.
    stored.page = currentGrid ? currentGrid->tab() : qBound(0, tabs->currentIndex(), AccountBook::TabCount - 1);
    const QRect g = frameGeometry();
    stored.left = g.left(), stored.top = g.top(), stored.width = g.width(), stored.height = g.height();
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        for (int c = 0; c < AccountEntry::FieldCount; ++c) stored.columnWidths[t][c] = grids[t]->fieldWidth(AccountEntry::Fields[c]);
        stored.selectedRows[t] = grids[t]->currentRow();
        stored.rowCounts[t] = grids[t]->dataRowCount();
    }
    const WindowSettings &values = commonSettings();
    stored.tabNames = values.tabNames;
    stored.maskPassword = values.maskPassword;
    stored.backupOnExit = values.backupOnExit;
    stored.backupFolder = values.backupFolder;
    stored.passwordLength = values.passwordLength;
    stored.cellHeight = values.cellHeight;
    stored.clipboardSeconds = values.clipboardSeconds;
    stored.encryptAccounts = sealed;  // as the files are now, after switchSealing
    stored.lockMinutes = values.lockMinutes;
    stored.write(*configStore);
}

bool MainWindow::closeAccountView()
{
    // From the login view nothing is written, and a second request does nothing.
    if (closed) return true;
    // At the lock, input kept from the settings page lives only in memory:
    // a close there would drop it, so it asks first.
    if (!mainOpen && login->isLocked() && keptEditTab >= 0 && !displayGone
        && Dialogs::ask(this, WindowMessages::lockedCloseQuestion(), QString::fromUtf8(caption), Dialogs::BoxIcon::Warning,
                        Dialogs::Answer::No)
               == Dialogs::Answer::No)
        return false;
    closed = true;
    if (!tabs || !tabs->isVisible() || !mainOpen) {
        if (configStore) configStore->writeOnDestroy = false;
        if (accountStore) accountStore->writeOnDestroy = false;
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

    if (rowsChanged) saveAllRows();
    switchSealing();
    writeConfiguration();
    // A text that failed earlier in the session (保存 on a full disk) is tried once more.
    const bool accountsWritten = accountStore->updateFile(true);
    const bool configWritten = configStore->updateFile(true);

    SectionStore::setOriginalKeptHandler(keptHandler);
    LineFile::setWriteErrorHandler(errorHandler);
    if (!displayGone && (!accountsWritten || !configWritten)) {
        // The session's changes live only here now: the program stays, so the
        // user can make room (or export) and close again.
        closed = false;
        for (const auto &report : std::as_const(reports)) report();
        if (!accountsWritten && !unwritten.contains(accountStore->fileName())) unwritten.prepend(accountStore->fileName());
        if (!configWritten && !unwritten.contains(configStore->fileName())) unwritten.append(configStore->fileName());
        Dialogs::tell(this, WindowMessages::closeRefused(unwritten), QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
        return false;
    }
    for (const QString &fileName : std::as_const(unwritten))
        reports.append([&errorHandler, fileName] {
            if (errorHandler) errorHandler(fileName);
        });

    // (The clipboard went with a lost display.)
    if (!displayGone) clipboard->clearOnExit();

    const QString secPath = accountStore->fileName();
    accountStore.reset();
    configStore.reset();

    // Backup: only into a chosen folder, only when missing or older. A
    // failure is said once, naming the folder; the close goes on.
    const WindowSettings &values = commonSettings();
    const QString folder = Platform::fromCodePage(values.backupFolder);
    const bool backupFailed = values.backupOnExit && !folder.isEmpty() && !backUpFile(secPath, folder);
    // The plain copy this program left there goes with the plain file (also
    // with the backup unticked now: the copy is there all the same).
    if (sealed && !folder.isEmpty()) removeOwnPlainBackup(folder);

    for (const auto &report : std::as_const(reports)) report();
    if (backupFailed)
        Dialogs::tell(this, WindowMessages::backupFailed(folder), QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
    showRemovedCopies();
    return true;
}
