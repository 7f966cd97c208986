// One instance per user: a later start asks the first to come forward and
// gives way; a lock left by a killed instance blocks nothing. Helper
// instances are this program started again with a role argument.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLocalSocket>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <csignal>

#include "Platform.h"

namespace {

// "first": take the lock, listen, say "ready", print "raised" per request,
// with the activation token passed on.
int RunFirst(int argc, char **argv)
{
    if (!Platform::BecomeFirstInstance())
        return 3;
    QCoreApplication app(argc, argv);
    Platform::ListenForLaterStarts([](const QByteArray &token) {
        std::printf(token.isEmpty() ? "raised\n" : "raised %s\n", token.constData());
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

// "later": exit 0 when another instance runs, 1 when this became the first.
int RunLater() { return Platform::BecomeFirstInstance() ? 1 : 0; }

}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
    // Outlives the lock this process takes last (released at exit).
    static QTemporaryDir &Runtime()
    {
        static QTemporaryDir dir;
        return dir;
    }

    QString Self() const { return QCoreApplication::applicationFilePath(); }

    void StartFirst(QProcess &first)
    {
        first.start(Self(), {"first"});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("ready\n"));
    }

    int RunLaterStart(qint64 *ms = nullptr, const QByteArray &activationToken = {})
    {
        QElapsedTimer timer;
        timer.start();
        QProcess later;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        if (!activationToken.isNull()) env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(activationToken));
        later.setProcessEnvironment(env);
        later.start(Self(), {"later"});
        if (!later.waitForFinished(10000))
            return -1;
        if (ms)
            *ms = timer.elapsed();
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -1;
    }

    QStringList FilesInRuntime() const
    {
        return QDir(Runtime().path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void initTestCase()
    {
        // A runtime folder of this test's own; helpers inherit it.
        QVERIFY(Runtime().isValid());
        qputenv("XDG_RUNTIME_DIR", Runtime().path().toUtf8());
    }

    void laterStartRaisesFirstAndGivesWay()
    {
        QProcess first;
        StartFirst(first);
        const QStringList before = FilesInRuntime();
        qint64 ms = 0;
        QCOMPARE(RunLaterStart(&ms), 0);
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("raised\n"));
        QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
        QCOMPARE(FilesInRuntime(), before);  // the later start left nothing behind

        QCOMPARE(RunLaterStart(), 0);  // and again
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), QByteArray("raised\n"));
        first.kill();
        first.waitForFinished();
    }

    // A launcher's activation token reaches the first instance (for the
    // compositor); what cannot be a token is not passed on.
    void laterStartPassesActivationToken_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("heard");
        const QByteArray longToken(400, 'k');
        QTest::newRow("a launcher's token") << QByteArray("weston-7c1f_2:0") << QByteArray("raised weston-7c1f_2:0\n");
        QTest::newRow("a long token") << longToken << "raised " + longToken + "\n";
        QTest::newRow("too long") << QByteArray(600, 'k') << QByteArray("raised\n");
        QTest::newRow("with a space") << QByteArray("a b") << QByteArray("raised\n");
        QTest::newRow("empty") << QByteArray("") << QByteArray("raised\n");
    }
    void laterStartPassesActivationToken()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, heard);
        QProcess first;
        StartFirst(first);
        QCOMPARE(RunLaterStart(nullptr, token), 0);
        QTRY_VERIFY(first.canReadLine());
        QCOMPARE(first.readLine(), heard);
        first.kill();
        first.waitForFinished();
    }

    // SIGKILL leaves the lock file and the socket file behind.
    void killedInstanceBlocksNothing()
    {
        QProcess first;
        StartFirst(first);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished());
        QVERIFY(!FilesInRuntime().isEmpty());

        QProcess next;
        StartFirst(next);  // becomes first over the left lock and socket
        QCOMPARE(RunLaterStart(), 0);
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
        StartFirst(first);
        QString server;
        QDirIterator it(Runtime().path(), QDir::System | QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext() && server.isEmpty())
            if (QFileInfo(it.next()).fileName().endsWith(QLatin1String(".socket")))
                server = it.filePath();
        QVERIFY2(!server.isEmpty(), qPrintable(FilesInRuntime().join(u' ')));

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
        QCOMPARE(RunLaterStart(), 0);
        QByteArray out;
        QTRY_VERIFY((out += first.readAllStandardOutput()).endsWith("raised\n"));
        QCOMPARE(int(out.count("raised\n")), raises + 1);
        first.kill();
        first.waitForFinished();
    }

    void killedInstanceInThisProcess()
    {
        QProcess first;
        StartFirst(first);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished());
        QVERIFY(Platform::BecomeFirstInstance());
        QCOMPARE(RunLaterStart(), 0);  // this process now holds the lock
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "first") == 0)
        return RunFirst(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "later") == 0)
        return RunLater();
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
