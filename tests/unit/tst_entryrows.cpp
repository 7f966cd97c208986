// Entry rows: loading and saving the account sections, and the list edits.
#include "CommaText.h"
#include "EntryRows.h"
#include "SectionStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Items = QList<QByteArray>;

namespace {

// Makes a store for tests that look only at the text in memory. The flag is cleared before the
// store is handed out, so each test that uses this helper runs with it false and reads its result
// through BuildText or ReadString.
std::unique_ptr<SectionStore> MemoryStore()
{
    auto store = SectionStore::Create(QString());
    store->WriteOnDestroy = false;
    return store;
}

TEntryList Rows(std::initializer_list<const char *> names)
{
    TEntryList list;
    for (const char *name : names)
        list.append(JoinEntryRow(name, QByteArray(name) + "-id", QByteArray(name) + "-pw", "http://" + QByteArray(name)));
    return list;
}

// Looks for the header as a whole line, so the same characters inside a value do not count. The
// second test is for the first section of the text, which has no line break in front of it.
bool HasSection(const SectionStore &store, const QByteArray &section)
{
    return store.BuildText().contains("\r\n[" + section + "]\r\n") || store.BuildText().startsWith("[" + section + "]\r\n");
}

}  // namespace

// Runs the entry row functions against a SectionStore and compares either the list or the exact
// text the store would write. A tab is an index from 0 and a row a number from 1, so list element
// row - 1 belongs to section "A<row>" in tab 0, and saving after an edit has to renumber the
// sections. Most tests keep the store in memory; fileRoundTrip goes through a file, which is
// written when the first store is destroyed.
class TestEntryRows : public QObject {
    Q_OBJECT
private slots:
    void sectionName();
    void loadWithoutFile();
    void saveErasesRowsWithoutEntry();
    void deleteThenSaveShiftsSections();
    void saveRowKeys();
    void saveRowWithFewItems();
    void rowsBehind50AreNotWritten();
    void deleteEntryRow();
    void insertEmptyEntryRow_data();
    void insertEmptyEntryRow();
    void moveEntryRows();
    void lastFilledRowAndFill();
    void fileRoundTrip();
};

// Pins the naming that ties a list to its sections: the tab index picks the letter and the row
// number follows without padding, so (1, 12) gives B12. An empty row is four empty items, each
// followed by its comma, and joining four empty strings must give the same bytes, because other
// tests compare whole rows with EmptyEntryRow.
void TestEntryRows::sectionName()
{
    QCOMPARE(SectionName(0, 1), QByteArray("A1"));
    QCOMPARE(SectionName(1, 12), QByteArray("B12"));
    QCOMPARE(SectionName(2, 50), QByteArray("C50"));
    QCOMPARE(EmptyEntryRow, QByteArray(",,,,"));
    QCOMPARE(JoinEntryRow("", "", "", ""), EmptyEntryRow);
}

// Loading asks for a fixed number of rows and gets that many even when no section exists, each one
// equal to EmptyEntryRow. The empty text at the end shows that reading a missing section does not
// create it.
void TestEntryRows::loadWithoutFile()
{
    QTemporaryDir dir;
    auto store = SectionStore::Create(dir.filePath(QStringLiteral("none.sec")));
    QVERIFY(store);
    for (int tab = 0; tab < 3; ++tab) {
        TEntryList list;
        LoadEntryList(*store, tab, 6, list);  // 5 data rows: RowCount 6
        QCOMPARE(list, TEntryList(6, EmptyEntryRow));
    }
    QCOMPARE(store->BuildText(), QByteArray());
}

void TestEntryRows::saveErasesRowsWithoutEntry()
{
    // Sections A1 to A51 and B3 exist before the save, but the lists hold six rows for the first
    // tab and none for the others. A7 to A50 and B3 therefore have no entry and must go, or
    // deleted accounts would come back on the next load.
    auto store = MemoryStore();
    for (int row = 1; row <= 51; ++row)
        store->WriteString(SectionName(0, row), "Name", "old");
    store->WriteString("B3", "Name", "old");
    const TEntryList list = Rows({"r1", "r2", "r3", "r4", "r5", "r6"});
    SaveAllEntryRows(*store, list, {}, {});
    for (int row = 1; row <= 6; ++row)
        QCOMPARE(store->ReadString(SectionName(0, row), "Name", ""), "r" + QByteArray::number(row));
    for (int row = 7; row <= 50; ++row)
        QVERIFY2(!HasSection(*store, SectionName(0, row)), SectionName(0, row).constData());
    QCOMPARE(store->ReadString("A51", "Name", ""), QByteArray("old"));  // above 50: never touched
    QVERIFY(!HasSection(*store, "B3"));
}

// Deleting row 2 changes only the list; the sections follow at the next save. What was r3 in A3 is
// then written to A2, and so on up to r6 in A5, which leaves A6 without an entry, so the save has
// to erase it.
void TestEntryRows::deleteThenSaveShiftsSections()
{
    auto store = MemoryStore();
    TEntryList list = Rows({"r1", "r2", "r3", "r4", "r5", "r6"});
    SaveAllEntryRows(*store, list, {}, {});
    QVERIFY(DeleteEntryRow(list, 2));
    SaveAllEntryRows(*store, list, {}, {});
    const QByteArray expected[] = {"r1", "r3", "r4", "r5", "r6"};
    for (int row = 1; row <= 5; ++row) {
        const QByteArray section = SectionName(0, row);
        QCOMPARE(store->ReadString(section, "Name", ""), expected[row - 1]);
        QCOMPARE(store->ReadString(section, "URL", ""), "http://" + expected[row - 1]);
        // The password is stored scrambled, so it is read back with ReadScrambled where the other
        // keys use ReadString.
        QCOMPARE(store->ReadScrambled(section, "Pass"), expected[row - 1] + "-pw");
    }
    QVERIFY(!HasSection(*store, "A6"));
}

void TestEntryRows::saveRowKeys()
{
    auto store = MemoryStore();
    // Blanks are treated differently by item: a name of spaces is written as it is, while a
    // password of spaces counts as none. The old Pass values set below must vanish from A2 and A3,
    // since rows 2 and 3 have no password now; A3 keeps its header although its row is empty.
    TEntryList list{JoinEntryRow("bank  ", "", "   ", "u"), JoinEntryRow("   ", "id", "", ""), EmptyEntryRow};
    store->WriteString("A2", "Pass", "1x2x3");
    store->WriteString("A3", "Pass", "1x2x3");
    SaveAllEntryRows(*store, list, {}, {});
    // Keys in the written order; empty items and a blank password have none.
    // The sections of rows 2 and 3 existed; that of row 1 is new and goes last.
    QCOMPARE(store->BuildText(), QByteArray("[A2]\r\nName=   \r\nU_ID=id\r\n\r\n[A3]\r\n\r\n"
                                            "[A1]\r\nName=bank  \r\nURL=u\r\n\r\n"));

    // Loading trims what saving kept: "bank  " comes back as "bank" and the name of three spaces
    // as an empty item.
    TEntryList loaded;
    LoadEntryList(*store, 0, 3, loaded);
    QCOMPARE(loaded, (TEntryList{JoinEntryRow("bank", "", "", "u"), JoinEntryRow("", "id", "", ""), EmptyEntryRow}));
    // An all-empty row makes no section.
    QVERIFY(!HasSection(*store, "B1"));
}

// The number of items in the row decides which keys are touched. A key whose item is absent keeps
// its old value, which is not the same as an item that is present but empty. A list too short to
// reach the row erases the whole section.
void TestEntryRows::saveRowWithFewItems()
{
    auto store = MemoryStore();
    store->WriteString("A1", "Name", "n");
    store->WriteString("A1", "U_ID", "u");
    store->WriteString("A1", "Pass", "keep");
    store->WriteString("A1", "URL", "keep");
    SaveEntryRow(*store, 0, {"x,\"y z\""}, 1);  // two items: Pass and URL stay
    QCOMPARE(store->BuildText(), QByteArray("[A1]\r\nName=x\r\nU_ID=y z\r\nPass=keep\r\nURL=keep\r\n\r\n"));
    SaveEntryRow(*store, 0, {""}, 1);  // no items: nothing changes
    QCOMPARE(store->ReadString("A1", "Name", ""), QByteArray("x"));
    SaveEntryRow(*store, 0, {}, 1);  // no entry: the section goes
    QCOMPARE(store->BuildText(), QByteArray());
}

void TestEntryRows::rowsBehind50AreNotWritten()
{
    auto store = MemoryStore();
    // Fifty empty rows put the filled one at row 51. Empty rows make no new sections, so any text
    // in the store could come only from row 51. Both ways of saving have to respect the limit.
    TEntryList list(50, EmptyEntryRow);
    list.append(Rows({"behind"}));
    SaveAllEntryRows(*store, list, list, list);
    SaveEntryRow(*store, 0, list, 51);
    QCOMPARE(store->BuildText(), QByteArray());
}

// Valid rows run from 1 to the list size; 0 and 4 are refused for three entries and leave the list
// alone. Row 3 is deleted before row 1, because after deleting row 1 only two entries would be
// left and row 3 would be refused.
void TestEntryRows::deleteEntryRow()
{
    TEntryList list = Rows({"a", "b", "c"});
    QVERIFY(!DeleteEntryRow(list, 0));
    QVERIFY(!DeleteEntryRow(list, 4));
    QCOMPARE(list.size(), 3);
    QVERIFY(DeleteEntryRow(list, 3));
    QVERIFY(DeleteEntryRow(list, 1));
    QCOMPARE(list, Rows({"b"}));
}

// Row 50 is the last one that is saved, and an insert pushes the rows from the insert position on
// down by one. A filled row 50 at or below that position would land on 51 and be lost, so the
// insert is refused. Inserting at 51 leaves row 50 in place, and a filled row 49 ends on 50, which
// is still saved.
void TestEntryRows::insertEmptyEntryRow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("filledRow");  // the one filled entry (0: none)
    QTest::addColumn<int>("row");
    QTest::addColumn<InsertResult>("result");
    QTest::newRow("first row") << 3 << 1 << 1 << InsertResult::Inserted;
    QTest::newRow("last entry") << 3 << 3 << 3 << InsertResult::Inserted;
    QTest::newRow("row without entry") << 3 << 1 << 4 << InsertResult::NoEntry;
    QTest::newRow("row 0") << 3 << 1 << 0 << InsertResult::NoEntry;
    QTest::newRow("empty row 50 may move") << 50 << 1 << 1 << InsertResult::Inserted;
    QTest::newRow("filled row 50 would be lost") << 50 << 50 << 1 << InsertResult::WouldLoseRow;
    QTest::newRow("filled row 50, insert at 50") << 60 << 50 << 50 << InsertResult::WouldLoseRow;
    QTest::newRow("filled row 50, insert behind it") << 60 << 50 << 51 << InsertResult::Inserted;
    QTest::newRow("filled row 49 only moves to 50") << 50 << 49 << 1 << InsertResult::Inserted;
}

void TestEntryRows::insertEmptyEntryRow()
{
    QFETCH(int, count);
    QFETCH(int, filledRow);
    QFETCH(int, row);
    QFETCH(InsertResult, result);
    TEntryList list(count, EmptyEntryRow);
    if (filledRow > 0)
        list[filledRow - 1] = "x,,,,";
    // A refused insert must leave the list exactly as it was, so the copy serves as the expected
    // list in that case and as the base for the expected result in the other.
    const TEntryList before = list;
    QCOMPARE(InsertEmptyEntryRow(list, row), result);
    if (result != InsertResult::Inserted) {
        QCOMPARE(list, before);
        return;
    }
    TEntryList expected = before;
    expected.insert(row - 1, EmptyEntryRow);
    QCOMPARE(list, expected);
}

// A move swaps a row with its neighbour and is refused when there is none. Going down has two
// limits, the last entry of the list and the last data row of the grid, which is the row count
// less one; the smaller of them holds.
void TestEntryRows::moveEntryRows()
{
    TEntryList list = Rows({"a", "b", "c", "d"});
    QVERIFY(!MoveEntryRowUp(list, 1));
    QVERIFY(!MoveEntryRowUp(list, 5));
    QVERIFY(MoveEntryRowUp(list, 4));
    QCOMPARE(list, Rows({"a", "b", "d", "c"}));

    // A grid of 3 data rows (RowCount 4) over 4 entries: not down from row 3,
    // although an entry lies behind it.
    QVERIFY(!MoveEntryRowDown(list, 3, 4));
    QVERIFY(MoveEntryRowDown(list, 1, 4));
    QCOMPARE(list, Rows({"b", "a", "d", "c"}));
    // More grid rows than entries: not down from the last entry.
    QVERIFY(!MoveEntryRowDown(list, 4, 10));
    QVERIFY(!MoveEntryRowDown(list, 0, 10));
    QVERIFY(MoveEntryRowDown(list, 3, 10));
    QCOMPARE(list, Rows({"b", "a", "c", "d"}));
}

void TestEntryRows::lastFilledRowAndFill()
{
    QCOMPARE(LastFilledRow({}), 0);
    QCOMPARE(LastFilledRow(TEntryList(5, EmptyEntryRow)), 0);
    // The answer is 1, not 3: a row that holds just the two letters "ab" does not count as filled,
    // while three characters do, whether in the name or, as in the next check, in the password.
    // The insert test is stricter, since "x,,,," counts as filled there.
    QCOMPARE(LastFilledRow({"abc,,,,", ",,,,", "ab,,,,", ",,,,"}), 1);
    QCOMPARE(LastFilledRow({",,,,", ",,,,", ",,pw1,,"}), 3);

    TEntryList list = Rows({"a"});
    // Appends empty rows until the list has the wanted size. It never shortens: asking for 2
    // afterwards leaves the three rows.
    FillUpToRow(list, 3);
    QCOMPARE(list, (TEntryList{Rows({"a"}).front(), EmptyEntryRow, EmptyEntryRow}));
    FillUpToRow(list, 2);
    QCOMPARE(list.size(), 3);
}

// Save through a real file, drop the store, load with a new one.
void TestEntryRows::fileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VorPass.sec"));
    // 28 bytes, as long as the password of the row "max" below, so the longest text is tried both
    // in plain ASCII and with bytes above 0x7F.
    const QByteArray kana("\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1\x82\xb3"
                          "\x82\xb5\x82\xb7\x82\xb9");
    // The rows hold what could break the joined form or the file: a comma, a quote, a space, an
    // equals sign inside a value, bytes above 0x7F, and an empty row between filled ones.
    const TEntryList tab1{
        JoinEntryRow("my bank", "user,1", "p\"w x", "https://bank.example/?a=1,b=2"),
        EmptyEntryRow,
        JoinEntryRow("\x8b\xe2\x8d\x73\x81\x40\x96\x7b\x93\x58", "id", kana, ""),
        JoinEntryRow("odd", "", "abcde", ""),
        JoinEntryRow("max", "", "0123456789abcdefghijklmnopqr", "u"),
        EmptyEntryRow,
    };
    const TEntryList tab2 = Rows({"b1", "b2", "b3"});
    const TEntryList tab3{JoinEntryRow("", "", "only a password", "")};
    {
        // The write flag keeps its default here, and the file is written when the store is
        // destroyed at the end of this block. The checks on the file's bytes below depend on that.
        auto store = SectionStore::Create(path);
        QVERIFY(store);
        SaveAllEntryRows(*store, tab1, tab2, tab3);
    }
    // A file that cannot be opened gives empty bytes. The first check below then fails, so the
    // three that look for absent passwords cannot pass merely because nothing was read.
    const QByteArray file = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(file.contains("[A1]\r\nName=my bank\r\nU_ID=user,1\r\nPass="));
    QVERIFY(!file.contains("p\"w x"));
    QVERIFY(!file.contains(kana));
    QVERIFY(!file.contains("only a password"));

    auto store = SectionStore::Create(path);
    QVERIFY(store);
    TEntryList loaded1, loaded2, loaded3;
    LoadEntryList(*store, 0, int(tab1.size()), loaded1);
    // One row more than was saved is asked for; it must come back as an empty row.
    LoadEntryList(*store, 1, int(tab2.size()) + 1, loaded2);
    LoadEntryList(*store, 2, 1, loaded3);
    QCOMPARE(loaded1, tab1);
    QCOMPARE(loaded2, tab2 + TEntryList{EmptyEntryRow});
    QCOMPARE(loaded3, tab3);
    QCOMPARE(SplitCommaText(loaded1[2]), (Items{"\x8b\xe2\x8d\x73\x81\x40\x96\x7b\x93\x58", "id", kana, ""}));
    QCOMPARE(store->BuildText(), store->SavedText());  // loading changed nothing
}

QTEST_GUILESS_MAIN(TestEntryRows)
#include "tst_entryrows.moc"
