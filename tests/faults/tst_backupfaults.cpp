// The backup copy at close when it cannot be made: a folder that vanished, a
// folder that cannot be written, a full disk, a "Bak" read back as another
// folder. Each time one box names the folder, the close goes on (the
// configuration is written) and the account file stays as it was.
#include <QCheckBox>
#include <QTabWidget>

#include <sys/stat.h>

#include "Faults.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "Fixture.h"
#include "WindowMessages.h"

using namespace Faults;

namespace {

enum class Fail { None, Vanished, NotWritable, DiskFull, ReadBackAsAnother };

const QByteArray smallAccounts("[A1]\r\nName=bank\r\nU_ID=u1\r\n\r\n");
const QByteArray backupTicked("Main=9,9,680,380,64,64,64,64,64,64,64,64,64,64,64,64,2\r\n");

}  // namespace

Q_DECLARE_METATYPE(Fail)

class TstBackupFaults : public QObject {
    Q_OBJECT
private slots:
    void failedBackupIsReported_data()
    {
        QTest::addColumn<Fail>("fail");
        QTest::newRow("a writable folder: copied, nothing said") << Fail::None;
        QTest::newRow("the folder vanished") << Fail::Vanished;
        QTest::newRow("a folder that cannot be written") << Fail::NotWritable;
        QTest::newRow("a full disk") << Fail::DiskFull;
        QTest::newRow("a name outside the code page, read back as another") << Fail::ReadBackAsAnother;
    }

    void failedBackupIsReported()
    {
        QFETCH(Fail, fail);
        WindowFixture f;
        QVERIFY(writeBytes(f.sec, smallAccounts));

        QTemporaryDir plain;
        std::unique_ptr<Tmpfs> fs;
        QString folder = plain.path();
        QByteArray bak = QFile::encodeName(folder);
        switch (fail) {
        case Fail::NotWritable:
        case Fail::DiskFull:
            if (!isRoot()) {
                if (fail == Fail::DiskFull)
                    QSKIP("filling a small file system needs root (it mounts a tmpfs)");
                break;  // a folder of one's own without write permission
            }
            fs = std::make_unique<Tmpfs>("64k");
            if (!fs->mounted())
                QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + fs->error()));
            folder = fs->path();
            bak = QFile::encodeName(folder);
            break;
        case Fail::ReadBackAsAnother:
            // Written as UTF-8 by a program that took any name; code page 932
            // reads these bytes as another, missing folder.
            folder = plain.filePath(QString::fromUtf8("bké"));
            QVERIFY(QDir().mkpath(folder));
            bak = folder.toUtf8();
            folder = Platform::fromCodePage(bak);
            break;
        default:
            break;
        }
        // A large account file, so that the full disk stops the copy.
        QByteArray accounts = smallAccounts;
        if (fail == Fail::DiskFull) {
            accounts += "[Z]\r\n";
            for (int i = 0; i < 2000; ++i)
                accounts += "k" + QByteArray::number(i) + "=" + QByteArray(60, 'v') + "\r\n";
            accounts += "\r\n";  // as the program writes it
            QVERIFY(writeBytes(f.sec, accounts));
        }

        f.startOpen(backupTicked + "Bak=" + bak + "\r\n");
        QVERIFY(f.W->accountViewOpen());
        openSettingsPage(f.W.get());
        QVERIFY(check(f.W.get(), "backupCheck")->isChecked());
        QCOMPARE(check(f.W.get(), "backupCheck")->toolTip(), folder);
        Tabs(f.W.get())->setCurrentIndex(0);

        switch (fail) {
        case Fail::Vanished:
            QVERIFY(QDir(folder).removeRecursively());
            break;
        case Fail::NotWritable:
            if (fs)
                QVERIFY(fs->setReadOnly(true));
            else
                QVERIFY(::chmod(path8(folder).constData(), 0555) == 0);
            break;
        case Fail::DiskFull:
            QVERIFY(fillUp(fs->filePath(QStringLiteral("filler"))) >= 0);
            break;
        default:
            break;
        }

        f.close();
        const auto boxes = Dialogs::Seams::takeShownBoxes();
        if (fs)
            fs->setReadOnly(false);
        else if (fail == Fail::NotWritable)
            ::chmod(path8(folder).constData(), 0700);

        QVERIFY(f.value(f.ini, "Config", "Row") != "<none>");  // the close went on
        QCOMPARE(readBytes(f.sec), accounts);
        const QString copy = folder + QStringLiteral("/vorpass.sec");
        if (fail == Fail::None) {
            QCOMPARE(boxes.size(), 0);
            QCOMPARE(readBytes(copy), accounts);
            return;
        }
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, WindowMessages::backupFailed(folder));
        QVERIFY(boxes[0].text.contains(folder));
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
        // No cut-short copy and no temporary file is left in the folder.
        if (QFileInfo(folder).isDir()) {
            QStringList entries = folderEntries(folder);
            entries.removeAll(QStringLiteral("filler"));
            QCOMPARE(entries, QStringList());
        }
    }
};

QTEST_MAIN(TstBackupFaults)
#include "tst_backupfaults.moc"
