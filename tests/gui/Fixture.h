#pragma once
// A window on two files in a temporary folder, with dialogs answered by the
// test and the launcher recording instead of starting anything.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <memory>

#include "AccountBook.h"
#include "AccountGrid.h"
#include "ClipboardHelper.h"
#include "FindBar.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "MainWindow.h"
#include "RowMenu.h"
#include "SectionStore.h"
#include "SettingsPage.h"

class TRecordingLauncher : public Platform::Launcher {
public:
    QStringList Opened;
    int Result = 42;
    int OpenDocument(const QString &target) override
    {
        Opened << target;
        return Result;
    }
    int StartProgram(const QString &program, const QStringList &arguments) override
    {
        Opened << program + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
        return Result;
    }
};

struct TWindowFixture {
    QTemporaryDir Dir;
    QString Ini = Dir.filePath(QStringLiteral("vorpass.ini"));
    QString Sec = Dir.filePath(QStringLiteral("vorpass.sec"));
    std::unique_ptr<MainWindow> W;
    TRecordingLauncher Launcher;

    TWindowFixture()
    {
        Platform::Seams::Enable(true);
        Platform::Seams::TakeShownBoxes();
        Platform::SetLauncherForTests(&Launcher);
        CodePageEdit::RefusalNotice = nullptr;
    }
    ~TWindowFixture()
    {
        W.reset();
        Platform::SetLauncherForTests(nullptr);
    }

    void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    MainWindow *Start()
    {
        W = std::make_unique<MainWindow>(Ini, Sec);
        W->show();
        QCoreApplication::processEvents();
        return W.get();
    }

    // Starts in no-password mode, straight into the account view.
    MainWindow *StartOpen(const QByteArray &extraConfig = {})
    {
        WriteFile(Ini, "[Config]\r\nnPass=1\r\n" + extraConfig);
        MainWindow *w = Start();
        return w;
    }

    void Close()
    {
        W->close();
        W.reset();
    }

    // Reads a value from a file as the program would.
    QByteArray Value(const QString &path, const QByteArray &section, const QByteArray &key,
                     const QByteArray &def = "<none>")
    {
        auto store = SectionStore::Create(path);
        store->WriteOnDestroy = false;
        return store->ReadString(section, key, def);
    }
    QByteArray Scrambled(const QString &path, const QByteArray &section, const QByteArray &key)
    {
        auto store = SectionStore::Create(path);
        store->WriteOnDestroy = false;
        return store->ReadScrambled(section, key);
    }
};

inline QByteArray Sjis(const char *utf8)
{
    QByteArray out;
    Platform::ToAnsi(QString::fromUtf8(utf8), &out);
    return out;
}

inline QString ClipboardText() { return QGuiApplication::clipboard()->text(); }
inline bool ClipboardIsSecret()
{
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    return m && m->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}

// The window's parts, found as a user's tools would find them: by the role
// names they carry. A missing part ends the test.
template <class T> T *Part(const QObject *w, const QString &name)
{
    T *p = w->findChild<T *>(name);
    if (!p) qFatal("no part %s", qPrintable(name));
    return p;
}
inline AccountGrid *Grid(const QObject *w, int tab) { return Part<AccountGrid>(w, QStringLiteral("accountGrid%1").arg(tab)); }
inline QTabWidget *Tabs(const QObject *w) { return Part<QTabWidget>(w, QStringLiteral("accountTabs")); }
inline CodePageEdit *Edit(const QObject *w, const char *name) { return Part<CodePageEdit>(w, QString::fromLatin1(name)); }
inline NumberSpin *Spin(const QObject *w, const char *name) { return Part<NumberSpin>(w, QString::fromLatin1(name)); }
inline QCheckBox *Check(const QObject *w, const char *name) { return Part<QCheckBox>(w, QString::fromLatin1(name)); }
inline QPushButton *Button(const QObject *w, const char *name) { return Part<QPushButton>(w, QString::fromLatin1(name)); }
inline QAction *Action(const QObject *w, const char *name) { return Part<QAction>(w, QString::fromLatin1(name)); }
inline RowMenu *Menu(const QObject *w) { return Part<RowMenu>(w, QStringLiteral("rowMenu")); }
inline ClipboardHelper *Clipboard(const QObject *w) { return Part<ClipboardHelper>(w, QStringLiteral("clipboardHelper")); }
// The find bar, made when first opened: null before.
inline FindBar *Finder(const QObject *w) { return w->findChild<FindBar *>(QStringLiteral("findBar")); }
// The login view's parts.
inline CodePageEdit *LoginEdit(const QObject *w) { return Edit(w, "startPasswordEdit"); }
inline QCheckBox *NoPasswordCheck(const QObject *w) { return Check(w, "noPasswordCheck"); }
inline QLabel *LoginPrompt(const QObject *w) { return Part<QLabel>(w, QStringLiteral("loginPrompt")); }
inline void LogIn(const QObject *w) { Part<QToolButton>(w, QStringLiteral("loginButton"))->click(); }
// The settings page shows and edits the selected row.
inline bool InSettings(MainWindow *w) { return w->accountViewOpen() && Tabs(w)->currentIndex() == MainWindow::TabCount; }
// The pointer enters or leaves the window, as the window system tells it.
inline void Hover(QWidget *w, bool inside)
{
    QEvent e(inside ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}
// A wheel turn over a widget, as the pointer would give it.
inline void Wheel(QWidget *target, int delta)
{
    QWheelEvent we(QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, delta), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &we);
}
// A left double-click on a grid's cell.
inline void DoubleClickCell(AccountGrid *grid, int row, int col)
{
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
// Row `row` of a tab's rows into an account store, as a save writes it.
inline void StoreAccountRow(SectionStore &store, int tab, const QList<AccountEntry> &rows, int row)
{
    AccountBook book;
    book.setRows(tab, rows);
    book.saveRow(store, tab, row);
}
inline int LastFilledRow(const QList<AccountEntry> &rows)
{
    AccountBook book;
    book.setRows(0, rows);
    return book.lastFilledRow(0);
}
// Rows of a tab as the window holds them (1-based tab).
inline const QList<AccountEntry> &Rows(const QObject *w, int tab) { return Grid(w, tab)->entries(); }
