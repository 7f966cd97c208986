// The real launcher: addresses and documents reach the desktop's opener
// (a stub xdg-open first on PATH records them), programs start with their
// argument list, failures come back with their reason and show the number
// the Windows shell gives it.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "CodePage.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "Shell.h"

namespace {

// The mode is set last and by itself, since the umask trims the one a new file gets. A failing
// check leaves only this helper, but still marks the running test as failed.
void writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

// A missing file reads as empty, so a test can poll for a record that the started script has yet
// to write.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// openDocument takes code page 932 bytes, so every text is converted first. One that does not fit
// ends the run rather than testing other bytes than the row shows.
QByteArray sjis(const QString &text)
{
    QByteArray out;
    if (!Platform::toCodePage(text, &out))
        qFatal("not code page 932");
    return out;
}

// The execute bit decides some rows: plain.exe lacks it and must give AccessDenied, while
// windows.exe has it and must fail on its content instead.
constexpr auto kExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto kPlain = QFile::ReadOwner | QFile::WriteOwner;

using Platform::LaunchResult;

}  // namespace

// Lets LaunchResult be a test data column and be fetched again; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Platform::LaunchResult)

class TestOpener : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The paths of the two records. initTestCase writes them into the stub scripts, so they must
    // not change afterwards.
    QString opened, argv;
private slots:
    void initTestCase();
    void init()
    {
        // Runs before each row. The xdg-open stub appends, so a record left over would join the
        // next row's, and some tests check that no record exists.
        QFile::remove(opened);
        QFile::remove(argv);
        Dialogs::Seams::enable(true);
    }
    void cleanup() { Dialogs::Seams::enable(false); }
    void reachesOpener_data();
    void reachesOpener();
    void startsProgram_data();
    void startsProgram();
    void failure_data();
    void failure();
};

// Runs once, before any of the data functions, so these may build their rows from dir. The current
// folder, PATH and the scripts then serve all tests.
void TestOpener::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString d = dir.path();
    opened = d + "/opened.txt";
    argv = d + "/argv.txt";
    QVERIFY(QDir(d).mkpath("bin"));
    QVERIFY(QDir(d).mkpath("docs"));
    QVERIFY(QDir(d).mkpath("tools"));
    // Both write one line per argument, so each argument is seen as it came.
    writeFile(d + "/bin/xdg-open",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + opened.toUtf8() + "'\n", kExec);
    // Writes the argument count and then the arguments to a .part file, and renames it when
    // complete. A polling test therefore sees no record or a whole one, never the count alone.
    writeFile(d + "/tools/tool.exe",
              "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + argv.toUtf8()
                  + ".part' && mv '" + argv.toUtf8() + ".part' '" + argv.toUtf8() + "'\n",
              kExec);
    writeFile(d + "/docs/memo.txt", "memo\n", kPlain);
    writeFile(d + "/docs/日記 1.txt", "diary\n", kPlain);
    writeFile(d + "/docs/plain.exe", "not a program\n", kPlain);
    // The length is given because the bytes include a zero, at which a plain C string would end.
    // With the execute bit set, only the content can make the start fail.
    writeFile(d + "/docs/windows.exe", QByteArray("MZ\x90\0\x03", 5), kExec);
    writeFile(d + "/docs/page.html", "<p>marked executable, as on a FAT stick</p>\n", kExec);
    writeFile(d + "/docs/www.notes.txt", "notes\n", kPlain);
    // Relative names are taken from the current folder, as the shell does.
    QVERIFY(QDir::setCurrent(d + "/docs"));
    // The opener is looked up once, on first use: PATH must be set before it.
    qputenv("PATH", (d + "/bin:").toUtf8() + qgetenv("PATH"));
    qunsetenv("DEFAULT_BROWSER");
    qunsetenv("BROWSER");
}

// "received" is the whole record, one line per argument, so an extra argument or a second call
// fails the comparison. Local paths are expected as encoded file addresses.
void TestOpener::reachesOpener_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("received");
    const QString d = dir.path();
    QTest::newRow("web address") << "https://example.com/login?user=a&b=1#top"
                                 << QByteArray("https://example.com/login?user=a&b=1#top\n");
    QTest::newRow("help page at #Set") << "file:///usr/share/vorpass/help/index.html#Set"
                                       << QByteArray("file:///usr/share/vorpass/help/index.html#Set\n");
    QTest::newRow("mail address") << "mailto:someone@example.com" << QByteArray("mailto:someone@example.com\n");
    QTest::newRow("document") << d + "/docs/memo.txt" << QUrl::fromLocalFile(d + "/docs/memo.txt").toEncoded() + '\n';
    // The blank must arrive as %20 and the name as UTF-8 escapes, in one argument: the address
    // ends in "%E6%97%A5%E8%A8%98%201.txt".
    QTest::newRow("document with a Japanese name and a blank")
        << d + "/docs/日記 1.txt" << QUrl::fromLocalFile(d + "/docs/日記 1.txt").toEncoded() + '\n';
    QTest::newRow("executable document") << d + "/docs/page.html"
                                         << QUrl::fromLocalFile(d + "/docs/page.html").toEncoded() + '\n';
    QTest::newRow("folder") << d + "/docs" << QUrl::fromLocalFile(d + "/docs").toEncoded() + '\n';
    // Addresses without a scheme, completed as the Windows shell guesses.
    QTest::newRow("www.") << "www.example.com" << QByteArray("http://www.example.com\n");
    QTest::newRow("www. with path and part") << "www.example.com/login?user=a#top"
                                             << QByteArray("http://www.example.com/login?user=a#top\n");
    // The host is put in lower case, but the path keeps its capital "A", since paths may depend on
    // case.
    QTest::newRow("WWW. in capitals") << "WWW.Example.com/A" << QByteArray("http://www.example.com/A\n");
    QTest::newRow("www. with a port") << "www.example.com:8080/app" << QByteArray("http://www.example.com:8080/app\n");
    QTest::newRow("ftp.") << "ftp.example.org/pub/a.txt" << QByteArray("ftp://ftp.example.org/pub/a.txt\n");
    QTest::newRow("a file named www. in the current folder")
        << "www.notes.txt" << QUrl::fromLocalFile(d + "/docs/www.notes.txt").toEncoded() + '\n';
}

void TestOpener::reachesOpener()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, received);
    QCOMPARE(openDocument(sjis(text)), LaunchResult::Started);
    // Started does not wait for the stub, which runs as a process of its own, so its record is
    // polled for.
    QTRY_COMPARE(readFile(opened), received);
    QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
}

// The first line of "args" is the count: "-a \"b c\" d" gives 3, then -a, b c and d.
void TestOpener::startsProgram_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("args");
    const QString tool = dir.path() + "/tools/tool.exe";
    QTest::newRow("with words") << tool + " -a \"b c\" d" << QByteArray("3\n-a\nb c\nd\n");
    QTest::newRow("with Japanese words") << tool + " 日記 \"メモ 2\"" << QByteArray("2\n日記\nメモ 2\n");
    // A shell would replace $HOME and end the command at the semicolon; here all four words must
    // arrive as typed.
    QTest::newRow("no shell expansion") << tool + " $HOME ; `id` *" << QByteArray("4\n$HOME\n;\n`id`\n*\n");
    QTest::newRow("alone") << tool << QByteArray("0\n");
    // Nothing follows the blank, so the text does not split and goes on whole; the program must
    // still start, with no argument.
    QTest::newRow("alone with blank") << tool + " " << QByteArray("0\n");
}

void TestOpener::startsProgram()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, args);
    QCOMPARE(openDocument(sjis(text)), LaunchResult::Started);
    QTRY_COMPARE(readFile(argv), args);
    QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
    QVERIFY(!QFile::exists(opened));
}

void TestOpener::failure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<LaunchResult>("reason");
    QTest::addColumn<int>("number");
    const QString d = dir.path();
    using enum LaunchResult;
    QTest::newRow("missing program") << d + "/tools/missing.exe -x" << FileNotFound << 2;
    QTest::newRow("program in a missing folder") << d + "/nowhere/tool.exe -x" << PathNotFound << 3;
    QTest::newRow("program that is not executable") << d + "/docs/plain.exe -x" << AccessDenied << 5;
    QTest::newRow("program of a foreign format") << d + "/docs/windows.exe -x" << NotAProgram << 11;
    QTest::newRow("missing document") << d + "/docs/none.txt" << FileNotFound << 2;
    QTest::newRow("document in a missing folder") << d + "/nowhere/memo.txt" << PathNotFound << 3;
    // memo.txt exists but is no folder, so the path fails before its last part: 3, not 2.
    QTest::newRow("file taken for a folder") << d + "/docs/memo.txt/x.txt" << PathNotFound << 3;
    QTest::newRow("bare name not on PATH") << "vorpass-no-such-program-x.exe -a" << FileNotFound << 2;
    // Without the dot no address is guessed. The text stays a file name in the current folder,
    // where no such file exists.
    QTest::newRow("www without its dot") << "wwwexample.com" << FileNotFound << 2;
    QTest::newRow("www. not at the start") << "my.www.example.com" << FileNotFound << 2;
    QTest::newRow("ftp without its dot") << "ftpexample.org" << FileNotFound << 2;
}

void TestOpener::failure()
{
    QFETCH(QString, text);
    QFETCH(LaunchResult, reason);
    QFETCH(int, number);
    QCOMPARE(openDocument(sjis(text)), reason);
    const auto boxes = Dialogs::Seams::takeShownBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("起動できません。（エラーNo%1）").arg(number));
    QCOMPARE(boxes[0].caption, text);
    QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
    // That nothing happens cannot be polled for, so an opener started by mistake gets 50 ms to
    // leave its record.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(opened));
}

QTEST_MAIN(TestOpener)
#include "tst_opener.moc"
