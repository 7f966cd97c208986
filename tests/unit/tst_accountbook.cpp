// The account book: the row commands at their edges, the account sections it
// reads and writes, and the account files of the round-trip set, byte for byte.
#include "AccountBook.h"
#include "SectionStore.h"
#include "Util.h"
#include "WindowSettings.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "RoundTripFiles.h"
#include "TestStores.h"

using Entries = QList<AccountEntry>;

namespace {

AccountEntry named(const QByteArray &name)
{
    return {name, name + "-id", name + "-pw", "http://" + name};
}

// The first name becomes row 1. A null pointer in the list gives an empty entry in that place.
Entries rows(std::initializer_list<const char *> names)
{
    Entries list;
    for (const char *name : names)
        list.append(name ? named(name) : AccountEntry());
    return list;
}

// A tab left out gets an empty list, so it has no rows at all; that differs from rows that hold
// empty entries.
AccountBook bookOf(const Entries &tab1, const Entries &tab2 = {}, const Entries &tab3 = {})
{
    AccountBook book;
    book.setRows(0, tab1);
    book.setRows(1, tab2);
    book.setRows(2, tab3);
    return book;
}

// Looks at the text the store would write, so a section without any key is found too, which
// readString could not show. The header must start the text or follow a line end and fill its
// line; the brackets keep "A1" from matching "[A10]".
bool hasSection(const SectionStore &store, const QByteArray &section)
{
    const QByteArray text = store.buildText();
    return text.startsWith("[" + section + "]\r\n") || text.contains("\r\n[" + section + "]\r\n");
}

// Loads a store from bytes through a file, as the program does.
}  // namespace

// Tabs are counted from 0 and rows from 1, while the lists given to setRows and returned by rows()
// start at 0: row r is at index r - 1. The tests build a small book, run one command, and compare
// the whole list or the store's text, so a change in the wrong place also shows. Stores live in
// memory unless the reading or writing of a file is itself tested.
class TestAccountBook : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each data row, also a failed one, so a tick source set by one test
    // never reaches the next.
    void cleanup() { setTickSourceForTests({}); }

    void entryFields();
    void sectionNames_data();
    void countsAsFilled_data();
    void countsAsFilled();
    void sectionNames();

    void deleteRow_data();
    void deleteRow();
    void insertEmptyRow_data();
    void insertEmptyRow();
    void moveUp_data();
    void moveUp();
    void moveDown_data();
    void moveDown();
    void lastFilledRowAndFill();
    void setEntryFillsUpToItsRow();

    void loadWithoutFile();
    void loadTakesOneRowBehindTheLastShown();
    void lastStoredRow_data();
    void lastStoredRow();
    void saveErasesRowsWithoutEntry();
    void saveRowKeys();
    void rowsBehind50AreNeverWritten();
    void deleteThenSaveShiftsSections();
    void saveChangedRowsKeepsUntouchedBytes();
    void oddBytesSurviveSaveAndLoad_data();
    void oddBytesSurviveSaveAndLoad();

    void roundTrip_data();
    void roundTrip();
};

// The letter follows from the tab's index, so another tab count never makes
// two tabs share sections.
void TestAccountBook::sectionNames_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("section");
    QTest::newRow("first") << 0 << 1 << QByteArray("A1");
    QTest::newRow("second") << 1 << 12 << QByteArray("B12");
    // The row comes from the constant but the expected text is fixed, so a changed limit fails
    // here: files already written hold rows up to 50.
    QTest::newRow("third, last saved row") << 2 << AccountBook::MaxSavedRow << QByteArray("C50");
    QTest::newRow("a fourth tab") << 3 << 1 << QByteArray("D1");
}

void TestAccountBook::sectionNames()
{
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(QByteArray, section);
    QCOMPARE(AccountBook::sectionName(tab, row), section);
}

void TestAccountBook::entryFields()
{
    AccountEntry e;
    QVERIFY(e.isEmpty());
    // Writes through Fields and reads through texts, which ties the two orders together: the k-th
    // field must be the k-th text.
    for (int k = 0; k < AccountEntry::FieldCount; ++k)
        e.setField(AccountEntry::Fields[k], "f" + QByteArray::number(k));
    for (int k = 0; k < AccountEntry::FieldCount; ++k) QCOMPARE(e.texts[k], "f" + QByteArray::number(k));
    QCOMPARE(e.field(AccountField::Password), QByteArray("f2"));
    QCOMPARE(e.field(AccountField::Url), QByteArray("f3"));
    // A single blank is content: isEmpty does not trim. It also differs from countsAsFilled, for
    // which "ab" is not empty and yet not filled.
    QVERIFY(!AccountEntry({"", "", "", " "}).isEmpty());
}

// The rule: the fields together must take at least 3 bytes as stored in comma text, quotes
// included and separators not. "ab" makes 2 and fails; "a", "b" and "c" in three fields make 3 and
// pass.
void TestAccountBook::countsAsFilled_data()
{
    QTest::addColumn<AccountEntry>("entry");
    QTest::addColumn<bool>("filled");
    QTest::newRow("empty") << AccountEntry() << false;
    QTest::newRow("two-letter name") << AccountEntry{"ab", "", "", ""} << false;
    QTest::newRow("three-letter name") << AccountEntry{"abc", "", "", ""} << true;
    QTest::newRow("one byte in each of two fields") << AccountEntry{"a", "", "p", ""} << false;
    QTest::newRow("three bytes spread") << AccountEntry{"a", "b", "c", ""} << true;
    // Bytes are counted, not characters: this one character makes 2.
    QTest::newRow("one double-byte character") << AccountEntry{"\x88\x9f", "", "", ""} << false;
    // Quotes count: one byte that is stored quoted makes 3.
    QTest::newRow("a space, quoted") << AccountEntry{" ", "", "", ""} << true;
    QTest::newRow("a comma, quoted") << AccountEntry{",", "", "", ""} << true;
    // Doubling alone would give 2 bytes; it is the enclosing quotes that carry it over the bound.
    QTest::newRow("a double quote, doubled") << AccountEntry{"\"", "", "", ""} << true;
    QTest::newRow("a tab, quoted") << AccountEntry{"", "", "", "\t"} << true;
    // The braces above reach only the first four fields. Taking texts.back() tests the last one
    // whatever FieldCount is, so a field added at the end cannot be left out of the sum.
    const auto inLastField = [](const QByteArray &text) {
        AccountEntry e;
        e.texts.back() = text;
        return e;
    };
    QTest::newRow("two bytes in the last field") << inLastField("ab") << false;
    QTest::newRow("three bytes in the last field") << inLastField("abc") << true;
}

void TestAccountBook::countsAsFilled()
{
    QFETCH(AccountEntry, entry);
    QFETCH(bool, filled);
    QCOMPARE(entry.countsAsFilled(), filled);
}

// Deleting closes the gap: the entries behind move up one row and the list gets shorter. A row
// outside 1 to 3 must return false and leave the list alone.
void TestAccountBook::deleteRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Entries>("after");
    QTest::newRow("row 0") << 0 << false << rows({"a", "b", "c"});
    QTest::newRow("row without entry") << 4 << false << rows({"a", "b", "c"});
    QTest::newRow("first") << 1 << true << rows({"b", "c"});
    QTest::newRow("last entry") << 3 << true << rows({"a", "b"});
}

void TestAccountBook::deleteRow()
{
    QFETCH(int, row);
    QFETCH(bool, changed);
    QFETCH(Entries, after);
    AccountBook book = bookOf(rows({"a", "b", "c"}), rows({"x"}));
    QCOMPARE(book.deleteRow(0, row), changed);
    QCOMPARE(book.rows(0), after);
    QCOMPARE(book.rows(1), rows({"x"}));  // the other tabs stay
}

// An insert at a row pushes that row and all behind it down by one. Only rows up to 50 are saved,
// so a filled entry pushed from 50 to 51 would be lost at the next save; such an insert is
// refused. A row that has no entry gives NoEntry, even row 1 of an empty list.
void TestAccountBook::insertEmptyRow_data()
{
    using R = AccountBook::InsertResult;
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("filledRow");  // the one filled entry (0: none)
    QTest::addColumn<int>("row");
    QTest::addColumn<R>("result");
    QTest::newRow("first row") << 3 << 1 << 1 << R::Inserted;
    QTest::newRow("last entry") << 3 << 3 << 3 << R::Inserted;
    QTest::newRow("row without entry") << 3 << 1 << 4 << R::NoEntry;
    QTest::newRow("row 0") << 3 << 1 << 0 << R::NoEntry;
    QTest::newRow("empty list") << 0 << 0 << 1 << R::NoEntry;
    // The filled row goes from 1 to 2; what drops to row 51 is empty, so nothing is lost.
    QTest::newRow("empty row 50 may move") << 50 << 1 << 1 << R::Inserted;
    QTest::newRow("filled row 50 would be lost") << 50 << 50 << 1 << R::WouldLoseRow;
    // Row 50 itself moves when the insert is at 50. With the insert at 51, the next case, it stays
    // where it is and the insert is allowed.
    QTest::newRow("filled row 50, insert at 50") << 60 << 50 << 50 << R::WouldLoseRow;
    QTest::newRow("filled row 50, insert behind it") << 60 << 50 << 51 << R::Inserted;
    QTest::newRow("filled row 49 only moves to 50") << 50 << 49 << 1 << R::Inserted;
}

void TestAccountBook::insertEmptyRow()
{
    QFETCH(int, count);
    QFETCH(int, filledRow);
    QFETCH(int, row);
    QFETCH(AccountBook::InsertResult, result);
    Entries list(count);
    if (filledRow > 0)
        list[filledRow - 1] = {"", "", "", " "};  // one byte is enough
    AccountBook book = bookOf(list);
    QCOMPARE(book.insertEmptyRow(0, row), result);
    Entries expected = list;
    // After a refusal the book must equal the list it started with; only a successful insert makes
    // it one entry longer.
    if (result == AccountBook::InsertResult::Inserted)
        expected.insert(row - 1, AccountEntry());
    QCOMPARE(book.rows(0), expected);
}

void TestAccountBook::moveUp_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Entries>("after");
    QTest::newRow("row 1") << 1 << false << rows({"a", "b", "c", "d"});
    QTest::newRow("row 0") << 0 << false << rows({"a", "b", "c", "d"});
    QTest::newRow("row without entry") << 5 << false << rows({"a", "b", "c", "d"});
    QTest::newRow("row 2") << 2 << true << rows({"b", "a", "c", "d"});
    QTest::newRow("last entry") << 4 << true << rows({"a", "b", "d", "c"});
}

void TestAccountBook::moveUp()
{
    QFETCH(int, row);
    QFETCH(bool, changed);
    QFETCH(Entries, after);
    // The entries lie in tab 1 here, in tab 0 for deleteRow and in tab 2 for moveDown, so a
    // command that ignored its tab argument would fail in one of them.
    AccountBook book = bookOf({}, rows({"a", "b", "c", "d"}));
    QCOMPARE(book.moveUp(1, row), changed);
    QCOMPARE(book.rows(1), after);
}

// Two limits hold at once: the row must lie above the last row shown (dataRows) and above the last
// entry. With 9 rows shown over 4 entries, row 3 may swap with row 4, but row 4 has no entry below
// it to swap with.
void TestAccountBook::moveDown_data()
{
    QTest::addColumn<int>("dataRows");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Entries>("after");
    const Entries four = rows({"a", "b", "c", "d"});
    // Three rows shown over four entries: not down from row 3, although an
    // entry lies behind it.
    QTest::newRow("last row shown") << 3 << 3 << false << four;
    QTest::newRow("first row") << 3 << 1 << true << rows({"b", "a", "c", "d"});
    QTest::newRow("row 0") << 9 << 0 << false << four;
    QTest::newRow("last entry, more rows shown") << 9 << 4 << false << four;
    QTest::newRow("behind the entries") << 9 << 6 << false << four;
    QTest::newRow("to the last entry") << 9 << 3 << true << rows({"a", "b", "d", "c"});
}

void TestAccountBook::moveDown()
{
    QFETCH(int, dataRows);
    QFETCH(int, row);
    QFETCH(bool, changed);
    QFETCH(Entries, after);
    AccountBook book = bookOf({}, {}, rows({"a", "b", "c", "d"}));
    QCOMPARE(book.moveDown(2, row, dataRows), changed);
    QCOMPARE(book.rows(2), after);
}

void TestAccountBook::lastFilledRowAndFill()
{
    AccountBook book;
    QCOMPARE(book.lastFilledRow(0), 0);
    // Five rows exist but none is filled, so the answer is still 0: the count of rows plays no
    // part.
    book.setRows(0, Entries(5));
    QCOMPARE(book.lastFilledRow(0), 0);
    // Row 3 holds only 2 bytes and does not count as filled, so the last filled row is 1, not 3.
    book.setRows(0, {{"abc", "", "", ""}, {}, {"ab", "", "", ""}, {}});
    QCOMPARE(book.lastFilledRow(0), 1);
    book.setRows(1, {{}, {}, {"", "", "pw1", ""}});
    QCOMPARE(book.lastFilledRow(1), 3);

    book.setRows(2, rows({"a"}));
    book.fillUpTo(2, 3);
    QCOMPARE(book.rows(2), (Entries{named("a"), {}, {}}));
    // Filling up to a smaller row must not cut the list: it keeps its 3 rows.
    book.fillUpTo(2, 2);
    QCOMPARE(book.count(2), 3);
    // Row 3 is empty but exists, so entry() gives it; rows 4 and 0 lie outside the list and give
    // null.
    QVERIFY(book.entry(2, 3));
    QVERIFY(!book.entry(2, 4));
    QVERIFY(!book.entry(2, 0));
}

void TestAccountBook::setEntryFillsUpToItsRow()
{
    AccountBook book = bookOf(rows({"a"}));
    // The tab has one row, so row 2 is made as an empty entry on the way to row 3.
    book.setEntry(0, 3, named("c"));
    QCOMPARE(book.rows(0), (Entries{named("a"), {}, named("c")}));
    book.setEntry(0, 1, named("z"));
    QCOMPARE(book.rows(0), (Entries{named("z"), {}, named("c")}));
    // Row 0 does not exist: the call is ignored, neither adding a row nor touching row 1.
    book.setEntry(0, 0, named("nowhere"));
    QCOMPARE(book.count(0), 3);
}

void TestAccountBook::loadWithoutFile()
{
    QTemporaryDir dir;
    // A path without a file still gives a store, an empty one. It is declared after dir and so is
    // destroyed before the folder is removed.
    auto store = SectionStore::create(dir.filePath(QStringLiteral("none.sec")));
    QVERIFY(store);
    AccountBook book;
    // Five rows shown load as six, since one row behind the last shown is read as well. Rows that
    // the store lacks come as empty entries, and reading them must not create sections.
    book.load(*store, perTab(5));
    for (int tab = 0; tab < AccountBook::TabCount; ++tab)
        QCOMPARE(book.rows(tab), Entries(6));
    QCOMPARE(store->buildText(), QByteArray());
}

void TestAccountBook::loadTakesOneRowBehindTheLastShown()
{
    auto store = memoryStore();
    for (int row = 1; row <= 6; ++row)
        store->writeString(AccountBook::sectionName(1, row), "Name", "n" + QByteArray::number(row));
    AccountBook book;
    // Tab 1 shows 4 rows, so B1 to B5 are read and B6 stays only in the store. The other tabs hold
    // nothing there but still get 3 + 1 empty rows.
    book.load(*store, {3, 4, 3});
    QCOMPARE(book.count(0), 4);
    QCOMPARE(book.count(1), 5);
    QCOMPARE(book.rows(1).last().field(AccountField::Access), QByteArray("n5"));
    // Saving all erases what lies behind the entries: the window first shows
    // every stored row (WindowSettings::showStoredRows).
    book.saveAll(*store);
    // The book never saw B6, so saveAll takes it for a row without entry and erases it.
    QVERIFY(!hasSection(*store, "B6"));
}

void TestAccountBook::lastStoredRow_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("last");
    QTest::newRow("none") << QByteArray() << 0 << 0;
    QTest::newRow("row 7") << QByteArray("[A7]\r\nName=x\r\n") << 0 << 7;
    QTest::newRow("other tab") << QByteArray("[A7]\r\nName=x\r\n") << 1 << 0;
    // B9 has a header but no key, so it does not count and the answer is row 3.
    QTest::newRow("empty section") << QByteArray("[B9]\r\n[B3]\r\nURL=u\r\n") << 1 << 3;
    QTest::newRow("blank value reads empty") << QByteArray("[C4]\r\nName=   \r\n") << 2 << 0;
    QTest::newRow("row 50") << QByteArray("[C50]\r\nU_ID=x\r\n") << 2 << 50;
    // The search ends at row 50: C51 is left out and C2 is the last.
    QTest::newRow("behind row 50") << QByteArray("[C2]\r\nU_ID=x\r\n[C51]\r\nU_ID=x\r\n") << 2 << 2;
    // The row counts although its password text is damaged. Otherwise it could stay hidden behind
    // the rows shown and be erased by a save.
    QTest::newRow("damaged password") << QByteArray("[A5]\r\nPass=3x1\r\n") << 0 << 5;
    QTest::newRow("password of length 0") << QByteArray("[A5]\r\nPass=0\r\n") << 0 << 0;
    // Section and key names match without regard to case.
    QTest::newRow("lower-case key") << QByteArray("[a6]\r\nname=x\r\n") << 0 << 6;
}

void TestAccountBook::lastStoredRow()
{
    QFETCH(QByteArray, file);
    QFETCH(int, tab);
    QFETCH(int, last);
    QTemporaryDir dir;
    auto store = storeOf(dir, QStringLiteral("a.sec"), file);
    QVERIFY(store);
    QCOMPARE(AccountBook::lastStoredRow(*store, tab), last);
}

void TestAccountBook::saveErasesRowsWithoutEntry()
{
    auto store = memoryStore();
    for (int row = 1; row <= 51; ++row)
        store->writeString(AccountBook::sectionName(0, row), "Name", "old");
    // Tab 1 has no entries in the book at all; saveAll must clear its sections too, not only those
    // of tabs that hold something.
    store->writeString("B3", "Name", "old");
    bookOf(rows({"r1", "r2", "r3", "r4", "r5", "r6"})).saveAll(*store);
    for (int row = 1; row <= 6; ++row)
        QCOMPARE(store->readString(AccountBook::sectionName(0, row), "Name", ""), "r" + QByteArray::number(row));
    for (int row = 7; row <= 50; ++row)
        QVERIFY2(!hasSection(*store, AccountBook::sectionName(0, row)), AccountBook::sectionName(0, row).constData());
    QCOMPARE(store->readString("A51", "Name", ""), QByteArray("old"));  // above 50: never touched
    QVERIFY(!hasSection(*store, "B3"));
}

// After row commands every row is saved, but a row the file already holds as
// it is keeps its bytes: its scrambled password is not made anew.
void TestAccountBook::saveChangedRowsKeepsUntouchedBytes()
{
    auto store = memoryStore();
    // The tick goes into the scrambling of passwords, so the same password gets another text at
    // another tick. That is how this test sees whether a row was written again.
    setTickSourceForTests([] { return 1000u; });
    AccountBook book = bookOf(rows({"r1", "r2", "r3"}));
    book.saveAll(*store);
    // readString gives the scrambled text as it stands in the store; readScrambled gives the
    // password itself.
    const QByteArray r1Pass = store->readString("A1", "Pass", "");
    const QByteArray r3Pass = store->readString("A3", "Pass", "");
    store->writeString("B1", "Name", "gone");  // a row without entry in the book

    setTickSourceForTests([] { return 2000u; });  // another scramble for whatever is written
    book.deleteRow(0, 2);                           // r3 moves up to row 2
    book.setEntry(0, 1, named("r1"));               // the same texts again
    // Row 1 has equal texts and is left alone, row 2 now holds r3 and is written, and A3 and B1
    // have no entry any more and are erased.
    book.saveChangedRows(*store);

    QCOMPARE(store->readString("A1", "Pass", ""), r1Pass);
    QCOMPARE(store->readString("A2", "Name", ""), QByteArray("r3"));
    QCOMPARE(store->readScrambled("A2", "Pass"), QByteArray("r3-pw"));
    QVERIFY(store->readString("A2", "Pass", "") != r3Pass);  // a row that changed is written
    QVERIFY(!hasSection(*store, "A3"));
    QVERIFY(!hasSection(*store, "B1"));
    // Read back, the book is what was saved.
    AccountBook loaded;
    // One row shown plus one behind it gives exactly the two rows that are left.
    loaded.load(*store, {1, 0, 0});
    QCOMPARE(loaded.rows(0), rows({"r1", "r3"}));
}

void TestAccountBook::saveRowKeys()
{
    auto store = memoryStore();
    const AccountBook book = bookOf({{"bank  ", "", "   ", "u"}, {"   ", "id", "", ""}, {}});
    // Old passwords in rows whose entry has none: saving must remove the key, or the old password
    // would come back at the next load.
    store->writeString("A2", "Pass", "1x2x3");
    store->writeString("A3", "Pass", "1x2x3");
    book.saveAll(*store);
    // Keys in the written order; empty fields and a blank password have none.
    // The sections of rows 2 and 3 existed; that of row 1 is new and goes last.
    QCOMPARE(store->buildText(), QByteArray("[A2]\r\nName=   \r\nU_ID=id\r\n\r\n[A3]\r\n\r\n"
                                            "[A1]\r\nName=bank  \r\nURL=u\r\n\r\n"));
    AccountBook loaded;
    loaded.load(*store, {2, 0, 0});
    // Trailing blanks are written but dropped on reading: "bank  " comes back as "bank", and a
    // name of blanks only comes back empty.
    QCOMPARE(loaded.rows(0), (Entries{{"bank", "", "", "u"}, {"", "id", "", ""}, {}}));
    QVERIFY(!hasSection(*store, "B1"));  // an all-empty row makes no section

    // One row: only its section changes.
    AccountBook one = loaded;
    one.setEntry(0, 2, {"n", "", "pw", ""});
    // Row 1 in the book now says "bank" while the store still has "bank  ". If saveRow wrote more
    // than row 2, those two blanks would be gone, which the last check of this test would show.
    one.saveRow(*store, 0, 2);
    QCOMPARE(store->readString("A2", "Name", ""), QByteArray("n"));
    // The default tells a missing key from an empty value: the emptied id must have no key left.
    QCOMPARE(store->readString("A2", "U_ID", "<none>"), QByteArray("<none>"));
    QCOMPARE(store->readScrambled("A2", "Pass"), QByteArray("pw"));
    QVERIFY(store->buildText().contains("[A1]\r\nName=bank  \r\nURL=u\r\n"));
}

void TestAccountBook::rowsBehind50AreNeverWritten()
{
    auto store = memoryStore();
    // Fifty empty rows and a filled row 51 in each tab. The store must stay empty, whether all
    // rows are saved or row 51 is asked for by number.
    Entries list(50);
    list.append(named("behind"));
    const AccountBook book = bookOf(list, list, list);
    book.saveAll(*store);
    book.saveRow(*store, 0, 51);
    QCOMPARE(store->buildText(), QByteArray());
}

void TestAccountBook::deleteThenSaveShiftsSections()
{
    auto store = memoryStore();
    AccountBook book = bookOf(rows({"r1", "r2", "r3", "r4", "r5", "r6"}));
    book.saveAll(*store);
    QVERIFY(book.deleteRow(0, 2));
    // Rows r3 to r6 move from sections A3 to A6 into A2 to A5. A6 must then be erased, or r6 would
    // be stored twice.
    book.saveAll(*store);
    const QByteArray expected[] = {"r1", "r3", "r4", "r5", "r6"};
    for (int row = 1; row <= 5; ++row) {
        const QByteArray section = AccountBook::sectionName(0, row);
        QCOMPARE(store->readString(section, "Name", ""), expected[row - 1]);
        QCOMPARE(store->readString(section, "URL", ""), "http://" + expected[row - 1]);
        QCOMPARE(store->readScrambled(section, "Pass"), expected[row - 1] + "-pw");
    }
    QVERIFY(!hasSection(*store, "A6"));
}

// Fields that a comma text would quote or split, and bytes that do not
// decode, come back as they were.
void TestAccountBook::oddBytesSurviveSaveAndLoad_data()
{
    QTest::addColumn<AccountEntry>("entry");
    QTest::newRow("commas and quotes") << AccountEntry{"a,b", "say \"hi\"", "p\"w x", "https://x/?a=1,b=2"};
    QTest::newRow("inner blanks") << AccountEntry{"my bank", "\x81\x40id", "a\tb", "u r l"};
    QTest::newRow("leading blanks") << AccountEntry{"  lead", " x", " pw", " u"};
    // Read as double-byte text, a lead byte takes the next byte with it, which here would be the
    // line end. The store must therefore handle these values as plain bytes.
    QTest::newRow("lone lead byte at the end") << AccountEntry{"cut\x81", "\x81", "pw\x81", "u\x9f"};
    // The same with a comma, a quote or a blank behind the lead byte.
    QTest::newRow("lead byte before a comma") << AccountEntry{"\x81,", "\x81\"", "\x81 x", "\xe0,\xfc"};
    QTest::newRow("bytes no code page holds") << AccountEntry{"\x80\xa0\xfd\xfe\xff", "\x85\x40", "\xff", "\xa0"};
    QTest::newRow("28-byte password") << AccountEntry{"max", "", "0123456789abcdefghijklmnopqr", ""};
    QTest::newRow("Japanese") << AccountEntry{"\x8b\xe2\x8d\x73\x81\x40\x96\x7b\x93\x58", "id",
                                              "\x82\xa0\x82\xa2\x82\xa4\x82\xa6", ""};
}

void TestAccountBook::oddBytesSurviveSaveAndLoad()
{
    QFETCH(AccountEntry, entry);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VorPass.sec"));
    {
        // This store keeps writeOnDestroy set: the file is written when the block ends. The second
        // store below then reads what is really on disk, not what the first held in memory.
        auto store = SectionStore::create(path);
        QVERIFY(store);
        bookOf({}, {named("x"), entry}).saveAll(*store);
    }
    auto store = SectionStore::create(path);
    QVERIFY(store);
    store->writeOnDestroy = false;
    AccountBook loaded;
    loaded.load(*store, {3, 3, 3});
    // The entry was given as row 2 of tab 1, so it went through section B2 and is at index 1.
    QCOMPARE(loaded.rows(1).at(1), entry);
    QVERIFY(!loaded.rows(0).at(0).countsAsFilled());
    QCOMPARE(store->buildText(), store->savedText());  // loading changed nothing
}

void TestAccountBook::roundTrip_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("sec");
    QTest::addColumn<QString>("written");  // what the first write of the file holds
    QTest::addColumn<QString>("saved");    // what saving all rows writes
    QTest::newRow("a user's files") << "user.ini" << "user.sec" << "user.sec" << "user.saved.sec";
    // The odd file is not in the form the program writes, so its text differs right after loading.
    // The next case starts from that written form, which must stay as it is; both end in the same
    // saved file.
    QTest::newRow("odd files") << "odd.ini" << "odd.sec" << "odd.out.sec" << "odd.saved.sec";
    QTest::newRow("odd files as written") << "odd.out.ini" << "odd.out.sec" << "odd.out.sec" << "odd.saved.sec";
}

// Loading changes nothing in the store; saving every row, with the clock
// held, writes what the program wrote.
void TestAccountBook::roundTrip()
{
    QFETCH(QString, ini);
    QFETCH(QString, sec);
    QFETCH(QString, written);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    auto config = storeOf(dir, QStringLiteral("t.ini"), roundTripFile(ini));
    auto accounts = storeOf(dir, QStringLiteral("t.sec"), roundTripFile(sec));
    QVERIFY(config && accounts);
    WindowSettings settings;
    settings.read(*config);
    std::array<int, AccountBook::TabCount> stored{};
    // The order matters: find the last stored row of each tab, widen the row counts to show it,
    // then load. Rows behind the counts would not be loaded, and saveAll would erase them from the
    // file.
    for (int t = 0; t < AccountBook::TabCount; ++t)
        stored[t] = AccountBook::lastStoredRow(*accounts, t);
    settings.showStoredRows(stored);
    AccountBook book;
    book.load(*accounts, settings.rowCounts);
    QCOMPARE(accounts->buildText(), roundTripFile(written));

    // Passwords are scrambled with the tick, so only the tick the expected files were made with
    // gives the same bytes.
    setTickSourceForTests([] { return RoundTripTick; });
    book.saveAll(*accounts);
    QCOMPARE(accounts->buildText(), roundTripFile(saved));
}

// Runs with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestAccountBook)
#include "tst_accountbook.moc"
