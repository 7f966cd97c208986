// openDocument's rule for "program.exe parameters", seen through a launcher
// that only records what it was asked to start.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include "CodePage.h"
#include "Dialogs.h"
#include "Launcher.h"
#include "Shell.h"

namespace {

// One request as the launcher received it. For "open" the arguments stay empty.
struct Call {
    QString kind;  // "open" or "start"
    QString target;
    QStringList arguments;
};

using Platform::LaunchResult;

// Stands in for the real launcher, so nothing is started. It notes the request and answers with
// the result a test has set beforehand.
class RecordingLauncher final : public Platform::Launcher {
public:
    QList<Call> calls;
    LaunchResult result = LaunchResult::Started;
    LaunchResult openDocument(const QString &target) override
    {
        calls.append({QStringLiteral("open"), target, {}});
        return result;
    }
    LaunchResult startProgram(const QString &program, const QStringList &arguments) override
    {
        calls.append({QStringLiteral("start"), program, arguments});
        return result;
    }
};

// Text outside code page 932 ends the run here, as a row made from it would hold the wrong bytes.
QByteArray sjis(const char *utf8)
{
    QByteArray out;
    if (!Platform::toCodePage(QString::fromUtf8(utf8), &out))
        qFatal("not code page 932: %s", utf8);
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(Platform::LaunchResult)

class TestShellSplit : public QObject {
    Q_OBJECT
    RecordingLauncher launcher;
private slots:
    void init()
    {
        // Assigning a fresh object clears the calls and sets the result back to Started. The
        // address stays the same, so the pointer handed over next refers to the member itself.
        launcher = RecordingLauncher();
        Platform::setLauncherForTests(&launcher);
        Dialogs::Seams::enable(true);
    }
    void cleanup()
    {
        // Withdraws the pointer, since the recorder lives no longer than this test object.
        Platform::setLauncherForTests(nullptr);
        Dialogs::Seams::enable(false);
    }
    void split_data();
    void split();
    void openDocument_data();
    void openDocument();
    void failureShowsNumberAndWholeText_data();
    void failureShowsNumberAndWholeText();
    void longTextIsCut();
    void folderPicker();
    void helpPageBesideOrInstalled();
};

// The rows fix the rule: the split falls at the first ".exe", in any case, followed by exactly one
// blank and then by something other than a blank, a tab or the end. The file keeps its ".exe", the
// one blank is dropped and the rest is passed on unchanged.
void TestShellSplit::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("splits");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("params");

    QTest::newRow("program and parameters") << QByteArray("/opt/app/tool.exe -a b") << true
                                            << QByteArray("/opt/app/tool.exe") << QByteArray("-a b");
    QTest::newRow("upper case EXE") << QByteArray("C:\\APP\\TOOL.EXE /x") << true
                                    << QByteArray("C:\\APP\\TOOL.EXE") << QByteArray("/x");
    QTest::newRow("mixed case Exe") << QByteArray("tool.Exe x") << true << QByteArray("tool.Exe") << QByteArray("x");
    // The dots in "v1.2" and "my.app" are not followed by "exe", so the search goes on to
    // "run.exe".
    QTest::newRow("dot in a folder name first") << QByteArray("/opt/v1.2/my.app/run.exe --go") << true
                                                << QByteArray("/opt/v1.2/my.app/run.exe") << QByteArray("--go");
    // The first ".exe" is followed by a dot, not a blank, so it does not count. The second one
    // does, which gives "a.exe.exe" and "z".
    QTest::newRow("dot before exe without blank is passed over") << QByteArray("a.exe.exe z") << true
                                                                 << QByteArray("a.exe.exe") << QByteArray("z");
    QTest::newRow("first qualifying dot wins") << QByteArray("a.exe b.exe c") << true
                                               << QByteArray("a.exe") << QByteArray("b.exe c");
    QTest::newRow("two blanks before quotes") << QByteArray("x.exe  \"a  b\"  c ") << false
                                                       << QByteArray() << QByteArray();
    // Only the blank after ".exe" is taken away. Quotes, double blanks and the blank at the end
    // stay in the parameters; separating words is a later step.
    QTest::newRow("quotes after one blank") << QByteArray("x.exe \"a  b\"  c ") << true
                                            << QByteArray("x.exe") << QByteArray("\"a  b\"  c ");
    QTest::newRow("ends with .exe") << QByteArray("/bin/tool.exe") << false << QByteArray() << QByteArray();
    QTest::newRow("ends with .exe and a blank") << QByteArray("/bin/tool.exe ") << false << QByteArray() << QByteArray();
    QTest::newRow("two blanks") << QByteArray("tool.exe  -a") << false << QByteArray() << QByteArray();
    QTest::newRow("tab after exe") << QByteArray("tool.exe\t-a") << false << QByteArray() << QByteArray();
    QTest::newRow("blank then tab") << QByteArray("tool.exe \t-a") << false << QByteArray() << QByteArray();
    QTest::newRow("no dot at all") << QByteArray("notepad readme") << false << QByteArray() << QByteArray();
    QTest::newRow("other extension") << QByteArray("tool.exf x") << false << QByteArray() << QByteArray();
    // The byte after the blank is above 0x7F and so negative where char is signed. A signed
    // comparison with the blank would take it for one and refuse the split; the next row checks
    // the same with a single-byte character.
    QTest::newRow("lead byte after the blank") << (QByteArray("tool.exe ") + sjis("日記.txt")) << true
                                               << QByteArray("tool.exe") << sjis("日記.txt");
    QTest::newRow("half-width katakana after the blank") << QByteArray("tool.exe \xb1") << true
                                                         << QByteArray("tool.exe") << QByteArray("\xb1");
    // 0x81 is a lead byte and takes the dot as its second half. No dot is left to begin ".exe", so
    // the text must not split.
    QTest::newRow("dot inside a double-byte character is no dot")
        << (sjis("フォルダ") + QByteArray("\x81.exe x")) << false << QByteArray() << QByteArray();
    // The second byte of 表 in code page 932 is 0x5C, the code of a backslash, so a search that
    // ignores double-byte characters could mistake it for a path separator.
    QTest::newRow("Japanese folder") << (sjis("/home/太郎/表示.exe ") + QByteArray("-v")) << true
                                     << sjis("/home/太郎/表示.exe") << QByteArray("-v");
    QTest::newRow("address with #Set") << QByteArray("file:///usr/share/vorpass/help/index.html#Set") << false
                                       << QByteArray() << QByteArray();
    // The rule looks at the bytes alone: a web address with ".exe" and a blank splits like a
    // program path.
    QTest::newRow("address with exe in it") << QByteArray("https://example.com/get.exe ?x") << true
                                            << QByteArray("https://example.com/get.exe") << QByteArray("?x");
}

void TestShellSplit::split()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, splits);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, params);
    QByteArray gotFile = "untouched", gotParams = "untouched";
    QCOMPARE(splitDocumentText(text, &gotFile, &gotParams), splits);
    // When the text does not split, the contents of the two outputs are left open by this test.
    if (splits) {
        QCOMPARE(gotFile, file);
        QCOMPARE(gotParams, params);
    }
}

// Follows the text one step further than split_data: what splits must arrive as "start" with
// separate words, and what does not must arrive as "open" with the text whole.
void TestShellSplit::openDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("web address") << QByteArray("https://example.com/login?a=1&b=2") << "open"
                                 << "https://example.com/login?a=1&b=2" << QStringList();
    QTest::newRow("help page at its settings section") << QByteArray("file:///opt/vorpass/help/index.html#Set")
                                                       << "open" << "file:///opt/vorpass/help/index.html#Set"
                                                       << QStringList();
    QTest::newRow("document") << QByteArray("/home/u/memo.txt") << "open" << "/home/u/memo.txt" << QStringList();
    // Without parameters even a program arrives as "open"; running it is then up to the launcher.
    QTest::newRow("program alone") << QByteArray("/opt/app/tool.exe") << "open" << "/opt/app/tool.exe"
                                   << QStringList();
    // Here the words are separated and the quotes removed: -a "b c" d becomes three arguments, the
    // middle one with its blank.
    QTest::newRow("program with words") << QByteArray("/opt/app/tool.EXE -a \"b c\" d") << "start"
                                        << "/opt/app/tool.EXE" << QStringList{"-a", "b c", "d"};
    QTest::newRow("Japanese parameters") << (QByteArray("/opt/tool.exe ") + sjis("日記 メモ.txt")) << "start"
                                         << "/opt/tool.exe" << QStringList{"日記", "メモ.txt"};
    // Because of the second blank nothing is split off, and both blanks stay in the target.
    QTest::newRow("two blanks open the whole") << QByteArray("/opt/tool.exe  -a") << "open"
                                               << "/opt/tool.exe  -a" << QStringList();
}

void TestShellSplit::openDocument()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);
    // The leading colons are needed, since inside this class the plain name means the test method.
    QCOMPARE(::openDocument(text), LaunchResult::Started);
    // Also guards the index below: a failed comparison returns before calls[0] is read.
    QCOMPARE(launcher.calls.size(), 1);
    QCOMPARE(launcher.calls[0].kind, kind);
    QCOMPARE(launcher.calls[0].target, target);
    QCOMPARE(launcher.calls[0].arguments, arguments);
    QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
}

void TestShellSplit::failureShowsNumberAndWholeText_data()
{
    // Each reason shows the number the Windows shell gives it.
    QTest::addColumn<LaunchResult>("result");
    QTest::addColumn<int>("number");
    // This number is never compared, because a successful start shows no box.
    QTest::newRow("started") << LaunchResult::Started << 0;
    QTest::newRow("file not found") << LaunchResult::FileNotFound << 2;
    QTest::newRow("path not found") << LaunchResult::PathNotFound << 3;
    QTest::newRow("access denied") << LaunchResult::AccessDenied << 5;
    QTest::newRow("out of memory") << LaunchResult::OutOfMemory << 8;
    QTest::newRow("not a program") << LaunchResult::NotAProgram << 11;
    QTest::newRow("sharing violation") << LaunchResult::SharingViolation << 26;
    QTest::newRow("association incomplete") << LaunchResult::AssociationIncomplete << 27;
    QTest::newRow("handler timed out") << LaunchResult::HandlerTimedOut << 28;
    QTest::newRow("handler failed") << LaunchResult::HandlerFailed << 29;
    QTest::newRow("handler busy") << LaunchResult::HandlerBusy << 30;
    QTest::newRow("no association") << LaunchResult::NoAssociation << 31;
    QTest::newRow("library not found") << LaunchResult::LibraryNotFound << 32;
    // Reasons without a shell number of their own show 0. Unlike Started they still bring up the
    // box, so the result, not the number, tells success from failure.
    QTest::newRow("any other failure") << LaunchResult::Failed << 0;
}

void TestShellSplit::failureShowsNumberAndWholeText()
{
    QFETCH(LaunchResult, result);
    QFETCH(int, number);
    launcher.result = result;
    const QByteArray text = sjis("/opt/ツール.exe -x");
    QCOMPARE(::openDocument(text), result);
    const bool boxShown = result != LaunchResult::Started;
    const auto boxes = Dialogs::Seams::takeShownBoxes();
    QCOMPARE(boxes.size(), boxShown ? 1 : 0);
    if (boxShown) {
        QCOMPARE(boxes[0].text, QStringLiteral("起動できません。（エラーNo%1）").arg(number));
        // The caption is the text as given, parameters included and turned back from code page
        // 932, not just the program's name.
        QCOMPARE(boxes[0].caption, QStringLiteral("/opt/ツール.exe -x"));
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
    }
}

// Only 510 bytes reach the launcher, even when that halves a character; the
// box still names the whole text.
void TestShellSplit::longTextIsCut()
{
    // A failure is set so that a box appears, whose caption can then be compared with the
    // shortened target.
    launcher.result = LaunchResult::FileNotFound;
    QByteArray text = "https://example.com/";
    // The address has 20 bytes, so 489 letters are added to reach 509.
    while (text.size() < 509)
        text += 'a';
    text += sjis("表示はここまで");  // 509: a lead byte lands on byte 510
    // Seven characters of two bytes each make 523 bytes. A cut at 510 keeps the 509 single bytes
    // and only the first half of 表.
    QCOMPARE(text.size(), 509 + 14);
    QCOMPARE(::openDocument(text), LaunchResult::FileNotFound);
    QCOMPARE(launcher.calls.size(), 1);
    QCOMPARE(launcher.calls[0].kind, QStringLiteral("open"));
    const QString target = launcher.calls[0].target;
    QCOMPARE(target.size(), 510);  // 509 letters and the halved character
    QCOMPARE(target.left(509), QString::fromLatin1(text.left(509)));
    // The lone lead byte decodes to one replacement character, which is why 510 bytes also give
    // 510 characters.
    QCOMPARE(target.at(509), QChar(0xFFFD));
    const auto boxes = Dialogs::Seams::takeShownBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, Platform::fromCodePage(text));
    QVERIFY(boxes[0].caption.endsWith(QStringLiteral("表示はここまで")));
}

void TestShellSplit::folderPicker()
{
    // The variable works both ways: it tells the dialog where to start and receives the folder
    // chosen.
    QString folder = QStringLiteral("/tmp/start");
    Dialogs::Seams::pushFolderAnswer(true, QStringLiteral("/home/u/バックアップ"));
    QVERIFY(browseForFolder(QStringLiteral("バックアップ・フォルダ"), folder));
    QCOMPARE(folder, QStringLiteral("/home/u/バックアップ"));

    Dialogs::Seams::pushFolderAnswer(false);
    QVERIFY(!browseForFolder(QStringLiteral("バックアップ・フォルダ"), folder));
    // Cancel must leave the earlier choice in place, so a caller can keep using the variable
    // without checking first.
    QCOMPARE(folder, QStringLiteral("/home/u/バックアップ"));

    QString empty;
    QVERIFY(!browseForFolder(QStringLiteral("t"), empty));  // no answer queued: Cancel
    QCOMPARE(empty, QString());
    // Each entry is the title, a bar and the start folder. The second one shows that the folder
    // chosen first became the next starting point.
    QCOMPARE(Dialogs::Seams::takeFolderTitles(),
             (QList<QString>{"バックアップ・フォルダ|/tmp/start", "バックアップ・フォルダ|/home/u/バックアップ", "t|"}));
}

// The page beside the program (build tree, portable/) wins over the
// installed one, so both a portable and an installed program find theirs.
void TestShellSplit::helpPageBesideOrInstalled()
{
    const QString beside = QCoreApplication::applicationDirPath() + "/help/index.html";
    // The test creates this folder and deletes it again, so a page already there would be lost; it
    // would also hide the installed path that is looked up first.
    QVERIFY2(!QFile::exists(beside), "a help page lies beside the test already");
    const QString installed = helpPagePath();
    // Only the form of the path is checked, because the place of installation differs between
    // systems.
    QVERIFY(installed.startsWith(u'/'));
    QVERIFY(installed.endsWith(QStringLiteral("/vorpass/help/index.html")));

    QVERIFY(QDir().mkpath(QFileInfo(beside).path()));
    {
        // An empty file is enough, as only its presence counts. The inner block closes it before
        // the lookup.
        QFile page(beside);
        QVERIFY(page.open(QIODevice::WriteOnly));
    }
    const QString found = helpPagePath();
    // F1 on the settings page opens it at "#Set": the launcher gets its file address whole.
    const LaunchResult opened = openHelpPage(QStringLiteral("Set"));
    // The folder goes before the comparisons, not after. A failed one returns at once and would
    // leave the page behind, and the next run would then stop at the check above.
    QDir(QFileInfo(beside).path()).removeRecursively();
    QCOMPARE(found, beside);
    QCOMPARE(opened, LaunchResult::Started);
    QCOMPARE(launcher.calls.size(), 1);
    QCOMPARE(launcher.calls[0].kind, QStringLiteral("open"));
    // The part is added after encoding; encoded as part of the file name, its "#" would become %23
    // and no longer mark a place in the page.
    QCOMPARE(launcher.calls[0].target, QString::fromLatin1(QUrl::fromLocalFile(beside).toEncoded() + "#Set"));
}

// An application object is needed here, because applicationDirPath gives the program's folder only
// once one exists.
QTEST_MAIN(TestShellSplit)
#include "tst_shellsplit.moc"
