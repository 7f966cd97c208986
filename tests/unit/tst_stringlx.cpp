// TStringLX: line splitting on load, and the safe save with its error report.
#include "TStringLX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// File modes, root and mounts are POSIX; on Windows a new file takes the
// access rights of its folder.
#ifdef Q_OS_UNIX
#define SKIP_UNLESS_POSIX()
// Root gets past permission bits, so the read-only folder test skips for root, while the full-disk
// test needs root to mount.
static bool IsRoot() { return ::geteuid() == 0; }
#else
// QSKIP returns from the function it is expanded in, so this has to stand directly in a test body;
// inside a helper it would leave just the helper.
#define SKIP_UNLESS_POSIX() QSKIP("POSIX file modes, root and mounts")
static bool IsRoot() { return false; }
#endif

using Lines = QList<QByteArray>;

#include "TestFiles.h"

// The mask drops the file type and keeps the permission, set-id and sticky bits: a regular file's
// 0100600 becomes 0600. If stat fails, the result is a value no masked mode can equal, so a
// missing file fails the comparison.
static mode_t ModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// Qt Test calls init and cleanup around each test function and each data row, so every case starts
// with an empty report list and its own handler. The save tests read the result three ways: the
// return value, the paths in m_reported, and the bytes, mode or folder entries left on disk.
class TestStringLX : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void splitLines_data();
    void splitLines();
    void text();
    void loadFailsOnUnreadableFile();
    void newFileIsOwnerOnly();
    void existingFileKeepsItsMode();
    void unwritablePathReportsOnce();
    void readOnlyFolderKeepsOldFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void writeErrorText();

private:
    // Paths passed to the write-error handler since init, in order. Comparing the whole list also
    // catches a second report for the same save.
    QStringList m_reported;
};

void TestStringLX::init()
{
    m_reported.clear();
    TStringLX::SetWriteErrorHandler([this](const QString &fileName) { m_reported.append(fileName); });
}

void TestStringLX::cleanup()
{
    // The handler holds a plain pointer to this object, so it is taken out again after each test.
    TStringLX::SetWriteErrorHandler({});
}

void TestStringLX::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty") << QByteArray() << Lines{};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb") << Lines{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << Lines{"a", "b"};
    // Reads as a, CR, CR LF, b, LF, CR, c. The second CR pairs with the LF after it, but the later
    // LF and CR do not pair, so one empty line appears in each gap.
    QTest::newRow("mixed") << QByteArray("a\r\r\nb\n\rc") << Lines{"a", "", "b", "", "c"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\r") << Lines{"a", ""};
    // A break ends a line instead of starting another: one break gives one empty line, where empty
    // input gives none.
    QTest::newRow("one break") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("empty lines kept") << QByteArray("\n\na") << Lines{"", "", "a"};
    // The length is passed because QByteArray would otherwise stop at the NUL itself. The
    // unfinished "b" before the NUL still counts as a line.
    QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 9) << Lines{"a", "b"};
    QTest::newRow("NUL first") << QByteArray("\0a", 2) << Lines{};
    QTest::newRow("bytes kept") << QByteArray(" \t\x81\x40=x ") << Lines{" \t\x81\x40=x "};
}

void TestStringLX::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    QCOMPARE(TStringLX::SplitLines(bytes), lines);
}

void TestStringLX::text()
{
    TStringLX list;
    QCOMPARE(list.Text(), QByteArray());
    list.Lines = {"[A]", "", "k=v"};
    // CR LF follows each line, the last included, so the empty middle line shows up as two breaks
    // in a row.
    QCOMPARE(list.Text(), QByteArray("[A]\r\n\r\nk=v\r\n"));
}

void TestStringLX::loadFailsOnUnreadableFile()
{
    // Opens, but every read fails (EIO), even for root.
    const QString path = QStringLiteral("/proc/self/mem");
    if (!QFileInfo(path).isFile())
        QSKIP("needs /proc/self/mem");
    TStringLX list;
    list.Lines = {"kept"};
    QString error;
    QVERIFY(!list.LoadFromFile(path, &error));
    QVERIFY(!error.isEmpty());

    // Here the open fails, since the folder does not exist; the case above gets as far as reading.
    QVERIFY(!list.LoadFromFile(QStringLiteral("/nonexistent/vorpass.ini"), &error));
}

void TestStringLX::newFileIsOwnerOnly()
{
    SKIP_UNLESS_POSIX();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.sec"));
    // Under this mask a file created with the usual 0666 would end up 0644, so finding 0600 shows
    // that the save sets the tighter mode itself. The mask belongs to the whole process and is put
    // back before the first QVERIFY, which returns on failure.
    const mode_t oldMask = ::umask(0022);
    TStringLX list;
    list.Lines = {"[A1]", "Name=x", ""};
    const bool ok = list.SaveToFile(path);
    ::umask(oldMask);
    QVERIFY(ok);
    QCOMPARE(ReadAll(path), QByteArray("[A1]\r\nName=x\r\n\r\n"));
    QCOMPARE(ModeOf(path), mode_t(0600));
    QVERIFY(m_reported.isEmpty());
    // Hidden files are listed too, so a leftover temporary file would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("new.sec")});
}

void TestStringLX::existingFileKeepsItsMode()
{
    SKIP_UNLESS_POSIX();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ini"));
    // Longer than the new text, so a tail left from the old contents would be noticed.
    QVERIFY(WriteAll(path, "old contents that are longer than the new\r\n"));
    // 0640 differs from the 0600 given to new files, so the mode must come from the old file.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    TStringLX list;
    list.Lines = {"new"};
    QVERIFY(list.SaveToFile(path));
    QCOMPARE(ReadAll(path), QByteArray("new\r\n"));
    QCOMPARE(ModeOf(path), mode_t(0640));
}

void TestStringLX::unwritablePathReportsOnce()
{
    QTemporaryDir dir;
    // A path below a plain file cannot be opened by any user, so this failure also works for root.
    const QString plainFile = dir.filePath(QStringLiteral("notafolder"));
    QVERIFY(WriteAll(plainFile, "x"));
    const QString path = plainFile + QStringLiteral("/vorpass.sec");
    TStringLX list;
    list.Lines = {"[A1]"};
    QVERIFY(!list.SaveToFile(path));
    QCOMPARE(m_reported, QStringList{path});
    QCOMPARE(ReadAll(plainFile), QByteArray("x"));
}

void TestStringLX::readOnlyFolderKeepsOldFile()
{
    SKIP_UNLESS_POSIX();
    if (IsRoot())
        QSKIP("root writes into read-only folders; the full-disk and not-a-folder cases cover failures");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vorpass.sec"));
    const QByteArray old("[A1]\r\nName=old\r\n\r\n");
    QVERIFY(WriteAll(path, old));
    // Without write permission on the folder, no entry can be created, renamed or removed in it.
    // The old file itself stays writable, so an in-place overwrite would succeed and fail this
    // test.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    TStringLX list;
    list.Lines = {"[A1]", "Name=new", ""};
    const bool ok = list.SaveToFile(path);
    // Restored before the checks: a failed check returns early, and QTemporaryDir could not then
    // delete the file inside.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!ok);
    QCOMPARE(m_reported, QStringList{path});
    QCOMPARE(ReadAll(path), old);
}

// A small tmpfs, full or nearly full: the write must fail and the old file stay
// whole. Qt 6.4's QSaveFile alone reports success for the small texts here and
// leaves an empty file.
void TestStringLX::fullDiskKeepsOldFile_data()
{
    // freeKb is how much is cut back off the filler file once the disk is full; textKb is the size
    // of the text to save.
    QTest::addColumn<int>("freeKb");
    QTest::addColumn<int>("textKb");
    QTest::newRow("full, small text") << 0 << 1;
    QTest::newRow("full, large text") << 0 << 100;
    QTest::newRow("text larger than the room left") << 4 << 10;
}

void TestStringLX::fullDiskKeepsOldFile()
{
    QFETCH(int, freeKb);
    QFETCH(int, textKb);
    SKIP_UNLESS_POSIX();
    if (!IsRoot())
        QSKIP("mounting a small tmpfs needs root");
    QTemporaryDir dir;
    const QString mountPoint = dir.path();
    // execute waits for mount and gives its exit code, or a negative value if it could not start
    // or crashed, so one test covers each case.
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        QSKIP("cannot mount a tmpfs here");
    // Declared after dir and so destroyed before it: the tmpfs is unmounted before the folder is
    // removed, also when a check returns early.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};

    const QString path = mountPoint + QStringLiteral("/vorpass.sec");
    const QByteArray old("[A1]\r\nName=old\r\n\r\n");
    // Written before the filler, while there is still room for it.
    QVERIFY(WriteAll(path, old));
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Unbuffered, so a full disk shows at once as a short write; a buffer would accept blocks
        // that do not fit.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        qint64 blocks = 0;
        while (filler.write(block) == block.size())
            ++blocks;
        // Cuts off any partly written block and then frees the room asked for. With 60 whole
        // blocks and freeKb 4, the file shrinks to 56 * 1024 = 57344 bytes. qMax keeps the size
        // from going negative.
        QVERIFY(filler.resize(qMax<qint64>(0, blocks - freeKb) * 1024));
    }
    TStringLX list;
    // 1022 bytes plus CR LF make 1024, so textKb 10 gives a text of exactly 10240 bytes.
    for (int i = 0; i < textKb; ++i)
        list.Lines.append(QByteArray(1022, 'a'));
    QVERIFY(!list.SaveToFile(path));
    QCOMPARE(m_reported, QStringList{path});
    QCOMPARE(ReadAll(path), old);
    const QStringList left = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    QCOMPARE(left, (QStringList{QStringLiteral("filler"), QStringLiteral("vorpass.sec")}));
}

void TestStringLX::writeErrorText()
{
    QCOMPARE(TStringLX::WriteErrorText(QStringLiteral("/home/u/VorPass.sec")),
             QStringLiteral("以下のファイルが書き込めません！\r\r/home/u/VorPass.sec"));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestStringLX)
#include "tst_stringlx.moc"
