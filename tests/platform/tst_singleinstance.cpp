// One instance per user: a later start asks the first to come forward and
// gives way; a lock left by a killed instance blocks nothing. Helper
// instances are this program started again with a role argument.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "SingleInstance.h"

namespace {

// "first": take the lock, listen, say "ready", print "raised" per request,
// with the activation token passed on. "first ticks" also prints "tick" every
// 100 ms, to show that its event loop runs.
int runFirst(int argc, char **argv)
{
    if (Platform::becomeFirstInstance() != Platform::InstanceStart::First)
        return 3;
    QCoreApplication app(argc, argv);
    QTimer ticks;
    if (argc > 2 && qstrcmp(argv[2], "ticks") == 0) {
        QObject::connect(&ticks, &QTimer::timeout, [] {
            std::printf("tick\n");
            std::fflush(stdout);
        });
        ticks.start(100);
    }
    Platform::listenForLaterStarts([](const QByteArray &token) {
        std::printf(token.isEmpty() ? "raised\n" : "raised %s\n", token.constData());
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// "later": exit 0 when another instance runs, 1 when this became the first,
// 2 when blocked, 4 when the first runs on another display (the message on
// the error output).
int runLater()
{
    QString message;
    int code = 2;
    switch (Platform::becomeFirstInstance(&message)) {
    case Platform::InstanceStart::Other: return 0;
    case Platform::InstanceStart::First: return 1;
    case Platform::InstanceStart::Blocked: break;
    case Platform::InstanceStart::Elsewhere: code = 4; break;
    }
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    return code;
}

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    // Outlives the lock this process takes last (released at exit).
    static QTemporaryDir &runtime()
    {
        static QTemporaryDir dir;
        return dir;
    }

    QString self() const { return QCoreApplication::applicationFilePath(); }

    QString lockPath() const
    {
        return runtime().filePath(QStringLiteral("VorPassMtx018-%1.lock").arg(::getuid()));
    }

    static QByteArray shellOutput(const QStringList &command)
    {
        QProcess p;
        p.start(command.first(), command.mid(1));
        p.waitForFinished();
        return p.readAllStandardOutput() + p.readAllStandardError();
    }

    void startFirst(QProcess &first, const QStringList &arguments = {"first"})
    {
        first.start(self(), arguments);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("ready\n"));
    }

    int runLaterStart(qint64 *ms = nullptr, QByteArray *errors = nullptr, const QProcessEnvironment *env = nullptr,
                      const QByteArray &activationToken = {}, const QByteArray &startupId = {})
    {
        QElapsedTimer timer;
        timer.start();
        QProcess later;
        QProcessEnvironment environment = env ? *env : QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        if (!activationToken.isNull())
            environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(activationToken));
        if (!startupId.isNull())
            environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(startupId));
        later.setProcessEnvironment(environment);
        later.start(self(), {"later"});
        if (!later.waitForFinished(10000))
            return -1;
        if (ms)
            *ms = timer.elapsed();
        if (errors)
            *errors = later.readAllStandardError();
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }

    QStringList filesInRuntime() const
    {
        return QDir(runtime().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        // A runtime folder of this test's own; helpers inherit it.
        QVERIFY(runtime().isValid());
        qputenv("XDG_RUNTIME_DIR", runtime().path().toUtf8());
    }

    void laterStartRaisesFirstAndGivesWay()
    {
        QProcess first;
        startFirst(first);
        const QStringList before = filesInRuntime();
        qint64 ms = 0;
        QCOMPARE(runLaterStart(&ms), 0);
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("raised\n"));
        QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
        QCOMPARE(filesInRuntime(), before);  // the later start left nothing behind

        QCOMPARE(runLaterStart(), 0);  // and again
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("raised\n"));
        first.kill();
        first.waitForFinished();
    }

    // A launcher's activation token or startup id reaches the first
    // instance (for the compositor or window manager); what cannot be a
    // token is not passed on.
    void laterStartPassesActivationToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QByteArray>("heard");
        const QByteArray longToken(400, 'k');
        const QByteArray none;
        QTest::newRow("a launcher's token") << QByteArray("weston-7c1f_2:0") << none << QByteArray("raised weston-7c1f_2:0\n");
        QTest::newRow("a long token") << longToken << none << "raised " + longToken + "\n";
        QTest::newRow("too long") << QByteArray(600, 'k') << none << QByteArray("raised\n");
        QTest::newRow("with a space") << QByteArray("a b") << none << QByteArray("raised\n");
        QTest::newRow("empty") << QByteArray("") << none << QByteArray("raised\n");
        QTest::newRow("a startup id alone") << none << QByteArray("gtk-launch/vorpass/42-0-host_TIME1234")
                                            << QByteArray("raised gtk-launch/vorpass/42-0-host_TIME1234\n");
        QTest::newRow("the token before the startup id") << QByteArray("kwin-1") << QByteArray("x11-id_TIME5")
                                                         << QByteArray("raised kwin-1\n");
        QTest::newRow("a startup id with a space") << none << QByteArray("a b") << QByteArray("raised\n");
    }
    void laterStartPassesActivationToken()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, startupId);
        QFETCH(QByteArray, heard);
        QProcess first;
        startFirst(first);
        QCOMPARE(runLaterStart(nullptr, nullptr, nullptr, token, startupId), 0);
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), heard);
        first.kill();
        first.waitForFinished();
    }

    // SIGKILL leaves the lock file and the socket file behind.
    void killedInstanceBlocksNothing()
    {
        QProcess first;
        startFirst(first);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished());
        QVERIFY(!filesInRuntime().isEmpty());

        QProcess next;
        startFirst(next);  // becomes first over the left lock and socket
        QCOMPARE(runLaterStart(), 0);
        QTRY_VERIFY(next.canReadLine());
        QCOMPARE(next.readLine(), QByteArray("raised\n"));
        next.terminate();
        next.kill();
        next.waitForFinished();
    }

    // A peer may send one bounded line per connection; the first instance
    // drops the connection at once for anything else, and holds none of it.
    // (Before the test that takes the lock in this process.)
    void peerSendsOneShortLine_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("raises");
        QTest::newRow("a flood without a line end") << QByteArray(64 << 20, 'x') << 0;
        QTest::newRow("a request, then a flood") << "raise\n" + QByteArray(64 << 20, 'x') << 1;
        QTest::newRow("a request many times") << QByteArray("raise\n").repeated(1000) << 1;
        QTest::newRow("a long line") << QByteArray(100, ' ') + "raise\n" << 0;
        QTest::newRow("a line over the bound") << "raise " + QByteArray(600, 'k') + "\n" << 0;
    }
    void peerSendsOneShortLine()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, raises);
        QProcess first;
        startFirst(first);
        QString server;
        QDirIterator it(runtime().path(), QDir::System | QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext() && server.isEmpty())
            if (QFileInfo(it.next()).fileName().endsWith(QLatin1String(".socket")))
                server = it.filePath();
        QVERIFY2(!server.isEmpty(), qPrintable(filesInRuntime().join(u' ')));

        QLocalSocket peer;
        peer.connectToServer(server);
        QVERIFY(peer.waitForConnected(2000));
        peer.write(payload);
        // The first instance ends the connection long before all is sent.
        QElapsedTimer timer;
        timer.start();
        while (peer.state() == QLocalSocket::ConnectedState && timer.elapsed() < 10000) {
            peer.waitForBytesWritten(100);
            peer.waitForDisconnected(100);
        }
        QCOMPARE(peer.state(), QLocalSocket::UnconnectedState);
        // and holds no flood in memory.
        QFile status(QStringLiteral("/proc/%1/status").arg(first.processId()));
        QVERIFY(status.open(QIODevice::ReadOnly));
        qint64 rssKb = -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        QVERIFY(rssKb > 0);
        QVERIFY2(rssKb * 1024 < 32 << 20, qPrintable(QString::number(rssKb)));

        // An ordinary later start is still served; what came before it are the
        // peer's raises.
        QCOMPARE(runLaterStart(), 0);
        QByteArray out;
        // The peer's raise may be read before the later start's is printed.
        QTRY_COMPARE(int((out += first.readAllStandardOutput()).count("raised\n")), raises + 1);
        QTest::qWait(200);
        QCOMPARE(int((out += first.readAllStandardOutput()).count("raised\n")), raises + 1);
        first.kill();
        first.waitForFinished();
    }

    // A lock file that no running instance holds is left over, whatever it
    // holds: the next start takes its place.
    void damagedLockBlocksNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("garbage") << QByteArray("\xff\xfe\0garbage\n\n\n") << true;
        QTest::newRow("live process of another program")
            << QByteArray::number(::getppid()) + "\nsh\n" + QSysInfo::machineHostName().toUtf8() + '\n' << true;
        QTest::newRow("unreadable") << QByteArray("1\n") << false;
    }
    void damagedLockBlocksNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QFile lock(lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(content), content.size());
        lock.close();
        if (!readable) QVERIFY(lock.setPermissions({}));
        QByteArray errors;
        QCOMPARE(runLaterStart(nullptr, &errors), 1);  // became the first
        QVERIFY(errors.isEmpty());
        QVERIFY(!QFile::exists(lockPath()));  // released at its end
    }

    // A lock that cannot be taken at all is said, naming the file; never a
    // silent end.
    void lockThatCannotBeTakenIsReported()
    {
        QVERIFY(QDir().mkdir(lockPath()));
        QByteArray errors;
        QCOMPARE(runLaterStart(nullptr, &errors), 2);
        QVERIFY2(errors.contains(lockPath().toUtf8()), errors.constData());
        QVERIFY(QDir().rmdir(lockPath()));
    }

    // Without XDG_RUNTIME_DIR, folders and lock files another user planted
    // where this user's would go block nothing; two users' instances run side
    // by side. Needs root to make the other user.
    void anotherUserBlocksNothing()
    {
        if (::geteuid() != 0) QSKIP("needs root: makes a throwaway user to plant the files");
        const QString user = QStringLiteral("vpt%1").arg(QCoreApplication::applicationPid());
        if (QProcess::execute(QStringLiteral("useradd"),
                              {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", user}) != 0)
            QSKIP("useradd failed");
        struct UserGone {
            QString name;
            ~UserGone() { QProcess::execute(QStringLiteral("userdel"), {name}); }
        } gone{user};
        const QByteArray uid = shellOutput({"id", "-u", user}).trimmed();
        QVERIFY(!uid.isEmpty());

        // A shared temporary folder as /tmp is, and homes of their own.
        QTemporaryDir base;
        const QString tmp = base.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkdir(tmp));
        QCOMPARE(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
        QVERIFY(QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                       | QFileDevice::ExeOther | QFileDevice::ExeGroup));
        const QString home = base.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkdir(home));
        const QString otherHome = base.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkdir(otherHome));
        QCOMPARE(shellOutput({"chown", user, otherHome}), QByteArray());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("HOME"), home);
        QProcessEnvironment otherEnv = env;
        otherEnv.insert(QStringLiteral("HOME"), otherHome);
        const QStringList asOther = {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--"};

        // The other user plants what this user's start would look for: Qt's
        // runtime folder, ours, and lock files in the shared folder.
        const QString me = QString::number(::getuid());
        const QByteArray plant = "mkdir -m 0777 \"$TMPDIR/runtime-root\" \"$TMPDIR/vorpass-" + me.toUtf8() + "\" && "
            "for d in \"$TMPDIR\" \"$TMPDIR/runtime-root\" \"$TMPDIR/vorpass-" + me.toUtf8() + "\"; do "
            "echo garbage > \"$d/VorPassMtx018-" + me.toUtf8() + ".lock\"; done";
        QProcess planter;
        planter.setProcessEnvironment(otherEnv);
        planter.start(asOther.first(), asOther.mid(1) + QStringList{"sh", "-c", QString::fromUtf8(plant)});
        QVERIFY(planter.waitForFinished());
        QCOMPARE(planter.exitCode(), 0);

        // The other user's instance runs; this user's start becomes first anyway.
        QProcess other;
        other.setProcessEnvironment(otherEnv);
        other.start(asOther.first(), asOther.mid(1) + QStringList{self(), "first"});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY(other.canReadLine() || other.state() != QProcess::Running);
        QCOMPARE(other.readLine(), QByteArray("ready\n"));

        QProcess first;
        first.setProcessEnvironment(env);
        startFirst(first);
        QByteArray errors;
        QCOMPARE(runLaterStart(nullptr, &errors, &env), 0);  // gives way to this user's first only
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("raised\n"));
        QVERIFY(!other.canReadLine());
        QCOMPARE(shellOutput({"stat", "-c", "%u %a", home + "/.cache/vorpass"}), me.toUtf8() + " 700\n");
        for (QProcess *p : {&first, &other}) {
            p->kill();
            p->waitForFinished();
        }
    }

    // A first instance that holds the lock but does not answer (stopped by a
    // debugger or the shell, or on a swapped-out machine) holds no later
    // start: each ends within its deadline, says so and names the process;
    // none becomes first. More starts than the socket's queue holds, so the
    // later ones cannot even connect. Once the first runs again, the late
    // answers to the queued requests change nothing and it is served as before.
    void unansweringFirstIsReported()
    {
        QProcess first;
        startFirst(first);
        const pid_t pid = pid_t(first.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        for (int i = 0; i < 12; ++i) {
            QByteArray errors;
            QCOMPARE(runLaterStart(nullptr, &errors), 2);
            QVERIFY2(errors.contains("プロセス番号 " + QByteArray::number(pid)), errors.constData());
            QVERIFY2(errors.contains(lockPath().toUtf8()), errors.constData());
        }
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QTRY_VERIFY(first.canReadLine());
        QTest::qWait(500);
        first.readAll();
        QCOMPARE(runLaterStart(), 0);
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("raised\n"));
        first.kill();
        first.waitForFinished();
    }

    // One instance per user: a start on another display hands over to a
    // window the user may not see, so it says where that window is.
    void firstOnAnotherDisplayIsNamed_data()
    {
        QTest::addColumn<QString>("firstDisplay");
        QTest::addColumn<QString>("laterDisplay");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("named");
        QTest::newRow("the same X display") << "DISPLAY=:98" << "DISPLAY=:98" << 0 << "";
        QTest::newRow("another X display") << "DISPLAY=:98" << "DISPLAY=:99" << 4 << "DISPLAY=:98";
        QTest::newRow("Wayland, then X") << "WAYLAND_DISPLAY=wayland-9" << "DISPLAY=:99" << 4 << "wayland-9";
        QTest::newRow("no display known") << "" << "DISPLAY=:99" << 0 << "";
    }
    void firstOnAnotherDisplayIsNamed()
    {
        QFETCH(QString, firstDisplay);
        QFETCH(QString, laterDisplay);
        QFETCH(int, code);
        QFETCH(QString, named);
        const auto environment = [](const QString &display) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("DISPLAY"));
            env.remove(QStringLiteral("WAYLAND_DISPLAY"));
            if (!display.isEmpty()) env.insert(display.section(u'=', 0, 0), display.section(u'=', 1));
            return env;
        };
        QProcess first;
        first.setProcessEnvironment(environment(firstDisplay));
        startFirst(first);
        const QProcessEnvironment later = environment(laterDisplay);
        QByteArray errors;
        QCOMPARE(runLaterStart(nullptr, &errors, &later), code);
        if (!named.isEmpty()) QVERIFY2(errors.contains(named.toUtf8()), errors.constData());
        // Asked to come forward where it is, either way.
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("raised\n"));
        first.kill();
        first.waitForFinished();
    }

    // Connections that send nothing, as many as the process may open, take
    // neither the first instance's files nor its loop; once they stop, a
    // later start is served again.
    void idleConnectionFloodIsBounded()
    {
        rlimit files = {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &files), 0);
        files.rlim_cur = qMin<rlim_t>(files.rlim_max, 4096);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &files), 0);

        QProcess first;
        startFirst(first, {"first", "ticks"});
        QString server;
        QDirIterator it(runtime().path(), QDir::System | QDir::Files | QDir::Hidden);
        while (it.hasNext() && server.isEmpty())
            if (it.next().endsWith(QLatin1String(".socket"))) server = it.filePath();
        QVERIFY(!server.isEmpty());
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(server);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

        std::vector<int> flood;
        QElapsedTimer timer;
        timer.start();
        int mostFiles = 0;
        QByteArray ticks;
        while (timer.elapsed() < 3000) {
            for (int i = 0; i < 200 && flood.size() < 1100; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (fd < 0) break;
                if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                    flood.push_back(fd);
                else
                    ::close(fd);
            }
            QTest::qWait(50);
            mostFiles = qMax(mostFiles, int(QDir(QStringLiteral("/proc/%1/fd").arg(first.processId()))
                                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                                .size()));
            if (timer.elapsed() >= 2000) ticks += first.readAllStandardOutput();
            else first.readAllStandardOutput();
        }
        QVERIFY2(mostFiles < 64, qPrintable(QString::number(mostFiles)));
        // About ten in the last second; any at all shows the loop is not starved.
        QVERIFY2(ticks.count("tick") >= 3, ticks.constData());
        for (int fd : flood) ::close(fd);
        QTRY_COMPARE(runLaterStart(), 0);
        first.kill();
        first.waitForFinished();
    }

    void killedInstanceInThisProcess()
    {
        QProcess first;
        startFirst(first);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished());
        QCOMPARE(Platform::becomeFirstInstance(), Platform::InstanceStart::First);
        Platform::listenForLaterStarts({});
        // This process now holds the lock; its loop must run to answer.
        QProcess later;
        later.start(self(), {"later"});
        QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 10000);
        QCOMPARE(later.exitCode(), 0);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "first") == 0)
        return runFirst(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "later") == 0)
        return runLater();
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
