// The built program told to end (SIGTERM, SIGHUP, SIGINT) while the account
// view is open: it saves like a normal close and exits with 0. The files it
// leaves are compared with those of a window in this process closed by "終了".
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

#include "Faults.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "Fixture.h"

using namespace Faults;

namespace {

const QByteArray config("[Config]\r\nnPass=1\r\nMax=7,4,3\r\nKeta=12\r\n[TabSet]\r\nPage=1\r\n");
const QByteArray accounts("[A1]\r\nName=bank\r\nU_ID=u1\r\n\r\n[B1]\r\nName=shop\r\n\r\n");

// Whether the process has its own handler for the signal (it installs them
// before the window is shown, and the account view opens as it is shown).
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

}  // namespace

class TstSigterm : public QObject {
    Q_OBJECT
private slots:
    // The fonts the program uses, so both windows fit their columns alike.
    void initTestCase() { Platform::installFontSubstitutions(); }

    void signalSavesLikeClose_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void signalSavesLikeClose()
    {
        QFETCH(int, signal);

        // The program, copied so that its files lie beside it.
        QTemporaryDir dir, runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString program = dir.filePath(QStringLiteral("vorpass"));
        QVERIFY(QFile::copy(QStringLiteral(VORPASS_PROGRAM), program));
        QVERIFY(QFile::copy(QStringLiteral(VORPASS_WINDOW_PART),
                            dir.filePath(QFileInfo(QStringLiteral(VORPASS_WINDOW_PART)).fileName())));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("vorpass.ini")), config));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("vorpass.sec")), accounts));

        QProcess vorpass;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A lock and socket of its own: another running instance must not take the start.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        vorpass.setProcessEnvironment(env);
        vorpass.setProcessChannelMode(QProcess::ForwardedChannels);
        vorpass.start(program, {});
        QVERIFY2(vorpass.waitForStarted(), qPrintable(vorpass.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(catches(vorpass.processId(), signal) || vorpass.state() != QProcess::Running, 60000);
        QCOMPARE(vorpass.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(vorpass.processId()), signal), 0);
        QVERIFY(vorpass.waitForFinished(60000));
        QCOMPARE(vorpass.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vorpass.exitCode(), 0);

        // The same files closed by "終了" in a window of this process.
        WindowFixture f;
        QVERIFY(writeBytes(f.ini, config));
        QVERIFY(writeBytes(f.sec, accounts));
        MainWindow *w = f.start();
        QVERIFY(w->accountViewOpen());
        action(w, "exitAction")->trigger();
        f.W.reset();

        const QByteArray ini = readBytes(dir.filePath(QStringLiteral("vorpass.ini")));
        for (const char *key : {"Main", "Row", "Max", "Keta", "CellH"})
            QVERIFY2(ini.contains("\r\n" + QByteArray(key) + '='), key);
        QCOMPARE(ini, readBytes(f.ini));
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("vorpass.sec"))), accounts);
        QCOMPARE(readBytes(f.sec), accounts);
    }

    // A close asked for (as the signal handler and the session's end do)
    // while a write-error box is open waits until the box has returned: the
    // code that opened it still uses the stores. Two such boxes: the settings
    // page's Save and the start-up gate's write in no-password mode. The
    // sanitizer build catches a use after free.
    void closeInsideABoxWaitsForTheBox_data()
    {
        QTest::addColumn<bool>("settingsSave");
        QTest::newRow("settings page Save") << true;
        QTest::newRow("start-up gate") << false;
    }
    void closeInsideABoxWaitsForTheBox()
    {
        QFETCH(bool, settingsSave);
        WindowFixture f;
        if (settingsSave) QVERIFY(writeBytes(f.ini, config));
        installWriteErrorBox();
        MainWindow *w = f.start();
        // The file that cannot be written: a folder of its name, made once the
        // files were read (a folder there at start is refused).
        QVERIFY(QDir().mkdir(settingsSave ? f.sec : f.ini));
        Dialogs::Seams::enable(false);  // real boxes, answered below

        int boxes = 0;
        bool requested = false, keptWhileOpen = false;
        // One timer asks for the close in the first box, the other answers
        // every box (also one that a close inside the first would open).
        QTimer request, answer;
        auto openBox = [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box && box->isVisible() ? box : nullptr;
        };
        connect(&request, &QTimer::timeout, &request, [&] {
            if (requested || !openBox()) return;
            requested = true;
            w->requestClose();
            keptWhileOpen = w->storesOpen() && w->isVisible();
        });
        connect(&answer, &QTimer::timeout, &answer, [&] {
            if (QMessageBox *box = openBox(); box && requested) {
                ++boxes;
                box->defaultButton()->click();
            }
        });
        request.start(20);
        answer.start(20);

        if (settingsSave) {
            QVERIFY(w->accountViewOpen());
            Tabs(w)->setCurrentIndex(SettingsTab);
            edit(w, "accessEdit")->setText(QStringLiteral("bank"));
            button(w, "saveButton")->click();
        } else {
            QVERIFY(!w->accountViewOpen());
            loginEdit(w)->setText(QStringLiteral("abcd"));
            noPasswordCheck(w)->setChecked(true);
            logIn(w);
        }
        QVERIFY(requested);
        QVERIFY(keptWhileOpen);
        // Then the close runs as a close does, and the file fails again: the
        // close says so and the window stays with everything in it.
        QTRY_COMPARE(boxes, 2);
        QVERIFY(w->isVisible());
        QVERIFY(w->storesOpen());
        // The cause gone, the next close writes and ends.
        QVERIFY(QDir().rmdir(settingsSave ? f.sec : f.ini));
        w->close();
        QVERIFY(!w->isVisible());
        QVERIFY(!w->storesOpen());
        QCOMPARE(boxes, 2);
        QVERIFY(readBytes(f.ini).contains("\r\nMain="));
        if (settingsSave) QVERIFY(readBytes(f.sec).contains("Name=bank"));
        Dialogs::Seams::enable(true);
    }
};

QTEST_MAIN(TstSigterm)
#include "tst_sigterm.moc"
