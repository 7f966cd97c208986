// A program killed while it saves: a writer saves the account file in a loop
// (A, B, A, ...) and is killed with SIGKILL at a random moment once it is in
// that loop, a few hundred times. The file must always be exactly A or B,
// never empty, cut short or mixed, and keep its owner-only mode.
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "Faults.h"
#include "SaveTexts.h"

using namespace Faults;

class TstKillSave : public QObject {
    Q_OBJECT
private slots:
    void fileIsAlwaysWhole()
    {
        constexpr int Kills = 300;
        QTemporaryDir dir;  // on a real disk: the saves take their time there
        const QString path = dir.filePath(QStringLiteral("vorpass.sec"));
        const QByteArray a = SaveText(0), b = SaveText(1);
        {
            auto store = TQelRegIni::Create(path);
            WriteSaveText(*store, 0);
        }
        QCOMPARE(ReadBytes(path), a);

        QRandomGenerator random(20240615);
        int whole = 0, leftovers = 0;
        qint64 saves = 0;
        QStringList broken;
        for (int kill = 0; kill < Kills; ++kill) {
            QProcess writer;
            writer.start(QStringLiteral(KILLSAVE_WRITER), {path});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            // Once the first save is done the writer does nothing but save.
            while (!writer.canReadLine() && writer.state() == QProcess::Running)
                writer.waitForReadyRead(60000);
            QVERIFY2(writer.state() == QProcess::Running,
                     qPrintable(QStringLiteral("writer ended with %1").arg(writer.exitCode())));
            ::usleep(random.bounded(0, 15000));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(60000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            saves += writer.readAllStandardOutput().count("saved\n");

            const QByteArray file = ReadBytes(path);
            if (file == a || file == b)
                ++whole;
            else
                broken << QStringLiteral("kill %1: %2 bytes").arg(kill).arg(file.size());
            struct stat st {};
            QCOMPARE(::stat(Path8(path).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0600));
            // A temporary file of a save cut short may stay; it must never be
            // the account file itself.
            for (const QString &name : FolderEntries(dir.path()))
                if (name != QLatin1String("vorpass.sec")) {
                    ++leftovers;
                    QFile::remove(dir.filePath(name));
                }
        }
        qInfo("kills tried %d, files found whole %d, saves completed %lld, temporary files left %d", Kills, whole,
              saves, leftovers);
        QCOMPARE(broken, QStringList());
        QCOMPARE(whole, Kills);
    }
};

QTEST_GUILESS_MAIN(TstKillSave)
#include "tst_killsave.moc"
