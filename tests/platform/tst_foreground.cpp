// The X11 foreground calls against a real window manager: reading the
// active window, telling our windows from others, activating another
// program's window. Runs on a private Xvfb with openbox.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "Platform.h"

class TestForeground : public QObject {
    Q_OBJECT
    QProcess other;
    QWidget own;

    Platform::WindowId WaitForForeignActive()
    {
        Platform::WindowId found = 0;
        (void)QTest::qWaitFor([&] {
            const Platform::WindowId w = Platform::ActiveWindow();
            if (w && !Platform::IsOwnWindow(w))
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
        QVERIFY(QTest::qWaitForWindowExposed(&own));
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
        QTRY_COMPARE(Platform::ActiveWindow(), Platform::WindowId(own.winId()));
        QVERIFY(Platform::IsOwnWindow(own.winId()));
        QVERIFY(!Platform::IsOwnWindow(0));
    }

    // The hand-off: another program was in front, we were activated, and
    // the other program's window is brought back.
    void bringsAnotherProgramBack()
    {
        other.start(QStringLiteral("xterm"), {"-title", "other program", "-geometry", "60x10+400+300"});
        if (!other.waitForStarted())
            QSKIP("xterm is not installed");
        const Platform::WindowId foreign = WaitForForeignActive();
        QVERIFY(foreign != 0);
        QVERIFY(!Platform::IsOwnWindow(foreign));

        QVERIFY(Platform::ActivateWindow(own.winId()));
        QTRY_COMPARE(Platform::ActiveWindow(), Platform::WindowId(own.winId()));

        QVERIFY(Platform::ActivateWindow(foreign));
        QTRY_COMPARE(Platform::ActiveWindow(), foreign);
    }

    void minimisedWindowComesBack()
    {
        own.showMinimized();
        QTRY_VERIFY(Platform::ActiveWindow() != Platform::WindowId(own.winId()));
        QVERIFY(Platform::ActivateWindow(own.winId()));
        // Active again means the window manager restored it; Qt's own idea of
        // the minimised state follows late under load, so it is not asked.
        QTRY_COMPARE(Platform::ActiveWindow(), Platform::WindowId(own.winId()));
    }
};

QTEST_MAIN(TestForeground)
#include "tst_foreground.moc"
