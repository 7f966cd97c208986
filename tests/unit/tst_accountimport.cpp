// Moving in from other password managers: their headers, titles from URLs,
// groups to tabs, rows past a full tab, files in code page 932, and each
// manager's own export read as it is.
#include "AccountImport.h"
#include "AccountTabsText.h"
#include "CodePage.h"
#include "CsvAccounts.h"

#include <QFile>
#include <QtTest>

using Columns = QList<int>;  // title, user, password, url, group, type; then the note columns

namespace {

// The order is the contract: 仕事 is tab 0, 銀行 tab 1 and 趣味 tab 2, counted from 0. The expected tab
// numbers in groups_data, managers_data, overflow_data and records all rest on it.
const std::array<QString, AccountBook::TabCount> TabNames = {QString::fromUtf8("仕事"), QString::fromUtf8("銀行"),
                                                             QString::fromUtf8("趣味")};

// Puts the text form of the accounts under the fixed names. A case may give fewer than three tabs;
// those left out start empty.
AccountTabs make(const Tabs &tabs) { return tabsOf(TabNames, tabs); }

// Each row reads title|user|password|url with the URL empty, so filled(2) is "x1|u|p|" and
// "x2|u|p|". No row is blank, so each one occupies its place: filled(49) leaves one free row,
// filled(50) none.
Tab filled(int n)
{
    Tab t;
    for (int i = 1; i <= n; ++i) t << QStringLiteral("x%1|u|p|").arg(i);
    return t;
}

QString u8(const char *text) { return QString::fromUtf8(text); }

}  // namespace

// Qt Test runs each slot once per row of the _data slot that shares its name, so the two must
// agree on column names and types. The first slots check single steps: matching a header, making a
// title, choosing a tab, finding a free row, decoding bytes. The later ones run whole imports
// through importAccountsCsv and compare the resulting tabs and counts, and records() enters
// through importRecords, past the CSV reading.
class TestAccountImport : public QObject {
    Q_OBJECT
private slots:
    void headers_data();
    void headers();
    void titleFromUrl_data();
    void titleFromUrl();
    void groups_data();
    void groups();
    void rooms();
    void encodings_data();
    void encodings();
    void managers_data();
    void managers();
    void overflow_data();
    void overflow();
    void refusedHeader_data();
    void refusedHeader();
    void records();
};

// Numbers are positions in the header counted from 0, and -1 means the column is absent. Six fixed
// places come first, then as many note columns as were found, so a list of six means no notes.
void TestAccountImport::headers_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<Columns>("columns");
    QTest::newRow("Firefox") << "url,username,password,httpRealm,formActionOrigin,guid,timeCreated"
                             << Columns{-1, 1, 2, 0, -1, -1};
    QTest::newRow("Chrome") << "name,url,username,password,note" << Columns{0, 2, 3, 1, -1, -1, 4};
    QTest::newRow("Safari") << "Title,URL,Username,Password,Notes,OTPAuth" << Columns{0, 2, 3, 1, -1, -1, 4};
    // With login_ dropped, login_uri, login_username and login_password match at 7, 8 and 9. Only
    // notes at 4 counts as a note column; fields and login_totp do not.
    QTest::newRow("Bitwarden, login_ left off")
        << "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp"
        << Columns{3, 8, 9, 7, 0, 2, 4};
    // Tags is not taken for a group, so the fifth number stays -1.
    QTest::newRow("1Password") << "Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes"
                               << Columns{0, 2, 3, 1, -1, -1, 8};
    QTest::newRow("LastPass") << "url,username,password,totp,extra,name,grouping,fav"
                              << Columns{5, 1, 2, 0, 6, -1, 4};
    QTest::newRow("KeePassXC") << "Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created"
                               << Columns{1, 2, 3, 4, 0, -1, 5};
    // The test splits the header at commas only, so " Web Site " reaches matchHeader with its
    // spaces and has to be trimmed there.
    QTest::newRow("KeePass, spaces and case") << "Account,Login Name,PASSWORD, Web Site ,Comments"
                                              << Columns{0, 1, 2, 3, -1, -1, 4};
    // Title at 2 wins over name at 0. Both note columns are listed in file order, 1 then 3, and
    // the header is usable even without a user or URL column.
    QTest::newRow("title before name wherever it stands; every note column")
        << "name,Notes,Title,note,Password" << Columns{2, -1, 4, -1, -1, -1, 1, 3};
    QTest::newRow("the grid's own captions") << u8("アクセス先,ユーザーID,パスワード,URL,メモ")
                                             << Columns{0, 1, 2, 3, -1, -1, 4};
}

void TestAccountImport::headers()
{
    QFETCH(QString, header);
    QFETCH(Columns, columns);
    // A bare split knows no quotes, so a header in the table must not hold a comma inside a cell.
    const ImportHeader h = matchHeader(header.split(u','));
    Columns got;
    // The order of AccountEntry::Fields has to be title, user, password, URL, or the numbers land
    // in the wrong places of Columns.
    for (AccountField field : AccountEntry::Fields) got << h.column(columnOfField(field));
    for (ImportColumn c : {ImportColumn::Group, ImportColumn::Type}) got << h.column(c);
    got << h.notes;
    QCOMPARE(got, columns);
    // A title column is not required when there is a URL: the Firefox row has -1 for the title and
    // must still pass.
    QVERIFY(h.usable());
}

void TestAccountImport::titleFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::newRow("www. left off") << "https://www.amazon.co.jp/gp/signin?x=1"
                                   << "amazon.co.jp";
    QTest::newRow("port and user") << "http://me@intra.example.com:8080/"
                                   << "intra.example.com";
    QTest::newRow("no scheme") << "bank.example.jp/login"
                               << "bank.example.jp";
    QTest::newRow("upper case host") << "HTTPS://WWW.Example.COM"
                                     << "example.com";
    // What stands before the @ is treated like a user name, which leaves the app's package name as
    // the host.
    QTest::newRow("Android app") << "android://AbC123==@com.example.app/"
                                 << "com.example.app";
    QTest::newRow("spaces around") << "  https://mail.example.org  "
                                   << "mail.example.org";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no host") << "mailto:"
                             << "";
}

void TestAccountImport::titleFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, title);
    // The leading :: is needed: inside this slot the plain name finds the slot itself, which takes
    // no arguments.
    QCOMPARE(::titleFromUrl(url), title);
}

// The expected number is the tab's index in TabNames; -1 means no part of the group names a tab.
void TestAccountImport::groups_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("tab");
    QTest::newRow("the whole name") << u8("銀行") << 1;
    QTest::newRow("a path's last part") << u8("Passwords/銀行") << 1;
    QTest::newRow("the last part before others") << u8("銀行/趣味") << 2;
    // Read from the end, 外国 and ゲーム name no tab, then 趣味 gives 2.
    QTest::newRow("any part, the deepest first") << u8("Root/趣味/ゲーム/外国") << 2;
    // The literal holds one backslash. It parts the path as a slash does: 開発 matches nothing, so
    // 仕事 gives 0.
    QTest::newRow("LastPass's backslash") << u8("仕事\\開発") << 0;
    QTest::newRow("spaces around parts") << u8(" Passwords / 銀行 ") << 1;
    QTest::newRow("no tab of that name") << u8("Passwords/Web/ショップ") << -1;
    QTest::newRow("names compare exactly") << u8("Passwords/銀行x") << -1;
    QTest::newRow("none") << "" << -1;
}

void TestAccountImport::groups()
{
    QFETCH(QString, group);
    QFETCH(int, tab);
    QCOMPARE(tabOfGroup(group, TabNames), tab);
    // A tab whose name holds a slash still takes its whole name.
    std::array<QString, AccountBook::TabCount> names = TabNames;
    // Splitting would give "Web" and "Mail", neither of them a tab, so 2 can only come from
    // comparing the whole group first.
    names[2] = QStringLiteral("Web/Mail");
    QCOMPARE(tabOfGroup(QStringLiteral("Web/Mail"), names), 2);
}

// take() answers with a tab counted from 0 and a row counted from 1. Each call uses up the row it
// returns, so these checks depend on their order.
void TestAccountImport::rooms()
{
    // Tab 1 full; tab 2 with row 2 of blanks and row 50 behind its list; tab 3 empty.
    AccountTabs tabs = make({filled(50), Tab{"a|||", "   |  ||"} + filled(47), {}});
    // The second tab lists 2 + 47 = 49 items, so its free rows are the blank row 2 and row 50.
    ImportRooms rooms(tabs.book);
    QCOMPARE(rooms.take(0), std::make_pair(1, 2));   // blank items count as empty
    QCOMPARE(rooms.take(0), std::make_pair(1, 50));  // behind the list, up to the file's last row
    QCOMPARE(rooms.take(1), std::make_pair(2, 1));   // the next tab with room
    for (int i = 2; i <= 50; ++i) QCOMPARE(rooms.take(2), std::make_pair(2, i));
    // By now all three tabs are used up, the second by the first two calls. Row 0 is the sign for
    // no room; the tab in that answer is not checked.
    QCOMPARE(rooms.take(2).second, 0);  // no room anywhere
}

// badOffset is -1 when the bytes could be read, otherwise the position, from 0, of the first byte
// that fits neither encoding.
void TestAccountImport::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("badOffset");
    QTest::newRow("UTF-8") << u8("名前,パス\n").toUtf8() << int(ImportText::Utf8) << u8("名前,パス\n") << -1;
    // ～ and － are characters on which code page 932 and other Shift_JIS tables differ, so a
    // decoder using the wrong table would not bring them back unchanged.
    QTest::newRow("code page 932") << codePageBytes(u8("名前,パス\r\n～－\r\n")) << int(ImportText::CodePage932)
                                   << u8("名前,パス\r\n～－\r\n") << -1;
    // In UTF-8 these three bytes can only continue a character, so they are invalid there; in code
    // page 932 each is one kana by itself.
    QTest::newRow("half-width kana alone") << QByteArray("\xb1\xb2\xb3") << int(ImportText::CodePage932)
                                           << u8("ｱｲｳ") << -1;
    // a, b and the line break are bytes 0 to 2. Byte 3 opens a two-byte character in code page 932
    // but has no second byte, and it cannot start one in UTF-8.
    QTest::newRow("a lead byte cut off at the end") << QByteArray("ab\n\x8b") << int(ImportText::Neither)
                                                    << QString() << 3;
    QTest::newRow("neither") << QByteArray("a\n\xff\xfe,x") << int(ImportText::Neither) << QString() << 2;
}

void TestAccountImport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QFETCH(int, badOffset);
    const ImportText got = importText(bytes, codec());
    QCOMPARE(int(got.encoding), encoding);
    // The text comes back as UTF-8 whichever encoding was read. For Neither it is empty, which
    // compares equal to the null QString() in the table.
    QCOMPARE(QString::fromUtf8(got.utf8), text);
    QCOMPARE(int(got.badOffset), badOffset);
}

// Accounts are written title|user|password|url. The shared amazon and bank strings start at the
// bar after the title, so each row puts its own title in front.
void TestAccountImport::managers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Tabs>("after");
    QTest::addColumn<QString>("notes");      // the note columns
    QTest::addColumn<QList<int>>("counts");  // notes left out, not logins, titles made
    const QString amazon = u8("|hanako@example.jp|p@ss,1|https://www.amazon.co.jp/");
    const QString bank = u8("|taro|s3cret|https://bank.example.jp/login");

    // Firefox has no title column, so all three titles are made from the URLs, which is the 3 in
    // the counts.
    QTest::newRow("Firefox")
        << "firefox.csv"
        << Tabs{{u8("amazon.co.jp|hanako@example.jp|p@ss,1|https://www.amazon.co.jp"),
                 u8("bank.example.jp|taro|say \"hi\"|https://bank.example.jp"),
                 u8("intra.example.com|admin|社内 pw|https://intra.example.com")},
                {},
                {}}
        << "" << QList<int>{0, 0, 3};
    QTest::newRow("Chrome") << "chrome.csv"
                            << Tabs{{u8("amazon.co.jp|hanako@example.jp|p@ss,1|https://www.amazon.co.jp/ap/signin"),
                                     u8("bank.example.jp") + bank,
                                     u8("com.example.app|app-user|q\"uote|android://AbC123==@com.example.app/")},
                                    {},
                                    {}}
                            << "note" << QList<int>{1, 0, 1};
    QTest::newRow("Edge") << "edge.csv"
                          << Tabs{{u8("amazon.co.jp|hanako@example.jp|p@ss,1|https://www.amazon.co.jp/ap/signin"),
                                   u8("bank.example.jp") + bank},
                                  {},
                                  {}}
                          << "" << QList<int>{0, 0, 0};
    QTest::newRow("Safari") << "safari.csv"
                            << Tabs{{u8("www.amazon.co.jp (hanako@example.jp)") + amazon,
                                     u8("bank.example.jp (taro)|taro|s3cret|https://bank.example.jp/")},
                                    {},
                                    {}}
                            << "Notes" << QList<int>{1, 0, 0};
    // The accounts land in three different tabs, so the folder decides the tab. The entry that is
    // not a login is counted and adds no row.
    QTest::newRow("Bitwarden") << "bitwarden.csv"
                               << Tabs{{u8("Amazon") + amazon},
                                       {u8("三井住友") + bank},
                                       {u8("Steam|gamer|q\"uote|https://store.steampowered.com/")}}
                               << "notes" << QList<int>{1, 1, 0};
    QTest::newRow("1Password") << "1password.csv" << Tabs{{u8("Amazon") + amazon, u8("三井住友") + bank}, {}, {}}
                               << "Notes" << QList<int>{1, 0, 0};
    QTest::newRow("LastPass") << "lastpass.csv"
                              << Tabs{{u8("Amazon") + amazon, u8("Git|dev|q\"uote|https://git.example.com/")},
                                      {u8("三井住友") + bank},
                                      {}}
                              << "extra" << QList<int>{1, 1, 0};
    QTest::newRow("KeePassXC") << "keepassxc.csv"
                               << Tabs{{u8("ルート項目|root|say \"hi\"|"), u8("アマゾン") + amazon},
                                       {u8("三井住友") + bank},
                                       {}}
                               << "Notes" << QList<int>{1, 0, 0};
    // The literal q\"uote\\x stands for q"uote\x: the quote loses its escape while a real
    // backslash in the password survives.
    QTest::newRow("KeePass, its quotes escaped by a backslash")
        << "keepass.csv"
        << Tabs{{u8("三井住友") + bank, u8("Amazon") + amazon, u8("Git|dev|q\"uote\\x|https://git.example.com/")}, {}, {}}
        << "Comments" << QList<int>{1, 0, 0};
    QTest::newRow("Japanese Excel, code page 932")
        << "excel-sjis.csv"
        << Tabs{{u8("三井住友銀行|taro|s3cret|https://bank.example.jp/"), u8("アマゾン") + amazon,
                 u8("～ー－の店|店|pw|")},
                {},
                {}}
        << u8("メモ") << QList<int>{1, 0, 0};
}

void TestAccountImport::managers()
{
    QFETCH(QString, file);
    QFETCH(Tabs, after);
    QFETCH(QString, notes);
    QFETCH(QList<int>, counts);
    // The exports are read from Qt resources, so a new one must be added to the test's resource
    // file under /managers as well as to the table.
    QFile f(QStringLiteral(":/managers/") + file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    AccountTabs tabs = make({});
    // The current tab is 0, so accounts whose group names no tab are expected in the first tab.
    const ImportResult r = importAccountsCsv(f.readAll(), tabs, 0, codec());
    QCOMPARE(r.failure, ImportResult::None);
    QCOMPARE(show(tabs), after);
    QCOMPARE(r.refused, 0);
    QCOMPARE(r.noteColumns.join(u','), notes);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE((QList<int>{r.notesLeftOut, r.notLogins, r.titlesMade}), counts);
    // The expected encoding comes from the file name: an export in code page 932 must have sjis in
    // its name.
    QCOMPARE(r.encoding, file.contains(u"sjis") ? ImportText::CodePage932 : ImportText::Utf8);
}

void TestAccountImport::overflow_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<Tabs>("before");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("addedPerTab");
    QTest::addColumn<QList<int>>("moved");  // accounts meant for tab from that went to tab to, at from * 3 + to
    QTest::addColumn<int>("refused");
    const QByteArray header = "Group,Title,Username,Password,URL\n";
    // One row is free in tab 0, so a stays and b and c go on to tab 1. Accounts that stay are
    // counted too: 1 at 0 * 3 + 0 and 2 at 0 * 3 + 1.
    QTest::newRow("past the current tab's room, into the next")
        << header + ",a,,,\n,b,,,\n,c,,,\n"
        << Tabs{filled(49)} << 0 << QList<int>{1, 2, 0}
        << QList<int>{1, 2, 0, 0, 0, 0, 0, 0, 0} << 0;
    // a takes the last row of tab 2 (place 8), b wraps round to tab 0 (place 6), and c, having no
    // group, goes to the current tab 1 (place 4).
    QTest::newRow("a group's full tab hands on, wrapping round")
        << header + u8("Passwords/趣味,a,,,\nPasswords/趣味,b,,,\n,c,,,\n").toUtf8() << Tabs{{}, {}, filled(49)} << 1
        << QList<int>{1, 1, 1} << QList<int>{0, 0, 0, 0, 1, 0, 1, 0, 1} << 0;
    // QList<int>(9, 0) with round brackets is nine zeros; braces would make a list of the two
    // numbers 9 and 0.
    QTest::newRow("every tab full") << header + ",a,,,\n"
                                    << Tabs{filled(50), filled(50), filled(50)} << 0
                                    << QList<int>{0, 0, 0} << QList<int>(9, 0) << 1;
    QByteArray many = header;
    // Starting at tab 2, 50 accounts stay there, 50 go to tab 0 and 50 to tab 1, which are places
    // 8, 6 and 7. The last 10 of the 160 are refused.
    for (int i = 0; i < 160; ++i) many += ",n" + QByteArray::number(i) + ",u,p,\n";
    QTest::newRow("three tabs of fifty, then refused") << many << Tabs{} << 2 << QList<int>{50, 50, 50}
                                                       << QList<int>{0, 0, 0, 0, 0, 0, 50, 50, 50} << 10;
}

void TestAccountImport::overflow()
{
    QFETCH(QByteArray, csv);
    QFETCH(Tabs, before);
    QFETCH(int, current);
    QFETCH(QList<int>, addedPerTab);
    QFETCH(QList<int>, moved);
    QFETCH(int, refused);
    AccountTabs tabs = make(before);
    const ImportResult r = importAccountsCsv(csv, tabs, current, codec());
    // Running out of room is not a failure of the import: accounts without a row are only counted
    // in refused.
    QCOMPARE(r.failure, ImportResult::None);
    QList<int> added, got;
    for (const QList<int> &rows : r.addedRows) added << int(rows.size());
    // Laying the rows of the from-to table end to end gives the from * 3 + to order used in the
    // expected lists.
    for (const auto &to : r.moved) got << QList<int>(to.begin(), to.end());
    QCOMPARE(added, addedPerTab);
    QCOMPARE(got, moved);
    QCOMPARE(r.refused, refused);
    for (int t = 0; t < 3; ++t) QVERIFY(tabs.book.count(t) <= AccountBook::MaxSavedRow);
}

void TestAccountImport::refusedHeader_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QList<int>>("missing");
    QTest::newRow("no password") << QByteArray("Title,Username,URL\nx,y,z\n")
                                 << QStringList{"Title", "Username", "URL"} << QList<int>{int(ImportColumn::Password)};
    // With no header line, the first account is read as the header, and its cells are reported
    // without their quotes. Title is reported missing here because there is no URL column to stand
    // in for it.
    QTest::newRow("nothing to tell an account by") << QByteArray("\"user\",\"secret\"\n")
                                                   << QStringList{"user", "secret"}
                                                   << QList<int>{int(ImportColumn::Title), int(ImportColumn::Password)};
    QTest::newRow("empty") << QByteArray() << QStringList{}
                           << QList<int>{int(ImportColumn::Title), int(ImportColumn::Password)};
}

void TestAccountImport::refusedHeader()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, found);
    QFETCH(QList<int>, missing);
    // One account is there beforehand, so the last check can show that a refused file leaves
    // existing accounts as they were.
    AccountTabs tabs = make({{"a|||"}});
    const Tabs before = show(tabs);
    const ImportResult r = importAccountsCsv(csv, tabs, 0, codec());
    QCOMPARE(r.failure, ImportResult::NoHeader);
    QCOMPARE(r.foundColumns, found);
    QList<int> got;
    for (ImportColumn c : r.missingColumns) got << int(c);
    QCOMPARE(got, missing);
    QCOMPARE(show(tabs), before);
}

void TestAccountImport::records()
{
    // As a KeePass database gives them: groups from the root, notes, no title.
    const auto record = [](int n, const char *group, const char *title, const char *password, const char *url,
                           bool notes = false) {
        ImportRecord r;
        r.line = n;
        r.group = u8(group);
        r.field(AccountField::Access) = u8(title);
        r.field(AccountField::UserId) = QStringLiteral("u");
        r.field(AccountField::Password) = u8(password);
        r.field(AccountField::Url) = u8(url);
        r.hasNotes = notes;
        return r;
    };
    // Record 1 goes to tab 1. Record 2 has no matching group, so it goes to the current tab 0
    // under a title made from its URL. Record 3 holds a character outside code page 932 and record
    // 4 a password of 29 characters, so both are refused. Record 5 finds no tab for ゲーム and falls
    // back to 趣味, tab 2.
    const QList<ImportRecord> records = {
        record(1, "Passwords/銀行", "三井住友", "s3cret", "https://bank.example.jp/", true),
        record(2, "Passwords", "", "pw", "https://www.amazon.co.jp/"),
        record(3, "Passwords/趣味", "絵文字 😀", "pw", ""),
        record(4, "Passwords/趣味", "長い", "12345678901234567890123456789", ""),
        record(5, "Passwords/趣味/ゲーム", "Steam", "x", ""),
    };
    AccountTabs tabs = make({{"a|||"}});
    const ImportResult r = importRecords(records, tabs, 0, codec());
    // Steam is the first account in the third tab, so the two refused records before it used up no
    // row.
    QCOMPARE(show(tabs), (Tabs{{"a|||", u8("amazon.co.jp|u|pw|https://www.amazon.co.jp/")}, {u8("三井住友|u|s3cret|https://bank.example.jp/")}, {u8("Steam|u|x|")}}));
    QCOMPARE(r.refused, 2);
    // QCOMPARE leaves the slot when it fails, so checking the size first keeps the indexing below
    // within the list.
    QCOMPARE(r.listed.size(), 2);
    QCOMPARE(r.listed[0].line, 3);
    QCOMPARE(r.listed[0].reason, CsvRefusal::NotAnsi);
    // The detail is just the character that could not be stored, not the whole title.
    QCOMPARE(r.listed[0].detail, u8("😀"));
    QCOMPARE(r.listed[1].reason, CsvRefusal::PasswordTooLong);
    QCOMPARE(r.notesLeftOut, 1);
    QCOMPARE(r.titlesMade, 1);
}

// Provides a main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAccountImport)
#include "tst_accountimport.moc"
