// The running program's memory holds every password: no core file of it, and
// no other process of the same user may read it (/proc/<pid>/mem, environ)
// or attach a debugger. As root the program runs as nobody, and the probe
// too, since root may read any process.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "Faults.h"

using namespace Faults;

namespace {

// Serves as user id, group id and owner of the copied files alike, so the program and the probe
// match in both ids.
constexpr uid_t User = 65534;

// Whether the process has its own SIGTERM handler: it is set up then.
bool ready(qint64 pid)
{
    // A process that has already gone has no status file, so the answer is false, as it is for one
    // still starting.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // Files under /proc report a size of 0, so the text is read whole, not line by line until
    // atEnd(). The mask is hexadecimal with signal n at bit n - 1: SIGTERM is 15, so a mask of
    // 4000 shifted right by 14 gives 1.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

}  // namespace

class TstProcessGuard : public QObject {
    Q_OBJECT
private slots:
    void memoryIsClosedToTheUsersOtherProcesses()
    {
        const bool root = isRoot();
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (root && setpriv.isEmpty())
            QSKIP("as root the program must run as another user: setpriv (util-linux) is missing");
        // The "--" ends setpriv's own options; what is appended after it is the command to run.
        const QStringList asUser = {QStringLiteral("--reuid=%1").arg(User), QStringLiteral("--regid=%1").arg(User),
                                    QStringLiteral("--clear-groups"), QStringLiteral("--")};

        QTemporaryDir dir, runtime;
        const QString program = dir.filePath(QStringLiteral("vorpass"));
        // Copies, so that the change of owner below leaves the built files alone.
        QVERIFY(QFile::copy(QStringLiteral(VORPASS_PROGRAM), program));
        const QString windowPart = dir.filePath(QFileInfo(QStringLiteral(VORPASS_WINDOW_PART)).fileName());
        QVERIFY(QFile::copy(QStringLiteral(VORPASS_WINDOW_PART), windowPart));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("vorpass.ini")), "[Config]\r\nnPass=1\r\n"));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("vorpass.sec")), "[A1]\r\nName=bank\r\n\r\n"));
        QVERIFY(::chmod(path8(runtime.path()).constData(), 0700) == 0);
        if (root) {
            QVERIFY(::chmod(path8(dir.path()).constData(), 0755) == 0);
            for (const QString &p : {dir.path(), runtime.path(), program, windowPart, dir.filePath(QStringLiteral("vorpass.ini")),
                                     dir.filePath(QStringLiteral("vorpass.sec"))})
                QVERIFY(::chown(path8(p).constData(), User, User) == 0);
        }

        QProcess vorpass;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HOME"), dir.path());
        vorpass.setProcessEnvironment(env);
        vorpass.setProcessChannelMode(QProcess::ForwardedChannels);
        // setpriv replaces itself with the program, so processId() is the program's own id in both
        // branches. A caught signal falls back to its default at that exchange, so ready() cannot
        // be answered by setpriv.
        if (root)
            vorpass.start(setpriv, asUser + QStringList{program});
        else
            vorpass.start(program, {});
        QVERIFY2(vorpass.waitForStarted(), qPrintable(vorpass.errorString()));
        // An early end also stops the wait, which would otherwise last the full minute; the state
        // check that follows then fails.
        QTRY_VERIFY_WITH_TIMEOUT(ready(vorpass.processId()) || vorpass.state() != QProcess::Running, 60000);
        QCOMPARE(vorpass.state(), QProcess::Running);
        const QString pid = QString::number(vorpass.processId());

        // Another process of the same user reads the program's environment.
        QProcess probe;
        const QStringList cat = {QStringLiteral("cat"), QStringLiteral("/proc/%1/environ").arg(pid)};
        if (root)
            probe.start(setpriv, asUser + cat);
        else
            probe.start(cat[0], cat.mid(1));
        QVERIFY(probe.waitForFinished(10000));
        // Only cat's exit code counts: it is not 0 when the file cannot be opened or read.
        const bool read = probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;

        // Read before the SIGTERM, since the /proc entry goes away with the process.
        QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        QByteArray core;
        // simplified() folds the padding between the columns to single blanks, leaving the soft
        // limit, the hard limit and the unit.
        for (const QByteArray &line : limits.readAll().split('\n'))
            if (line.startsWith("Max core file size"))
                core = line.simplified();

        ::kill(pid_t(vorpass.processId()), SIGTERM);
        QVERIFY(vorpass.waitForFinished(60000));
        // Both results are judged only after the program has ended.
        QVERIFY2(!read, "another process of the user read the program's environment");
        QCOMPARE(core, QByteArray("Max core file size 0 0 bytes"));
    }
};

QTEST_GUILESS_MAIN(TstProcessGuard)
#include "tst_processguard.moc"
