// MainWindow: the configuration file, opening the account view and closing.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>

#include <cstdio>

#include "ClipboardSeconds.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "LineFile.h"
#include "Util.h"


// The account file keeps 50 rows a tab; more rows would never be saved.
static int ClampRowCount(int n) { return qBound(3, n, MaxSavedRow); }

QRect MainWindow::OuterGeometry() const { return frameGeometry(); }

// The frame's share of the outer size; empty before the window manager has
// framed the window.
static QSize FrameSize(const QWidget *w)
{
    const QWindow *window = w->windowHandle();
    if (!window || !window->handle()) return {};
    const QMargins m = window->frameMargins();
    QSize frame(m.left() + m.right(), m.top() + m.bottom());
    if (frame.isEmpty()) frame = w->frameGeometry().size() - w->size();
    return frame.width() > 0 && frame.height() > 0 ? frame : QSize();
}

// A stored place is kept when a screen shows it whole; otherwise it is brought
// inside the available area of the screen it was on. A huge stored size would
// otherwise stall the program (and be written back at every close).
static QRect FitOnScreen(int left, int top, int width, int height)
{
    QScreen *screen = nullptr;
    const qint64 cx = qint64(left) + width / 2, cy = qint64(top) + height / 2;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        if (left >= a.left() && top >= a.top() && qint64(left) + width <= qint64(a.left()) + a.width()
            && qint64(top) + height <= qint64(a.top()) + a.height())
            return QRect(left, top, width, height);
        if (!screen && cx >= a.left() && cx <= a.right() && cy >= a.top() && cy <= a.bottom()) screen = s;
    }
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(9, 9, 680, 380);
    const QRect a = screen->availableGeometry();
    const int w = qMin(width, a.width()), h = qMin(height, a.height());
    const int x = int(qBound(qint64(a.left()), qint64(left), qint64(a.left()) + a.width() - w));
    const int y = int(qBound(qint64(a.top()), qint64(top), qint64(a.top()) + a.height() - h));
    return QRect(x, y, w, h);
}

void MainWindow::SetOuterGeometry(const QRect &outer)
{
    FPendingOuter = outer;
    move(outer.topLeft());
    resize(outer.size());
    FixFrameSize();  // never from a resize or move handler: it resizes
    if (!FPendingOuter.isValid()) return;
    // Until the window manager has framed the window its frame is unknown and
    // the place is taken as the client's. The frame arrives without an event
    // of its own: look for it for a few seconds and correct once.
    auto *poll = new QTimer(this);
    poll->setInterval(25);
    auto left = std::make_shared<int>(200);
    connect(poll, &QTimer::timeout, this, [this, poll, left] {
        FixFrameSize();
        if (--*left <= 0) FPendingOuter = QRect();
        if (!FPendingOuter.isValid()) {
            poll->stop();
            poll->deleteLater();
            ApplyMinimumSize();
        }
    });
    poll->start();
}

void MainWindow::FixFrameSize()
{
    if (!FPendingOuter.isValid() || !isVisible()) return;
    const QSize frame = FrameSize(this);
    if (frame.isEmpty()) return;  // not framed yet
    const QRect outer = FPendingOuter;
    FPendingOuter = QRect();
    setMinimumSize(0, 0);
    resize(outer.size() - frame);
    // Qt may believe the window is already there (the place set before the
    // frame existed): ask the window manager again in any case.
    move(outer.topLeft());
    windowHandle()->setFramePosition(outer.topLeft());
    ApplyMinimumSize();
}

void MainWindow::ApplyMinimumSize()
{
    if (!FMainOpen || FPendingOuter.isValid()) return;
    // 688 x 310 outside; a smaller restored window is not enlarged.
    const QSize wanted = QSize(688, 310) - FrameSize(this);
    const QSize minimum(qMin(wanted.width(), qMax(minimumWidth(), width())),
                        qMin(wanted.height(), qMax(minimumHeight(), height())));
    // From the first resize from outside (a drag of the border) the full
    // minimum holds, as on Windows, where it bounds every drag.
    const QSize target = FFullMinimum ? wanted : minimum;
    if (target != minimumSize()) setMinimumSize(target);
}

void MainWindow::OpenMainView()
{
    if (FMainOpen || !FCreated) return;

    // 1. The account view covers the login controls.
    CreateAccountView();
    PageC1->setGeometry(rect());
    PageC1->show();
    PageC1->raise();
    Edit9->setEnabled(false);
    Speed1->setEnabled(false);
    Check3->setEnabled(false);
    Label8->hide();
    Edit9->hide();
    Speed1->hide();
    Check3->hide();

    // 2. "Main": window bounds, column widths, flags.
    bool unstoredWidth[3][5] = {};
    {
        const QByteArray main = CutNumberList(FConfigIni->ReadString("Config", "Main", "9,9,680,380"));
        const char *p = main.constData();
        int left = ParseLeadingInt(p);
        int top = NextIntOrZero(p);
        int width = NextSize(p);
        int height = NextSize(p);
        SetOuterGeometry(FitOnScreen(left, top, width, height));
        for (int t = 0; t < 3; ++t)
            for (int c = 1; c <= 4; ++c) {
                GridOfTag(t)->SetColWidth(c, NextSize(p));
                unstoredWidth[t][c] = IsNumberListEnd(p);
            }
        int flags = NextIntOrZero(p);
        Check1->setChecked(flags & 1);
        Check2->setChecked(flags & 2);
    }

    // 3. "Max": data rows per tab.
    {
        const QByteArray max = CutNumberList(FConfigIni->ReadString("Config", "Max", "5,5,5"));
        const char *p = max.constData();
        Spin1->SetValue(ClampRowCount(ParseLeadingInt(p)));
        Spin2->SetValue(ClampRowCount(NextIntOrZero(p)));
        Spin3->SetValue(ClampRowCount(NextIntOrZero(p)));
        // Fewer rows than the account file fills (no or an old "Max") would
        // hide accounts, and the next save of all rows would erase them.
        TSpinEdit *spins[3] = {Spin1, Spin2, Spin3};
        for (int tab = 0; tab < 3; ++tab) {
            TEntryList stored;
            LoadEntryList(*FSecIni, tab, MaxSavedRow, stored);
            int last = int(stored.size());
            while (last > 0 && stored[last - 1] == EmptyEntryRow) --last;
            spins[tab]->SetValue(qMax(spins[tab]->Value(), last));
        }
    }

    // 4.
    Spin8->SetValue(FConfigIni->ReadInteger("Config", "Keta", 8));

    // 5. From now on the timer runs only while another program is active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            AppActivate();
        else
            AppDeactivate();
    });

    // 6.
    DrawG1->SetRowCount(Spin1->Value() + 1);
    DrawG2->SetRowCount(Spin2->Value() + 1);
    DrawG3->SetRowCount(Spin3->Value() + 1);

    // 7.
    FMainOpen = true;
    FInSettings = false;
    FDirty = false;

    // 8. Column 0 as wide as "Max" in the login font.
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Max"));
    for (TDrawGrid *g : {DrawG1, DrawG2, DrawG3}) g->SetColWidth(0, w);

    // 9.
    Edit3->SetMaxBytes(28);

    // 10.
    LoadEntryLists();
    for (TDrawGrid *g : {DrawG1, DrawG2, DrawG3}) g->Invalidate();

    // 11. Tab names.
    Edit6->SetBytes(FConfigIni->ReadString("TabSet", "Tab1", Ansi("分類１")));
    SetTabName(0, Edit6->text());
    Edit7->SetBytes(FConfigIni->ReadString("TabSet", "Tab2", Ansi("分類２")));
    SetTabName(1, Edit7->text());
    Edit8->SetBytes(FConfigIni->ReadString("TabSet", "Tab3", Ansi("分類３")));
    SetTabName(2, Edit8->text());

    // 12. Font.
    {
        QFont f = font();
        f.setFamily(Platform::FromAnsi(FConfigIni->ReadString("Config", "FontName", Ansi("ＭＳ ゴシック"))));
        const int size = FConfigIni->ReadInteger("Config", "FontSize", 14);
        if (size > 0)
            f.setPointSize(size);
        else
            f.setPixelSize(1);  // a size of 0 or less cannot be drawn any smaller
        setFont(f);
        SetButtonHint(Button3, font().family());
    }
    // A width the file does not hold yet shows its header whole in this font.
    for (int t = 0; t < 3; ++t)
        for (int c = 1; c <= 4; ++c)
            if (unstoredWidth[t][c]) GridOfTag(t)->SetColWidth(c, qMax(64, GridOfTag(t)->HeaderTextWidth(c)));

    // 13.
    FBakBytes = FConfigIni->ReadString("Config", "Bak", "");
    Check2Hint = Platform::FromAnsi(FBakBytes);
    Check2->setToolTip(Check2Hint);

    // 14.
    const int h = FConfigIni->ReadInteger("Config", "CellH", 32);
    Spin9->SetValue(h);
    clipSecondsSpin->SetValue(ReadClipboardSeconds(*FConfigIni));

    // 15. Selected rows.
    {
        const QByteArray rows = CutNumberList(FConfigIni->ReadString("Config", "Row", ""));
        const char *p = rows.constData();
        int r = ParseLeadingInt(p);
        for (TDrawGrid *g : {DrawG1, DrawG2, DrawG3}) {
            if (r >= g->RowCount()) r = g->RowCount() - 1;
            if (r < 1) r = 1;
            g->SetRow(r);
            g->SetDefaultRowHeight(h);
            r = NextIntOrZero(p);
        }
    }

    // 16. Open tab (setting it by program is no page change).
    int page = FConfigIni->ReadInteger("TabSet", "Page", 0);
    if (page < 0 || page > 2) page = 0;
    FCurRows = EntryListOfTag(page);
    FCurGrid = GridOfTag(page);
    {
        QSignalBlocker block(PageC1);
        PageC1->setCurrentIndex(page);
    }

    // 17.
    if (Check1->isChecked()) Edit3->setEchoMode(QLineEdit::Password);

    GridOfTag(page)->setFocus();
    ApplyMinimumSize();
}

void MainWindow::FormCloseQuery()
{
    // 1. From the login view nothing is written, and a second request does nothing.
    if (FClosed) return;
    FClosed = true;
    if (!PageC1 || !PageC1->isVisible() || !FMainOpen) {
        if (FConfigIni) FConfigIni->WriteOnDestroy = false;
        if (FSecIni) FSecIni->WriteOnDestroy = false;
        return;
    }

    // 2.
    if (FDirty) SaveAllEntryRows();

    // 3. With no grid painted yet, the open account tab.
    const int page = FCurGrid ? FCurGrid->Tag : qBound(0, PageC1->currentIndex(), 2);
    FConfigIni->WriteInteger("TabSet", "Page", page);

    // 4. "Main".
    {
        const QRect g = OuterGeometry();
        QByteArray main;
        for (int v : {g.left(), g.top(), g.width(), g.height()}) main += QByteArray::number(v) + ',';
        for (TDrawGrid *grid : {DrawG1, DrawG2, DrawG3})
            for (int c = 1; c <= 4; ++c) main += QByteArray::number(grid->ColWidth(c)) + ',';
        main += QByteArray::number((Check1->isChecked() ? 1 : 0) + (Check2->isChecked() ? 2 : 0));
        FConfigIni->WriteString("Config", "Main", main);
    }

    // 5.
    {
        QByteArray bak = FBakBytes;
        // The picker takes only folders the code page holds.
        if (Check2Hint != Platform::FromAnsi(FBakBytes) && !Platform::ToAnsi(Check2Hint, &bak))
            bak = FBakBytes;
        FConfigIni->WriteOrDelete("Config", "Bak", bak);
    }

    // 6., 7.
    {
        QByteArray row, max;
        for (TDrawGrid *grid : {DrawG1, DrawG2, DrawG3}) {
            if (!row.isEmpty()) row += ',', max += ',';
            row += QByteArray::number(grid->Row());
            max += QByteArray::number(qMax(3, grid->RowCount() - 1));
        }
        FConfigIni->WriteString("Config", "Row", row);
        FConfigIni->WriteString("Config", "Max", max);
    }

    // 8., 9.
    FConfigIni->WriteInteger("Config", "Keta", qMax(4, Spin8->Value()));
    FConfigIni->WriteInteger("Config", "CellH", qMax(20, Spin9->Value()));
    WriteClipboardSeconds(*FConfigIni, clipSecondsSpin->Value());

    // 10.
    FConfigIni->WriteOrDelete("TabSet", "Tab1", Edit6->Bytes());
    FConfigIni->WriteOrDelete("TabSet", "Tab2", Edit7->Bytes());
    FConfigIni->WriteOrDelete("TabSet", "Tab3", Edit8->Bytes());

    // 11. (The clipboard went with a lost display.)
    if (!FDisplayGone) QGuiApplication::clipboard()->clear(QClipboard::Clipboard);

    // 12.
    const QString secPath = FSecIni->FileName();
    FSecIni.reset();
    FConfigIni.reset();

    // 13. Backup: only into a chosen folder, only when missing or older. A
    // failure is said once, naming the folder; the close goes on.
    if (Check2->isChecked() && !Check2Hint.isEmpty() && !BackUpAccountFile(secPath, Check2Hint))
        Platform::MessageBox(this, BackupErrorText(Check2Hint), QString::fromUtf8(Caption), Platform::MB_ICONERROR);
}

QString MainWindow::BackupErrorText(const QString &folder)
{
    return U("以下のフォルダにバックアップできません！") + QStringLiteral("\r\r") + folder;
}

bool MainWindow::BackUpAccountFile(const QString &secPath, const QString &folder)
{
    const QFileInfo source(secPath);
    if (!source.isFile()) return true;  // nothing to copy
    // A "Bak" that names no folder (gone, or read back as another name) is no backup.
    if (!QFileInfo(folder).isDir()) return false;
    const QString target = folder + QLatin1Char('/') + source.fileName();
    const QFileInfo existing(target);
    const QDateTime a = source.lastModified();
    if (existing.exists() && existing.lastModified() >= a) return true;
    QByteArray bytes;
    if (!LineFile::ReadFileBytes(secPath, &bytes, nullptr)) return false;
    // Written safely and checked to the last byte, replacing an older backup in one step.
    if (!LineFile::WriteFileBytes(target, bytes)) return false;
    // The copy keeps the account file's time, so an unchanged file is not copied again.
    QFile copy(target);
    return copy.open(QIODevice::ReadWrite) && copy.setFileTime(a, QFileDevice::FileModificationTime);
}
