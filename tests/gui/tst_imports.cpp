// Moving in through the window's menu: what the report says of rows that
// went to another tab, of notes and items left out, of a Shift-JIS file and
// of a header it cannot read; and KeePassXC databases (made here by
// keepassxc-cli) opened with their password and key file.
#include <QProcess>
#include <QStandardPaths>

#include "AccountBook.h"
#include "Fixture.h"

using namespace Dialogs;

namespace {

// Imports accounts through the window's menu and checks both the report shown and what reaches the
// stored file. Databases are made once per run with keepassxc-cli, while the CSV files are
// fixtures or are written by the test itself. No dialog waits for a user: the answers are queued
// through Seams before the action is triggered, and the boxes shown are collected afterwards.
// open() gives every window the three tab names below, because the reports quote them and a
// database group named like a tab goes to that tab.
const QByteArray TabNames =
    "[TabSet]\r\nTab1=" + sjis("仕事") + "\r\nTab2=" + sjis("銀行") + "\r\nTab3=" + sjis("趣味") + "\r\n";

QString u8(const char *text) { return QString::fromUtf8(text); }
// The macro is joined to "/" by the compiler, so the build must define it as a quoted string
// literal.
QString fixture(const char *name) { return QStringLiteral(VORPASS_MANAGER_FIXTURES "/") + QLatin1String(name); }

// The one box an import showed.
Seams::ShownBox onlyBox()
{
    // Any count but one is logged and answered with an empty box, so the caller's comparison fails
    // with the count in the log instead of front() being called on an empty list.
    const QList<Seams::ShownBox> boxes = Seams::takeShownBoxes();
    if (boxes.size() != 1) {
        qWarning() << "boxes:" << boxes.size();
        return {};
    }
    return boxes.front();
}

}  // namespace

class TstImports : public QObject {
    Q_OBJECT

    QTemporaryDir m_dbDir;
    // These are filled in initTestCase() only when keepassxc-cli is found, and database() takes an
    // empty m_plainDb as the sign to skip. database_data() may read them because Qt Test runs
    // initTestCase() before any data function.
    QString m_plainDb, m_keyedDb, m_keyFile;

    // A keepassxc-cli command, its prompts answered from input.
    bool cli(const QStringList &args, const QByteArray &input)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool's settings, cache and data go to the temporary directory, so the files of
        // whoever runs the tests neither influence the result nor get changed.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QString::fromLatin1(name), m_dbDir.path());
        p.setProcessEnvironment(env);
        // The quiet option goes in right behind the command: {"mkdir", db, "Web"} runs as mkdir -q
        // db Web. args must hold at least the command, as first() needs an element.
        p.start(QStringLiteral("keepassxc-cli"), QStringList{args.first(), QStringLiteral("-q")} + args.mid(1));
        p.write(input);
        // End of input follows the queued bytes, so a prompt with no answer left meets that end
        // instead of waiting out the 60 seconds.
        p.closeWriteChannel();
        // A failed start, a timeout, a crash and a nonzero exit code all count as failure. kill()
        // and the second wait make sure that the process is over before p is destroyed.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished();
            qWarning() << args << p.readAllStandardError();
            return false;
        }
        return true;
    }

    // Groups from the root down; one entry has notes.
    bool makeDatabase(const QString &db, const QString &keyFile = {})
    {
        const QByteArray pw = "master pw\n";
        const QStringList auth = keyFile.isEmpty() ? QStringList() : QStringList{"--key-file", keyFile};
        // Puts the key file option, if there is one, between the command and its own arguments, so
        // that every later command can open the keyed database too.
        const auto cmd = [&](const char *name, const QStringList &rest) { return QStringList{name} + auth + rest; };
        const QStringList made = keyFile.isEmpty() ? QStringList() : QStringList{"--set-key-file", keyFile};
        // Creating a database asks for the new password twice, hence pw + pw. The add commands
        // read pw to open it and then a second line as the entry's own password. The chain stops
        // at the first failure, and the groups must exist before the entries inside them.
        return cli(QStringList{"db-create", "-p", "-t", "100"} + made + QStringList{db}, pw + pw)
            && cli(cmd("mkdir", {db, u8("銀行")}), pw) && cli(cmd("mkdir", {db, "Web"}), pw)
            && cli(cmd("add", {"-u", "taro", "--url", "https://bank.example.jp/login", "--notes", u8("暗証番号"), "-p", db, u8("銀行/三井住友")}),
                   pw + "s3cret\n")
            && cli(cmd("add", {"-u", "hanako@example.jp", "--url", "https://www.amazon.co.jp/", "-p", db, "Web/Amazon"}),
                   pw + "p@ss,1\n")
            && cli(cmd("add", {"-u", "root", "-p", db, u8("ルート")}), pw + "r00t\n");
    }

    // config holds bare keys and so has to come before TabNames; behind the [TabSet] header they
    // would belong to that section.
    MainWindow *open(WindowFixture &f, const QByteArray &config = {}) { return f.startOpen(config + "\r\n" + TabNames); }

    void importCsv(MainWindow *w, const QString &path)
    {
        // The answer must be queued first, because the file dialog is asked for while trigger() is
        // still running.
        Seams::pushFileAnswer(true, path);
        action(w, "importCsvAction")->trigger();
    }

private slots:
    void initTestCase()
    {
        // A missing tool is no failure here: the paths stay empty and the CSV tests still run.
        if (QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli")).isEmpty())
            return;  // the databases' tests say so
        QVERIFY(m_dbDir.isValid());
        m_plainDb = m_dbDir.filePath(QStringLiteral("plain.kdbx"));
        m_keyedDb = m_dbDir.filePath(QStringLiteral("keyed.kdbx"));
        m_keyFile = m_dbDir.filePath(QStringLiteral("key.keyx"));
        QVERIFY(makeDatabase(m_plainDb));
        QVERIFY(makeDatabase(m_keyedDb, m_keyFile));  // db-create makes the key file
    }

    void database_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("password");  // null: the prompt is called off
        QTest::addColumn<int>("keyAnswer");
        QTest::addColumn<QString>("keyFile");
        QTest::addColumn<QString>("report");  // the last box's text, up to the file's path
        // The counts follow from makeDatabase(): the root entry and Web/Amazon go to 仕事, as no tab
        // is called Web, and the entry in the group 銀行 goes to the tab of that name. Only that
        // last one has notes.
        const QString ok = u8("3件を追加しました。（「仕事」に2件、「銀行」に1件）\rメモは読み込みません（1件にありました）。");
        // The same report is expected for a wrong password, a key file too many and one left out,
        // so it does not tell which part was wrong.
        const QString wrong = u8("パスワードかキーファイルが違います。\r何も読み込みませんでした。");
        QTest::newRow("its password") << m_plainDb << "master pw" << int(Answer::No) << QString() << ok;
        QTest::newRow("a wrong password") << m_plainDb << "master" << int(Answer::No) << QString() << wrong;
        QTest::newRow("a key file it does not have") << m_plainDb << "master pw" << int(Answer::Yes) << m_keyFile << wrong;
        QTest::newRow("password and key file") << m_keyedDb << "master pw" << int(Answer::Yes) << m_keyFile << ok;
        QTest::newRow("the key file left out") << m_keyedDb << "master pw" << int(Answer::No) << QString() << wrong;
        QTest::newRow("the password called off") << m_plainDb << QString() << int(Answer::No) << QString() << QString();
        QTest::newRow("the key question called off") << m_plainDb << "master pw" << int(Answer::Cancel) << QString()
                                                     << QString();
        // A CSV file is offered as the database. The test still expects the password prompt and
        // the key question before the error box, like any other row with a report.
        QTest::newRow("not a database") << fixture("keepassxc.csv") << "master pw" << int(Answer::No) << QString()
                                        << u8("KeePassのデータベース（.kdbx）ではありません。\r何も読み込みませんでした。");
    }

    void database()
    {
        QFETCH(QString, db);
        QFETCH(QString, password);
        QFETCH(int, keyAnswer);
        QFETCH(QString, keyFile);
        QFETCH(QString, report);
        WindowFixture f;
        MainWindow *w = open(f);
        QAction *item = action(w, "importKdbxAction");
        // Stands in for opening the menu, so that whatever is updated on showing it is done before
        // the item's visibility is read.
        emit menu(w)->aboutToShow();
#ifndef VORPASS_KDBX
        QVERIFY(!item->isVisible());
        QSKIP("built without the system libraries that read a database");
#endif
        if (m_plainDb.isEmpty())
            QSKIP("keepassxc-cli is missing: scripts/deps installs it (Debian's keepassxc)");
        QVERIFY(item->isVisible());
        QCOMPARE(item->text(), u8("KeePassXCデータベースから読み込み..."));
        // The answers follow the course of the import: the database, its password, the key
        // question and, after a Yes, the key file. Both files come from file answers, so the
        // database must be pushed first. A null password stands for a cancelled prompt.
        Seams::pushFileAnswer(true, db);
        Seams::pushPasswordAnswer(!password.isNull(), password);
        Seams::pushBoxAnswer(Answer(keyAnswer));
        if (!keyFile.isEmpty())
            Seams::pushFileAnswer(true, keyFile);
        item->trigger();
        QList<Seams::ShownBox> boxes = Seams::takeShownBoxes();
        // An empty report marks a cancelled import. It may have shown the key question but no
        // result, and it must not have created the store file.
        if (report.isEmpty()) {
            QVERIFY(boxes.size() <= 1);  // the key question at most
            QVERIFY(!QFile::exists(f.sec));
            return;
        }
        QCOMPARE(Seams::takePasswordPrompts().size(), 1);
        QVERIFY(boxes.size() == 2);
        QCOMPARE(boxes[0].style, BoxStyle::askingOrCancel(BoxIcon::Question, Answer::No));
        // Only the beginning is compared, since the text goes on with the file's path, which
        // differs from run to run.
        QVERIFY2(boxes[1].text.startsWith(report), qPrintable(boxes[1].text));
        if (report.startsWith(u8("3件"))) {
            QCOMPARE(boxes[1].style, BoxStyle::message(BoxIcon::Information));
            // The section letter is the tab and the number the row. The root entry comes first
            // although it was added last, then Amazon from its group, while the entry from 銀行
            // starts the second tab at B1. Names are stored as Shift-JIS, and scrambled() gives
            // back the clear password.
            QCOMPARE(f.value(f.sec, "A1", "Name"), sjis("ルート"));
            QCOMPARE(f.scrambled(f.sec, "A1", "Pass"), QByteArray("r00t"));
            QCOMPARE(f.value(f.sec, "A2", "Name"), QByteArray("Amazon"));
            QCOMPARE(f.value(f.sec, "A2", "U_ID"), QByteArray("hanako@example.jp"));
            QCOMPARE(f.scrambled(f.sec, "A2", "Pass"), QByteArray("p@ss,1"));
            QCOMPARE(f.value(f.sec, "B1", "Name"), sjis("三井住友"));
            QCOMPARE(f.value(f.sec, "B1", "URL"), QByteArray("https://bank.example.jp/login"));
            QCOMPARE(f.scrambled(f.sec, "B1", "Pass"), QByteArray("s3cret"));
            // Nothing of it lies in clear text beside the program.
            for (const QString &name : QDir(f.dir.path()).entryList(QDir::Files))
                QVERIFY2(!WindowFixture::readFile(f.dir.filePath(name)).contains("s3cret"), qPrintable(name));
        } else {
            QCOMPARE(boxes[1].style, BoxStyle::message(BoxIcon::Error));
            QVERIFY(!QFile::exists(f.sec));
        }
    }

    void rowsPastAFullTabGoToTheNext()
    {
        WindowFixture f;
        // With Max=5 a tab takes 50 rows, as the counts below show, so of 57 rows site1 to site50
        // fill the first tab and site51 to site57 become B1 to B7.
        MainWindow *w = open(f, "Max=5,5,5\r\n");
        QByteArray csv = "name,url,username,password\n";
        for (int i = 1; i <= 57; ++i) csv += "site" + QByteArray::number(i) + ",,u,p\n";
        const QString path = f.dir.filePath(QStringLiteral("many.csv"));
        f.writeFile(path, csv);
        importCsv(w, path);
        const Seams::ShownBox box = onlyBox();
        QCOMPARE(box.style, BoxStyle::message(BoxIcon::Information));
        QCOMPARE(box.text, u8("57行を追加しました。（「仕事」に50行、「銀行」に7行）\r"
                              "「仕事」に入りきらない7行は「銀行」に入れました。"));
        QCOMPARE(gridOf(w, 1)->dataRowCount(), 50);
        QCOMPARE(gridOf(w, 2)->dataRowCount(), 7);
        QCOMPARE(f.value(f.sec, "A50", "Name"), QByteArray("site50"));
        QCOMPARE(f.value(f.sec, "B7", "Name"), QByteArray("site57"));
    }

    void theReportSaysWhatWasLeftOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("report");
        // Further sentences follow the row count only where they apply: notes dropped, items that
        // are no logins, host names used as access names, or a file read as Shift-JIS.
        QTest::newRow("Bitwarden") << fixture("bitwarden.csv")
                                   << u8("3行を追加しました。（「仕事」に1行、「銀行」に1行、「趣味」に1行）\r"
                                         "メモの列（notes）は読み込みません（1行にありました）。\r"
                                         "ログイン以外の項目（メモ、カードなど）1件は読み込みません。");
        QTest::newRow("Firefox") << fixture("firefox.csv")
                                 << u8("3行を追加しました。（「仕事」に3行）\r"
                                       "アクセス先のない3行は、URLのホスト名をアクセス先にしました。");
        QTest::newRow("Japanese Excel") << fixture("excel-sjis.csv")
                                        << u8("3行を追加しました。（「仕事」に3行）\r"
                                              "メモの列（メモ）は読み込みません（1行にありました）。\r"
                                              "Shift-JIS（CP932）のファイルとして読みました。");
    }

    void theReportSaysWhatWasLeftOut()
    {
        QFETCH(QString, file);
        QFETCH(QString, report);
        WindowFixture f;
        MainWindow *w = open(f);
        importCsv(w, file);
        // The whole text is compared here, so a sentence too many fails just like a missing one.
        QCOMPARE(onlyBox().text, report);
    }

    void aHeaderWithoutAPasswordNamesWhatItFound()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        const QString path = f.dir.filePath(QStringLiteral("x.csv"));
        // Title, Username and URL are understood under these names, so the password must be the
        // only column reported missing, while the list of columns found repeats the header as
        // written.
        f.writeFile(path, "Title,Username,URL,Comment\nx,y,z,\n");
        importCsv(w, path);
        const Seams::ShownBox box = onlyBox();
        QCOMPARE(box.style, BoxStyle::message(BoxIcon::Error));
        QVERIFY2(box.text.startsWith(u8("CSVファイルの1行目に、次の列が見つかりません:\rパスワード（Password）\r\r"
                                        "このファイルの列: Title, Username, URL, Comment\r")),
                 qPrintable(box.text));
        // A header that cannot be used stops the import before anything is stored, so the file
        // must not exist at all.
        QVERIFY(!QFile::exists(f.sec));
    }
};

QTEST_MAIN(TstImports)
#include "tst_imports.moc"
