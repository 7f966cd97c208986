// The row menu's CSV export and import: where the items are, the question
// before a clear-text file, the round trip of all three tabs into an empty
// program, the file's mode, and files that change nothing.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTabWidget>

#include <sys/stat.h>
#include <unistd.h>

#include "CsvAccounts.h"
#include "AccountBook.h"
#include "Fixture.h"

using namespace Platform;

namespace {

const QByteArray TabNames = "[TabSet]\r\nTab1=" + Sjis("仕事") + "\r\nTab2=" + Sjis("銀行, \"本店\"") +
                            "\r\nTab3=" + Sjis("趣味") + "\r\n";

mode_t ModeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

QList<QList<AccountEntry>> Lists(MainWindow *w) { return {Rows(w, 1), Rows(w, 2), Rows(w, 3)}; }

// The filled entries of a list, in order.
QList<AccountEntry> Filled(const QList<AccountEntry> &list)
{
    QList<AccountEntry> out;
    for (const AccountEntry &e : list)
        if (!e.isEmpty()) out << e;
    return out;
}

// Types a row into the settings page and saves it, as a user would.
void SaveRow(MainWindow *w, int tab, int row, const AccountEntry &entry)
{
    Tabs(w)->setCurrentIndex(tab - 1);
    Grid(w, tab)->SetRow(row);
    Tabs(w)->setCurrentIndex(MainWindow::TabCount);
    const char *const fields[] = {"accessEdit", "userIdEdit", "passwordEdit", "urlEdit"};
    for (int k = 0; k < AccountEntry::FieldCount; ++k) Edit(w, fields[k])->SetBytes(entry.field(k));
    Button(w, "saveButton")->click();
}

}  // namespace

class TstCsv : public QObject {
    Q_OBJECT

    // An open account view with the tab names above.
    MainWindow *Open(TWindowFixture &f) { return f.StartOpen("\r\n" + TabNames); }

private slots:
    // 終了 stays the last item; the CSV items come above it between separators.
    void itemsAboveExitInTheAccountViewOnly()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        const QList<QAction *> items = Menu(w)->actions();
        QVERIFY(items.size() >= 6);
        QCOMPARE(items.at(items.size() - 6), Action(w, "helpAction"));
        QVERIFY(items.at(items.size() - 5)->isSeparator());
        QCOMPARE(items.at(items.size() - 4)->text(), QString::fromUtf8("CSVへ書き出し..."));
        QCOMPARE(items.at(items.size() - 3)->text(), QString::fromUtf8("CSVから読み込み..."));
        QVERIFY(items.at(items.size() - 2)->isSeparator());
        QCOMPARE(items.last(), Action(w, "exitAction"));
        emit Menu(w)->aboutToShow();
        for (QAction *a : items.mid(items.size() - 5)) QVERIFY(a->isVisible());

        // The settings page takes the whole menu off the window.
        Tabs(w)->setCurrentIndex(3);
        QVERIFY(!Menu(w)->isActive());
        QVERIFY(!w->actions().contains(Action(w, "exportCsvAction")));
        QVERIFY(!w->actions().contains(Action(w, "importCsvAction")));
        Tabs(w)->setCurrentIndex(0);
        QVERIFY(Menu(w)->isActive());
    }

    void loginViewHidesThemAndExportsNothing()
    {
        TWindowFixture f;
        MainWindow *w = f.Start();  // a first start: the login view asks for a password
        QVERIFY(!w->accountViewOpen());
        emit Menu(w)->aboutToShow();
        QVERIFY(!Action(w, "exportCsvAction")->isVisible());
        QVERIFY(!Action(w, "importCsvAction")->isVisible());
        QVERIFY(!Action(w, "transferSeparator")->isVisible());
        // Help and 終了 follow each other as in the designed menu.
        QStringList shown;
        for (QAction *a : Menu(w)->actions())
            if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(shown.mid(shown.size() - 2), (QStringList{QStringLiteral("helpAction"), QStringLiteral("exitAction")}));
        Seams::PushBoxAnswer(IDYES);
        Action(w, "exportCsvAction")->trigger();
        Action(w, "importCsvAction")->trigger();
        QVERIFY(Seams::TakeShownBoxes().isEmpty());
        QVERIFY(Seams::TakeFileTitles().isEmpty());
    }

    void exportAsksFirstWithNoAsDefault()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        Action(w, "exportCsvAction")->trigger();  // the seam answers No, the default
        const auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        QVERIFY(boxes[0].Text.contains(QString::fromUtf8("暗号化されずに")));
        // Passwords are written exactly, so a spreadsheet may take some for formulas.
        QVERIFY(boxes[0].Text.contains(QString::fromUtf8("数式")));
        QCOMPARE(boxes[0].Caption, QString::fromUtf8(MainWindow::Caption));
        QVERIFY(Seams::TakeFileTitles().isEmpty());  // no save dialog after No
    }

    // Before an existing file is replaced the program asks, naming the file
    // that a link leads to; a link of another user is never written through.
    void exportAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("a file, No") << "file" << int(IDNO) << false;
        QTest::newRow("a file, Yes") << "file" << int(IDYES) << true;
        QTest::newRow("the user's link, No") << "link" << int(IDNO) << false;
        QTest::newRow("the user's link, Yes") << "link" << int(IDYES) << true;
        QTest::newRow("another user's link, Yes") << "foreign link" << int(IDYES) << false;
    }
    void exportAsksBeforeReplacing()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QFETCH(bool, written);
        if (kind == QLatin1String("foreign link") && ::geteuid() != 0)
            QSKIP("giving a link to another user needs root");
        TWindowFixture f;
        MainWindow *w = Open(f);
        const QString notes = f.Dir.filePath(QStringLiteral("notes.txt"));
        const QByteArray old("my notes\n");
        f.WriteFile(notes, old);
        QString chosen = notes;
        if (kind != QLatin1String("file")) {
            chosen = f.Dir.filePath(QStringLiteral("export.csv"));
            QVERIFY(QFile::link(notes, chosen));
            if (kind == QLatin1String("foreign link"))
                QCOMPARE(::lchown(QFile::encodeName(chosen).constData(), 65534, 65534), 0);
        }
        Seams::PushBoxAnswer(IDYES);
        Seams::PushFileAnswer(true, chosen);
        Seams::PushBoxAnswer(answer);
        Action(w, "exportCsvAction")->trigger();
        const auto boxes = Seams::TakeShownBoxes();
        QVERIFY(boxes.size() >= 2);
        QCOMPARE(boxes[1].Flags, unsigned(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
        QVERIFY2(boxes[1].Text.contains(chosen), qPrintable(boxes[1].Text));
        if (kind != QLatin1String("file"))
            QVERIFY2(boxes[1].Text.contains(notes), qPrintable(boxes[1].Text));  // the real target
        QCOMPARE(TWindowFixture::ReadFile(notes) != old, written);
        if (kind == QLatin1String("foreign link")) {
            // Refused with a box that says why.
            QCOMPARE(boxes.size(), 3);
            QCOMPARE(boxes[2].Flags, unsigned(MB_ICONERROR));
            QVERIFY2(boxes[2].Text.contains(QString::fromUtf8("ほかのユーザー")), qPrintable(boxes[2].Text));
        }
        if (answer == IDNO) QCOMPARE(boxes.size(), 2);
        QVERIFY(kind == QLatin1String("file") || QFileInfo(chosen).isSymLink());
    }

    // Both file pickers open in the home folder first, then in the folder
    // of the CSV file picked last, by either of them.
    void pickersOpenWhereTheLastFileWas()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        const QString first = f.Dir.filePath(QStringLiteral("out/mine.csv"));
        const QString second = f.Dir.filePath(QStringLiteral("in/theirs.csv"));
        QVERIFY(QDir().mkpath(QFileInfo(first).path()));
        QVERIFY(QDir().mkpath(QFileInfo(second).path()));

        Seams::PushBoxAnswer(IDYES);
        Seams::PushFileAnswer(true, first);
        Action(w, "exportCsvAction")->trigger();
        Seams::PushFileAnswer(false);
        Action(w, "importCsvAction")->trigger();
        Seams::PushFileAnswer(true, second);  // not there: a read error, but the folder was chosen
        Action(w, "importCsvAction")->trigger();
        Seams::PushBoxAnswer(IDYES);
        Seams::PushFileAnswer(false);
        Action(w, "exportCsvAction")->trigger();
        QCOMPARE(Seams::TakeFileTitles(),
                 (QStringList{U("CSVへ書き出し|") + QDir::home().filePath(QStringLiteral("vorpass.csv")),
                              U("CSVから読み込み|") + QFileInfo(first).absolutePath(),
                              U("CSVから読み込み|") + QFileInfo(first).absolutePath(),
                              U("CSVへ書き出し|") + QFileInfo(second).absolutePath() + QStringLiteral("/vorpass.csv")}));
        Seams::TakeShownBoxes();
    }

    void roundTripOfAllThreeTabs()
    {
        TWindowFixture from;
        MainWindow *w = Open(from);
        // As typed on the settings page: a spaces-only password lives in the list.
        SaveRow(w, 1, 1, AccountEntry{Sjis("銀行　本店"), Sjis("山田"), "pw,1", "https://bank.example/?a=1,b=2"});
        SaveRow(w, 1, 2, AccountEntry{"a,b", "say \"hi\"", "   ", ""});
        SaveRow(w, 2, 1, AccountEntry{Sjis("メール"), "me@example.com", "\"\"", ""});
        SaveRow(w, 2, 2, AccountEntry{Sjis("〜ー−"), " x ", "y", "z"});
        SaveRow(w, 3, 2, AccountEntry{Sjis("ゲーム"), "", "  ", ""});
        QCOMPARE(Rows(w, 1).at(1), (AccountEntry{"a,b", "say \"hi\"", "   ", ""}));
        const QString csv = from.Dir.filePath(QStringLiteral("out/vorpass.csv"));
        QVERIFY(QDir().mkpath(QFileInfo(csv).path()));

        Seams::PushBoxAnswer(IDYES);
        Seams::PushFileAnswer(true, csv);
        Action(w, "exportCsvAction")->trigger();
        QCOMPARE(Seams::TakeFileTitles(),
                 QStringList{QString::fromUtf8("CSVへ書き出し|") + QDir::home().filePath(QStringLiteral("vorpass.csv"))});
        auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].Flags, unsigned(MB_ICONINFORMATION));
        QVERIFY2(boxes[1].Text.startsWith(QString::fromUtf8("5行を書き出しました。")), qPrintable(boxes[1].Text));
        QVERIFY(boxes[1].Text.endsWith(csv));
        QCOMPARE(ModeOf(csv), mode_t(0600));
        const QByteArray text = TWindowFixture::ReadFile(csv);
        QVERIFY(text.startsWith("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n"));
        QVERIFY(text.contains("\"a,b\",\"say \"\"hi\"\"\",\"   \""));

        TWindowFixture to;
        MainWindow *v = Open(to);
        Tabs(v)->setCurrentIndex(2);  // rows without a known group would come here
        Seams::PushFileAnswer(true, csv);
        Action(v, "importCsvAction")->trigger();
        boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Flags, unsigned(MB_ICONINFORMATION));
        QCOMPARE(boxes[0].Text, QString::fromUtf8("5行を追加しました。（「仕事」に2行、「銀行, \"本店\"」に2行、「趣味」に1行）"));
        for (int t = 0; t < 3; ++t) QCOMPARE(Filled(Lists(v)[t]), Filled(Lists(w)[t]));

        // The account file holds the rows already, as after a Save.
        QCOMPARE(to.Value(to.Sec, "A1", "Name"), Sjis("銀行　本店"));
        QCOMPARE(to.Scrambled(to.Sec, "A1", "Pass"), QByteArray("pw,1"));
        QCOMPARE(to.Value(to.Sec, "B2", "Name"), Sjis("〜ー−"));
        QCOMPARE(to.Value(to.Sec, "C1", "Name"), Sjis("ゲーム"));
        QCOMPARE(to.Value(to.Sec, "A2", "Pass"), QByteArray("<none>"));  // spaces only: not written
    }

    void importGrowsTheGridToShowTheRows()
    {
        TWindowFixture f;
        MainWindow *w = f.StartOpen("Max=3,3,3\r\n\r\n" + TabNames);
        const QString csv = f.Dir.filePath(QStringLiteral("in.csv"));
        QByteArray text = "name,url,username,password\r\n";
        for (int i = 1; i <= 7; ++i) text += "site" + QByteArray::number(i) + ",,u,p\r\n";
        f.WriteFile(csv, text);
        Seams::PushFileAnswer(true, csv);
        Action(w, "importCsvAction")->trigger();
        QCOMPARE(Grid(w, 1)->RowCount(), 8);
        QCOMPARE(Spin(w, "rowCountSpin1")->Value(), 7);
        QCOMPARE(Grid(w, 2)->RowCount(), 4);
        QCOMPARE(Grid(w, 1)->model()->index(6, 1).data().toString(), QStringLiteral("site7"));
        QCOMPARE(f.Value(f.Sec, "A7", "Name"), QByteArray("site7"));
    }

    void importAfterRowCommandsWritesTheListsAsTheyAre()
    {
        TWindowFixture f;
        {
            auto store = SectionStore::Create(f.Sec);
            QList<AccountEntry> l = {AccountEntry{"one", "", "", ""}, AccountEntry{"two", "", "", ""}};
            for (int r = 1; r <= 2; ++r) StoreAccountRow(*store, 0, l, r);
        }
        MainWindow *w = Open(f);
        Grid(w, 1)->SetRow(1);
        Seams::PushBoxAnswer(IDYES);
        Action(w, "deleteRowAction")->trigger();  // "two" moves up to row 1, in memory only
        QVERIFY(w->hasUnsavedRows());
        const QString csv = f.Dir.filePath(QStringLiteral("in.csv"));
        f.WriteFile(csv, "name,url,username,password\nnew,,,\n");
        Seams::PushFileAnswer(true, csv);
        Action(w, "importCsvAction")->trigger();
        QCOMPARE(f.Value(f.Sec, "A1", "Name"), QByteArray("two"));
        QCOMPARE(f.Value(f.Sec, "A2", "Name"), QByteArray("new"));
    }

    void refusedRowsAreListedWithLineAndReason()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        const QString csv = f.Dir.filePath(QStringLiteral("in.csv"));
        f.WriteFile(csv, "name,url,username,password\nok,,,\n" + QString::fromUtf8("😀,,,\n").toUtf8() +
                             "long,,,12345678901234567890123456789\n");
        Seams::PushFileAnswer(true, csv);
        Action(w, "importCsvAction")->trigger();
        const auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Flags, unsigned(MB_ICONWARNING));
        QVERIFY(boxes[0].Text.startsWith(QString::fromUtf8("1行を追加しました。")));
        QVERIFY(boxes[0].Text.contains(QString::fromUtf8("次の2行は追加しませんでした:")));
        QVERIFY(boxes[0].Text.contains(QString::fromUtf8("3行目: 「😀」")));
        QVERIFY(boxes[0].Text.contains(QString::fromUtf8("4行目: パスワードが28バイトを超えています")));
    }

    void filesThatChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");  // a file this large, of zeros, when not 0
        QTest::addColumn<QString>("says");
        QTest::newRow("no header") << QByteArray("Google,https://g.example/,me,pw\n") << qint64(0)
                                   << QString::fromUtf8("Title（または name）、Username、Password、URL");
        QTest::newRow("not utf-8") << QByteArray("name,url,username,password\n\x8b\xe2,,,\n") << qint64(0)
                                   << QString::fromUtf8("UTF-8ではありません（2行目）");
        QTest::newRow("too large") << QByteArray() << qint64(MaxCsvFileBytes + 1)
                                   << QString::fromUtf8("大きすぎます（16 MBまで）");
        QTest::newRow("missing") << QByteArray("<none>") << qint64(0) << QString::fromUtf8("読み込めません");
    }
    void filesThatChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, says);
        TWindowFixture f;
        {
            auto store = SectionStore::Create(f.Sec);
            QList<AccountEntry> l = {AccountEntry{"one", "", "p", ""}};
            StoreAccountRow(*store, 0, l, 1);
        }
        MainWindow *w = Open(f);
        const QByteArray sec = TWindowFixture::ReadFile(f.Sec);
        const QList<QList<AccountEntry>> before = Lists(w);
        const QString csv = f.Dir.filePath(QStringLiteral("in.csv"));
        if (bytes != "<none>") {
            f.WriteFile(csv, bytes);
            if (size) QVERIFY(QFile::resize(csv, size));
        }
        Seams::PushFileAnswer(true, csv);
        Action(w, "importCsvAction")->trigger();
        const auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].Flags, unsigned(MB_ICONERROR));
        QVERIFY2(boxes[0].Text.contains(says), qPrintable(boxes[0].Text));
        QVERIFY(boxes[0].Text.endsWith(csv));
        QCOMPARE(Lists(w), before);
        QCOMPARE(TWindowFixture::ReadFile(f.Sec), sec);
    }

    void exportFailureNamesThePath()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        const QString csv = f.Dir.filePath(QStringLiteral("no/such/folder/vorpass.csv"));
        Seams::PushBoxAnswer(IDYES);
        Seams::PushFileAnswer(true, csv);
        Action(w, "exportCsvAction")->trigger();
        const auto boxes = Seams::TakeShownBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].Flags, unsigned(MB_ICONERROR));
        QVERIFY(boxes[1].Text.startsWith(QString::fromUtf8("CSVファイルを書き込めません")));
        QVERIFY(boxes[1].Text.endsWith(csv));
        QVERIFY(!QFile::exists(csv));
    }

    void cancelledDialogsDoNothing()
    {
        TWindowFixture f;
        MainWindow *w = Open(f);
        Seams::PushBoxAnswer(IDYES);
        Action(w, "exportCsvAction")->trigger();  // the seam cancels the save dialog
        Action(w, "importCsvAction")->trigger();  // and the open dialog
        QCOMPARE(Seams::TakeShownBoxes().size(), 1);  // the question only
        QCOMPARE(Seams::TakeFileTitles().size(), 2);
    }
};

QTEST_MAIN(TstCsv)
#include "tst_csv.moc"
