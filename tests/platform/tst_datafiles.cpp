// Where the configuration and account files live: beside the program, or in
// the user's data folder when the program's folder cannot be written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "DataFilesRule.h"
#include "DataFiles.h"

// Checks how the paths of the .ini and .sec files follow from the program's path: the helpers in
// Platform::Detail run on tables of values, locateDataFiles on real folders. The temporary home
// serves as the user's data folder through XDG_DATA_HOME, which initTestCase sets for the whole
// process, so the later tests share it. Qt Test runs the slots in the order they are declared, and
// besideWritableProgram counts on that: it expects the vorpass data folder not to exist, while
// readOnlyFolderUsesDataFolder leaves one behind.
class TestDataFiles : public QObject {
    Q_OBJECT
    QTemporaryDir home;
private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    }
    void baseName_data();
    void baseName();
    void rule_data();
    void rule();
    void besideWritableProgram();
    void readOnlyFolderUsesDataFolder_data();
    void readOnlyFolderUsesDataFolder();
    void dataFolderDefault_data();
    void dataFolderDefault();
};

void TestDataFiles::baseName_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("base");
    QTest::newRow("no extension") << "/opt/vp/vorpass" << "vorpass";
    QTest::newRow("one extension") << "/opt/vp/vorpass.bin" << "vorpass";
    QTest::newRow("last extension only") << "/opt/vp/vor.pass.exe" << "vor.pass";
    QTest::newRow("dot in the folder only") << "/opt/vp.d/vorpass" << "vorpass";
    QTest::newRow("Japanese name") << "/opt/パス/パス管理" << "パス管理";
}

void TestDataFiles::baseName()
{
    QFETCH(QString, exe);
    QFETCH(QString, base);
    QCOMPARE(Platform::Detail::programBaseName(exe), base);
}

void TestDataFiles::rule_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("ini");
    QTest::addColumn<bool>("sec");
    QTest::addColumn<bool>("beside");
    QTest::newRow("writable, new") << true << false << false << true;
    QTest::newRow("writable, files there") << true << true << true << true;
    QTest::newRow("read-only, new") << false << false << false << false;
    // One existing file is enough to keep the folder beside the program, even when it cannot be
    // written; only a read-only folder with neither file gives false.
    QTest::newRow("read-only, .ini there") << false << true << false << true;
    QTest::newRow("read-only, .sec there") << false << false << true << true;
    QTest::newRow("read-only, both there") << false << true << true << true;
}

void TestDataFiles::rule()
{
    QFETCH(bool, writable);
    QFETCH(bool, ini);
    QFETCH(bool, sec);
    QFETCH(bool, beside);
    QCOMPARE(Platform::Detail::useFolderBesideProgram(writable, ini, sec), beside);
}

void TestDataFiles::besideWritableProgram()
{
    QTemporaryDir dir;
    const auto files = Platform::locateDataFiles(dir.path() + "/vorpass");
    QCOMPARE(files.ini, dir.path() + "/vorpass.ini");
    QCOMPARE(files.sec, dir.path() + "/vorpass.sec");
    // Finding the files beside the program must not create the data folder as a side effect.
    QVERIFY(!QFile::exists(home.path() + "/data/vorpass"));
}

// Folders that nobody may write, root included; the program need not exist
// for the rule to be decided.
void TestDataFiles::readOnlyFolderUsesDataFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("/proc/self") << "/proc/self";
    QTest::newRow("/proc/sys") << "/proc/sys";
}

void TestDataFiles::readOnlyFolderUsesDataFolder()
{
    QFETCH(QString, folder);
    // Asks the system itself, for the user running the test; a writable folder skips only this
    // row.
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        QSKIP("this folder can be written here");
    const QString data = home.path() + "/data/vorpass";
    // The previous row leaves the folder behind; without it, the checks below prove that this call
    // made the folder.
    QDir(data).removeRecursively();
    const auto files = Platform::locateDataFiles(folder + "/vorpass.bin");
    QCOMPARE(files.ini, data + "/vorpass.ini");
    QCOMPARE(files.sec, data + "/vorpass.sec");
    QFileInfo info(data);
    QVERIFY(info.isDir());
    // Only group and other bits are masked in: mode 0700 gives 0, while 0750 would fail. The
    // owner's bits are not compared.
    QCOMPARE(int(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                       | QFile::WriteOther | QFile::ExeOther)),
             0);
}

void TestDataFiles::dataFolderDefault_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << QByteArray("/srv/x") << "/srv/x/vorpass";
    QTest::newRow("empty") << QByteArray() << QDir::homePath() + "/.local/share/vorpass";
    QTest::newRow("relative is ignored") << QByteArray("rel/x") << QDir::homePath() + "/.local/share/vorpass";
}

void TestDataFiles::dataFolderDefault()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg);
    const QString got = Platform::Detail::userDataFolder();
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // the row's value to whatever runs next.
    qputenv("XDG_DATA_HOME", saved);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
