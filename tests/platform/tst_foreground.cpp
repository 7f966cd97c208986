// The X11 foreground calls against a real window manager: reading the
// active window, telling our windows from others, activating another
// program's window. Runs on a private Xvfb with openbox.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

#include "ActiveWindowTimer.h"
#include "Foreground.h"

namespace {

// The time of the last core key event (press or release) the application received.
class KeyTime : public QAbstractNativeEventFilter {
public:
    xcb_timestamp_t time = 0;
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (type == "xcb_generic_event_t" && (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE))
            time = static_cast<const xcb_key_press_event_t *>(message)->time;
        return false;
    }
};

// Watches, on a connection of its own, the activation requests sent to the
// root window (the window manager's; anyone may listen to them).
class RequestWatch {
public:
    RequestWatch() : c(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        root = screen->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        static const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        xcb_flush(c);
    }
    ~RequestWatch() { xcb_disconnect(c); }

    // The user time of the next request to activate WINDOW; -1 if none comes.
    qint64 nextUserTime(xcb_window_t window, int timeoutMs)
    {
        qint64 found = -1;
        (void)QTest::qWaitFor([&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE && message->type == atom
                    && message->window == window && found < 0)
                    found = message->data.data32[1];
                std::free(event);
            }
            return found >= 0;
        }, timeoutMs);
        return found;
    }

private:
    xcb_connection_t *c;
    xcb_window_t root;
    xcb_atom_t atom;
};

}  // namespace

class TestForeground : public QObject {
    Q_OBJECT
    QProcess other;
    QWidget own;

    Platform::WindowId waitForForeignActive()
    {
        Platform::WindowId found = 0;
        (void)QTest::qWaitFor([&] {
            const Platform::WindowId w = Platform::activeWindow();
            if (w && !Platform::isOwnWindow(w))
                found = w;
            return found != 0;
        }, 10000);
        return found;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs an X server (run through run_under_x.sh --wm)");
        own.setWindowTitle(QStringLiteral("own window"));
        own.resize(300, 200);
        own.show();
        // A slow start of the private X server must not fail the test: the
        // wait ends as soon as the window shows.
        QVERIFY(QTest::qWaitForWindowExposed(&own, 30000));
    }

    void cleanupTestCase()
    {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
    }

    void ownWindowIsActiveAndOurs()
    {
        own.activateWindow();
        QTRY_COMPARE(Platform::activeWindow(), Platform::WindowId(own.winId()));
        QVERIFY(Platform::isOwnWindow(own.winId()));
        QVERIFY(!Platform::isOwnWindow(0));
    }

    // The hand-off: another program was in front, we were activated, and
    // the other program's window is brought back.
    void bringsAnotherProgramBack()
    {
        other.start(QStringLiteral("xterm"), {"-title", "other program", "-geometry", "60x10+400+300"});
        if (!other.waitForStarted())
            QSKIP("xterm is not installed");
        const Platform::WindowId foreign = waitForForeignActive();
        QVERIFY(foreign != 0);
        QVERIFY(!Platform::isOwnWindow(foreign));

        QVERIFY(Platform::activateWindow(own.winId()));
        QTRY_COMPARE(Platform::activeWindow(), Platform::WindowId(own.winId()));

        QVERIFY(Platform::activateWindow(foreign));
        QTRY_COMPARE(Platform::activeWindow(), foreign);
    }

    // The request carries the time of the key press or click that asked for
    // it, so the window manager sees a request the user made.
    void sendsTheTimeOfTheUserInput()
    {
        own.activateWindow();
        QTRY_COMPARE(Platform::activeWindow(), Platform::WindowId(own.winId()));
        KeyTime keys;
        qApp->installNativeEventFilter(&keys);
        RequestWatch watch;
        if (QProcess::execute(QStringLiteral("xdotool"), {"key", "shift"}) != 0)
            QSKIP("xdotool is not installed");
        QTRY_VERIFY(keys.time != 0);
        QTest::qWait(200);  // the release too
        qApp->removeNativeEventFilter(&keys);
        QVERIFY(Platform::activateWindow(own.winId()));
        QCOMPARE(watch.nextUserTime(own.winId(), 5000), qint64(keys.time));

        // A click comes through XInput 2: a later time than the key's.
        const QPoint centre = own.mapToGlobal(own.rect().center());
        QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(centre.x()),
                                                      QString::number(centre.y()), "click", "1"});
        QTest::qWait(300);
        QVERIFY(Platform::activateWindow(own.winId()));
        QVERIFY(watch.nextUserTime(own.winId(), 5000) > qint64(keys.time));
    }

    // The look at the active window follows the window manager's
    // announcements: once at start, after each change while it runs, and
    // never while nothing changes (no clock wakes the program).
    void timerFollowsTheActiveWindow()
    {
        own.activateWindow();
        QTRY_COMPARE(Platform::activeWindow(), Platform::WindowId(own.winId()));
        Platform::ActiveWindowTimer timer(200, nullptr);
        QVERIFY(timer.announced());
        QSignalSpy ticks(&timer, &Platform::ActiveWindowTimer::timeout);
        QTest::qWait(300);
        QCOMPARE(ticks.count(), 0);  // not started

        timer.start();
        QTRY_COMPARE(ticks.count(), 1);
        QTest::qWait(1000);  // five ticks of a 200 ms clock
        QCOMPARE(ticks.count(), 1);

        QWidget otherWindow;
        otherWindow.setWindowTitle(QStringLiteral("other window"));
        otherWindow.resize(200, 100);
        otherWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&otherWindow, 30000));
        otherWindow.activateWindow();
        QTRY_COMPARE(Platform::activeWindow(), Platform::WindowId(otherWindow.winId()));
        QTRY_VERIFY(ticks.count() >= 2);

        timer.stop();
        const int stopped = int(ticks.count());
        own.activateWindow();
        QTRY_COMPARE(Platform::activeWindow(), Platform::WindowId(own.winId()));
        QTest::qWait(300);
        QCOMPARE(int(ticks.count()), stopped);
    }

    void minimisedWindowComesBack()
    {
        own.showMinimized();
        QTRY_VERIFY(Platform::activeWindow() != Platform::WindowId(own.winId()));
        QVERIFY(Platform::activateWindow(own.winId()));
        // Active again means the window manager restored it; Qt's own idea of
        // the minimised state follows late under load, so it is not asked.
        QTRY_COMPARE(Platform::activeWindow(), Platform::WindowId(own.winId()));
    }
};

QTEST_MAIN(TestForeground)
#include "tst_foreground.moc"
