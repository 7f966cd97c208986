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
        constexpr int Runs = 300;
        QTemporaryDir dir;  // on a real disk: the saves take their time there
        const QString path = dir.filePath(QStringLiteral("vorpass.sec"));
        const QByteArray a = saveText(0), b = saveText(1);
        {
            auto store = SectionStore::create(path);
            writeSaveText(*store, 0);
        }
        QCOMPARE(readBytes(path), a);

        QRandomGenerator random(20240615);
        int kills = 0, whole = 0, leftovers = 0;
        qint64 saves = 0;
        QStringList broken;
        for (int run = 0; run < Runs; ++run) {
            QProcess writer;
            writer.start(QStringLiteral(KILLSAVE_WRITER), {path});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            // Once the first save is done the writer does nothing but save. It
            // ends by itself only when it finds a file that is neither A nor B.
            while (!writer.canReadLine() && writer.state() == QProcess::Running)
                writer.waitForReadyRead(60000);
            if (writer.state() == QProcess::Running) {
                ::usleep(random.bounded(0, 15000));
                ::kill(pid_t(writer.processId()), SIGKILL);
                ++kills;
            }
            QVERIFY(writer.waitForFinished(60000));
            saves += writer.readAllStandardOutput().count("saved\n");

            const QByteArray file = readBytes(path);
            if (file == a || file == b) {
                ++whole;
            } else {
                broken << QStringLiteral("run %1: %2 bytes").arg(run).arg(file.size());
                QVERIFY(writeBytes(path, a));  // so the writer goes on
            }
            struct stat st {};
            if (::stat(path8(path).constData(), &st) != 0 || (st.st_mode & 07777) != 0600)
                broken << QStringLiteral("run %1: mode %2").arg(run).arg(st.st_mode & 07777, 0, 8);
            // A temporary file of a save cut short may stay; it must never be
            // the account file itself, and the next start removes it.
            const QStringList entries = folderEntries(dir.path());
            leftovers += int(entries.size()) - 1;
            if (entries.size() > 1) {
                auto next = SectionStore::create(path);
                next->writeOnDestroy = false;
                const QStringList left = folderEntries(dir.path());
                if (left != QStringList{QStringLiteral("vorpass.sec")})
                    broken << QStringLiteral("run %1: left after a start: %2").arg(run).arg(left.join(u' '));
                for (const QString &name : left)
                    if (name != QLatin1String("vorpass.sec"))
                        QFile::remove(dir.filePath(name));
            }
        }
        qInfo("kills tried %d, files found whole %d of %d, saves completed %lld, temporary files left (then removed) %d", kills,
              whole, Runs, saves, leftovers);
        QCOMPARE(broken, QStringList());
        QCOMPARE(kills, Runs);
    }
};

QTEST_GUILESS_MAIN(TstKillSave)
#include "tst_killsave.moc"
