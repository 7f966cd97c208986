// LineFile: line splitting on load, and the safe save with its error report.
#include "LineFile.h"
#include "FileSync.h"
#include "CoreMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

// File modes, root and mounts are POSIX; on Windows a new file takes the
// access rights of its folder.
#ifdef Q_OS_UNIX
#define SKIP_UNLESS_POSIX()
// The effective user id is what file access goes by, so a process raised to root counts as root
// here.
static bool isRoot() { return ::geteuid() == 0; }
#else
// QSKIP returns from the function it stands in, so the macro belongs directly in a test function,
// ahead of the POSIX calls. On Unix it expands to nothing.
#define SKIP_UNLESS_POSIX() QSKIP("POSIX file modes, root and mounts")
static bool isRoot() { return false; }
#endif

using Lines = QList<QByteArray>;

#include "TestFiles.h"

// Qt Test runs the private slots as tests: a slot ending in _data fills the table for the slot of
// the same name, and init and cleanup run around each row. A helper declared among these slots
// would be run as a test too.
class TestLineFile : public QObject {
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
    void readOnlyFolderWritesInPlace();
    void folderOfAnotherUser_data();
    void folderOfAnotherUser();
    void writesThroughLinks_data();
    void writesThroughLinks();
    void staleTemporaryFiles_data();
    void staleTemporaryFiles();
    void othersTemporaryFilesStay_data();
    void othersTemporaryFilesStay();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void writeErrorText();

private:
    // Paths passed to the write error handler, in order and with repeats kept. Comparing the whole
    // list therefore checks how often a failure was reported as well as for which file.
    QStringList m_reported;
};

void TestLineFile::init()
{
    m_reported.clear();
    // The handler is set on the class, not on one LineFile, so it catches saves from any list a
    // test creates. The lambda holds this, which is why cleanup takes it off again.
    LineFile::setWriteErrorHandler([this](const QString &fileName) { m_reported.append(fileName); });
}

void TestLineFile::cleanup()
{
    // Runs after failed and skipped tests as well, so the lambda does not stay installed beyond
    // the test it was set for.
    LineFile::setWriteErrorHandler({});
}

void TestLineFile::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("empty") << QByteArray() << Lines{};
    // A break ends a line and does not start another: the last CR LF adds no empty third line, and
    // the LF row without a final break gives the same two lines.
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb") << Lines{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << Lines{"a", "b"};
    // Read from the left: CR ends "a", CR LF ends an empty line, LF ends "b", CR ends another
    // empty line, and "c" runs to the end. CR LF is one break, while LF CR is two.
    QTest::newRow("mixed") << QByteArray("a\r\r\nb\n\rc") << Lines{"a", "", "b", "", "c"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\r") << Lines{"a", ""};
    QTest::newRow("one break") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("empty lines kept") << QByteArray("\n\na") << Lines{"", "", "a"};
    // The length is given because a QByteArray made from a plain literal would stop at the NUL.
    // The nine bytes go in whole, and "b" still counts as a line although the NUL, not a break,
    // ends it.
    QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 9) << Lines{"a", "b"};
    QTest::newRow("NUL first") << QByteArray("\0a", 2) << Lines{};
    // Blanks at either end, a tab and a byte above 0x7f come back unchanged: splitting neither
    // trims nor converts.
    QTest::newRow("bytes kept") << QByteArray(" \t\x81\x40=x ") << Lines{" \t\x81\x40=x "};
}

void TestLineFile::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    QCOMPARE(LineFile::splitLines(bytes), lines);
}

void TestLineFile::text()
{
    LineFile list;
    QCOMPARE(list.text(), QByteArray());
    list.lines = {"[A]", "", "k=v"};
    // CR LF follows the last line too, so text() turns three lines into three breaks, and
    // splitLines() on the result gives the same three lines back.
    QCOMPARE(list.text(), QByteArray("[A]\r\n\r\nk=v\r\n"));
}

void TestLineFile::loadFailsOnUnreadableFile()
{
    // Opens, but every read fails (EIO), even for root.
    const QString path = QStringLiteral("/proc/self/mem");
    // Systems without this proc entry have no file at hand that opens and then fails to read, so
    // the test is skipped there.
    if (!QFileInfo(path).isFile())
        QSKIP("needs /proc/self/mem");
    LineFile list;
    list.lines = {"kept"};
    QString error;
    QVERIFY(!list.loadFromFile(path, &error));
    QVERIFY(!error.isEmpty());

    // Here the open itself fails. The result alone is checked, since error still holds the message
    // of the first failure.
    QVERIFY(!list.loadFromFile(QStringLiteral("/nonexistent/vorpass.ini"), &error));
}

void TestLineFile::newFileIsOwnerOnly()
{
    SKIP_UNLESS_POSIX();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.sec"));
    // With mask 0022 a file created in the ordinary way would be 0644, so the 0600 expected below
    // has to come from the save itself. The mask belongs to the whole process and is put back
    // before the first check, because a failing QVERIFY returns at once.
    const mode_t oldMask = ::umask(0022);
    LineFile list;
    list.lines = {"[A1]", "Name=x", ""};
    const bool ok = list.saveToFile(path);
    ::umask(oldMask);
    QVERIFY(ok);
    QCOMPARE(readAll(path), QByteArray("[A1]\r\nName=x\r\n\r\n"));
    QCOMPARE(modeOf(path), mode_t(0600));
    QVERIFY(m_reported.isEmpty());
    // Hidden files are listed as well, so a temporary file left beside the saved one would show
    // up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("new.sec")});
}

void TestLineFile::existingFileKeepsItsMode()
{
    SKIP_UNLESS_POSIX();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.ini"));
    // The old text is longer than the new, so bytes left over from it would show at the end of the
    // file.
    QVERIFY(writeAll(path, "old contents that are longer than the new\r\n"));
    // 0640 differs from the 0600 a new file gets, so the mode check below can tell a kept mode
    // from a fresh one.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    LineFile list;
    list.lines = {"new"};
    QVERIFY(list.saveToFile(path));
    QCOMPARE(readAll(path), QByteArray("new\r\n"));
    QCOMPARE(modeOf(path), mode_t(0640));
}

void TestLineFile::unwritablePathReportsOnce()
{
    QTemporaryDir dir;
    // A plain file stands where the path needs a folder. Nothing can be created below it, not even
    // by root, so this failure needs no skip for user or platform.
    const QString plainFile = dir.filePath(QStringLiteral("notafolder"));
    QVERIFY(writeAll(plainFile, "x"));
    const QString path = plainFile + QStringLiteral("/vorpass.sec");
    LineFile list;
    list.lines = {"[A1]"};
    QVERIFY(!list.saveToFile(path));
    QCOMPARE(m_reported, QStringList{path});
    QCOMPARE(readAll(plainFile), QByteArray("x"));
}

void TestLineFile::readOnlyFolderWritesInPlace()
{
    SKIP_UNLESS_POSIX();
    if (isRoot())
        QSKIP("root writes into read-only folders; folderOfAnotherUser covers it as another user");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vorpass.sec"));
    const QByteArray old("[A1]\r\nName=old\r\n\r\n");
    QVERIFY(writeAll(path, old));
    // Without the write right no entry can be added to or renamed in the folder, but the file in
    // it can still be opened and written by its owner.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    LineFile list;
    list.lines = {"[A1]", "Name=new", ""};
    const bool ok = list.saveToFile(path);
    // The right is given back before the checks: a failing one returns, and QTemporaryDir could
    // not delete the file from a read-only folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(ok);
    QCOMPARE(m_reported, QStringList());
    QCOMPARE(readAll(path), list.text());
}

// A folder owned by root, the file by the user who saves (a shared folder):
// no temporary file can be made, so the file is written in place, every byte
// checked; on failure the old bytes stay. As root the save runs under the
// file-system user id of nobody, which drops root's rights over files.
void TestLineFile::folderOfAnotherUser_data()
{
    // fileWritable picks mode 0600 or 0400 for the file; fullDisk puts the folder on a small tmpfs
    // that is filled before the save.
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("file writable: saved in place") << true << false;
    QTest::newRow("file read-only: refused") << false << false;
    QTest::newRow("disk full while writing in place") << true << true;
}

// A normal user has no second user to act as, so the test then takes the write right from its own
// folder instead. The rows without a full disk run either way.
void TestLineFile::folderOfAnotherUser()
{
#ifndef Q_OS_LINUX
    QSKIP("file-system user ids and mounts are Linux's");
#else
    QFETCH(bool, fileWritable);
    QFETCH(bool, fullDisk);
    const bool root = isRoot();
    if (fullDisk && !root)
        QSKIP("mounting a small tmpfs needs root");
    constexpr uid_t User = 65534;
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The destructor unmounts on each way out, failed checks and skips included. It is declared
    // after dir and so destroyed before it, which frees the folder by the time QTemporaryDir
    // removes it. An empty path means nothing was mounted.
    struct Unmount {
        QString path;
        ~Unmount()
        {
            if (!path.isEmpty())
                QProcess::execute(QStringLiteral("umount"), {path});
        }
    } unmount;
    if (fullDisk) {
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder}) != 0)
            QSKIP("cannot mount a tmpfs here");
        unmount.path = folder;
    }
    const QString path = folder + QStringLiteral("/vorpass.sec");
    const QByteArray old("[A1]\r\nName=old\r\n\r\n");
    QVERIFY(writeAll(path, old));
    if (fullDisk) {
        QFile filler(folder + QStringLiteral("/filler"));
        // Unbuffered, so a write reaches the file system at once and comes back short when the
        // disk is full. With a buffer the loop below would see success for bytes not yet stored.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    // Taken before the save and compared after it, so a temporary file left behind is noticed
    // whether or not a filler exists.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    const QByteArray path8 = QFile::encodeName(path);
    const QByteArray folder8 = QFile::encodeName(folder);
    QVERIFY(::chmod(path8.constData(), fileWritable ? 0600 : 0400) == 0);
    if (root) {
        // The file goes to the other user while the folder stays root's. Mode 0755 lets that user
        // reach the file but not create one beside it; the temporary folder's own mode would shut
        // the user out.
        QVERIFY(::chown(path8.constData(), User, User) == 0);
        QVERIFY(::chmod(folder8.constData(), 0755) == 0);
    } else {
        QVERIFY(::chmod(folder8.constData(), 0555) == 0);
    }

    LineFile list;
    // With a full disk the text comes to 20020 bytes (6 + 10 + 20002 + 2), far more than the old
    // 20-byte file holds. Otherwise it is 30 bytes.
    list.lines = {"[A1]", "Name=new", QByteArray(fullDisk ? 20000 : 10, 'n'), ""};
    if (root) {
        ::setfsuid(User);
        // setfsuid reports no error, it just returns the id in force before the call. Passing -1,
        // which is no valid id, changes nothing and so reads back whether the switch took effect.
        if (::setfsuid(uid_t(-1)) != User) {
            ::setfsuid(0);
            QSKIP("cannot take another file-system user id here");
        }
    }
    // The result is stored and not checked yet: a check that returned here would leave the thread
    // running under the other user's id.
    const bool ok = list.saveToFile(path);
    // Root's id comes back first, then the folder's full rights, so that the checks and the
    // clean-up can reach everything.
    if (root)
        ::setfsuid(0);
    ::chmod(folder8.constData(), 0700);

    // Of the three rows just the first may succeed; in the other two the path is reported once and
    // the old bytes must still be there.
    const bool saved = fileWritable && !fullDisk;
    QCOMPARE(ok, saved);
    QCOMPARE(m_reported, saved ? QStringList() : QStringList{path});
    QCOMPARE(readAll(path), saved ? list.text() : old);
    QCOMPARE(modeOf(path), mode_t(fileWritable ? 0600 : 0400));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), entries);
#endif
}

// A write follows the user's own links to their target, but never a link
// that another user owns: planted in a shared folder such as /tmp, it would
// choose which of the user's files is replaced.
void TestLineFile::writesThroughLinks_data()
{
    QTest::addColumn<bool>("linkForeign");
    QTest::addColumn<bool>("chainForeign");
    QTest::addColumn<bool>("written");
    QTest::newRow("the user's own link") << false << false << true;
    QTest::newRow("another user's link") << true << false << false;
    // The first link passes and the second does not, so this row fails if ownership is looked at
    // for the first link alone.
    QTest::newRow("own link to another user's link") << false << true << false;
}

void TestLineFile::writesThroughLinks()
{
#ifndef Q_OS_LINUX
    QSKIP("links owned by other users are a POSIX matter");
#else
    QFETCH(bool, linkForeign);
    QFETCH(bool, chainForeign);
    QFETCH(bool, written);
    if ((linkForeign || chainForeign) && !isRoot())
        QSKIP("giving a link to another user needs root");
    constexpr uid_t OtherUser = 65534;
    QTemporaryDir dir;
    // A shared folder, as /tmp is.
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(shared));
    // Set by chmod because the mode mkdir gives depends on the umask. The leading 1 is the sticky
    // bit, as on /tmp.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath(QStringLiteral("notes.txt"));
    const QByteArray notes("my notes\n");
    QVERIFY(writeAll(victim, notes));
    const QString middle = shared + QStringLiteral("/middle");
    const QString link = shared + QStringLiteral("/export.csv");
    QVERIFY(QFile::link(victim, middle));
    // The chain runs from export.csv to middle to notes.txt. The target lies outside the shared
    // folder, so a file replaced through the links is the user's own.
    QVERIFY(QFile::link(middle, link));
    // lchown changes the owner of the link itself, where chown would follow it and give away
    // notes.txt.
    if (chainForeign) QCOMPARE(::lchown(QFile::encodeName(middle).constData(), OtherUser, OtherUser), 0);
    if (linkForeign) QCOMPARE(::lchown(QFile::encodeName(link).constData(), OtherUser, OtherUser), 0);

    QString reason;
    const QByteArray csv("a,b\r\n");
    QCOMPARE(LineFile::writeFileBytes(link, csv, LineFile::Access::OwnerOnly, &reason), written);
    QCOMPARE(readAll(victim), written ? csv : notes);
    QVERIFY(QFileInfo(link).isSymLink());  // the link stays a link either way
    QVERIFY(QFileInfo(middle).isSymLink());
    // The reason has to name the link that stopped the write: the first one if it is foreign,
    // otherwise the one in the middle of the chain.
    if (!written) QVERIFY2(reason.contains(linkForeign ? link : middle), qPrintable(reason));
    // Just the two links may be there. System entries are included because QDir otherwise leaves
    // out broken links.
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);
#endif
}

// What a save cut short leaves ("<name>.saving-" and six letters or digits,
// here a day old: whose it is the name does not say) is removed at start;
// nothing else is, whatever its name.
void TestLineFile::staleTemporaryFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by a save") << "vorpass.sec.saving-aZ09bY" << true;
    QTest::newRow("a copy kept by hand") << "vorpass.sec.backup" << false;
    QTest::newRow("six letters, no mark") << "vorpass.sec.AbCdEf" << false;
    QTest::newRow("five characters") << "vorpass.sec.saving-aZ09b" << false;
    QTest::newRow("seven characters") << "vorpass.sec.saving-aZ09bYx" << false;
    QTest::newRow("not a letter or digit") << "vorpass.sec.saving-aZ09b-" << false;
    // The name has six characters after the mark and the last is a letter, but letters count
    // within ASCII alone.
    QTest::newRow("a letter beyond ASCII") << QString::fromUtf8("vorpass.sec.saving-aZ09bé") << false;
    QTest::newRow("of another file") << "vorpass.ini.saving-aZ09bY" << false;
    QTest::newRow("the name in another case") << "VORPASS.SEC.saving-aZ09bY" << false;
    // The test writes its cut text over the save file in this row and makes it a day old, and it
    // must still stay.
    QTest::newRow("the file itself") << "vorpass.sec" << false;
}

namespace {
void dayOld(const QString &path)
{
    // ReadWrite opens the file without emptying it, and setFileTime needs it open. 25 hours back
    // is an hour past the day, so a slow run does not matter.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(-25 * 3600), QFileDevice::FileModificationTime);
}
// The machine's name as a save's temporary file carries it.
QString machineTag()
{
    // ASCII letters and digits alone are kept, cut to 32: "my-pc.local" becomes "mypclocal". No
    // hyphen remains in the tag, so it cannot be confused with the one before the process id. This
    // has to match what a save puts in its names, or the rows for this machine fail.
    QString host;
    for (const QChar c : QSysInfo::machineHostName())
        if (c.unicode() < 128 && c.isLetterOrNumber()) host += c;
    return host.isEmpty() ? QStringLiteral("host") : host.left(32);
}
}  // namespace

// In a folder that a sync tool shares, a save's temporary file names its
// machine and process: a start removes only this machine's whose process is
// gone, and any a day old; another machine's save in flight stays.
void TestLineFile::othersTemporaryFilesStay_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("old");
    QTest::addColumn<bool>("removed");
    const QString here = machineTag();
    // Expected to go although the process is alive, because the id is that of the process doing
    // the removal.
    QTest::newRow("this process's") << here + QStringLiteral("-%1").arg(QCoreApplication::applicationPid()) << false << true;
    // The hyphen separates tag and id, it is not a minus sign. The id lies 16 below 2^31, far
    // above the ids Linux hands out, so no such process should exist.
    QTest::newRow("this machine's, its process gone") << here + QStringLiteral("-2147483632") << false << true;
    QTest::newRow("another machine's") << QStringLiteral("elsewhere-4242") << false << false;
    QTest::newRow("another machine's, a day old") << QStringLiteral("elsewhere-4242") << true << true;
    // Without an owner in the name there is no process to ask about, so age decides, and a fresh
    // file stays.
    QTest::newRow("an earlier save's") << QString() << false << false;
}

void TestLineFile::othersTemporaryFilesStay()
{
    QFETCH(QString, owner);
    QFETCH(bool, old);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vorpass.sec"));
    QVERIFY(writeAll(path, "[A1]\r\n"));
    // Gives for example "vorpass.sec.saving-elsewhere-4242-aZ09bY", or "vorpass.sec.saving-aZ09bY"
    // when owner is empty.
    const QString temp = path + QStringLiteral(".saving-") + (owner.isEmpty() ? QString() : owner + QLatin1Char('-')) + QStringLiteral("aZ09bY");
    // Checked first, since a file whose name is not recognised would stay for that reason and the
    // rows expecting it to stay would prove nothing.
    QVERIFY(LineFile::isTemporaryFileName(QFileInfo(temp).fileName(), QStringLiteral("vorpass.sec")));
    QVERIFY(writeAll(temp, "[A1]\r\nName=in flight"));
    if (old) dayOld(temp);
    // Where the system cannot tell a process gone, only age counts.
    if (owner.endsWith(QStringLiteral("-2147483632")) && Platform::processRunning(2147483632)) removed = false;
    LineFile::removeStaleTemporaryFiles(path);
    QCOMPARE(!QFileInfo::exists(temp), removed);
}

void TestLineFile::staleTemporaryFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vorpass.sec"));
    QVERIFY(writeAll(path, "[A1]\r\n"));
    QVERIFY(writeAll(dir.filePath(name), "[A1]\r\nName=cut"));
    // Made old for all rows, so a file that stays does so because of its name and not its age.
    dayOld(dir.filePath(name));
    // The same name as a folder is never touched.
    QTemporaryDir other;
    // A second folder is needed because a file and a folder cannot share one name in the same
    // place.
    QVERIFY(QDir(other.path()).mkdir(name));
    LineFile::removeStaleTemporaryFiles(path);
    LineFile::removeStaleTemporaryFiles(other.filePath(QStringLiteral("vorpass.sec")));
    QCOMPARE(QFileInfo::exists(dir.filePath(name)), !removed);
    QVERIFY(QFileInfo(other.filePath(name)).isDir());
    QVERIFY(QFileInfo::exists(path));
}

// A small tmpfs, full or nearly full: the write must fail and the old file stay
// whole. Qt 6.4's QSaveFile alone reports success for the small texts here and
// leaves an empty file.
void TestLineFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("freeKb");
    QTest::addColumn<int>("textKb");
    QTest::newRow("full, small text") << 0 << 1;
    QTest::newRow("full, large text") << 0 << 100;
    QTest::newRow("text larger than the room left") << 4 << 10;
}

void TestLineFile::fullDiskKeepsOldFile()
{
    QFETCH(int, freeKb);
    QFETCH(int, textKb);
    SKIP_UNLESS_POSIX();
    if (!isRoot())
        QSKIP("mounting a small tmpfs needs root");
    QTemporaryDir dir;
    const QString mountPoint = dir.path();
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), mountPoint}) != 0)
        QSKIP("cannot mount a tmpfs here");
    // Made after the mount has succeeded, so the path needs no test for empty. Being declared
    // after dir, it unmounts before the folder is removed.
    struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{mountPoint};

    const QString path = mountPoint + QStringLiteral("/vorpass.sec");
    const QByteArray old("[A1]\r\nName=old\r\n\r\n");
    QVERIFY(writeAll(path, old));
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'f');
        qint64 blocks = 0;
        while (filler.write(block) == block.size())
            ++blocks;
        // Cuts the filler back by freeKb: after 60 whole blocks and freeKb 4 it keeps 56 * 1024
        // bytes, which leaves 4 KB free. qMax keeps the size from going below zero.
        QVERIFY(filler.resize(qMax<qint64>(0, blocks - freeKb) * 1024));
    }
    LineFile list;
    // 1022 bytes and the CR LF make 1024, so textKb lines give that many KB: 10 lines are 10240
    // bytes against 4096 free.
    for (int i = 0; i < textKb; ++i)
        list.lines.append(QByteArray(1022, 'a'));
    QVERIFY(!list.saveToFile(path));
    QCOMPARE(m_reported, QStringList{path});
    QCOMPARE(readAll(path), old);
    const QStringList left = QDir(mountPoint).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(left, (QStringList{QStringLiteral("filler"), QStringLiteral("vorpass.sec")}));
}

void TestLineFile::writeErrorText()
{
    // The path as the system writes it.
    QCOMPARE(CoreMessages::fileUnwritable(QStringLiteral("/home/u/VorPass.sec")),
             QStringLiteral("以下のファイルが書き込めません！\r\r") + QDir::toNativeSeparators(QStringLiteral("/home/u/VorPass.sec")));
}

// Starts a QCoreApplication without a GUI, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLineFile)
#include "tst_linefile.moc"
