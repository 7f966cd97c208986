// The Windows single instance, with the real Windows API (run under Wine):
// a later start finds the first and asks it forward; a first that crashed
// blocks no one. The program is also the later start: "first", "later".
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <thread>

#include "SingleInstance.h"

namespace {

// Exit codes of a start run as a child.
enum : int { StartedFirst = 10, StartedOther = 11, StartedBlocked = 12 };

int startCode(Platform::InstanceStart start)
{
    switch (start) {
    case Platform::InstanceStart::First: return StartedFirst;
    case Platform::InstanceStart::Other: return StartedOther;
    case Platform::InstanceStart::Blocked: return StartedBlocked;
    case Platform::InstanceStart::Elsewhere: break;  // another display: not a Windows answer
    }
    return 1;
}

}  // namespace

class TestWindowsInstance : public QObject {
    Q_OBJECT
    int run(const QStringList &arguments)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForStarted()) return -1;
        // The event loop turns meanwhile: the first instance answers here.
        if (!QTest::qWaitFor([&child] { return child.state() == QProcess::NotRunning; }, 30000)) return -2;
        return child.exitCode();
    }
private slots:
    void crashedFirstBlocksNoOne()
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("first")});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("first"));
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QCOMPARE(run({QStringLiteral("later")}), int(StartedFirst));
    }
    void laterStartAsksTheFirstForward()
    {
        QCOMPARE(Platform::becomeFirstInstance(), Platform::InstanceStart::First);
        int raised = 0;
        Platform::listenForLaterStarts([&raised](const QByteArray &token) {
            QVERIFY(token.isEmpty());
            ++raised;
        });
        QCOMPARE(run({QStringLiteral("later")}), int(StartedOther));
        QTRY_COMPARE(raised, 1);
        QCOMPARE(run({QStringLiteral("later")}), int(StartedOther));
        QTRY_COMPARE(raised, 2);
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && !qstrcmp(argv[1], "first")) {
        // Holds the mutex until killed, like a first instance that crashes.
        if (Platform::becomeFirstInstance() != Platform::InstanceStart::First) return StartedBlocked;
        std::puts("first");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return 0;
    }
    if (argc == 2 && !qstrcmp(argv[1], "later")) {
        QString message;
        return startCode(Platform::becomeFirstInstance(&message));
    }
    QCoreApplication app(argc, argv);
    TestWindowsInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows_instance.moc"
