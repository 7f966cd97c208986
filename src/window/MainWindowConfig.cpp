// MainWindow: opening the account view with the configuration, and closing it.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTimer>

#include "AccountGrid.h"
#include "ClipboardHelper.h"
#include "ClipboardSeconds.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "LineFile.h"
#include "LoginView.h"
#include "MainWindow.h"
#include "SettingsPage.h"
#include "Util.h"

// The account file keeps 50 rows a tab; more rows would never be saved.
static int ClampRowCount(int n) { return qBound(3, n, MaxSavedRow); }

void MainWindow::openAccountView()
{
    if (mainOpen || !created) return;

    // The account view covers the login view.
    createAccountView();
    tabs->setGeometry(rect());
    tabs->show();
    tabs->raise();
    login->setEnabled(false);
    login->hide();

    readConfiguration();

    // From now on the timer runs only while another program is active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            foreignWindowTimer->stop();
        else
            foreignWindowTimer->start();
    });

    mainOpen = true;
    inSettings = false;
    rowsChanged = false;

    loadRows();
    for (AccountGrid *g : grids) g->Invalidate();

    currentGrid->setFocus();
    applyMinimumSize();
}

// The one place the configuration comes into the window, its grids and the settings page.
void MainWindow::readConfiguration()
{
    // "Main": window bounds, column widths, flags.
    bool unstoredWidth[TabCount][5] = {};
    {
        const QByteArray main = CutNumberList(configStore->ReadString("Config", "Main", "9,9,680,380"));
        const char *p = main.constData();
        int left = ParseLeadingInt(p);
        int top = NextIntOrZero(p);
        int width = NextSize(p);
        int height = NextSize(p);
        placeWindow(left, top, width, height);
        for (int t = 0; t < TabCount; ++t)
            for (int c = 1; c <= 4; ++c) {
                grids[t]->SetColWidth(c, NextSize(p));
                unstoredWidth[t][c] = IsNumberListEnd(p);
            }
        int flags = NextIntOrZero(p);
        settings->setPasswordMasked(flags & 1);
        settings->setBackup(flags & 2, QString());
    }

    // "Max": data rows per tab.
    {
        const QByteArray max = CutNumberList(configStore->ReadString("Config", "Max", "5,5,5"));
        const char *p = max.constData();
        for (int t = 0; t < TabCount; ++t) settings->setRowCount(t, ClampRowCount(t == 0 ? ParseLeadingInt(p) : NextIntOrZero(p)));
        // Fewer rows than the account file fills (no or an old "Max") would
        // hide accounts, and the next save of all rows would erase them.
        for (int t = 0; t < TabCount; ++t) {
            TEntryList stored;
            LoadEntryList(*accountStore, t, MaxSavedRow, stored);
            int last = int(stored.size());
            while (last > 0 && stored[last - 1] == EmptyEntryRow) --last;
            settings->setRowCount(t, qMax(settings->rowCount(t), last));
        }
    }

    settings->setPasswordLength(configStore->ReadInteger("Config", "Keta", 8));

    for (int t = 0; t < TabCount; ++t) grids[t]->SetRowCount(settings->rowCount(t) + 1);

    // Column 0 as wide as "Max" in the login font.
    const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Max"));
    for (AccountGrid *g : grids) g->SetColWidth(0, w);

    // Tab names.
    const char *const defaultNames[TabCount] = {"分類１", "分類２", "分類３"};
    for (int t = 0; t < TabCount; ++t) {
        settings->setTabNameBytes(t, configStore->ReadString("TabSet", "Tab" + QByteArray::number(t + 1),
                                                             Ansi(defaultNames[t])));
        setTabName(t, settings->tabName(t));
    }

    // Font.
    {
        QFont f = font();
        f.setFamily(Platform::FromAnsi(configStore->ReadString("Config", "FontName", Ansi("ＭＳ ゴシック"))));
        const int size = configStore->ReadInteger("Config", "FontSize", 14);
        if (size > 0)
            f.setPointSize(size);
        else
            f.setPixelSize(1);  // a size of 0 or less cannot be drawn any smaller
        setFont(f);
        settings->showFontName(font().family());
    }
    // A width the file does not hold yet shows its header whole in this font.
    for (int t = 0; t < TabCount; ++t)
        for (int c = 1; c <= 4; ++c)
            if (unstoredWidth[t][c]) grids[t]->SetColWidth(c, qMax(64, grids[t]->HeaderTextWidth(c)));

    backupFolderBytes = configStore->ReadString("Config", "Bak", "");
    settings->setBackup(settings->backupOn(), Platform::FromAnsi(backupFolderBytes));

    const int h = configStore->ReadInteger("Config", "CellH", 32);
    settings->setCellHeight(h);
    settings->setClipboardSeconds(ReadClipboardSeconds(*configStore));

    // Selected rows.
    {
        const QByteArray selected = CutNumberList(configStore->ReadString("Config", "Row", ""));
        const char *p = selected.constData();
        int r = ParseLeadingInt(p);
        for (AccountGrid *g : grids) {
            if (r >= g->RowCount()) r = g->RowCount() - 1;
            if (r < 1) r = 1;
            g->SetRow(r);
            g->SetDefaultRowHeight(h);
            r = NextIntOrZero(p);
        }
    }

    // Open tab (setting it by program is no page change).
    int page = configStore->ReadInteger("TabSet", "Page", 0);
    if (page < 0 || page >= TabCount) page = 0;
    currentGrid = grids[page];
    {
        QSignalBlocker block(tabs);
        tabs->setCurrentIndex(page);
    }
}

// The one place the window, its grids and the settings page go back to the configuration.
void MainWindow::writeConfiguration()
{
    // With no grid painted yet, the open account tab.
    const int page = currentGrid ? currentGrid->tab() : qBound(0, tabs->currentIndex(), TabCount - 1);
    configStore->WriteInteger("TabSet", "Page", page);

    // "Main".
    {
        const QRect g = frameGeometry();
        QByteArray main;
        for (int v : {g.left(), g.top(), g.width(), g.height()}) main += QByteArray::number(v) + ',';
        for (AccountGrid *grid : grids)
            for (int c = 1; c <= 4; ++c) main += QByteArray::number(grid->ColWidth(c)) + ',';
        main += QByteArray::number((settings->passwordMasked() ? 1 : 0) + (settings->backupOn() ? 2 : 0));
        configStore->WriteString("Config", "Main", main);
    }

    {
        QByteArray bak = backupFolderBytes;
        // The picker takes only folders the code page holds.
        const QString folder = settings->backupFolder();
        if (folder != Platform::FromAnsi(backupFolderBytes) && !Platform::ToAnsi(folder, &bak))
            bak = backupFolderBytes;
        configStore->WriteOrDelete("Config", "Bak", bak);
    }

    {
        QByteArray row, max;
        for (AccountGrid *grid : grids) {
            if (!row.isEmpty()) row += ',', max += ',';
            row += QByteArray::number(grid->Row());
            max += QByteArray::number(qMax(3, grid->RowCount() - 1));
        }
        configStore->WriteString("Config", "Row", row);
        configStore->WriteString("Config", "Max", max);
    }

    configStore->WriteInteger("Config", "Keta", qMax(4, settings->passwordLength()));
    configStore->WriteInteger("Config", "CellH", qMax(20, settings->cellHeight()));
    WriteClipboardSeconds(*configStore, settings->clipboardSeconds());

    for (int t = 0; t < TabCount; ++t)
        configStore->WriteOrDelete("TabSet", "Tab" + QByteArray::number(t + 1), settings->tabNameBytes(t));
}

void MainWindow::closeAccountView()
{
    // From the login view nothing is written, and a second request does nothing.
    if (closed) return;
    closed = true;
    if (!tabs || !tabs->isVisible() || !mainOpen) {
        if (configStore) configStore->WriteOnDestroy = false;
        if (accountStore) accountStore->WriteOnDestroy = false;
        return;
    }

    if (rowsChanged) saveAllRows();
    writeConfiguration();

    // (The clipboard went with a lost display.)
    if (!displayGone) clipboard->clearOnExit();

    const QString secPath = accountStore->FileName();
    accountStore.reset();
    configStore.reset();

    // Backup: only into a chosen folder, only when missing or older. A
    // failure is said once, naming the folder; the close goes on.
    const QString folder = settings->backupFolder();
    if (settings->backupOn() && !folder.isEmpty() && !backUpAccountFile(secPath, folder))
        Platform::MessageBox(this, BackupErrorText(folder), QString::fromUtf8(Caption), Platform::MB_ICONERROR);
}

QString MainWindow::BackupErrorText(const QString &folder)
{
    return U("以下のフォルダにバックアップできません！") + QStringLiteral("\r\r") + folder;
}

bool MainWindow::backUpAccountFile(const QString &secPath, const QString &folder)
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
