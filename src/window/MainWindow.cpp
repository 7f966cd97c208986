// MainWindow: creation of the window and its controls.
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

#include "LineFile.h"
#include "Util.h"

const char *const MainWindow::Caption = "VorPass Ver1.8";


MainWindow::MainWindow(const QString &iniPath, const QString &secPath, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VorPs1"));
    FormCreate(iniPath, secPath);
}

MainWindow::~MainWindow()
{
    // FormDestroy: the lists go with the window. The stores were released by
    // the close from the account view; any other end writes neither file.
    if (FConfigIni) FConfigIni->WriteOnDestroy = false;
    if (FSecIni) FSecIni->WriteOnDestroy = false;
    FCellParts.clear();
    FWork.clear();
    FRows3.clear();
    FRows2.clear();
    FRows1.clear();
}

void MainWindow::FormCreate(const QString &iniPath, const QString &secPath)
{
    QFont font(U("ＭＳ ゴシック"));
    font.setPixelSize(19);
    setFont(font);

    CreateLoginControls();
    CreatePopupMenu();

    setWindowTitle(QString::fromUtf8(Caption));
    resize(400, 114);

    // Driven by the window manager's announcements where there are any.
    Timer1 = new Platform::ActiveWindowTimer(200, this);
    connect(Timer1, &Platform::ActiveWindowTimer::timeout, this, &MainWindow::Timer1Timer);
    Timer1->start();

    SectionStore::SetOriginalKeptHandler([](const QString &fileName, const QString &copyName) {
        Platform::MessageBox(nullptr, SectionStore::OriginalKeptText(fileName, copyName), QString::fromUtf8(Caption),
                             Platform::MB_ICONWARNING);
    });
    QString error;
    FConfigIni = SectionStore::Create(iniPath, &error);
    if (FConfigIni) FSecIni = SectionStore::Create(secPath, &error);
    if (!FConfigIni || !FSecIni) {
        // An empty store in place of an unreadable file would overwrite it on
        // exit; the readable one is left exactly as it was.
        if (FConfigIni) FConfigIni->WriteOnDestroy = false;
        FSecIni.reset();
        FConfigIni.reset();
        Platform::MessageBox(nullptr, error, QString::fromUtf8(Caption), Platform::MB_ICONERROR);
        return;
    }

    // Text that is not code page 932 (another program's file) is kept as it
    // was before the first write.
    for (SectionStore *store : {FConfigIni.get(), FSecIni.get()})
        if (Platform::FromAnsi(store->SavedText()).contains(QChar::ReplacementCharacter))
            store->KeepOriginalBeforeWrite();

    Check3->setChecked(FConfigIni->ReadBool("Config", "nPass"));
    FStartPassword = TrimBytes(FConfigIni->ReadScrambled("Config", "pPass"));
    FCreated = true;
}

void MainWindow::CreateLoginControls()
{
    Label8 = new QLabel(U("◎起動時パスワードを入力してください。"), this);
    Label8->setGeometry(16, 16, 380, 19);

    Edit9 = new TEdit(this);
    Edit9->setObjectName(QStringLiteral("Edit9"));
    Edit9->setGeometry(104, 48, 88, 27);
    Edit9->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit9->SetMaxBytes(28);  // the longest text a scrambled value holds
    Label8->setBuddy(Edit9);
    connect(Edit9, &QLineEdit::returnPressed, this, &MainWindow::Speed1Click);

    Speed1 = new QToolButton(this);
    Speed1->setText(U("実行"));
    Speed1->setGeometry(200, 48, 81, 27);
    Speed1->setFocusPolicy(Qt::NoFocus);
    connect(Speed1, &QToolButton::clicked, this, &MainWindow::Speed1Click);

    Check3 = new QCheckBox(U("次回からパスワード無しで起動"), this);
    Check3->setGeometry(32, 84, 353, 17);

    setTabOrder(Edit9, Check3);
}

void MainWindow::CreateAccountView()
{
    PageC1 = new QTabWidget(this);
    PageC1->setObjectName(QStringLiteral("PageC1"));
    PageC1->setGeometry(0, 104, 679, 409);
    PageC1->setFocusPolicy(Qt::NoFocus);
    PageC1->hide();

    TEntryList *lists[3] = {&FRows1, &FRows2, &FRows3};
    TDrawGrid **grids[3] = {&DrawG1, &DrawG2, &DrawG3};
    QWidget **sheets[3] = {&TabSh1, &TabSh2, &TabSh3};
    for (int t = 0; t < 3; ++t) {
        auto *sheet = new QWidget;
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *grid = new TDrawGrid(t, lists[t], this, sheet);
        layout->addWidget(grid);
        // The header, like the cells and the scroll bars, takes its mouse
        // events in a widget of its own.
        for (QWidget *part : {grid->viewport(), grid->horizontalHeader()->viewport(),
                              static_cast<QWidget *>(grid->verticalScrollBar()),
                              static_cast<QWidget *>(grid->horizontalScrollBar())})
            part->installEventFilter(this);
        connect(grid, &TDrawGrid::DblClick, this, &MainWindow::DrawG1DblClick);
        *grids[t] = grid;
        *sheets[t] = sheet;
        PageC1->addTab(sheet, QString());
    }
    CreateSettingsPage();
    PageC1->addTab(TabSh6, U("設定"));
    // Ctrl+Tab and Ctrl+PgDn go through the pages wherever the focus is.
    for (auto [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                              {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto *shortcut = new QShortcut(keys, PageC1);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            PageC1->setCurrentIndex((PageC1->currentIndex() + step + PageC1->count()) % PageC1->count());
        });
    }
    // A wheel over the tabs moves the row too; it never flips the page.
    PageC1->tabBar()->installEventFilter(this);
    connect(PageC1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < 3) SetCurrentGrid(GridOfTag(index));
        PageC1Change();
    });
    setUpFind();
}

void MainWindow::CreatePopupMenu()
{
    Popup1 = new QMenu(this);
    auto item = [this](const char *caption, const QKeySequence &shortcut, int tag, auto slot) {
        QAction *a = Popup1->addAction(U(caption));
        a->setData(tag);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    ID1 = item("ユーザーIDのコピー(&U)", QKeySequence(Qt::CTRL | Qt::Key_U), 1, [this] { UP1Click(ID1); });
    UP1 = item("パスワードのコピー(&P)", QKeySequence(Qt::CTRL | Qt::Key_P), 2, [this] { UP1Click(UP1); });
    H1 = item("ホームページ表示(&H)", QKeySequence(Qt::CTRL | Qt::Key_H), 0, [this] { H1Click(); });
    N1 = Popup1->addSeparator();
    D1 = item("この行を削除(&D)", {}, 0, [this] { D1Click(); });
    I1 = item("この行に挿入(&I)", {}, 0, [this] { I1Click(); });
    N2 = item("１行上へ移動", {}, 0, [this] { N2Click(); });
    N4 = item("１行下へ移動", {}, 0, [this] { N4Click(); });
    N3 = Popup1->addSeparator();
    N6 = item("起動時パスワードの初期化", {}, 0, [this] { N6Click(); });
    N5 = item("ヘルプと最新版表示", QKeySequence(Qt::Key_F1), 0, [this] { N5Click(); });
    Exit1 = item("終了(&X)", {}, 0, [this] { Exit1Click(); });
    csvSeparator = Popup1->addSeparator();
    exportCsvAction = item("CSVへ書き出し...", {}, 0, [this] { exportCsv(); });
    importCsvAction = item("CSVから読み込み...", {}, 0, [this] { importCsv(); });
    // Accounts move in and out only from the account view (the settings page
    // takes the whole menu off).
    connect(Popup1, &QMenu::aboutToShow, this, [this] {
        for (QAction *a : {csvSeparator, exportCsvAction, importCsvAction}) a->setVisible(FMainOpen && !FInSettings);
    });
    SetPopupMenu(true);

    // Shift+F10 opens the menu as the menu key does, at the selected cell.
    auto *menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (!FPopupOn) return;
        QPoint at = mapToGlobal(rect().center());
        if (FCurGrid && FCurGrid->isVisible()) {
            const QRect cell = FCurGrid->visualRect(FCurGrid->currentIndex());
            at = FCurGrid->viewport()->mapToGlobal(cell.center());
        }
        Popup1->exec(at);
    });
}

void MainWindow::SetPopupMenu(bool on)
{
    // The menu's shortcuts act only while it is the window's popup menu.
    FPopupOn = on;
    for (QAction *a : Popup1->actions()) {
        if (on)
            addAction(a);
        else
            removeAction(a);
    }
}

TEntryList *MainWindow::EntryListOfTag(int tag)
{
    if (tag == 0) return &FRows1;
    if (tag == 1) return &FRows2;
    return &FRows3;
}

TDrawGrid *MainWindow::GridOfTag(int tag)
{
    if (tag == 0) return DrawG1;
    if (tag == 1) return DrawG2;
    return DrawG3;
}

void MainWindow::SetTabName(int tab, const QString &name)
{
    PageC1->setTabText(tab, name);
    // A screen reader names the grid as the eye sees its tab; an empty tab by its place.
    GridOfTag(tab)->setAccessibleName(name.isEmpty() ? U("タブ%1").arg(tab + 1) : name);
}

void MainWindow::ShowWarning(const QString &text)
{
    Platform::MessageBox(this, text, QString::fromUtf8(Caption), Platform::MB_ICONWARNING);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeAccountView();
    if (event->spontaneous() && FMainOpen && !FPendingOuter.isValid()) FFullMinimum = true;
    ApplyMinimumSize();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    event->accept();
}

void MainWindow::RequestClose()
{
    // A menu only waits for a choice: it goes at once; a box waits for its answer.
    if (QWidget *popup = QApplication::activePopupWidget()) popup->close();
    if (Platform::OpenDialogs() == 0 && !QApplication::activePopupWidget()) {
        close();
        return;
    }
    if (FCloseWaiter) return;
    FCloseWaiter = new QTimer(this);
    FCloseWaiter->setInterval(50);
    connect(FCloseWaiter, &QTimer::timeout, this, [this] {
        if (Platform::OpenDialogs() > 0 || QApplication::activePopupWidget()) return;
        FCloseWaiter->deleteLater();
        FCloseWaiter = nullptr;
        close();
    });
    FCloseWaiter->start();
}

void MainWindow::SaveForLostDisplay()
{
    // No box can be shown any more: reports go to the error output.
    LineFile::SetWriteErrorHandler([](const QString &fileName) {
        std::fprintf(stderr, "%s\n", qPrintable(LineFile::WriteErrorText(fileName).replace(u'\r', u' ')));
    });
    SectionStore::SetOriginalKeptHandler([](const QString &fileName, const QString &copyName) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(SectionStore::OriginalKeptText(fileName, copyName).replace(u'\r', u' ')));
    });
    FDisplayGone = true;
    FormCloseQuery();
}

void MainWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!FPopupOn) return;
    Popup1->exec(event->globalPos());
}

bool MainWindow::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Enter:
        FMouseIn = true;  // CMMouseEnter
        break;
    case QEvent::Leave:
        FMouseIn = false;  // CMMouseLeave
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    // A double-click on the header acts on the selected cell, as on a fixed cell.
    if (e->type() == QEvent::MouseButtonDblClick && FCurGrid && watched == FCurGrid->horizontalHeader()->viewport()) {
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) DrawG1DblClick();
        return true;
    }
    if (e->type() == QEvent::Wheel && PageC1) {
        // Every wheel turn over a grid moves its selection; nothing of it,
        // its scroll bars neither, scrolls the view away from the selection.
        bool gridPart = watched == PageC1->tabBar();
        const auto *widget = qobject_cast<const QWidget *>(watched);
        for (TDrawGrid *g : {DrawG1, DrawG2, DrawG3})
            gridPart = gridPart || (widget && g->isAncestorOf(widget));
        if (gridPart) {
            auto *we = static_cast<QWheelEvent *>(e);
            // A sideways scroll is no wheel turn; the grid never scrolls by itself.
            if (we->angleDelta().y() != 0) WMMouseWheel(we->angleDelta().y());
            return true;
        }
    }
    // KeyPreview: the window sees F1 before the focused control, once per key.
    if (FKeyPreview && e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        QWidget *target = focusWidget() ? focusWidget() : this;
        if (ke->key() == Qt::Key_F1 && watched == target && isActiveWindow()) FormKeyDown(Qt::Key_F1);
    }
    return QWidget::eventFilter(watched, e);
}
