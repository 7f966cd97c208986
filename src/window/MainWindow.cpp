// MainWindow: creation of the window and its parts, and its events.
#include "MainWindow.h"
#include "CodePage.h"
#include "CoreMessages.h"
#include "Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "AccountGrid.h"
#include "ClipboardHelper.h"
#include "FindBar.h"
#include "LineFile.h"
#include "LoginView.h"
#include "RowMenu.h"
#include "SettingsPage.h"
#include "Shell.h"
#include "Util.h"
#include "WindowMessages.h"

MainWindow::MainWindow(const QString &iniPath, const QString &secPath, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    QFont font;
    font.setPixelSize(19);
    setWindowFont(U("ＭＳ ゴシック"), font);

    login = new LoginView(this);
    connect(login, &LoginView::submitted, this, &MainWindow::logIn);
    clipboard = new ClipboardHelper(this);
    createRowMenu();

    setWindowTitle(QString::fromUtf8(caption));
    resize(400, 114);

    foreignWindowTimer = new Platform::ActiveWindowTimer(200, this);
    connect(foreignWindowTimer, &Platform::ActiveWindowTimer::timeout, this, &MainWindow::noteForeignWindow);
    foreignWindowTimer->start();
    // The window the user started the program from, while this one is not
    // yet shown: the first copy hands the focus back to it.
    noteForeignWindow();

    openStores(iniPath, secPath);
}

MainWindow::~MainWindow()
{
    // The stores were released by the close from the account view; any other
    // end writes neither file.
    if (configStore) configStore->writeOnDestroy = false;
    if (accountStore) accountStore->writeOnDestroy = false;
}

void MainWindow::openStores(const QString &iniPath, const QString &secPath)
{
    SectionStore::setOriginalKeptHandler([](const QString &fileName, const QString &copyName) {
        Dialogs::tell(nullptr, CoreMessages::originalKept(fileName, copyName), QString::fromUtf8(caption),
                             Dialogs::BoxIcon::Warning);
    });
    iniPathName = iniPath;
    secPathName = secPath;
    encPathName = sealedPathFor(secPath);
    // A sealed file holds the accounts whatever the setting says: read past,
    // its accounts would be lost at the next save.
    sealed = QFileInfo::exists(encPathName) || QFileInfo(encPathName).isSymLink();
    // A sealed file's save cut short leaves its temporary file as the store's do.
    LineFile::removeStaleTemporaryFiles(encPathName);
    if (sealed) LineFile::removeStaleTemporaryFiles(secPath);
    QString error;
    configStore = SectionStore::create(iniPath, &error);
    if (configStore && !sealed) accountStore = SectionStore::create(secPath, &error);
    if (!configStore || (!sealed && !accountStore)) {
        // An empty store in place of an unreadable file would overwrite it on
        // exit; the readable one is left exactly as it was.
        if (configStore) configStore->writeOnDestroy = false;
        accountStore.reset();
        configStore.reset();
        Dialogs::tell(nullptr, error, QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
        return;
    }

    // Text that is not code page 932 (another program's file) is kept as it
    // was before the first write.
    for (SectionStore *store : {configStore.get(), accountStore.get()})
        if (store && !Platform::isCodePageText(store->savedText()))
            store->keepOriginalBeforeWrite();

    if (sealed) {
        // The sealed file opens only with the password, so it is asked every time.
        login->refuseNoPassword();
        // A .sec beside it: with "Crypt" not yet written, a turn-on was cut
        // short, finished after the login when both hold the same accounts;
        // otherwise a copy of the Windows program made a new .sec (neither
        // file is touched). Said over the login window once it shows; either
        // way the .sec is compared after the login.
        tellBothFiles = QFileInfo::exists(secPath);
        interruptedTurnOn = tellBothFiles;
        turnOnCutShort = tellBothFiles && !WindowSettings::readEncryptAccounts(*configStore);
    } else if (WindowSettings::readEncryptAccounts(*configStore)
               && WindowSettings::readStartPassword(*configStore).size() < 3) {
        // The sealed file is gone (taken, or not synced yet): no new first
        // password and no scrambled one is written until the user decides.
        // (With the password back in the .ini, a turn-off was cut short after
        // the .enc went: the .sec holds the accounts, and the close clears "Crypt".)
        const bool secExists = QFileInfo::exists(secPath);
        if (Dialogs::ask(nullptr, WindowMessages::sealedFileMissing(encPathName, secPath, secExists),
                         QString::fromUtf8(caption), Dialogs::BoxIcon::Warning, Dialogs::Answer::No)
            == Dialogs::Answer::No) {
            configStore->writeOnDestroy = false;
            accountStore->writeOnDestroy = false;
            accountStore.reset();
            configStore.reset();
            return;
        }
        login->setNoPasswordNextTime(WindowSettings::readNoPasswordNextTime(*configStore));
        startPassword = WindowSettings::readStartPassword(*configStore);
    } else {
        login->setNoPasswordNextTime(WindowSettings::readNoPasswordNextTime(*configStore));
        startPassword = WindowSettings::readStartPassword(*configStore);
    }
    created = true;
}

int MainWindow::currentTab() const { return currentGrid ? currentGrid->tab() : -1; }

bool MainWindow::opensWithoutPassword() const { return login->noPasswordNextTime(); }

void MainWindow::createAccountView()
{
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("accountTabs"));
    tabs->setGeometry(0, 104, 679, 409);
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->hide();

    for (int t = 0; t < AccountBook::TabCount; ++t) {
        // Made inside the tabs, so the grid has the window's font from the
        // start: made apart, it would lay out its header in the application's
        // font first, loading fonts the window never shows.
        auto *sheet = new QWidget(tabs);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *grid = new AccountGrid(t, &book, sheet);
        grid->setObjectName(QStringLiteral("accountGrid%1").arg(t + 1));
        layout->addWidget(grid);
        connect(grid, &AccountGrid::cellDoubleClicked, this, &MainWindow::actOnSelectedCell);
        connect(grid, &AccountGrid::wheelTurned, this, &MainWindow::moveSelectionByWheel);
        // While the settings page shows, its row is the one of the grid shown last.
        connect(grid, &AccountGrid::painted, this, [this, grid] {
            if (!inSettings) setCurrentGrid(grid);
        });
        grids[t] = grid;
        tabs->addTab(sheet, QString());
    }
    // The settings page itself is made when its tab is first opened.
    settingsHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(settingsHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    tabs->addTab(settingsHolder, U("設定"));
    // Ctrl+Tab and Ctrl+PgDn go through the pages wherever the focus is.
    for (auto [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *shortcut = new QShortcut(keys, tabs);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            tabs->setCurrentIndex((tabs->currentIndex() + step + tabs->count()) % tabs->count());
        });
    }
    // A wheel over the tabs moves the row too; it never flips the page.
    tabs->tabBar()->installEventFilter(this);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < AccountBook::TabCount) setCurrentGrid(grids[index]);
        pageChanged();
    });
    setUpFind();
}

void MainWindow::createRowMenu()
{
    rowMenu = new RowMenu(this);
    connect(rowMenu, &RowMenu::copyUserId, this, &MainWindow::copyUserId);
    connect(rowMenu, &RowMenu::copyPassword, this, &MainWindow::copyPassword);
    connect(rowMenu, &RowMenu::openUrl, this, &MainWindow::openUrl);
    connect(rowMenu, &RowMenu::deleteRow, this, &MainWindow::deleteRow);
    connect(rowMenu, &RowMenu::insertRow, this, &MainWindow::insertRow);
    connect(rowMenu, &RowMenu::moveRowUp, this, &MainWindow::moveRowUp);
    connect(rowMenu, &RowMenu::moveRowDown, this, &MainWindow::moveRowDown);
    connect(rowMenu, &RowMenu::resetStartPassword, this, &MainWindow::resetStartPassword);
    connect(rowMenu, &RowMenu::openHelp, this, [] { openHelpPage(); });
    connect(rowMenu, &RowMenu::exitProgram, this, &QWidget::close);
    connect(rowMenu, &RowMenu::exportCsv, this, &MainWindow::exportCsv);
    connect(rowMenu, &RowMenu::importCsv, this, &MainWindow::importCsv);
    // Accounts move in and out only from the account view (the settings page
    // takes the whole menu off).
    connect(rowMenu, &QMenu::aboutToShow, this, [this] { rowMenu->showTransfer(mainOpen && !inSettings); });

    // Shift+F10 opens the menu as the menu key does, at the selected cell.
    auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (!rowMenu->isActive()) return;
        QPoint at = mapToGlobal(rect().center());
        if (currentGrid && currentGrid->isVisible()) {
            const QRect cell = currentGrid->visualRect(currentGrid->currentIndex());
            at = currentGrid->viewport()->mapToGlobal(cell.center());
        }
        rowMenu->exec(at);
    });
}

void MainWindow::setCurrentGrid(AccountGrid *grid)
{
    if (grid) currentGrid = grid;
}

void MainWindow::setTabName(int tab, const QString &name)
{
    tabs->setTabText(tab, name);
    // A screen reader names the grid as the eye sees its tab; an empty tab by its place.
    grids[tab]->setAccessibleName(name.isEmpty() ? U("タブ%1").arg(tab + 1) : name);
}

void MainWindow::showWarning(const QString &text)
{
    Dialogs::tell(this, text, QString::fromUtf8(caption), Dialogs::BoxIcon::Warning);
}

void MainWindow::noteForeignWindow() { lastForeignWindow = Platform::noteForeignWindow(lastForeignWindow); }

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!shown) {
        shown = true;
        showLogin();
        if (tellBothFiles) QTimer::singleShot(0, this, &MainWindow::sayBothFiles);
    }
}

void MainWindow::sayBothFiles()
{
    // The window and its password field came first: what the user types
    // while the box comes up stays in the program and does not answer it.
    tellBothFiles = false;
    if (Dialogs::tellOverTyping(this,
                                turnOnCutShort ? WindowMessages::interruptedTurnOn(encPathName, secPathName)
                                               : WindowMessages::bothFiles(encPathName, secPathName),
                                QString::fromUtf8(caption),
                                turnOnCutShort ? Dialogs::BoxIcon::Warning : Dialogs::BoxIcon::Information))
        login->clearPassword();  // the start of a password the box cut off
    if (!mainOpen) login->focusPassword();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAccountView();
    if (login->isLocked() && login->isVisible()) login->setGeometry(rect());
    if (event->spontaneous() && mainOpen && !pendingOuter.isValid()) fullMinimum = true;
    applyMinimumSize();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (closeAccountView())
        event->accept();
    else
        event->ignore();
}

void MainWindow::requestClose()
{
    // A menu only waits for a choice: it goes at once; a box waits for its answer.
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    if (Dialogs::openDialogs() == 0 && !QApplication::activePopupWidget() && !busy) {
        close();
        return;
    }
    if (closeWaiter) return;
    closeWaiter = new QTimer(this);
    closeWaiter->setInterval(50);
    connect(closeWaiter, &QTimer::timeout, this, [this] {
        if (Dialogs::openDialogs() > 0 || QApplication::activePopupWidget() || busy) return;
        closeWaiter->deleteLater();
        closeWaiter = nullptr;
        close();
    });
    closeWaiter->start();
}

bool MainWindow::closeOrRefuse()
{
    if (closed) return true;
    if (Dialogs::openDialogs() > 0) return false;
    // A menu only waits for a choice.
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    if (QApplication::activePopupWidget()) return false;
    return close();
}

void MainWindow::saveForLostDisplay()
{
    // No box can be shown any more: reports go to the error output.
    LineFile::setWriteErrorHandler([](const QString &fileName) {
        std::fprintf(stderr, "%s\n", qPrintable(CoreMessages::fileUnwritable(fileName).replace(u'\r', u' ')));
    });
    SectionStore::setOriginalKeptHandler([](const QString &fileName, const QString &copyName) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(CoreMessages::originalKept(fileName, copyName).replace(u'\r', u' ')));
    });
    displayGone = true;
    closeAccountView();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!rowMenu->isActive()) return;
    rowMenu->exec(event->globalPos());
}

bool MainWindow::event(QEvent *e)
{
    // The wheel moves the row only while the pointer is over the window.
    if (e->type() == QEvent::Enter) mouseInside = true;
    if (e->type() == QEvent::Leave) mouseInside = false;
    return QWidget::event(e);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Wheel && tabs && watched == tabs->tabBar()) {
        const int delta = static_cast<QWheelEvent *>(e)->angleDelta().y();
        if (delta != 0) moveSelectionByWheel(delta);
        return true;
    }
    // On the settings page the window sees F1 before the focused control, once per key.
    if (settingsHelpKey && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        QWidget *target = focusWidget() ? focusWidget() : this;
        if (ke->key() == Qt::Key_F1 && watched == target && isActiveWindow()) openSettingsHelp();
    }
    return QWidget::eventFilter(watched, e);
}
