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

    m_login = new LoginView(this);
    connect(m_login, &LoginView::submitted, this, &MainWindow::logIn);
    m_clipboard = new ClipboardHelper(this);
    createRowMenu();

    setWindowTitle(QString::fromUtf8(caption));
    resize(400, 114);

    m_foreignWindowTimer = new Platform::ActiveWindowTimer(200, this);
    connect(m_foreignWindowTimer, &Platform::ActiveWindowTimer::timeout, this, &MainWindow::noteForeignWindow);
    m_foreignWindowTimer->start();
    // The window the user started the program from, while this one is not
    // yet shown: the first copy hands the focus back to it.
    noteForeignWindow();

    openStores(iniPath, secPath);
}

MainWindow::~MainWindow()
{
    // The stores were released by the close from the account view; any other
    // end writes neither file.
    if (m_configStore) m_configStore->writeOnDestroy = false;
    if (m_accountStore) m_accountStore->writeOnDestroy = false;
}

void MainWindow::openStores(const QString &iniPath, const QString &secPath)
{
    SectionStore::setOriginalKeptHandler([](const QString &fileName, const QString &copyName) {
        Dialogs::tell(nullptr, CoreMessages::originalKept(fileName, copyName), QString::fromUtf8(caption),
                             Dialogs::BoxIcon::Warning);
    });
    m_iniPathName = iniPath;
    m_secPathName = secPath;
    m_encPathName = sealedPathFor(secPath);
    waitForSwappedFiles(iniPath, secPath);
    // A sealed file holds the accounts whatever the setting says: read past,
    // its accounts would be lost at the next save.
    m_sealed = QFileInfo::exists(m_encPathName) || QFileInfo(m_encPathName).isSymLink();
    // A sealed file's save cut short leaves its temporary file as the store's do.
    LineFile::removeStaleTemporaryFiles(m_encPathName);
    if (m_sealed) LineFile::removeStaleTemporaryFiles(secPath);
    QString error;
    m_configStore = SectionStore::create(iniPath, &error);
    if (m_configStore && !m_sealed) m_accountStore = SectionStore::create(secPath, &error);
    if (!m_configStore || (!m_sealed && !m_accountStore)) {
        // An empty store in place of an unreadable file would overwrite it on
        // exit; the readable one is left exactly as it was.
        if (m_configStore) m_configStore->writeOnDestroy = false;
        m_accountStore.reset();
        m_configStore.reset();
        Dialogs::tell(nullptr, error, QString::fromUtf8(caption), Dialogs::BoxIcon::Error);
        return;
    }

    // Text that is not code page 932 (another program's file) is kept as it
    // was before the first write.
    for (SectionStore *store : {m_configStore.get(), m_accountStore.get()})
        if (store && !Platform::isCodePageText(store->savedText()))
            store->keepOriginalBeforeWrite();

    if (m_sealed) {
        // The sealed file opens only with the password, so it is asked every time.
        m_login->refuseNoPassword();
        // A .sec beside it: with "Crypt" not yet written, a turn-on was cut
        // short, finished after the login when both hold the same accounts;
        // otherwise a copy of the Windows program made a new .sec (neither
        // file is touched). Said over the login window once it shows; either
        // way the .sec is compared after the login.
        m_tellBothFiles = QFileInfo::exists(secPath);
        m_interruptedTurnOn = m_tellBothFiles;
        m_turnOnCutShort = m_tellBothFiles && !WindowSettings::readEncryptAccounts(*m_configStore);
    } else if (WindowSettings::readEncryptAccounts(*m_configStore)
               && WindowSettings::readStartPassword(*m_configStore).size() < 3) {
        // The sealed file is gone (taken, or not synced yet): no new first
        // password and no scrambled one is written until the user decides.
        // (With the password back in the .ini, a turn-off was cut short after
        // the .enc went: the .sec holds the accounts, and the close clears "Crypt".)
        const bool secExists = QFileInfo::exists(secPath);
        if (Dialogs::ask(nullptr, WindowMessages::sealedFileMissing(m_encPathName, secPath, secExists),
                         QString::fromUtf8(caption), Dialogs::BoxIcon::Warning, Dialogs::Answer::No)
            == Dialogs::Answer::No) {
            m_configStore->writeOnDestroy = false;
            m_accountStore->writeOnDestroy = false;
            m_accountStore.reset();
            m_configStore.reset();
            return;
        }
        m_login->setNoPasswordNextTime(WindowSettings::readNoPasswordNextTime(*m_configStore));
        m_startPassword = WindowSettings::readStartPassword(*m_configStore);
    } else {
        m_login->setNoPasswordNextTime(WindowSettings::readNoPasswordNextTime(*m_configStore));
        m_startPassword = WindowSettings::readStartPassword(*m_configStore);
    }
    m_created = true;
}

int MainWindow::currentTab() const { return m_currentGrid ? m_currentGrid->tab() : -1; }

bool MainWindow::opensWithoutPassword() const { return m_login->noPasswordNextTime(); }

void MainWindow::createAccountView()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("accountTabs"));
    m_tabs->setGeometry(0, 104, 679, 409);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->hide();

    for (int t = 0; t < AccountBook::TabCount; ++t) {
        // Made inside the tabs, so the grid has the window's font from the
        // start: made apart, it would lay out its header in the application's
        // font first, loading fonts the window never shows.
        auto *sheet = new QWidget(m_tabs);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *grid = new AccountGrid(t, &m_book, sheet);
        grid->setObjectName(QStringLiteral("accountGrid%1").arg(t + 1));
        layout->addWidget(grid);
        connect(grid, &AccountGrid::cellDoubleClicked, this, &MainWindow::actOnSelectedCell);
        connect(grid, &AccountGrid::wheelTurned, this, &MainWindow::moveSelectionByWheel);
        // While the settings page shows, its row is the one of the grid shown last.
        connect(grid, &AccountGrid::painted, this, [this, grid] {
            if (!m_inSettings) setCurrentGrid(grid);
        });
        m_grids[t] = grid;
        m_tabs->addTab(sheet, QString());
    }
    // The settings page itself is made when its tab is first opened.
    m_settingsHolder = new QWidget;
    auto *holderLayout = new QVBoxLayout(m_settingsHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs->addTab(m_settingsHolder, U("設定"));
    // Ctrl+Tab and Ctrl+PgDn go through the pages wherever the focus is.
    for (auto [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *shortcut = new QShortcut(keys, m_tabs);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + m_tabs->count()) % m_tabs->count());
        });
    }
    // A wheel over the tabs moves the row too; it never flips the page.
    m_tabs->tabBar()->installEventFilter(this);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < AccountBook::TabCount && !confirmLeavingSettings()) return;
        if (index >= 0 && index < AccountBook::TabCount) setCurrentGrid(m_grids[index]);
        pageChanged();
    });
    setUpFind();
}

void MainWindow::createRowMenu()
{
    m_rowMenu = new RowMenu(this);
    connect(m_rowMenu, &RowMenu::copyUserId, this, &MainWindow::copyUserId);
    connect(m_rowMenu, &RowMenu::copyPassword, this, &MainWindow::copyPassword);
    connect(m_rowMenu, &RowMenu::openUrl, this, &MainWindow::openUrl);
    connect(m_rowMenu, &RowMenu::deleteRow, this, &MainWindow::deleteRow);
    connect(m_rowMenu, &RowMenu::insertRow, this, &MainWindow::insertRow);
    connect(m_rowMenu, &RowMenu::moveRowUp, this, &MainWindow::moveRowUp);
    connect(m_rowMenu, &RowMenu::moveRowDown, this, &MainWindow::moveRowDown);
    connect(m_rowMenu, &RowMenu::checkPasswords, this, &MainWindow::checkPasswords);
    connect(m_rowMenu, &RowMenu::resetStartPassword, this, &MainWindow::resetStartPassword);
    connect(m_rowMenu, &RowMenu::openHelp, this, [] { openHelpPage(); });
    connect(m_rowMenu, &RowMenu::exitProgram, this, &QWidget::close);
    connect(m_rowMenu, &RowMenu::exportCsv, this, &MainWindow::exportCsv);
    connect(m_rowMenu, &RowMenu::importCsv, this, &MainWindow::importCsv);
#ifdef VORPASS_KDBX
    connect(m_rowMenu, &RowMenu::importKdbx, this, &MainWindow::importKdbx);
#else
    m_rowMenu->offerDatabaseImport(false);  // no system libraries to read one with
#endif
    // Accounts move in and out only from the account view (the settings page
    // takes the whole menu off).
    connect(m_rowMenu, &QMenu::aboutToShow, this, [this] { m_rowMenu->showTransfer(m_mainOpen && !m_inSettings); });

    // Shift+F10 opens the menu as the menu key does, at the selected cell.
    auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (!m_rowMenu->isActive()) return;
        QPoint at = mapToGlobal(rect().center());
        if (m_currentGrid && m_currentGrid->isVisible()) {
            const QRect cell = m_currentGrid->visualRect(m_currentGrid->currentIndex());
            at = m_currentGrid->viewport()->mapToGlobal(cell.center());
        }
        m_rowMenu->exec(at);
    });
}

void MainWindow::setCurrentGrid(AccountGrid *grid)
{
    if (grid) m_currentGrid = grid;
}

void MainWindow::setTabName(int tab, const QString &name)
{
    m_tabs->setTabText(tab, name);
    // A screen reader names the grid as the eye sees its tab; an empty tab by its place.
    m_grids[tab]->setAccessibleName(name.isEmpty() ? U("タブ%1").arg(tab + 1) : name);
}

void MainWindow::showWarning(const QString &text)
{
    Dialogs::tell(this, text, QString::fromUtf8(caption), Dialogs::BoxIcon::Warning);
}

void MainWindow::noteForeignWindow() { m_lastForeignWindow = Platform::noteForeignWindow(m_lastForeignWindow); }

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        showLogin();
        if (m_tellBothFiles) QTimer::singleShot(0, this, &MainWindow::sayBothFiles);
    }
}

void MainWindow::sayBothFiles()
{
    // The window and its password field came first: what the user types
    // while the box comes up stays in the program and does not answer it.
    m_tellBothFiles = false;
    if (Dialogs::tellOverTyping(this,
                                m_turnOnCutShort ? WindowMessages::interruptedTurnOn(m_encPathName, m_secPathName)
                                                 : WindowMessages::bothFiles(m_encPathName, m_secPathName),
                                QString::fromUtf8(caption),
                                m_turnOnCutShort ? Dialogs::BoxIcon::Warning : Dialogs::BoxIcon::Information))
        m_login->clearPassword();  // the start of a password the box cut off
    if (!m_mainOpen) m_login->focusPassword();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAccountView();
    if (m_login->isLocked() && m_login->isVisible()) m_login->setGeometry(rect());
    if (event->spontaneous() && m_mainOpen && !m_pendingOuter.isValid()) m_fullMinimum = true;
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
    if (Dialogs::openDialogs() == 0 && !QApplication::activePopupWidget() && !m_busy) {
        close();
        return;
    }
    if (m_closeWaiter) return;
    m_closeWaiter = new QTimer(this);
    m_closeWaiter->setInterval(50);
    connect(m_closeWaiter, &QTimer::timeout, this, [this] {
        if (Dialogs::openDialogs() > 0 || QApplication::activePopupWidget() || m_busy) return;
        m_closeWaiter->deleteLater();
        m_closeWaiter = nullptr;
        close();
    });
    m_closeWaiter->start();
}

bool MainWindow::closeOrRefuse()
{
    if (m_closed) return true;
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
    m_displayGone = true;
    closeAccountView();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_rowMenu->isActive()) return;
    m_rowMenu->exec(event->globalPos());
}

bool MainWindow::event(QEvent *e)
{
    // The wheel moves the row only while the pointer is over the window.
    if (e->type() == QEvent::Enter) m_mouseInside = true;
    if (e->type() == QEvent::Leave) m_mouseInside = false;
    return QWidget::event(e);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Wheel && m_tabs && watched == m_tabs->tabBar()) {
        const int delta = static_cast<QWheelEvent *>(e)->angleDelta().y();
        if (delta != 0) moveSelectionByWheel(delta);
        return true;
    }
    // On the settings page the window sees F1 before the focused control, once per key.
    if (m_settingsHelpKey && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        QWidget *target = focusWidget() ? focusWidget() : this;
        if (ke->key() == Qt::Key_F1 && watched == target && isActiveWindow()) openSettingsHelp();
    }
    return QWidget::eventFilter(watched, e);
}
