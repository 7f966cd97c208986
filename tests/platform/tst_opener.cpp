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

// A failed check in here returns only from this helper; the test is marked failed, but the caller
// carries on. The file is closed before its permissions are set, so no write handle is left open
// when a script written here is started: Linux refuses to run a file that is still open for
// writing.
void writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

// A file that cannot be opened reads as empty, so a caller may poll a path before the stub script
// has created it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the code page 932 bytes that openDocument takes. Text that does not convert ends the whole
// run, since a row built from it would test something else.
QByteArray sjis(const QString &text)
{
    QByteArray out;
    if (!Platform::toCodePage(text, &out))
        qFatal("not code page 932");
    return out;
}

constexpr auto kExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto kPlain = QFile::ReadOwner | QFile::WriteOwner;

using Platform::LaunchResult;

}  // namespace

// Lets the enum be the type of a data column in addColumn and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Platform::LaunchResult)

class TestOpener : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Paths, not contents: the log both stub openers append to, the file tool.exe writes its
    // arguments to, and the file the failing opener reads its exit status from.
    QString opened, argv, openerStatus;
    // PATH with the stub opener's folder in front, kept because openerAnswer replaces the variable
    // entirely.
    QByteArray normalPath;
private slots:
    void initTestCase();
    // Runs before each data row. The stub openers append to their log, so a line left by the row
    // before would spoil an exact comparison, and tests that expect no opener call check that the
    // file does not exist.
    void init()
    {
        QFile::remove(opened);
        QFile::remove(argv);
        Dialogs::Seams::enable(true);
    }
    // Runs after a failed row too, so a PATH narrowed by openerAnswer does not reach the next one.
    void cleanup()
    {
        Dialogs::Seams::enable(false);
        qputenv("PATH", normalPath);
    }
    void reachesOpener_data();
    void reachesOpener();
    void startsProgram_data();
    void startsProgram();
    void failure_data();
    void failure();
    void openerAnswer_data();
    void openerAnswer();
    void pageKeepsItsPart_data();
    void pageKeepsItsPart();
};

// Builds the folder tree once for the whole class; the tests then change only the two logs, the
// status file and PATH.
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
    // The argument count comes first, so a quoted "b c" can be told from two separate words. The
    // text is written under a ".part" name and renamed, so a polling test finds either no file or
    // the complete one.
    writeFile(d + "/tools/tool.exe",
              "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + argv.toUtf8()
                  + ".part' && mv '" + argv.toUtf8() + ".part' '" + argv.toUtf8() + "'\n",
              kExec);
    writeFile(d + "/docs/memo.txt", "memo\n", kPlain);
    writeFile(d + "/docs/日記 1.txt", "diary\n", kPlain);
    // Has the right ending but no execute permission; its neighbour windows.exe has the permission
    // but content the system cannot run. The two must fail with different reasons.
    writeFile(d + "/docs/plain.exe", "not a program\n", kPlain);
    // The explicit length of 5 is needed because the data holds a zero byte, at which a plain
    // string conversion would stop.
    writeFile(d + "/docs/windows.exe", QByteArray("MZ\x90\0\x03", 5), kExec);
    writeFile(d + "/docs/page.html", "<p>marked executable, as on a FAT stick</p>\n", kExec);
    writeFile(d + "/docs/www.notes.txt", "notes\n", kPlain);
    // Relative names are taken from the current folder, as the shell does.
    QVERIFY(QDir::setCurrent(d + "/docs"));
    // An opener that records its argument and answers with the status asked\n    // (by shell builtins only: PATH holds no more than it).
    openerStatus = d + "/status.txt";
    QVERIFY(QDir(d).mkpath("failing"));
    QVERIFY(QDir(d).mkpath("empty"));
    // The argument is logged before the status is read, so openerAnswer can see that the opener
    // ran even when it reports a failure.
    writeFile(d + "/failing/xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\nread s < '" + openerStatus.toUtf8()
                  + "'\nexit \"$s\"\n",
              kExec);
    QVERIFY(QDir(d).mkpath("help dir/ヘルプ"));
    // The blank and the Japanese letters make the path differ from its percent-encoded address, so
    // a mix-up of the two shows in pageKeepsItsPart.
    writeFile(d + "/help dir/ヘルプ/index.html", "<p id=\"Set\">help</p>\n", kPlain);
    // The old PATH stays behind the stub folder because tool.exe needs mv, which is not a shell
    // builtin.
    normalPath = (d + "/bin:").toUtf8() + qgetenv("PATH");
    qputenv("PATH", normalPath);
    // A browser named in the environment of whoever runs the tests could otherwise be picked up,
    // and the row that expects no browser at all would depend on the machine.
    qunsetenv("DEFAULT_BROWSER");
    qunsetenv("BROWSER");
}

// The expected bytes end in one line break because the stub writes a line per argument. An exact
// match therefore also shows that the opener was called once, with a single argument.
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
    QTest::newRow("document with a Japanese name and a blank")
        << d + "/docs/日記 1.txt" << QUrl::fromLocalFile(d + "/docs/日記 1.txt").toEncoded() + '\n';
    // The execute permission alone must not turn a document into a program: the page goes to the
    // opener like memo.txt.
    QTest::newRow("executable document") << d + "/docs/page.html"
                                         << QUrl::fromLocalFile(d + "/docs/page.html").toEncoded() + '\n';
    QTest::newRow("folder") << d + "/docs" << QUrl::fromLocalFile(d + "/docs").toEncoded() + '\n';
    // Addresses without a scheme, completed as the Windows shell guesses.
    QTest::newRow("www.") << "www.example.com" << QByteArray("http://www.example.com\n");
    QTest::newRow("www. with path and part") << "www.example.com/login?user=a#top"
                                             << QByteArray("http://www.example.com/login?user=a#top\n");
    // Only the host is put in lower case; the path keeps its capital "A".
    QTest::newRow("WWW. in capitals") << "WWW.Example.com/A" << QByteArray("http://www.example.com/A\n");
    QTest::newRow("www. with a port") << "www.example.com:8080/app" << QByteArray("http://www.example.com:8080/app\n");
    QTest::newRow("ftp.") << "ftp.example.org/pub/a.txt" << QByteArray("ftp://ftp.example.org/pub/a.txt\n");
    // An existing file wins over the guess at a web address. This works only because initTestCase
    // made docs the current folder.
    QTest::newRow("a file named www. in the current folder")
        << "www.notes.txt" << QUrl::fromLocalFile(d + "/docs/www.notes.txt").toEncoded() + '\n';
}

// The opener is a separate process, so its log is polled rather than read once.
void TestOpener::reachesOpener()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, received);
    QCOMPARE(openDocument(sjis(text)), LaunchResult::Started);
    QTRY_COMPARE(readFile(opened), received);
    QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
}

// The expected text is the count followed by the arguments: -a "b c" d gives 3, then "-a", "b c"
// and "d" on lines of their own.
void TestOpener::startsProgram_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("args");
    const QString tool = dir.path() + "/tools/tool.exe";
    QTest::newRow("with words") << tool + " -a \"b c\" d" << QByteArray("3\n-a\nb c\nd\n");
    QTest::newRow("with Japanese words") << tool + " 日記 \"メモ 2\"" << QByteArray("2\n日記\nメモ 2\n");
    // Four words must arrive as typed. Had a shell seen them, $HOME and * would have been
    // replaced, id would have run and the semicolon would have ended the command.
    QTest::newRow("no shell expansion") << tool + " $HOME ; `id` *" << QByteArray("4\n$HOME\n;\n`id`\n*\n");
    // With no parameters there is nothing to split off, so this text takes the path of a document;
    // it still has to be run and not handed to xdg-open. The same goes for the next row, whose
    // trailing blank must not become part of the name or an argument.
    QTest::newRow("alone") << tool << QByteArray("0\n");
    QTest::newRow("alone with blank") << tool + " " << QByteArray("0\n");
}

void TestOpener::startsProgram()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, args);
    QCOMPARE(openDocument(sjis(text)), LaunchResult::Started);
    QTRY_COMPARE(readFile(argv), args);
    QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
    // The program must not go to the opener as well. The check holds because init removed the log.
    QVERIFY(!QFile::exists(opened));
}

// The reason depends on what is missing: a name absent from an existing folder is FileNotFound
// with number 2, a missing folder on the way is PathNotFound with number 3.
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
    // memo.txt exists but is a file, so nothing can lie below it; that counts as a missing folder,
    // not a missing file.
    QTest::newRow("file taken for a folder") << d + "/docs/memo.txt/x.txt" << PathNotFound << 3;
    QTest::newRow("bare name not on PATH") << "vorpass-no-such-program-x.exe -a" << FileNotFound << 2;
    // The guess at an address needs the prefix with its dot at the very start. This text and the
    // next two miss that and are looked up as file names.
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
    // Checked before boxes[0] is read: a failed comparison leaves the test here, so the index is
    // never out of range.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("起動できません。（エラーNo%1）").arg(number));
    QCOMPARE(boxes[0].caption, text);
    QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
    // An absence cannot be polled for, so an opener started by mistake gets 50 ms to write its log
    // before the check.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(opened));
}

// The opener's exit status is its answer: one that found no program for the
// address or document brings the error box, not a silent success.
void TestOpener::openerAnswer_data()
{
    // The folder below the temporary one that becomes the whole PATH, not just its first entry.
    QTest::addColumn<QString>("pathDir");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<LaunchResult>("reason");
    QTest::addColumn<int>("number");
    const QString d = dir.path();
    using enum LaunchResult;
    const QString web = "https://example.com/login";
    const QString doc = d + "/docs/memo.txt";
    QTest::newRow("no program for a web address") << "failing" << 3 << web << NoAssociation << 31;
    QTest::newRow("the program failed") << "failing" << 4 << web << NoAssociation << 31;
    QTest::newRow("no program for a document") << "failing" << 3 << doc << NoAssociation << 31;
    // The opener's status 2 becomes FileNotFound with number 2, while 3 and 4 above both become
    // NoAssociation with number 31.
    QTest::newRow("document gone meanwhile") << "failing" << 2 << doc << FileNotFound << 2;
    // The number is not looked at here, since a start that worked shows no box.
    QTest::newRow("opened") << "failing" << 0 << web << Started << 0;
    // The status is written but nobody reads it: this folder holds no opener.
    QTest::newRow("no opener and no browser at all") << "empty" << 0 << web << NoAssociation << 31;
}

void TestOpener::openerAnswer()
{
    QFETCH(QString, pathDir);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(LaunchResult, reason);
    QFETCH(int, number);
    // Has to be written before the launch, because the stub reads it while it runs.
    writeFile(openerStatus, QByteArray::number(status) + '\n', kPlain);
    qputenv("PATH", (dir.path() + u'/' + pathDir).toUtf8());
    QCOMPARE(openDocument(sjis(text)), reason);
    const auto boxes = Dialogs::Seams::takeShownBoxes();
    QCOMPARE(boxes.size(), reason == LaunchResult::Started ? 0 : 1);
    if (reason != LaunchResult::Started) {
        QCOMPARE(boxes[0].text, QStringLiteral("起動できません。（エラーNo%1）").arg(number));
        QCOMPARE(boxes[0].caption, text);
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
    }
    // No polling here: the stub logs its argument before it exits, so the line is there once its
    // status is known. The row with the empty folder has no opener to write one.
    if (pathDir == "failing") QVERIFY(readFile(opened).endsWith("\n"));
}

// The help page opens at its part even where the opener drops a file
// address's part: it is handed a page that sends the browser on to it.
void TestOpener::pageKeepsItsPart_data()
{
    QTest::addColumn<QString>("part");
    QTest::newRow("settings section") << "Set";
    QTest::newRow("start of the page") << "";
}

// Asks the launcher for the text of a page at a part, opens that text, and judges the address the
// stub received. No test launcher is set in this class, so the real one answers.
void TestOpener::pageKeepsItsPart()
{
    QFETCH(QString, part);
    Platform::Launcher &launcher = Platform::currentLauncher();
    const QString help = dir.path() + "/help dir/ヘルプ/index.html";
    const QString text = launcher.pageText(help, part);
    QCOMPARE(launcher.openDocument(text), LaunchResult::Started);
    // The line break is the last thing the stub writes, so waiting for it avoids reading half an
    // address.
    QTRY_VERIFY(readFile(opened).endsWith('\n'));
    const QUrl received(QString::fromUtf8(readFile(opened).trimmed()));
    QVERIFY(received.isLocalFile());
    QVERIFY(!received.hasFragment());
    // Without a part nothing can get lost, so the help page itself is handed over and no page in
    // between is wanted.
    if (part.isEmpty()) {
        QCOMPARE(received.toLocalFile(), help);
        return;
    }
    // Whatever opens it, the page leads to the whole address and nowhere else.
    QVERIFY(received.toLocalFile() != help);
    const QByteArray page = readFile(received.toLocalFile());
    // The expected link is the encoded address with the part added: for "Set" it ends in
    // "index.html#Set", with the blank in the folder name written as %20.
    const QByteArray whole = QUrl::fromLocalFile(help).toEncoded() + "#" + part.toUtf8();
    QVERIFY2(page.contains("http-equiv=\"refresh\" content=\"0; url=" + whole + "\""), page.constData());
    // The plain link serves a browser that does not follow the refresh.
    QVERIFY(page.contains("<a href=\"" + whole + "\">"));
    QCOMPARE(page.count("url="), 1);
}

QTEST_MAIN(TestOpener)
#include "tst_opener.moc"
