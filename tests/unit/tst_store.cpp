// SectionStore as a section store: reading the file, lookups, typed values and
// write-if-changed.
#include "SectionStore.h"
#include "LineFile.h"
#include "CoreMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "TestFiles.h"

// Most tests put known bytes in a file, open a store on it and compare what the store reads, what
// buildText() gives or what the file holds once the store is destroyed. Destruction is itself a
// write, so tests that look at the file close an inner block first. init() and cleanup() run
// around each data row, not just each function, which keeps rows that share one path apart.
class TestStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsFile_data();
    void readsFile();
    void canonicalFileIsNotRewritten();
    void missingFileOrFolderIsEmpty();
    void unreadableFileFailsCreate();
    void lookupRules();
    void sectionsFoundAmongMany();
    void readStringTrimsAndCuts();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void writeTypedValues();
    void writeOrDelete();
    void eraseSectionAndDeleteKey();
    void unchangedStoreLeavesFileAlone();
    void erasedStoreWritesEmptyFile();
    void emptyStoreCreatesNoFile();
    void writeErrorReportedOncePerText();
    void writeOnDestroyOff();
    void readErrorNamesTheFile_data();
    void readErrorNamesTheFile();
    void strayLinesTakeLittleMemory_data();
    void strayLinesTakeLittleMemory();

private:
    // Hands the store to the caller, or null when the file cannot be written or the store refuses
    // it, so callers check the pointer before use.
    std::unique_ptr<SectionStore> storeWith(const QByteArray &bytes);
    QTemporaryDir m_dir;
    QString m_path;
    // Counts write errors through the handler that init() installs; a test that sets its own
    // handler leaves this at 0.
    int m_reports = 0;
};

void TestStore::init()
{
    // The name comes from the running function, for example readInteger.ini, so the rows of a
    // data-driven test all use one path.
    m_path = m_dir.filePath(QStringLiteral("%1.ini").arg(QString::fromLatin1(QTest::currentTestFunction())));
    // The store of the row before may have written this file when it was destroyed. Tests that
    // call create(m_path) directly count on starting with nothing there.
    QFile::remove(m_path);
    m_reports = 0;
    LineFile::setWriteErrorHandler([this](const QString &) { ++m_reports; });
}

void TestStore::cleanup()
{
    // The handler outlives a single test and may hold references to that test's locals, so it is
    // dropped here. This runs after the test function has returned, when its stores are already
    // destroyed and have made their last report.
    LineFile::setWriteErrorHandler({});
}

std::unique_ptr<SectionStore> TestStore::storeWith(const QByteArray &bytes)
{
    if (!writeAll(m_path, bytes))
        return nullptr;
    QString error;
    auto store = SectionStore::create(m_path, &error);
    // The caller sees only a null pointer, so the reason goes to the test log here.
    if (!store)
        qWarning() << error;
    return store;
}

// File bytes as read, and the text the store then writes.
void TestStore::readsFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    // The last line has no line end and still counts. The store writes CR LF throughout and closes
    // each section with an empty line.
    QTest::newRow("LF only") << QByteArray("[A]\nk=1\nj=2") << QByteArray("[A]\r\nk=1\r\nj=2\r\n\r\n");
    QTest::newRow("CR only") << QByteArray("[A]\rk=1\r") << QByteArray("[A]\r\nk=1\r\n\r\n");
    // The length is given because the literal holds a NUL: 10 bytes up to it, the NUL itself, then
    // 10 more make 21. Without it the array would end at the NUL and the row would not test the
    // bytes behind it.
    QTest::newRow("NUL ends the text") << QByteArray("[A]\r\nk=1\r\n\0[B]\r\nz=2\r\n", 21)
                                       << QByteArray("[A]\r\nk=1\r\n\r\n");
    // Comments, blank lines and key lines with no section above them are dropped, while [B] is
    // kept although it has no keys and no line end.
    QTest::newRow("comments, empty lines, lines above the first header")
        << QByteArray("top=1\r\n;c\r\n\r\n[A]\r\n;k=0\r\n\r\nk=1\r\n\r\n\r\n[B]")
        << QByteArray("[A]\r\nk=1\r\n\r\n[B]\r\n\r\n");
    // A header needs an opening and a closing bracket, so a line of one bracket is kept as an
    // ordinary line of section A.
    QTest::newRow("[ alone is a key line") << QByteArray("[A]\r\n[\r\n") << QByteArray("[A]\r\n[\r\n\r\n");
    QTest::newRow("] alone is a key line") << QByteArray("[A]\r\n]\r\n") << QByteArray("[A]\r\n]\r\n\r\n");
    QTest::newRow("[] opens a section without name") << QByteArray("[]\r\nk=1") << QByteArray("[]\r\nk=1\r\n\r\n");
    // The brackets must be the first and last bytes of the line. With a space outside them both
    // lines stay in section A, spaces included.
    QTest::newRow("space before [ or after ]") << QByteArray("[A]\r\n [x]\r\n[y] \r\n")
                                               << QByteArray("[A]\r\n [x]\r\n[y] \r\n\r\n");
    QTest::newRow("name not trimmed") << QByteArray("[ a b ]\r\n") << QByteArray("[ a b ]\r\n\r\n");
    QTest::newRow("key lines verbatim") << QByteArray("[A]\r\nno equals\r\n k = v \t\r\n")
                                        << QByteArray("[A]\r\nno equals\r\n k = v \t\r\n\r\n");
    // Sections whose names differ only in case are not merged when read; each keeps its own
    // spelling and lines.
    QTest::newRow("repeated header kept twice") << QByteArray("[C]\na=1\n[c]\na=2\n")
                                                << QByteArray("[C]\r\na=1\r\n\r\n[c]\r\na=2\r\n\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void TestStore::readsFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    {
        // The store lives only in this block, because its destructor does the write that the
        // comparison after the block looks at.
        auto store = storeWith(file);
        QVERIFY(store);
        QCOMPARE(store->buildText(), written);
    }
    // Rewritten in the store's own form at destruction, no value having changed,
    // unless the file already had that form.
    QCOMPARE(readAll(m_path), written);
}

void TestStore::canonicalFileIsNotRewritten()
{
    // Comments and a header not followed by an empty line: the saved text is the
    // file's lines, so the difference from the built text triggers one rewrite.
    auto store = storeWith("[A]\nk=1\n;c\n");
    QVERIFY(store);
    // The saved text already has CR LF line ends but still holds the comment line, which
    // buildText() leaves out. That difference is what makes updateFile() write.
    QCOMPARE(store->savedText(), QByteArray("[A]\r\nk=1\r\n;c\r\n"));
    store->updateFile();
    // After the write the saved text is the built text, which is what later calls compare against.
    QCOMPARE(store->savedText(), QByteArray("[A]\r\nk=1\r\n\r\n"));
    QCOMPARE(readAll(m_path), QByteArray("[A]\r\nk=1\r\n\r\n"));
}

void TestStore::missingFileOrFolderIsEmpty()
{
    QString error;
    // A file that does not exist is no error: the store starts empty and the error string stays
    // untouched.
    auto missing = SectionStore::create(m_dir.filePath(QStringLiteral("none.ini")), &error);
    QVERIFY(missing);
    QVERIFY(error.isEmpty());
    QCOMPARE(missing->buildText(), QByteArray());

    // A link of the user's to a file not made yet: written there later.
#ifdef Q_OS_UNIX
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("later.ini")), m_dir.filePath(QStringLiteral("link.ini"))));
#endif
    // The link exists but its target does not, so this must count as a missing file and not as
    // something that is no regular file. Where no link was made, the path is simply missing.
    auto dangling = SectionStore::create(m_dir.filePath(QStringLiteral("link.ini")), &error);
    QVERIFY(dangling);
    QVERIFY(error.isEmpty());

    // Without a path the store works in memory alone; lookups still fall back to the caller's
    // default.
    auto unnamed = SectionStore::create(QString(), &error);
    QVERIFY(unnamed);
    QCOMPARE(unnamed->readString("A", "k", "d"), QByteArray("d"));
}

void TestStore::unreadableFileFailsCreate()
{
    // Reading starts at address 0 of the process, which is not mapped, so the read fails after a
    // successful open. The store must then be refused, since an empty one could later be written
    // over a file whose content was never seen.
    const QString path = QStringLiteral("/proc/self/mem");  // opens, but reads fail
    if (!QFileInfo(path).isFile())
        QSKIP("needs /proc/self/mem");
    QString error;
    QVERIFY(!SectionStore::create(path, &error));
    QVERIFY(!error.isEmpty());
}

void TestStore::lookupRules()
{
    auto store = storeWith("[Config]\r\nmax=1\r\nMax=2\r\nKeta = 8\r\n\r\n[CONFIG]\r\nPage=2\r\n\r\n");
    QVERIFY(store);
    // Section and key without regard to case, first match wins.
    QCOMPARE(store->readString("config", "MAX", ""), QByteArray("1"));
    // Page stands only in the second section of that name. The search settles on the first
    // matching section and does not go on to the next when the key is not in it.
    QCOMPARE(store->readString("Config", "Page", "none"), QByteArray("none"));
    // A space before "=" belongs to the key.
    QCOMPARE(store->readString("Config", "Keta", "none"), QByteArray("none"));
    // With the space as part of the key the line is found, and the space after "=" comes back as
    // part of the value.
    QCOMPARE(store->readString("Config", "Keta ", ""), QByteArray(" 8"));

    // These writes show where a value lands. Max replaces the first matching line, "max=1", and
    // takes the caller's spelling; Keta does not match "Keta " and is appended; Page is added to
    // the first [Config], not to the section that already has one; TabSet becomes a new last
    // section.
    store->writeString("Config", "Max", "5");
    store->writeString("Config", "Keta", "9");
    store->writeString("config", "Page", "0");
    store->writeString("TabSet", "Tab1", "x=y");
    QCOMPARE(store->buildText(),
             QByteArray("[Config]\r\nMax=5\r\nMax=2\r\nKeta = 8\r\nKeta=9\r\nPage=0\r\n\r\n"
                        "[CONFIG]\r\nPage=2\r\n\r\n[TabSet]\r\nTab1=x=y\r\n\r\n"));
    // The key ends at the first "=": the rest is the value.
    QCOMPARE(store->readString("TabSet", "Tab1", ""), QByteArray("x=y"));
    // A key containing "=" cannot be found, because the key of the line ends before the first one.
    QCOMPARE(store->readString("TabSet", "Tab1=x", "none"), QByteArray("none"));
    // The default is returned as given: its trailing space stays, though a stored value would lose
    // it.
    QCOMPARE(store->readString("Missing", "Tab1", "def "), QByteArray("def "));

    // First match also right after the section before a repeated one.
    auto repeated = storeWith("[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n\r\n[a]\r\nk=3\r\n\r\n");
    QVERIFY(repeated);
    QCOMPARE(repeated->readString("B", "k", ""), QByteArray("2"));
    QCOMPARE(repeated->readString("a", "k", ""), QByteArray("1"));
    repeated->writeString("B", "k", "4");
    repeated->writeString("A", "k", "5");
    QCOMPARE(repeated->buildText(), QByteArray("[A]\r\nk=5\r\n\r\n[B]\r\nk=4\r\n\r\n[a]\r\nk=3\r\n\r\n"));
}

// Names alike in their first bytes and in length, looked up out of order and
// in other case, also after sections were erased and added.
void TestStore::sectionsFoundAmongMany()
{
    QByteArray file;
    // The names run from Section100 to Section159, ten bytes each with the same first eight, so
    // neither length nor a short prefix tells them apart.
    for (int i = 0; i < 60; ++i) file += "[Section" + QByteArray::number(100 + i) + "]\r\nk=" + QByteArray::number(i) + "\r\n\r\n";
    auto store = storeWith(file);
    QVERIFY(store);
    for (int i : {59, 0, 31, 30, 7})
        QCOMPARE(store->readString("SECTION" + QByteArray::number(100 + i), "K", ""), QByteArray::number(i));
    // Removing a section from the middle moves those behind it. Section131 must still give 31
    // afterwards, which fails if a lookup keeps using old positions.
    store->eraseSection("section130");
    QCOMPARE(store->readString("Section130", "k", "gone"), QByteArray("gone"));
    QCOMPARE(store->readString("Section131", "k", ""), QByteArray("31"));
    store->writeString("section130", "k", "new");  // back, as the last section
    store->writeString("Section159", "k", "x");
    store->writeString("Section1590", "k", "y");  // one byte longer: a section of its own
    QCOMPARE(store->readString("SECTION130", "k", ""), QByteArray("new"));
    QCOMPARE(store->readString("Section159", "k", ""), QByteArray("x"));
    const QByteArray text = store->buildText();
    QVERIFY(text.endsWith("[Section159]\r\nk=x\r\n\r\n[section130]\r\nk=new\r\n\r\n[Section1590]\r\nk=y\r\n\r\n"));
    // The count is case-sensitive: the new section is spelled [section130], so a hit here would be
    // the erased one.
    QCOMPARE(text.count("[Section130]"), 0);
}

void TestStore::readStringTrimsAndCuts()
{
    auto store = SectionStore::create(m_path);
    QVERIFY(store);
    // Trailing bytes up to 0x20 are cut, control characters included, while the leading spaces
    // stay.
    store->writeString("A", "k", "  lead and trail \t\x01\x1f ");
    QCOMPARE(store->readString("A", "k", ""), QByteArray("  lead and trail"));
    // The last byte is 0x40, above the range that is trimmed, so the double-byte spaces come back
    // whole.
    store->writeString("A", "dbcs", "\x81\x40\x81\x40");  // full-width spaces stay
    QCOMPARE(store->readString("A", "dbcs", ""), QByteArray("\x81\x40\x81\x40"));
    store->writeString("A", "long", QByteArray(70000, 'v'));
    // A value of 70000 bytes reads back as 65535, the longest that readString returns.
    QCOMPARE(store->readString("A", "long", "").size(), 65535);
    store->writeString("A", "empty", "");
    // A key that is present with nothing after "=" reads as empty; the default is only for a
    // missing key.
    QCOMPARE(store->readString("A", "empty", "def"), QByteArray());
}

void TestStore::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << QByteArray("12") << 12;
    QTest::newRow("leading spaces") << QByteArray("  12") << 12;
    QTest::newRow("trailing spaces trimmed") << QByteArray("12  ") << 12;
    // Only spaces may stand before the number; a tab makes the whole value unreadable, which gives
    // 0.
    QTest::newRow("leading tab") << QByteArray("\t12") << 0;
    QTest::newRow("minus") << QByteArray("-7") << -7;
    QTest::newRow("plus") << QByteArray("+7") << 7;
    QTest::newRow("hex") << QByteArray("$1F") << 31;
    QTest::newRow("hex lower case") << QByteArray("$ff") << 255;
    // Hex digits fill the 32 bits as they are, so all ones is -1, whereas a decimal number must
    // fit the signed range.
    QTest::newRow("hex all ones") << QByteArray("$FFFFFFFF") << -1;
    // The value decides, not the digit count: nine digits are fine here because they come to 16,
    // while the next row needs a 33rd bit and gives 0.
    QTest::newRow("hex leading zeros") << QByteArray("$000000010") << 16;
    QTest::newRow("hex too wide") << QByteArray("$100000000") << 0;
    QTest::newRow("lone $") << QByteArray("$") << 0;
    QTest::newRow("signed hex") << QByteArray("-$1F") << 0;
    QTest::newRow("max") << QByteArray("2147483647") << 2147483647;
    // A number out of range gives 0; it neither wraps round nor falls back to the default.
    QTest::newRow("one above max") << QByteArray("2147483648") << 0;
    // Written as a cast because 2147483648 does not fit an int before the minus sign is applied.
    QTest::newRow("min") << QByteArray("-2147483648") << int(0x80000000u);
    QTest::newRow("one below min") << QByteArray("-2147483649") << 0;
    QTest::newRow("long zeros") << QByteArray("000000000000000000042") << 42;
    QTest::newRow("word") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("lone sign") << QByteArray("-") << 0;
    QTest::newRow("space inside") << QByteArray("1 2") << 0;
    QTest::newRow("trailing letters") << QByteArray("12px") << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << 0;
}

void TestStore::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    auto store = SectionStore::create(m_path);
    QVERIFY(store);
    store->writeString("Config", "Keta", value);
    // No row expects 99, so a value that cannot be read is told apart from a missing key: the
    // first gives 0, the second the default.
    QCOMPARE(store->readInteger("Config", "Keta", 99), expected);
    QCOMPARE(store->readInteger("Config", "Other", 99), 99);
    QCOMPARE(store->readInteger("Nowhere", "Keta", -5), -5);
}

void TestStore::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("2") << QByteArray("2") << true;
    QTest::newRow("-1") << QByteArray("-1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    // Agrees with readInteger: a word reads as 0, so even "true" is false. Any number other than 0
    // is true.
    QTest::newRow("word") << QByteArray("true") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestStore::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    auto store = SectionStore::create(m_path);
    QVERIFY(store);
    store->writeString("Config", "nPass", value);
    QCOMPARE(store->readBool("Config", "nPass"), expected);
    QCOMPARE(store->readBool("Config", "missing"), false);
}

void TestStore::writeTypedValues()
{
    auto store = SectionStore::create(m_path);
    QVERIFY(store);
    // The smallest int, spelled as a difference because its positive counterpart is not an int
    // literal.
    store->writeInteger("C", "a", -2147483647 - 1);
    store->writeInteger("C", "b", 680);
    store->writeBool("C", "c", true);
    store->writeBool("C", "d", false);
    QCOMPARE(store->buildText(), QByteArray("[C]\r\na=-2147483648\r\nb=680\r\nc=1\r\nd=0\r\n\r\n"));
    QCOMPARE(store->readInteger("C", "a", 0), -2147483647 - 1);
}

void TestStore::writeOrDelete()
{
    auto store = storeWith("[A1]\r\nName=x\r\nURL=u\r\n\r\n");
    QVERIFY(store);
    const QByteArray before = store->buildText();
    store->writeOrDelete("A1", "U_ID", "");
    store->writeOrDelete("B1", "U_ID", "");
    QCOMPARE(store->buildText(), before);  // nothing to delete, no section made
    // Three spaces are not empty, so the key is written rather than deleted. Reading trims them
    // and gives an empty value instead of "d", which proves that the key exists.
    store->writeOrDelete("A1", "Name", "   ");
    QCOMPARE(store->readString("A1", "Name", "d"), QByteArray());  // written, reads empty
    store->writeOrDelete("a1", "name", "");
    store->writeOrDelete("A1", "URL", "");
    // Deleting the last key leaves the section header in place.
    QCOMPARE(store->buildText(), QByteArray("[A1]\r\n\r\n"));
}

void TestStore::eraseSectionAndDeleteKey()
{
    auto store = storeWith("[A]\r\nk=1\r\nk=2\r\n\r\n[B]\r\nk=3\r\n\r\n[a]\r\nk=4\r\n\r\n");
    QVERIFY(store);
    store->eraseSection("Z");
    store->deleteKey("Z", "k");
    store->deleteKey("B", "z");
    QCOMPARE(store->buildText(), QByteArray("[A]\r\nk=1\r\nk=2\r\n\r\n[B]\r\nk=3\r\n\r\n[a]\r\nk=4\r\n\r\n"));
    // With "k=1" gone, the second line of the same key becomes the first match and shows through
    // as 2.
    store->deleteKey("A", "K");  // first line only
    QCOMPARE(store->readString("A", "k", ""), QByteArray("2"));
    store->deleteKey("B", "k");  // the section stays, empty
    // Matches [A], the first in the file without regard to case, so the section spelled [a] is the
    // one that remains and answers the last lookup.
    store->eraseSection("a");    // the first of the two
    QCOMPARE(store->buildText(), QByteArray("[B]\r\n\r\n[a]\r\nk=4\r\n\r\n"));
    QCOMPARE(store->readString("A", "k", "gone"), QByteArray("4"));
}

void TestStore::unchangedStoreLeavesFileAlone()
{
    // Already in the form the store writes, with CR LF and an empty line after each section, so
    // the built text equals the file. The bytes above 0x7F must pass through unchanged.
    const QByteArray file("[Config]\r\nKeta=8\r\n\r\n[TabSet]\r\nTab1=\x95\xaa\x97\xde\x82\x50\r\n\r\n");
    QVERIFY(writeAll(m_path, file));
    const QDateTime old = QDateTime::fromString(QStringLiteral("2001-02-03T04:05:06Z"), Qt::ISODate);
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // A date far in the past makes any rewrite visible, however quickly the test runs.
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Holds the metadata change time, not an inode number. It is read after the date was set,
    // since setting the date changes it too; a later write or replacement of the file would move
    // it again.
    const auto inode = QFileInfo(m_path).fileTime(QFileDevice::FileMetadataChangeTime);
    {
        auto store = SectionStore::create(m_path);
        QVERIFY(store);
        store->writeString("Config", "Keta", "8");  // same text
        // What counts is the text at the time of updateFile(), not whether anything was changed in
        // between.
        store->writeString("Config", "Tmp", "1");   // changed and changed back
        store->deleteKey("Config", "Tmp");
        store->updateFile();
    }
    QCOMPARE(readAll(m_path), file);
    QCOMPARE(QFileInfo(m_path).fileTime(QFileDevice::FileModificationTime), old);
    QCOMPARE(QFileInfo(m_path).fileTime(QFileDevice::FileMetadataChangeTime), inode);
    QCOMPARE(m_reports, 0);
}

void TestStore::erasedStoreWritesEmptyFile()
{
    {
        auto store = storeWith("[A1]\r\nName=x\r\n\r\n[A2]\r\n\r\n");
        QVERIFY(store);
        // The file had content, so an empty result differs from the saved text and is written: the
        // file stays, with 0 bytes. A store that started without a file creates none in the same
        // case.
        store->eraseSection("A1");
        store->eraseSection("A2");
    }
    QVERIFY(QFileInfo(m_path).isFile());
    QCOMPARE(QFileInfo(m_path).size(), 0);
}

void TestStore::emptyStoreCreatesNoFile()
{
    {
        auto store = SectionStore::create(m_path);
        QVERIFY(store);
        store->writeString("A", "k", "v");
        // Back to no sections, which equals the empty text the store started with, so the
        // destructor has nothing to write.
        store->eraseSection("A");
    }
    QVERIFY(!QFileInfo::exists(m_path));
    {
        auto store = SectionStore::create(m_path);
        store->writeString("A", "k", "v");
    }
    QCOMPARE(readAll(m_path), QByteArray("[A]\r\nk=v\r\n\r\n"));
#ifdef Q_OS_UNIX  // on Windows a new file takes the access rights of its folder
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    // The mask keeps the permission bits only. A newly created file must be readable and writable
    // by its owner and by nobody else.
    QCOMPARE(st.st_mode & 0777, 0600u);
#endif
}

void TestStore::writeErrorReportedOncePerText()
{
    const QString plainFile = m_dir.filePath(QStringLiteral("plain"));
    QVERIFY(writeAll(plainFile, "keep"));
    // The parent of this path is a regular file, so creating the file fails whatever rights the
    // user has. Opening the store still works, as for a missing file.
    const QString path = plainFile + QStringLiteral("/VorPass.sec");
    QStringList reported;
    // Takes the place of the handler from init(). It refers to the local list, so the store sits
    // in an inner block and is gone before the list is.
    LineFile::setWriteErrorHandler([&](const QString &fileName) { reported.append(fileName); });
    {
        auto store = SectionStore::create(path);
        QVERIFY(store);
        store->writeString("A1", "Name", "x");
        store->updateFile();
        QCOMPARE(reported.size(), 1);
        // A text whose write failed counts as saved all the same. This is why the next
        // updateFile() stays silent and only a changed text is tried and reported again.
        QCOMPARE(store->savedText(), store->buildText());
        store->updateFile();
        QCOMPARE(reported.size(), 1);
        store->writeString("A1", "Name", "y");
        store->updateFile();
        QCOMPARE(reported.size(), 2);
    }
    QCOMPARE(reported, (QStringList{path, path}));  // none more from the destructor
    QCOMPARE(readAll(plainFile), QByteArray("keep"));
}

void TestStore::writeOnDestroyOff()
{
    QVERIFY(writeAll(m_path, "[A]\r\nk=1\r\n\r\n"));
    {
        auto store = SectionStore::create(m_path);
        store->writeString("A", "k", "2");
        // The flag is looked at when the store is destroyed, so setting it after the change is
        // early enough to keep that change out of the file.
        store->writeOnDestroy = false;
    }
    QCOMPARE(readAll(m_path), QByteArray("[A]\r\nk=1\r\n\r\n"));
}

// Refused files: the error names the file by its full path and gives the
// reason; the file itself is left as it was.
void TestStore::readErrorNamesTheFile_data()
{
    // A negative size asks for a file without read permission; rows that name a kind of non-file
    // do not use the size.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("notAFile");
    // One byte over the bound is the smallest size that must be refused.
    QTest::newRow("over the bound") << LineFile::MaxFileBytes + 1 << QStringLiteral("16 MB") << QString();
    QTest::newRow("far over the bound") << LineFile::MaxFileBytes * 4 << QStringLiteral("16 MB") << QString();
    QTest::newRow("unreadable") << qint64(-1) << QString() << QString();
#ifdef Q_OS_UNIX
    // Nothing that is no regular file opens as an empty list (which the
    // close would then write over it); a pipe must not hang the start.
    QTest::newRow("a folder") << qint64(0) << CoreMessages::notAFile() << QStringLiteral("folder");
    QTest::newRow("a pipe") << qint64(0) << CoreMessages::notAFile() << QStringLiteral("fifo");
    // A device reports no useful size and /dev/zero never ends, so a size check alone would not
    // stop the read.
    QTest::newRow("a link to a device") << qint64(0) << CoreMessages::notAFile() << QStringLiteral("/dev/zero");
    QTest::newRow("a link to a folder") << qint64(0) << CoreMessages::notAFile() << QStringLiteral("/");
#endif
}

void TestStore::readErrorNamesTheFile()
{
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    QFETCH(QString, notAFile);
    // The store gets a relative path on purpose: the checks on the message then show that the
    // error gives the absolute one.
    const QString relative = QDir::current().relativeFilePath(m_path);
    QString error;
    if (!notAFile.isEmpty()) {
        QFile::remove(m_path);
        if (notAFile == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(m_path));
#ifdef Q_OS_UNIX
        else if (notAFile == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
#endif
        else
            QVERIFY(QFile::link(notAFile, m_path));
        QVERIFY(!SectionStore::create(relative, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath())), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // exists() follows a link to its target, while isSymLink() looks at the entry itself.
        QVERIFY(QFileInfo(m_path).isSymLink() || QFileInfo(m_path).exists());  // left as it was
        // Removed here because the QFile::remove in init() cannot delete a folder, which would
        // then be in the way of the next row. For a link only the link goes, not its target.
        if (notAFile == QLatin1String("folder")) QVERIFY(QDir().rmdir(m_path));
        else QVERIFY(QFile::remove(m_path));
        return;
    }
    if (size < 0) {
        // Unreadable even for root: a folder where the file's bytes should be
        // is a store of its own rule, so a path through a file is used.
        QVERIFY(writeAll(m_path, "[A]\r\nk=v\r\n"));
        QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0) == 0);
        if (::access(QFile::encodeName(m_path).constData(), R_OK) == 0)
            QSKIP("root reads any file; the unreadable case runs in the window's bad-file test");
    } else {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));  // sparse: no disk space taken
    }
    const QFileInfo before(m_path);
    QVERIFY(!SectionStore::create(relative, &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath())), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(QFileInfo(m_path).size(), before.size());
    QCOMPARE(QFileInfo(m_path).lastModified(), before.lastModified());
    ::chmod(QFile::encodeName(m_path).constData(), 0600);
}

// A file just under the bound, of lines that no section keeps (or of tiny
// sections), is read in a child process whose data size is limited to a few
// times the file: the store holds what it keeps, not a copy of every line.
void TestStore::strayLinesTakeLittleMemory_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("timesFile");
    QTest::newRow("lines of [") << QByteArray("[\r\n") << 4;
    QTest::newRow("lines before any section") << QByteArray("k=v\r\n") << 4;
    // Four times a 2-byte line is 8 bytes, less than a separate heap block for each line would
    // take, so keeping the lines one by one breaks the limit.
    QTest::newRow("blank lines") << QByteArray("\r\n") << 4;
}

void TestStore::strayLinesTakeLittleMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer reserves memory of its own");
#endif
#ifndef Q_OS_LINUX
    QSKIP("a memory limit for a child process is Linux's");
#else
    QFETCH(QByteArray, line);
    QFETCH(int, timesFile);
    // Leaves room for one line, so the file stays below the bound and is refused for its memory
    // use or not at all. The loop then stops at the last whole line that fits.
    const qint64 size = LineFile::MaxFileBytes - line.size();
    QByteArray bytes;
    bytes.reserve(size + line.size());
    while (bytes.size() + line.size() <= size)
        bytes += line;
    QVERIFY(writeAll(m_path, bytes));
    // The size is noted first, because the buffer is released before the fork and the child should
    // not carry it.
    const qint64 fileSize = bytes.size();
    bytes = QByteArray();

    // The limit applies to a whole process and running out of memory may end it, so the read
    // happens in a child. The child leaves by _exit only: a normal exit could run the parent's
    // cleanup, such as removing the shared temporary folder. Its codes name the step that failed:
    // 3 for no VmData, 4 for the limit, 5 for a refused file, 6 for an exception.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // VmData of this process now, plus the allowance.
        QFile status(QStringLiteral("/proc/self/status"));
        // Stays -1 if the line is not found. The label "VmData:" is 7 characters long, and the
        // first word after it is the size in kB.
        qint64 dataKb = -1;
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &l : status.readAll().split('\n'))
                if (l.startsWith("VmData:"))
                    dataKb = l.mid(7).trimmed().split(' ').value(0).toLongLong();
        if (dataKb < 0)
            ::_exit(3);
        // The kernel gives kB, the limit is in bytes. With 1000 kB in use, a file of 16000000
        // bytes and a factor of 4, it is 1024000 + 64000000 = 65024000.
        const rlim_t limit = rlim_t(dataKb) * 1024 + rlim_t(fileSize) * rlim_t(timesFile);
        const struct rlimit lim = {limit, limit};
        if (::setrlimit(RLIMIT_DATA, &lim) != 0)
            ::_exit(4);
        try {
            auto store = SectionStore::create(m_path);
            if (!store)
                ::_exit(5);
            // Otherwise the destructor at the end of this block would write the file, and the test
            // would measure more than the reading.
            store->writeOnDestroy = false;
        } catch (...) {
            ::_exit(6);
        }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Checked first because an exit code exists only for a child that ended by itself; a failed
    // allocation can also end it by a signal.
    QVERIFY2(WIFEXITED(status), "the store ran out of memory (killed)");
    QCOMPARE(WEXITSTATUS(status), 0);
#endif
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
