// The row menu's CSV export and import: where the items are, the question
// before a clear-text file, the round trip of all tabs into an empty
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

using namespace Dialogs;

namespace {

// The names double as group names in the exported CSV. The second holds a comma and quotes, so the
// round trip fails if the Group column is not quoted properly.
const QByteArray TabNames = "[TabSet]\r\nTab1=" + sjis("仕事") + "\r\nTab2=" + sjis("銀行, \"本店\"") +
                            "\r\nTab3=" + sjis("趣味") + "\r\n";

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // The mask keeps the permission bits and drops the file type. A failed stat gives all bits
    // set, which no masked mode can equal, so a missing file never passes for one with the right
    // mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

QList<QList<AccountEntry>> lists(MainWindow *w)
{
    QList<QList<AccountEntry>> out;
    // Tabs count from 1 for rowsOf() and from 0 in the result, so out[0] is the first tab.
    for (int t = 1; t <= AccountBook::TabCount; ++t)
        out << rowsOf(w, t);
    return out;
}

// The filled entries of a list, in order.
QList<AccountEntry> filled(const QList<AccountEntry> &list)
{
    // Leaving out the empty entries lets lists of different lengths be compared, as the grids end
    // in a new row and an import closes gaps. The order of the rest still counts.
    QList<AccountEntry> out;
    for (const AccountEntry &e : list)
        if (!e.isEmpty()) out << e;
    return out;
}

// Types a row into the settings page and saves it, as a user would.
void saveRow(MainWindow *w, int tab, int row, const AccountEntry &entry)
{
    // The order matters: the tab and its row are chosen first, because the settings page works on
    // what is current when it opens.
    Tabs(w)->setCurrentIndex(tab - 1);
    gridOf(w, tab)->setCurrentRow(row);
    Tabs(w)->setCurrentIndex(AccountBook::TabCount);
    // Empty fields are set too, so nothing that the page showed for the row before is saved along
    // with the new entry. The texts go in as bytes, the form in which an entry keeps them.
    for (const AccountFieldInfo &info : AccountFields) edit(w, info.editName)->setBytes(entry.field(info.field));
    button(w, "saveButton")->click();
}

}  // namespace

// No real dialog appears here. A test queues its answers with the Seams push functions, triggers
// the menu action, and then takes the recorded boxes and file dialog titles to see what was asked
// and in which order. Taking them also empties the record, so a second export or import in the
// same test is judged on its own.
class TstCsv : public QObject {
    Q_OBJECT

    // An open account view with the tab names above.
    MainWindow *open(WindowFixture &f) { return f.startOpen("\r\n" + TabNames); }

private slots:
    // 終了 stays the last item; the CSV items come above it between separators.
    void itemsAboveExitInTheAccountViewOnly()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        const QList<QAction *> items = menu(w)->actions();
        // Checked first because the places below are counted back from the end of the menu, which
        // leaves room for other items above them.
        QVERIFY(items.size() >= 7);
        QCOMPARE(items.at(items.size() - 7), action(w, "helpAction"));
        QVERIFY(items.at(items.size() - 6)->isSeparator());
        QCOMPARE(items.at(items.size() - 5)->text(), QString::fromUtf8("CSVへ書き出し..."));
        QCOMPARE(items.at(items.size() - 4)->text(), QString::fromUtf8("CSVから読み込み..."));
        QCOMPARE(items.at(items.size() - 3), action(w, "importKdbxAction"));
        QVERIFY(items.at(items.size() - 2)->isSeparator());
        QCOMPARE(items.last(), action(w, "exitAction"));
        // The program sets what is visible when the menu is about to show. Emitting the signal
        // does that without opening the menu, which would wait for the user.
        emit menu(w)->aboutToShow();
#ifdef VORPASS_KDBX
        const bool databases = true;
#else
        const bool databases = false;  // no system libraries to read one with: hidden
#endif
        // The last six are the separator below the help item up to the exit item. All must be
        // visible, except that the database import depends on how the program was built.
        for (QAction *a : items.mid(items.size() - 6))
            QCOMPARE(a->isVisible(), a != action(w, "importKdbxAction") || databases);

        // The settings page takes the whole menu off the window.
        openSettingsPage(w);
        // The menu is switched off and its actions are also gone from the window, so neither a
        // right click nor a shortcut reaches them from this page. Going back to an account tab
        // brings the menu back.
        QVERIFY(!menu(w)->isActive());
        QVERIFY(!w->actions().contains(action(w, "exportCsvAction")));
        QVERIFY(!w->actions().contains(action(w, "importCsvAction")));
        Tabs(w)->setCurrentIndex(0);
        QVERIFY(menu(w)->isActive());
    }

    void loginViewHidesThemAndExportsNothing()
    {
        WindowFixture f;
        MainWindow *w = f.start();  // a first start: the login view asks for a password
        QVERIFY(!w->accountViewOpen());
        emit menu(w)->aboutToShow();
        QVERIFY(!action(w, "exportCsvAction")->isVisible());
        QVERIFY(!action(w, "importCsvAction")->isVisible());
        QVERIFY(!action(w, "importKdbxAction")->isVisible());
        QVERIFY(!action(w, "transferSeparator")->isVisible());
        // Help and 終了 follow each other as in the designed menu.
        QStringList shown;
        // Separators have no telling name, so they are noted as "-". One left visible between the
        // last two items would show up in the comparison.
        for (QAction *a : menu(w)->actions())
            if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(shown.mid(shown.size() - 2), (QStringList{QStringLiteral("helpAction"), QStringLiteral("exitAction")}));
        // With a Yes waiting, an export that did start would get past its question and reach the
        // file dialog. The empty records below then show that it was not merely stopped by the
        // default No.
        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        action(w, "exportCsvAction")->trigger();
        action(w, "importCsvAction")->trigger();
        QVERIFY(Seams::takeShownBoxes().isEmpty());
        QVERIFY(Seams::takeFileTitles().isEmpty());
    }

    void exportAsksFirstWithNoAsDefault()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        action(w, "exportCsvAction")->trigger();  // the seam answers No, the default
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        // The style holds the icon and the default button, so this also fails if Yes became the
        // default.
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::asking(Dialogs::BoxIcon::Question, Dialogs::Answer::No));
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("暗号化されずに")));
        // Passwords are written exactly, so a spreadsheet may take some for formulas.
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("数式")));
        QCOMPARE(boxes[0].caption, QString::fromUtf8(MainWindow::caption));
        QVERIFY(Seams::takeFileTitles().isEmpty());  // no save dialog after No
    }

    // Before an existing file is replaced the program asks, naming the file
    // that a link leads to; a link of another user is never written through.
    void exportAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("a file, No") << "file" << Dialogs::Answer::No << false;
        QTest::newRow("a file, Yes") << "file" << Dialogs::Answer::Yes << true;
        QTest::newRow("the user's link, No") << "link" << Dialogs::Answer::No << false;
        QTest::newRow("the user's link, Yes") << "link" << Dialogs::Answer::Yes << true;
        // Here Yes is answered and still nothing may be written: who owns the link decides, not
        // the answer.
        QTest::newRow("another user's link, Yes") << "foreign link" << Dialogs::Answer::Yes << false;
    }
    void exportAsksBeforeReplacing()
    {
        QFETCH(QString, kind);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, written);
        // Only root may give a file away, so without that right the case is skipped and not
        // counted as failed.
        if (kind == QLatin1String("foreign link") && ::geteuid() != 0)
            QSKIP("giving a link to another user needs root");
        WindowFixture f;
        MainWindow *w = open(f);
        const QString notes = f.dir.filePath(QStringLiteral("notes.txt"));
        const QByteArray old("my notes\n");
        f.writeFile(notes, old);
        QString chosen = notes;
        if (kind != QLatin1String("file")) {
            chosen = f.dir.filePath(QStringLiteral("export.csv"));
            // The first name is the target and the second the link: export.csv leads to notes.txt.
            QVERIFY(QFile::link(notes, chosen));
            if (kind == QLatin1String("foreign link"))
                QCOMPARE(::lchown(QFile::encodeName(chosen).constData(), 65534, 65534), 0);
        }
        // Box answers are used up in the order they were queued: the Yes goes to the clear-text
        // question, the other one to the question about replacing. The file answer is taken
        // between the two.
        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        Seams::pushFileAnswer(true, chosen);
        Seams::pushBoxAnswer(answer);
        action(w, "exportCsvAction")->trigger();
        const auto boxes = Seams::takeShownBoxes();
        // Makes sure there is a second box before it is looked at. The exact number depends on the
        // case and is checked further down.
        QVERIFY(boxes.size() >= 2);
        QCOMPARE(boxes[1].style, Dialogs::BoxStyle::asking(Dialogs::BoxIcon::Warning, Dialogs::Answer::No));
        QVERIFY2(boxes[1].text.contains(chosen), qPrintable(boxes[1].text));
        if (kind != QLatin1String("file"))
            QVERIFY2(boxes[1].text.contains(notes), qPrintable(boxes[1].text));  // the real target
        // The contents of the real file are compared, also when a link was chosen: they must have
        // changed exactly in the cases that expect it.
        QCOMPARE(WindowFixture::readFile(notes) != old, written);
        if (kind == QLatin1String("foreign link")) {
            // Refused with a box that says why.
            QCOMPARE(boxes.size(), 3);
            QCOMPARE(boxes[2].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
            QVERIFY2(boxes[2].text.contains(QString::fromUtf8("ほかのユーザー")), qPrintable(boxes[2].text));
        }
        if (answer == Dialogs::Answer::No) QCOMPARE(boxes.size(), 2);
        // After an export through a link the link is still there. The program writes to the target
        // and does not put a plain file in the link's place.
        QVERIFY(kind == QLatin1String("file") || QFileInfo(chosen).isSymLink());
    }

    // Both file pickers open in the home folder first, then in the folder
    // of the CSV file picked last, by either of them.
    void pickersOpenWhereTheLastFileWas()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        const QString first = f.dir.filePath(QStringLiteral("out/mine.csv"));
        const QString second = f.dir.filePath(QStringLiteral("in/theirs.csv"));
        // Only the folders are made. The first file comes from the export; the second stays
        // missing on purpose.
        QVERIFY(QDir().mkpath(QFileInfo(first).path()));
        QVERIFY(QDir().mkpath(QFileInfo(second).path()));

        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        Seams::pushFileAnswer(true, first);
        action(w, "exportCsvAction")->trigger();
        // This import opens in the export's folder and is cancelled. The next one opens there
        // again, which shows that a cancelled dialog does not change the remembered folder.
        Seams::pushFileAnswer(false);
        action(w, "importCsvAction")->trigger();
        Seams::pushFileAnswer(true, second);  // not there: a read error, but the folder was chosen
        action(w, "importCsvAction")->trigger();
        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        Seams::pushFileAnswer(false);
        action(w, "exportCsvAction")->trigger();
        // Each record is the dialog's title, a bar and the path it opened with. An export suggests
        // a file name in the folder, an import gets the folder alone, so the paths end differently
        // for the same folder.
        QCOMPARE(Seams::takeFileTitles(),
                 (QStringList{U("CSVへ書き出し|") + QDir::home().filePath(QStringLiteral("vorpass.csv")),
                              U("CSVから読み込み|") + QFileInfo(first).absolutePath(),
                              U("CSVから読み込み|") + QFileInfo(first).absolutePath(),
                              U("CSVへ書き出し|") + QFileInfo(second).absolutePath() + QStringLiteral("/vorpass.csv")}));
        // Takes the questions, results and read errors of these four calls off the record; they
        // are not what this test is about.
        Seams::takeShownBoxes();
    }

    // The folder picked last is where the pickers open in the next run too;
    // once it is gone they open in the home folder, as on the first use.
    void pickersOpenWhereTheLastFileWasInAnEarlierRun()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // The space and the Japanese letters check that the folder's name survives being written
        // to the configuration file in the code page and read back.
        const QString folder = f.dir.filePath(QStringLiteral("CSV ファイル"));
        QVERIFY(QDir().mkpath(folder));
        Seams::pushFileAnswer(true, folder + QStringLiteral("/theirs.csv"));  // not there: a read error, but the folder was chosen
        action(w, "importCsvAction")->trigger();
        // Drops the title of the first run, so that the comparison after the restart sees a single
        // one.
        Seams::takeFileTitles();
        f.close();
        QCOMPARE(Platform::fromCodePage(f.value(f.ini, "Config", "CsvDir")), QFileInfo(folder).absoluteFilePath());

        w = f.start();
        QVERIFY(w->accountViewOpen());
        // Cancelled, since only the place where the dialog opens matters. The folder from the
        // earlier run stays remembered.
        Seams::pushFileAnswer(false);
        action(w, "importCsvAction")->trigger();
        QCOMPARE(Seams::takeFileTitles(), QStringList{U("CSVから読み込み|") + QFileInfo(folder).absoluteFilePath()});
        f.close();

        QVERIFY(QDir(folder).removeRecursively());
        w = f.start();
        Seams::pushFileAnswer(false);
        action(w, "importCsvAction")->trigger();
        QCOMPARE(Seams::takeFileTitles(), QStringList{U("CSVから読み込み|") + QDir::homePath()});
        f.close();
        // Still the folder the user picked, should it come back.
        QCOMPARE(Platform::fromCodePage(f.value(f.ini, "Config", "CsvDir")), QFileInfo(folder).absoluteFilePath());
        Seams::takeShownBoxes();
    }

    void roundTripOfAllTabs()
    {
        WindowFixture from;
        MainWindow *w = open(from);
        // As typed on the settings page: a spaces-only password lives in the list.
        saveRow(w, 1, 1, AccountEntry{sjis("銀行　本店"), sjis("山田"), "pw,1", "https://bank.example/?a=1,b=2"});
        saveRow(w, 1, 2, AccountEntry{"a,b", "say \"hi\"", "   ", ""});
        saveRow(w, 2, 1, AccountEntry{sjis("メール"), "me@example.com", "\"\"", ""});
        // The wave dash and the minus sign are mapped to different Unicode characters by different
        // Shift-JIS tables, so they must come back as the same bytes. The spaces around x must not
        // be trimmed.
        saveRow(w, 2, 2, AccountEntry{sjis("〜ー−"), " x ", "y", "z"});
        // Row 1 of this tab stays empty. The export leaves the gap out, so the entry arrives in
        // row 1 of the other program, as the "C1" check below shows.
        saveRow(w, 3, 2, AccountEntry{sjis("ゲーム"), "", "  ", ""});
        QCOMPARE(rowsOf(w, 1).at(1), (AccountEntry{"a,b", "say \"hi\"", "   ", ""}));
        const QString csv = from.dir.filePath(QStringLiteral("out/vorpass.csv"));
        QVERIFY(QDir().mkpath(QFileInfo(csv).path()));

        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        Seams::pushFileAnswer(true, csv);
        action(w, "exportCsvAction")->trigger();
        QCOMPARE(Seams::takeFileTitles(),
                 QStringList{QString::fromUtf8("CSVへ書き出し|") + QDir::home().filePath(QStringLiteral("vorpass.csv"))});
        auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Information));
        // Two rows each from the first two tabs and one from the third; the empty rows are not
        // counted.
        QVERIFY2(boxes[1].text.startsWith(QString::fromUtf8("5行を書き出しました。")), qPrintable(boxes[1].text));
        QVERIFY(boxes[1].text.endsWith(csv));
        // The file holds passwords in clear text, so nobody but its owner may read it.
        QCOMPARE(modeOf(csv), mode_t(0600));
        const QByteArray text = WindowFixture::readFile(csv);
        QVERIFY(text.startsWith("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n"));
        // Inside a quoted field a quote is written twice, so say "hi" becomes "say ""hi""". The
        // three spaces stay as they are.
        QVERIFY(text.contains("\"a,b\",\"say \"\"hi\"\"\",\"   \""));

        WindowFixture to;
        MainWindow *v = open(to);
        Tabs(v)->setCurrentIndex(2);  // rows without a known group would come here
        Seams::pushFileAnswer(true, csv);
        action(v, "importCsvAction")->trigger();
        boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Information));
        QCOMPARE(boxes[0].text, QString::fromUtf8("5行を追加しました。（「仕事」に2行、「銀行, \"本店\"」に2行、「趣味」に1行）"));
        // Both windows are still open, so the lists in memory are compared, spaces-only passwords
        // included.
        for (int t = 0; t < AccountBook::TabCount; ++t) QCOMPARE(filled(lists(v)[t]), filled(lists(w)[t]));

        // The account file holds the rows already, as after a Save.
        QCOMPARE(to.value(to.sec, "A1", "Name"), sjis("銀行　本店"));
        QCOMPARE(to.scrambled(to.sec, "A1", "Pass"), QByteArray("pw,1"));
        QCOMPARE(to.value(to.sec, "B2", "Name"), sjis("〜ー−"));
        QCOMPARE(to.value(to.sec, "C1", "Name"), sjis("ゲーム"));
        QCOMPARE(to.value(to.sec, "A2", "Pass"), QByteArray("<none>"));  // spaces only: not written
    }

    void importGrowsTheGridToShowTheRows()
    {
        WindowFixture f;
        // Three rows per tab is less than the seven rows that come in, so the grid has to grow,
        // and only on the tab that receives them.
        MainWindow *w = f.startOpen("Max=3,3,3\r\n\r\n" + TabNames);
        const QString csv = f.dir.filePath(QStringLiteral("in.csv"));
        QByteArray text = "name,url,username,password\r\n";
        for (int i = 1; i <= 7; ++i) text += "site" + QByteArray::number(i) + ",,u,p\r\n";
        f.writeFile(csv, text);
        Seams::pushFileAnswer(true, csv);
        action(w, "importCsvAction")->trigger();
        QCOMPARE(gridOf(w, 1)->dataRowCount(), 7);
        openSettingsPage(w);
        // The row count on the settings page has to follow the grid, or the two would disagree
        // about how many rows the tab has.
        QCOMPARE(spinNamed(w, "rowCountSpin1")->value(), 7);
        QCOMPARE(gridOf(w, 2)->dataRowCount(), 3);
        // The model counts rows from 0, so index 6 is the seventh row. Column 1 is the name.
        QCOMPARE(gridOf(w, 1)->model()->index(6, 1).data().toString(), QStringLiteral("site7"));
        QCOMPARE(f.value(f.sec, "A7", "Name"), QByteArray("site7"));
    }

    void importAfterRowCommandsWritesTheListsAsTheyAre()
    {
        WindowFixture f;
        {
            auto store = SectionStore::create(f.sec);
            QList<AccountEntry> l = {AccountEntry{"one", "", "", ""}, AccountEntry{"two", "", "", ""}};
            // The tab counts from 0 here and the row from 1, so these become sections A1 and A2.
            for (int r = 1; r <= 2; ++r) storeAccountRow(*store, 0, l, r);
        }
        MainWindow *w = open(f);
        gridOf(w, 1)->setCurrentRow(1);
        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        action(w, "deleteRowAction")->trigger();  // "two" moves up to row 1, in memory only
        QVERIFY(w->hasUnsavedRows());
        const QString csv = f.dir.filePath(QStringLiteral("in.csv"));
        f.writeFile(csv, "name,url,username,password\nnew,,,\n");
        Seams::pushFileAnswer(true, csv);
        action(w, "importCsvAction")->trigger();
        // The file still had "one" in A1 and "two" in A2 when the import began. Writing just the
        // new row to A2 would have kept the deleted "one" and lost "two", so the import has to
        // write the whole list.
        QCOMPARE(f.value(f.sec, "A1", "Name"), QByteArray("two"));
        QCOMPARE(f.value(f.sec, "A2", "Name"), QByteArray("new"));
    }

    void refusedRowsAreListedWithLineAndReason()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        const QString csv = f.dir.filePath(QStringLiteral("in.csv"));
        f.writeFile(csv, "name,url,username,password\nok,,,\n" + QString::fromUtf8("😀,,,\n").toUtf8() +
                             "long,,,12345678901234567890123456789\n");
        Seams::pushFileAnswer(true, csv);
        action(w, "importCsvAction")->trigger();
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        // A warning and not an error, because one of the three rows was added.
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Warning));
        QVERIFY(boxes[0].text.startsWith(QString::fromUtf8("1行を追加しました。")));
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("次の2行は追加しませんでした:")));
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("3行目: 「😀」")));
        QVERIFY(boxes[0].text.contains(QString::fromUtf8("4行目: パスワードが28バイトを超えています")));
    }

    void filesThatChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");  // a file this large, of zeros, when not 0
        QTest::addColumn<QString>("says");
        // Without a header the first line is taken for the column names, and the message lists
        // them so that the user can see what is wrong.
        QTest::newRow("no header") << QByteArray("Google,https://g.example/,me,pw\n") << qint64(0)
                                   << QString::fromUtf8("このファイルの列: Google, https://g.example/, me, pw");
        QTest::newRow("neither utf-8 nor shift-jis") << QByteArray("name,url,username,password\n\x8b\xe2\xff,,,\n") << qint64(0)
                                                     << QString::fromUtf8("UTF-8でもShift-JISでもありません（2行目）");
        // One byte over the limit, so that the limit itself is tested and not just some huge file.
        QTest::newRow("too large") << QByteArray() << qint64(MaxCsvFileBytes + 1)
                                   << QString::fromUtf8("大きすぎます（16 MBまで）");
        QTest::newRow("missing") << QByteArray("<none>") << qint64(0) << QString::fromUtf8("読み込めません");
    }
    void filesThatChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, says);
        WindowFixture f;
        {
            auto store = SectionStore::create(f.sec);
            QList<AccountEntry> l = {AccountEntry{"one", "", "p", ""}};
            storeAccountRow(*store, 0, l, 1);
        }
        MainWindow *w = open(f);
        // Taken after the window has opened, so that anything the start may write is not blamed on
        // the import.
        const QByteArray sec = WindowFixture::readFile(f.sec);
        const QList<QList<AccountEntry>> before = lists(w);
        const QString csv = f.dir.filePath(QStringLiteral("in.csv"));
        if (bytes != "<none>") {
            f.writeFile(csv, bytes);
            // Lengthening the file this way saves building a 16 MB array in the test data.
            if (size) QVERIFY(QFile::resize(csv, size));
        }
        Seams::pushFileAnswer(true, csv);
        action(w, "importCsvAction")->trigger();
        const auto boxes = Seams::takeShownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
        QVERIFY2(boxes[0].text.contains(says), qPrintable(boxes[0].text));
        QVERIFY(boxes[0].text.endsWith(csv));
        QCOMPARE(lists(w), before);
        QCOMPARE(WindowFixture::readFile(f.sec), sec);
    }

    void exportFailureNamesThePath()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        const QString csv = f.dir.filePath(QStringLiteral("no/such/folder/vorpass.csv"));
        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        Seams::pushFileAnswer(true, csv);
        action(w, "exportCsvAction")->trigger();
        const auto boxes = Seams::takeShownBoxes();
        // The question and the error. There is no question about replacing, since nothing is there
        // to replace.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].style, Dialogs::BoxStyle::message(Dialogs::BoxIcon::Error));
        QVERIFY(boxes[1].text.startsWith(QString::fromUtf8("CSVファイルを書き込めません")));
        QVERIFY(boxes[1].text.endsWith(csv));
        QVERIFY(!QFile::exists(csv));
    }

    void cancelledDialogsDoNothing()
    {
        WindowFixture f;
        MainWindow *w = open(f);
        // Only the question gets an answer. No file answer is queued, so both file dialogs count
        // as cancelled.
        Seams::pushBoxAnswer(Dialogs::Answer::Yes);
        action(w, "exportCsvAction")->trigger();  // the seam cancels the save dialog
        action(w, "importCsvAction")->trigger();  // and the open dialog
        // The import adds no box: it opens its file dialog without asking first and says nothing
        // when that is cancelled.
        QCOMPARE(Seams::takeShownBoxes().size(), 1);  // the question only
        QCOMPARE(Seams::takeFileTitles().size(), 2);
    }
};

// As the class is declared in this .cpp, its moc output is included below; the slots are found by
// name through that meta-object.
QTEST_MAIN(TstCsv)
#include "tst_csv.moc"
