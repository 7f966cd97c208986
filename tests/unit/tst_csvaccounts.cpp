// Accounts as CSV: what the export writes, where the import puts each row,
// which rows it refuses and why, and files it refuses whole.
#include "AccountTabsText.h"
#include "CsvAccounts.h"
#include "CodePage.h"
#include "CsvText.h"
#include "CoreMessages.h"

#include <QDir>
#include <QtTest>

namespace {

// The tab names are part of what is tested: the export writes them as Group and the import looks
// tabs up by them. The third has a comma and quotes, so it needs quoting itself.
AccountTabs make(const Tabs &tabs)
{
    return tabsOf({QString::fromUtf8("分類１"), QStringLiteral("Work"), QString::fromUtf8("銀行, \"本店\"")}, tabs);
}

// Short words for the expected lists. The switch has no default, so compilers that warn about
// unhandled enum values can point out a new reason; until it is added here it reads "?".
const char *reasonName(CsvRefusal r)
{
    switch (r) {
    case CsvRefusal::BadQuotes: return "quotes";
    case CsvRefusal::MissingFields: return "fields";
    case CsvRefusal::ControlChar: return "control";
    case CsvRefusal::NotAnsi: return "cp932";
    case CsvRefusal::TooLong: return "long";
    case CsvRefusal::PasswordTooLong: return "password";
    case CsvRefusal::TabFull: return "full";
    }
    return "?";
}

// One text for each listed refusal, as "6 password": the line in the file, then the reason. The
// list is capped at MaxListedRefusals, so this suits small inputs; r.refused holds the full count.
QStringList refusals(const CsvImport &r)
{
    QStringList out;
    for (const CsvRefusedRow &row : r.listed) out << QStringLiteral("%1 %2").arg(row.line).arg(reasonName(row.reason));
    return out;
}

// Rows are numbered from 1, so filled(2) gives "x1|u|p|" and "x2|u|p|".
Tab filled(int n, const char *name = "x")
{
    Tab t;
    for (int i = 1; i <= n; ++i) t << QStringLiteral("%1%2|u|p|").arg(QLatin1String(name)).arg(i);
    return t;
}

// Written out by hand instead of taken from CsvColumns, so the export test notices when the
// columns or their order change.
const QByteArray header("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n");

}  // namespace

class TestCsvAccounts : public QObject {
    Q_OBJECT
private slots:
    void exportWritesFilledRows();
    void exportReportsUndecodableBytes();
    void import_data();
    void import();
    void refusedFiles_data();
    void refusedFiles();
    void roundTrip();
    void tenThousandRows();
    void hugeFields();
    void reportTexts();
};

void TestCsvAccounts::exportWritesFilledRows()
{
    // The empty rows and the one whose name is only blanks must not be exported. The row with a
    // password of three blanks must be, with the blanks kept.
    const AccountTabs tabs = make({{QString::fromUtf8("銀行|u1|pw1|https://bank.example/"), "",
                                     "   |||", QString::fromUtf8("a,b|say \"hi\"|   |")},
                                    {},
                                    {"", "mail|me||"}});
    const CsvExport out = exportAccountsCsv(tabs, codec());
    // Three filled rows of the two tabs that have some; the empty middle tab adds no line.
    QCOMPARE(out.rows, 3);
    QVERIFY(out.damaged.isEmpty());
    QCOMPARE(QString::fromUtf8(out.text),
             QString::fromUtf8(header + "\"分類１\",\"銀行\",\"u1\",\"pw1\",\"https://bank.example/\",\"\"\r\n"
                                        "\"分類１\",\"a,b\",\"say \"\"hi\"\"\",\"   \",\"\",\"\"\r\n"
                                        "\"銀行, \"\"本店\"\"\",\"mail\",\"me\",\"\",\"\",\"\"\r\n"));
    QCOMPARE(csvLine(CsvColumns), header);
}

void TestCsvAccounts::exportReportsUndecodableBytes()
{
    AccountTabs tabs = make({{}, {"ok|u|p|"}});
    // Set as raw bytes, because text passed through make() couldn't hold half a character. Rows
    // count from 1 in the book, so this lands behind "ok".
    tabs.book.setEntry(1, 2, AccountEntry{"bad\x81", "u", "p", ""});  // a lead byte cut off
    const CsvExport out = exportAccountsCsv(tabs, codec());
    QCOMPARE(out.rows, 2);
    // The damaged row is still exported, with U+FFFD for the lost character. It is reported as tab
    // index 1 and row number 2, which the message shows as No2 of "Work".
    QCOMPARE(out.damaged, (QList<std::pair<int, int>>{{1, 2}}));
    QVERIFY(QString::fromUtf8(out.text).contains(QString::fromUtf8("bad\uFFFD")));
    QVERIFY(CoreMessages::csvExportReport(out, tabs, QStringLiteral("/tmp/x.csv")).contains(QStringLiteral("「Work」のNo2")));
}

void TestCsvAccounts::import_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<Tabs>("before");
    // The current tab as an index from 0. It receives the rows whose group names no tab.
    QTest::addColumn<int>("current");
    QTest::addColumn<Tabs>("after");
    QTest::addColumn<QStringList>("refused");

    // Tab names are compared with case: "Work" finds the second tab, but "work" is unknown and
    // goes to the current one, like the rows with another group or none.
    QTest::newRow("group picks the tab; none or unknown: the current one")
        << header + "\"Work\",\"a\",\"u\",\"p\",\"\",\"\"\r\n"
                    "\"Elsewhere\",\"b\",\"\",\"\",\"\",\"\"\r\n"
                    ",\"c\",,,,\r\n"
                    "\"work\",\"d\",,,,\r\n"
        << Tabs{{}, {}, {}} << 2 << Tabs{{}, {"a|u|p|"}, {"b|||", "c|||", "d|||"}} << QStringList{};
    QTest::newRow("browser columns in any order and case, no group")
        << QByteArray("URL,Password,NAME,username\nhttps://x.example/,pw,x,me\n") << Tabs{{}, {}, {}} << 1
        << Tabs{{}, {"x|me|pw|https://x.example/"}, {}} << QStringList{};
    QTest::newRow("title wins over name; extra columns ignored")
        << QByteArray("name,Title,Username,Password,URL,TOTP\nn,t,u,p,l,otp\n") << Tabs{} << 0
        << Tabs{{"t|u|p|l"}, {}, {}} << QStringList{};
    // A row of blanks counts as free. So n1 goes to the second row, n2 replaces the blanks in the
    // fourth, and n3 extends the list to a fifth.
    QTest::newRow("first empty rows, never over a filled row")
        << header + ",\"n1\",,,,\r\n,\"n2\",,,,\r\n,\"n3\",,,,\r\n"
        << Tabs{{"a|||", "", "b|||", "   ||   |"}} << 0 << Tabs{{"a|||", "n1|||", "b|||", "n2|||", "n3|||"}, {}, {}}
        << QStringList{};
    QTest::newRow("rows behind the list are filled up to")
        << header + ",\"n1\",,,,\r\n" << Tabs{{}, {"a|||"}} << 1 << Tabs{{}, {"a|||", "n1|||"}, {}} << QStringList{};
    QTest::newRow("refused row by row, with the file's line")
        << header + ",\"smile \xF0\x9F\x98\x80\",,,,\r\n"               // 2: emoji
                    ",\"two\nlines\",,,,\r\n"                            // 3-4: line break
                    ",\"tab\there\",,,,\r\n"                             // 5: control
                    ",\"p29\",,\"12345678901234567890123456789\",,\r\n"  // 6: 29 bytes
                    ",\"p28\",,\"1234567890123456789012345678\",,\r\n"   // 7: fits
                    ",\"j30\",,\"" + QString::fromUtf8("あいうえおかきくけこさしすせそ").toUtf8() + "\",,\r\n"  // 8
                    ",\"bad\"x,,,,\r\n"                                  // 9: text after the quote
                    ",\"short\"\r\n"                                     // 10: columns missing
                    ",\"wave " + QString::fromUtf8("〜").toUtf8() + "\",,,,\r\n"  // 11: U+301C fits
        << Tabs{} << 0
        // 〜 as the code page holds it: read back, it shows as the Windows form ～.
        << Tabs{{"p28||1234567890123456789012345678|", QString::fromUtf8("wave ～|||")}, {}, {}}
        << QStringList{"2 cp932", "3 control", "5 control", "6 password", "8 password", "9 quotes", "10 fields"};
    // At the very start of a file these bytes would be skipped. Here they belong to the title, and
    // the code page has no such character, so the row is refused.
    QTest::newRow("a byte order mark inside the file is a character, not dropped")
        << header + ",\"\xEF\xBB\xBF" "bom\",,,,\r\n" << Tabs{} << 0 << Tabs{{}, {}, {}} << QStringList{"2 cp932"};
    // Rows without content in the account's own fields are passed over silently, even with a note.
    // They appear neither as added nor as refused.
    QTest::newRow("blank lines and rows of blanks only are no accounts")
        << header + "\r\n,,,,,\r\n,\"  \",\" \",,,\"a note\"\r\n\r\n,\"x\",,,,\r\n" << Tabs{} << 0
        << Tabs{{"x|||"}, {}, {}} << QStringList{};
    // "last" takes row 50 of the first tab, so "over" goes on to the second. "w", sent there by
    // its group, comes next, and "over2" follows it: the order in the file is kept.
    QTest::newRow("a full tab hands its rows on to the next, which still takes its own")
        << header + ",\"last\",,,,\r\n,\"over\",,,,\r\n\"Work\",\"w\",,,,\r\n,\"over2\",,,,\r\n"
        << Tabs{filled(49)} << 0 << Tabs{filled(49) << "last|||", {"over|||", "w|||", "over2|||"}, {}} << QStringList{};
    // The first tab's list has 51 entries, the last one empty. It lies behind the fifty usable
    // rows, so the new account must not go there and moves to the next tab.
    QTest::newRow("the fifty rows count, not the grid's entries behind them")
        << header + ",\"n\",,,,\r\n"
        << Tabs{filled(50) << ""} << 0 << Tabs{filled(50) << "", {"n|||"}, {}}
        << QStringList{};
    QTest::newRow("every tab full: refused") << header + ",\"n\",,,,\r\n"
                                             << Tabs{filled(50), filled(50), filled(50)} << 1
                                             << Tabs{filled(50), filled(50), filled(50)} << QStringList{"2 full"};
}

void TestCsvAccounts::import()
{
    QFETCH(QByteArray, csv);
    QFETCH(Tabs, before);
    QFETCH(int, current);
    QFETCH(Tabs, after);
    QFETCH(QStringList, refused);
    AccountTabs tabs = make(before);
    const CsvImport r = importAccountsCsv(csv, tabs, current, codec());
    QCOMPARE(r.failure, CsvImport::None);
    after.resize(AccountBook::TabCount);  // the tabs the rows leave out stay empty
    QCOMPARE(show(tabs), after);
    QCOMPARE(refusals(r), refused);
    // The total and the listed refusals must agree, which holds while the table's cases stay below
    // the listing cap.
    QCOMPARE(r.refused, refused.size());
    // The rows reported as added are the rows that changed.
    const AccountTabs old = make(before);
    // entry() gives a null pointer for a row the old tab didn't have. Such a row counts as
    // changed, and otherwise its contents must differ from before.
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int row : r.addedRows[t]) QVERIFY(!old.book.entry(t, row) || *old.book.entry(t, row) != *tabs.book.entry(t, row));
}

void TestCsvAccounts::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("line");
    // A missing header isn't tied to a line, so failureLine stays 0 for these cases.
    QTest::newRow("empty file") << QByteArray() << int(CsvImport::NoHeader) << 0;
    QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF") << int(CsvImport::NoHeader) << 0;
    // The first line is read as the header. None of its values is a known column name, so the file
    // is refused instead of losing its first account unnoticed.
    QTest::newRow("no header, data first") << QByteArray("Google,https://g.example/,me,pw\n") << int(CsvImport::NoHeader)
                                           << 0;
    QTest::newRow("password column missing") << QByteArray("Title,Username,URL\nx,y,z\n") << int(CsvImport::NoHeader)
                                             << 0;
    QTest::newRow("neither UTF-8 nor Shift-JIS") << QByteArray("name,url,username,password\nx,,,\n\x8b\xe2\xff,,,\n")
                                                 << int(CsvImport::NotText) << 3;
    QTest::newRow("bad byte in a quoted line break") << QByteArray("name,url,username,password\n\"a\nb\xff\",,,\n")
                                                     << int(CsvImport::NotText) << 3;
}

void TestCsvAccounts::refusedFiles()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, failure);
    QFETCH(int, line);
    // The tabs have both accounts and a free row, so an overwrite as well as an addition would
    // show up below.
    AccountTabs tabs = make({{"a|||", ""}, {"b|||"}});
    const Tabs before = show(tabs);
    const CsvImport r = importAccountsCsv(csv, tabs, 0, codec());
    QCOMPARE(int(r.failure), failure);
    QCOMPARE(r.failureLine, line);
    QCOMPARE(show(tabs), before);
    QCOMPARE(r.added(), 0);
    const QString text = CoreMessages::csvImportFailureText(r, QStringLiteral("/home/u/x.csv"));
    QVERIFY(text.endsWith(QDir::toNativeSeparators(QStringLiteral("/home/u/x.csv"))));
    // Without a usable header the message must name the columns the import looks for; for bad
    // bytes it must name the line instead.
    if (failure == CsvImport::NoHeader)
        for (const char *column : {"Title", "name", "Username", "Password", "URL"})
            QVERIFY2(text.contains(QLatin1String(column)), column);
    else
        QVERIFY(text.contains(QStringLiteral("%1行目").arg(line)));
}

void TestCsvAccounts::roundTrip()
{
    const Tabs rows = {{QString::fromUtf8("銀行　本店|山田|pw 1|https://bank.example/?a=1,b=2"),
                        QString::fromUtf8("a,b|say \"hi\"|   |")},
                       {QString::fromUtf8("メール|me@example.com|\"\"|")},
                       {QString::fromUtf8("〜ー−|x|y|z"), "only name|||"}};
    const AccountTabs source = make(rows);
    AccountTabs target = make({});
    // The target needs the same tab names, or the Group column would find no tab and the rows
    // would all go to the current one.
    target.names = source.names;
    const CsvImport r = importAccountsCsv(exportAccountsCsv(source, codec()).text, target, 0, codec());
    QCOMPARE(r.failure, CsvImport::None);
    QCOMPARE(r.refused, 0);
    // Compared with the source as shown, not with the literal rows, because 〜 reads back as ～ once
    // the code page has held it. The next check compares the books themselves.
    QCOMPARE(show(target), show(source));
    QVERIFY(target.book == source.book);
}

void TestCsvAccounts::tenThousandRows()
{
    QByteArray csv = "name,url,username,password\n";
    for (int i = 0; i < 10000; ++i) csv += "site" + QByteArray::number(i) + ",https://s.example/,user,pw\n";
    AccountTabs tabs = make({});
    const CsvImport r = importAccountsCsv(csv, tabs, 1, codec());
    // The file has no group column, so the rows fill the current tab and then run over into the
    // other two: 3 × 50 = 150.
    QCOMPARE(r.added(), 150);  // the current tab's fifty, then the others'
    QCOMPARE(r.addedRows[1].size(), 50);
    QCOMPARE(tabs.book.count(1), 50);
    QCOMPARE(tabs.book.count(2), 50);
    QCOMPARE(tabs.book.count(0), 50);
    // 10000 rows less the 150 that fit. All of them are counted, but only MaxListedRefusals are
    // kept with their details.
    QCOMPARE(r.refused, 9850);
    QCOMPARE(r.listed.size(), MaxListedRefusals);
    QCOMPARE(r.listed.front().line, 152);
    const QString report = CoreMessages::csvImportReport(r, tabs);
    // The report lists the first refusals one by one and sums up the others: 9850 less the 20
    // listed leaves 9830.
    QVERIFY(report.contains(QStringLiteral("ほか9830行")));
    QCOMPARE(report.count(QStringLiteral("行目: ")), MaxListedRefusals);
}

void TestCsvAccounts::hugeFields()
{
    // Ten megabytes on one line, in a password and in a name.
    const QByteArray big(10 << 20, 'a');
    AccountTabs tabs = make({});
    CsvImport r = importAccountsCsv("name,url,username,password\nx,,," + big + "\n" + big + ",,,\nok,,,\n", tabs, 0,
                                     codec());
    // The password has its own limit and reason; the name runs into the general length limit. The
    // row behind both must still be read properly and goes into the first free row.
    QCOMPARE(refusals(r), (QStringList{"2 password", "3 long"}));
    Tabs onlyOk{{"ok|||"}};
    onlyOk.resize(AccountBook::TabCount);
    QCOMPARE(show(tabs), onlyOk);

    // The longest value the account file gives back still goes in; a byte more does not.
    tabs = make({});
    r = importAccountsCsv("name,url,username,password\n" + QByteArray(65535, 'n') + ",,,\n" +
                              QByteArray(65536, 'n') + ",,,\n",
                          tabs, 0, codec());
    QCOMPARE(refusals(r), QStringList{"3 long"});
    QCOMPARE(r.added(), 1);
}

void TestCsvAccounts::reportTexts()
{
    AccountTabs tabs = make({});
    const CsvImport r = importAccountsCsv(header + "\"Work\",\"a\",,,,\"note\"\r\n,\"b\",,,,\r\n"
                                                    ",\"c\",,\"12345678901234567890123456789\",,\r\n",
                                           tabs, 0, codec());
    // The report breaks its lines with "\r". Added rows are counted by tab, notes are mentioned
    // with the number of rows that had one, and the refusals follow with their lines.
    QCOMPARE(CoreMessages::csvImportReport(r, tabs),
             QString::fromUtf8("2行を追加しました。（「分類１」に1行、「Work」に1行）\r"
                               "メモの列（Notes）は読み込みません（1行にありました）。\r\r"
                               "次の1行は追加しませんでした:\r"
                               "4行目: パスワードが28バイトを超えています"));
    AccountTabs none = make({});
    QCOMPARE(CoreMessages::csvImportReport(importAccountsCsv(header, none, 0, codec()), none),
             QString::fromUtf8("CSVファイルに追加できる行がありませんでした。"));
    QCOMPARE(CoreMessages::csvRefusalText({7, CsvRefusal::NotAnsi, QString::fromUtf8("😀"), {}}),
             QString::fromUtf8("7行目: 「😀」はこのソフトでは使えない文字です（Shift-JISにない文字）"));
    QCOMPARE(CoreMessages::csvRefusalText({9, CsvRefusal::TabFull, {}, {}}),
             QString::fromUtf8("9行目: どのタブにも空いている行がありません（各タブ50行まで）"));
    // A database's entry is named by its group and title.
    QCOMPARE(CoreMessages::csvRefusalText({3, CsvRefusal::PasswordTooLong, {}, QString::fromUtf8("銀行/%1")}),
             QString::fromUtf8("「銀行/%1」: パスワードが28バイトを超えています"));
}

QTEST_GUILESS_MAIN(TestCsvAccounts)
#include "tst_csvaccounts.moc"
