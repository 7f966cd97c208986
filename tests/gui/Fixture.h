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
#include <array>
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

class RecordingLauncher : public Platform::Launcher {
public:
    QStringList opened;
    Platform::LaunchResult result = Platform::LaunchResult::Started;
    Platform::LaunchResult openDocument(const QString &target) override
    {
        opened << target;
        return result;
    }
    Platform::LaunchResult startProgram(const QString &program, const QStringList &arguments) override
    {
        opened << program + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
        return result;
    }
};

struct WindowFixture {
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("vorpass.ini"));
    QString sec = dir.filePath(QStringLiteral("vorpass.sec"));
    std::unique_ptr<MainWindow> W;
    RecordingLauncher Launcher;

    WindowFixture()
    {
        Dialogs::Seams::enable(true);
        Dialogs::Seams::takeShownBoxes();
        Platform::setLauncherForTests(&Launcher);
        CodePageEdit::refusalNotice = nullptr;
    }
    ~WindowFixture()
    {
        W.reset();
        Platform::setLauncherForTests(nullptr);
    }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    MainWindow *start()
    {
        W = std::make_unique<MainWindow>(ini, sec);
        W->show();
        QCoreApplication::processEvents();
        return W.get();
    }

    // Starts in no-password mode, straight into the account view.
    MainWindow *startOpen(const QByteArray &extraConfig = {})
    {
        writeFile(ini, "[Config]\r\nnPass=1\r\n" + extraConfig);
        MainWindow *w = start();
        return w;
    }

    void close()
    {
        W->close();
        W.reset();
    }

    // Reads a value from a file as the program would.
    QByteArray value(const QString &path, const QByteArray &section, const QByteArray &key,
                     const QByteArray &def = "<none>")
    {
        auto store = SectionStore::create(path);
        store->writeOnDestroy = false;
        return store->readString(section, key, def);
    }
    QByteArray scrambled(const QString &path, const QByteArray &section, const QByteArray &key)
    {
        auto store = SectionStore::create(path);
        store->writeOnDestroy = false;
        return store->readScrambled(section, key);
    }
};

inline QByteArray sjis(const char *utf8)
{
    QByteArray out;
    Platform::toCodePage(QString::fromUtf8(utf8), &out);
    return out;
}

inline QString clipboardText() { return QGuiApplication::clipboard()->text(); }
inline bool clipboardIsSecret()
{
    const QMimeData *m = QGuiApplication::clipboard()->mimeData();
    return m && m->data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}

// The window's parts, found as a user's tools would find them: by the role
// names they carry. A missing part ends the test.
template <class T> T *part(const QObject *w, const QString &name)
{
    T *p = w->findChild<T *>(name);
    if (!p) qFatal("no part %s", qPrintable(name));
    return p;
}
inline AccountGrid *gridOf(const QObject *w, int tab) { return part<AccountGrid>(w, QStringLiteral("accountGrid%1").arg(tab)); }
inline QTabWidget *Tabs(const QObject *w) { return part<QTabWidget>(w, QStringLiteral("accountTabs")); }
inline CodePageEdit *edit(const QObject *w, const char *name) { return part<CodePageEdit>(w, QString::fromLatin1(name)); }
inline NumberSpin *spinNamed(const QObject *w, const char *name) { return part<NumberSpin>(w, QString::fromLatin1(name)); }
inline QCheckBox *check(const QObject *w, const char *name) { return part<QCheckBox>(w, QString::fromLatin1(name)); }
inline QPushButton *button(const QObject *w, const char *name) { return part<QPushButton>(w, QString::fromLatin1(name)); }
inline QAction *action(const QObject *w, const char *name) { return part<QAction>(w, QString::fromLatin1(name)); }
inline RowMenu *menu(const QObject *w) { return part<RowMenu>(w, QStringLiteral("rowMenu")); }
inline ClipboardHelper *clipboardOf(const QObject *w) { return part<ClipboardHelper>(w, QStringLiteral("clipboardHelper")); }
// The find bar, made when first opened: null before.
inline FindBar *finder(const QObject *w) { return w->findChild<FindBar *>(QStringLiteral("findBar")); }
// The login view's parts.
inline CodePageEdit *loginEdit(const QObject *w) { return edit(w, "startPasswordEdit"); }
inline QCheckBox *noPasswordCheck(const QObject *w) { return check(w, "noPasswordCheck"); }
inline QLabel *loginPrompt(const QObject *w) { return part<QLabel>(w, QStringLiteral("loginPrompt")); }
inline void logIn(const QObject *w) { part<QToolButton>(w, QStringLiteral("loginButton"))->click(); }
// A first start's password: typed in the login field, then again in the
// prompt that confirms it.
inline void setFirstPassword(const QObject *w, const QString &password)
{
    Dialogs::Seams::pushPasswordAnswer(true, password);
    loginEdit(w)->setText(password);
    logIn(w);
}
inline constexpr int SettingsTab = MainWindow::SettingsTabIndex;
// The grids of the tabs, in tab order.
inline std::array<AccountGrid *, AccountBook::TabCount> gridsOf(const QObject *w)
{
    std::array<AccountGrid *, AccountBook::TabCount> grids{};
    for (int t = 0; t < AccountBook::TabCount; ++t) grids[t] = gridOf(w, t + 1);
    return grids;
}
// The settings page is made when its tab is first opened, as a user opens it.
inline void openSettingsPage(const QObject *w) { Tabs(w)->setCurrentIndex(SettingsTab); }
// The settings page shows and edits the selected row.
inline bool inSettings(MainWindow *w) { return w->accountViewOpen() && Tabs(w)->currentIndex() == SettingsTab; }
// The pointer enters or leaves the window, as the window system tells it.
inline void hover(QWidget *w, bool inside)
{
    QEvent e(inside ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}
// A wheel turn over a widget, as the pointer would give it.
inline void turnWheel(QWidget *target, int delta)
{
    QWheelEvent we(QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, delta), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &we);
}
// A left double-click on a grid's cell.
inline void doubleClickCell(AccountGrid *grid, int row, int col)
{
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
// Row `row` of a tab's rows into an account store, as a save writes it.
inline void storeAccountRow(SectionStore &store, int tab, const QList<AccountEntry> &rows, int row)
{
    AccountBook book;
    book.setRows(tab, rows);
    book.saveRow(store, tab, row);
}
inline int lastFilledRow(const QList<AccountEntry> &rows)
{
    AccountBook book;
    book.setRows(0, rows);
    return book.lastFilledRow(0);
}
// Rows of a tab as the window holds them (1-based tab).
inline const QList<AccountEntry> &rowsOf(const QObject *w, int tab) { return gridOf(w, tab)->entries(); }

// One value per tab: the first as given, the remaining tabs' as rest.
inline QList<int> perTabList(const QList<int> &first, int rest)
{
    QList<int> values = first.mid(0, AccountBook::TabCount);
    while (values.size() < AccountBook::TabCount)
        values << rest;
    return values;
}

// Numbers as the configuration file lists them: "5,5,5".
inline QByteArray numberList(const QList<int> &numbers)
{
    QByteArrayList texts;
    for (int n : numbers)
        texts << QByteArray::number(n);
    return texts.join(',');
}
