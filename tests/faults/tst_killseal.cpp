// A program killed while it turns the sealing of the accounts on or off: a
// writer does it in a loop and is killed with SIGKILL at a random moment.
// Each time, the next start must open the accounts with the same password,
// from the sealed file or the plain one, never an empty or unreadable list.
#include <QProcess>
#include <QRandomGenerator>

#include <csignal>
#include <unistd.h>

#include "Fixture.h"

using namespace Dialogs;

class TstKillSeal : public QObject {
    Q_OBJECT
private slots:
    void accountsAlwaysOpen()
    {
        constexpr int Runs = 100;
        MainWindow::setKdfParamsForTests(KdfParams::minimal());
        WindowFixture f;
        {
            auto ini = SectionStore::create(f.ini);
            ini->writeScrambled("Config", "pPass", "Secret1");
            auto sec = SectionStore::create(f.sec);
            sec->writeString("A1", "Name", "BankOfTokyo");
            sec->writeString("A1", "U_ID", "yamadaTaro");
            sec->writeScrambled("A1", "Pass", "Pw4Yamada!");
        }
        QRandomGenerator random(20261217);
        int kills = 0, sealedStarts = 0;
        QStringList broken;
        for (int run = 0; run < Runs; ++run) {
            QProcess writer;
            writer.start(QStringLiteral(KILLSEAL_WRITER), {f.dir.path()});
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            // From the first close on the writer does nothing but switch.
            while (!writer.canReadLine() && writer.state() == QProcess::Running)
                writer.waitForReadyRead(60000);
            if (writer.state() == QProcess::Running) {
                ::usleep(random.bounded(0, 40000));
                ::kill(pid_t(writer.processId()), SIGKILL);
                ++kills;
            }
            QVERIFY(writer.state() == QProcess::NotRunning || writer.waitForFinished(60000));
            if (writer.exitStatus() == QProcess::NormalExit) {
                broken << QStringLiteral("run %1: the writer ended with %2").arg(run).arg(writer.exitCode());
                break;
            }

            MainWindow *w = f.start();
            loginEdit(w)->setText(QStringLiteral("Secret1"));
            QTest::keyClick(loginEdit(w), Qt::Key_Return);
            sealedStarts += w->accountsSealed();
            if (!w->accountViewOpen())
                broken << QStringLiteral("run %1: not opened: %2").arg(run).arg(Seams::takeShownBoxes().value(0).text);
            else if (gridOf(w, 1)->entries().value(0).field(AccountField::Password) != "Pw4Yamada!")
                broken << QStringLiteral("run %1: the account is gone").arg(run);
            Seams::takeShownBoxes();  // both files there: the sealed one is used
            f.close();
        }
        qInfo("kills %d of %d runs, sealed at %d starts", kills, Runs, sealedStarts);
        for (const QString &b : std::as_const(broken)) qInfo("%s", qPrintable(b));
        QCOMPARE(broken, QStringList());
    }
};

QTEST_MAIN(TstKillSeal)
#include "tst_killseal.moc"
