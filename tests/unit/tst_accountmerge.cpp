// Merging two machines' rows: three-way cases as a table of base, this
// process (with where its rows came from) and the file on disk; the sync
// tool's conflict copies; the configuration merged by key.
#include "AccountMerge.h"
#include "SectionMerge.h"
#include "SectionStore.h"

#include <QtTest>

#include "TestStores.h"

namespace {

// A tab written as rows separated by ",": "a" is the account a (user ID
// "a-id", password "a-pw"); "a/p=x" with password x, "a/u=x" with user ID x,
// "a/m" marked as the other machine's version; an empty place is an empty row.
// Tabs are separated by "|".
AccountEntry entryOf(const QByteArray &text)
{
    // An empty place gives a default entry, so the two commas of "a,,c" hold a free row between
    // them and not an account with an empty name and the user ID "-id".
    if (text.isEmpty()) return {};
    const QList<QByteArray> parts = text.split('/');
    AccountEntry e;
    e.setField(AccountField::Access, parts[0]);
    // User ID and password are derived from the name, so textOf() can leave them out again when
    // they still have these values. A bare "a" stands for a, a-id and a-pw.
    e.setField(AccountField::UserId, parts[0] + "-id");
    e.setField(AccountField::Password, parts[0] + "-pw");
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Each value follows a two-character prefix: "p=1" gives "1". For "m" this yields an empty
        // value, which isn't used.
        const QByteArray value = parts[i].mid(2);
        if (parts[i].startsWith("p="))
            e.setField(AccountField::Password, value);
        else if (parts[i].startsWith("u="))
            e.setField(AccountField::UserId, value);
        else if (parts[i] == "m")
            e.setField(AccountField::Access, parts[0] + AccountMerge::otherMark());
    }
    return e;
}

TabRows tabsOf(const QByteArray &text)
{
    TabRows tabs;
    const QList<QByteArray> parts = text.split('|');
    // Tabs the text doesn't mention stay without rows, and parts beyond TabCount are ignored.
    for (int t = 0; t < AccountBook::TabCount && t < parts.size(); ++t) {
        // Splitting an empty text would give one empty part, and so one empty row. Skipping it
        // leaves the tab with no rows at all, while "a," gives two rows, the second one free.
        if (parts[t].isEmpty()) continue;
        for (const QByteArray &row : parts[t].split(',')) tabs[t].append(entryOf(row));
    }
    return tabs;
}

// "0,1,-1": tab 1's origins; empty: each row from its own place.
RowOrigins originsOf(const QByteArray &text, const TabRows &ours)
{
    // An origin is the index of the base row that a row of ours came from, and -1 means it came
    // from none. With "0,1,-1,-1" for "a,b,x,", a and b come from base rows 0 and 1, and x is new.
    if (text.isEmpty()) return AccountMerge::unmoved(ours);
    RowOrigins origins;
    for (const QByteArray &n : text.split(',')) origins[0].append(n.toInt());
    for (int t = 1; t < AccountBook::TabCount; ++t)
        for (int i = 0; i < ours[t].size(); ++i) origins[t].append(i);
    return origins;
}

// The way back from tabsOf(), in one fixed form: changed fields in the order u, p, m, without
// empty rows or tabs at the end. The tests pass the expected text through both functions too, so
// "a,c," and "a,c" compare equal. Fields other than name, user ID and password don't show up here.
QByteArray textOf(const TabRows &tabs)
{
    QByteArrayList out;
    for (const auto &rows : tabs) {
        QByteArrayList cells;
        for (const AccountEntry &e : rows) {
            if (e.isEmpty()) {
                cells.append(QByteArray());
                continue;
            }
            QByteArray name = e.field(AccountField::Access);
            // The mark has to come off before the defaults are compared. Row "a/p=2/m" is named a
            // plus the mark but has the user ID "a-id"; with the mark left on, the text would gain
            // a needless "/u=a-id".
            const bool mark = name.endsWith(AccountMerge::otherMark());
            if (mark) name.chop(AccountMerge::otherMark().size());
            QByteArray cell = name;
            if (e.field(AccountField::UserId) != name + "-id") cell += "/u=" + e.field(AccountField::UserId);
            if (e.field(AccountField::Password) != name + "-pw") cell += "/p=" + e.field(AccountField::Password);
            if (mark) cell += "/m";
            cells.append(cell);
        }
        while (!cells.isEmpty() && cells.back().isEmpty()) cells.removeLast();
        // By now free rows at the end are gone, but those between filled rows are kept, so "a,,c"
        // and "a,c" stay different. That is how the tests see whether a deletion closes its gap.
        out.append(cells.join(','));
    }
    while (!out.isEmpty() && out.back().isEmpty()) out.removeLast();
    return out.join('|');
}

TabRows fullTab(int rows)
{
    TabRows tabs;
    for (int i = 1; i <= rows; ++i) tabs[0].append(entryOf("r" + QByteArray::number(i)));
    return tabs;
}

}  // namespace

class TestAccountMerge : public QObject {
    Q_OBJECT
private slots:
    void threeWay_data();
    void threeWay();
    void noRoom();
    void conflictNamesBothRows();
    void copy_data();
    void copy();
    void matchByContent();
    void changedKeys_data();
    void changedKeys();
    void settingsKeepTheOtherMachines();
};

// The expected counts describe what came in from the file on disk, not what this process changed
// itself. Places count from 0 in the origins column, and an empty origins text means that no row
// of ours has moved.
void TestAccountMerge::threeWay_data()
{
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("origins");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("conflicts");

    // Theirs equals base, so our edit of a stays and all four counts are 0.
    QTest::newRow("nothing there") << QByteArray("a,b") << QByteArray("a/p=1,b,") << QByteArray() << QByteArray("a,b")
                                   << QByteArray("a/p=1,b,") << 0 << 0 << 0 << 0;
    QTest::newRow("added there, nothing here") << QByteArray("a,b,") << QByteArray("a,b,") << QByteArray()
                                               << QByteArray("a,b,c") << QByteArray("a,b,c") << 1 << 0 << 0 << 0;
    // Both sides filled the third row. Ours keeps its place, and c moves on to the next free row,
    // the fourth.
    QTest::newRow("added on both sides") << QByteArray("a,b,,") << QByteArray("a,b,x,") << QByteArray("0,1,-1,-1")
                                         << QByteArray("a,b,c,") << QByteArray("a,b,x,c") << 1 << 0 << 0 << 0;
    // x is new on both sides with equal contents, so it is taken as one row and isn't added a
    // second time.
    QTest::newRow("the same row added on both") << QByteArray("a,") << QByteArray("a,x") << QByteArray("0,-1")
                                                << QByteArray("a,x") << QByteArray("a,x") << 0 << 0 << 0 << 0;
    QTest::newRow("different rows edited") << QByteArray("a,b") << QByteArray("a/p=1,b") << QByteArray()
                                           << QByteArray("a,b/p=2") << QByteArray("a/p=1,b/p=2") << 0 << 1 << 0 << 0;
    // The merge works field by field: our password and their user ID end up in the same row. The
    // row counts as changed because it took in their field.
    QTest::newRow("different fields of a row") << QByteArray("a") << QByteArray("a/p=1") << QByteArray()
                                               << QByteArray("a/u=z") << QByteArray("a/u=z/p=1") << 0 << 1 << 0 << 0;
    QTest::newRow("the same change on both") << QByteArray("a") << QByteArray("a/p=1") << QByteArray()
                                             << QByteArray("a/p=1") << QByteArray("a/p=1") << 0 << 0 << 0 << 0;
    // When both sides change the same field, neither value is dropped. Ours stays in its row and
    // theirs goes to a free row with the mark; this counts as a conflict, not as an added or
    // changed row.
    QTest::newRow("one field changed differently") << QByteArray("a,b") << QByteArray("a/p=1,b") << QByteArray()
                                                   << QByteArray("a/p=2,b") << QByteArray("a/p=1,b,a/p=2/m") << 0
                                                   << 0 << 0 << 1;
    // A row deleted there and untouched here goes, and the rows behind it move up: "a,c" is
    // expected, not "a,,c".
    QTest::newRow("deleted there") << QByteArray("a,b,c") << QByteArray("a,b,c") << QByteArray()
                                   << QByteArray("a,c,") << QByteArray("a,c,") << 0 << 0 << 1 << 0;
    // Their delete moved c from the third place to the second. Our new password must follow c
    // itself, so rows are matched by content and not by place.
    QTest::newRow("deleted there, another edited here")
        << QByteArray("a,b,c") << QByteArray("a,b,c/p=1") << QByteArray() << QByteArray("b,c,")
        << QByteArray("b,c/p=1") << 0 << 0 << 1 << 0;
    // An edit here wins over a deletion there: a stays with our password, and nothing is counted
    // because nothing came in.
    QTest::newRow("deleted there, changed here") << QByteArray("a,b") << QByteArray("a/p=1,b") << QByteArray()
                                                 << QByteArray("b,") << QByteArray("a/p=1,b") << 0 << 0 << 0 << 0;
    // The reverse case: we deleted a, they edited it. Their version comes back in our free row and
    // counts as added, since ours had no such row any more.
    QTest::newRow("deleted here, changed there") << QByteArray("a,b") << QByteArray("b,") << QByteArray("1,-1")
                                                 << QByteArray("a/p=2,b") << QByteArray("b,a/p=2") << 1 << 0 << 0 << 0;
    QTest::newRow("deleted here, unchanged there") << QByteArray("a,b") << QByteArray("b,") << QByteArray("1,-1")
                                                   << QByteArray("a,b") << QByteArray("b,") << 0 << 0 << 0 << 0;
    // The origins "1,0" say that our first row is base row 1. That lets their new password for b
    // reach the place where b stands here now.
    QTest::newRow("moved here, edited there") << QByteArray("a,b") << QByteArray("b,a") << QByteArray("1,0")
                                              << QByteArray("a,b/p=2") << QByteArray("b/p=2,a") << 0 << 1 << 0 << 0;
    // Theirs has c in the second place, where b was. Compared by place, c would look like an edit
    // of b; matched by content, b was deleted there but survives through our new user ID, and c
    // takes the new password.
    QTest::newRow("renumbered there by a delete") << QByteArray("a,b,c,") << QByteArray("a,b/u=q,c,")
                                                  << QByteArray() << QByteArray("a,c/p=2,,")
                                                  << QByteArray("a,b/u=q,c/p=2,") << 0 << 1 << 0 << 0;
    // Each tab is merged on its own, but the counts are totals: y in the second tab and z in the
    // third make 2 added.
    QTest::newRow("the other tabs") << QByteArray("a|x|") << QByteArray("a/p=1|x|") << QByteArray()
                                    << QByteArray("a|x,y|z") << QByteArray("a/p=1|x,y|z") << 2 << 0 << 0 << 0;
}

void TestAccountMerge::threeWay()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, origins);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, merged);
    QFETCH(int, added);
    QFETCH(int, changed);
    QFETCH(int, deleted);
    QFETCH(int, conflicts);
    // Parsed once and kept, because originsOf() needs our rows to number the ones that haven't
    // moved.
    const TabRows o = tabsOf(ours);
    const AccountMergeResult r = AccountMerge::merge(tabsOf(base), o, originsOf(origins, o), tabsOf(theirs));
    QVERIFY(r.ok());
    QCOMPARE(textOf(r.rows), textOf(tabsOf(merged)));
    QCOMPARE(r.added, added);
    QCOMPARE(r.changed, changed);
    QCOMPARE(r.deleted, deleted);
    QCOMPARE(r.conflicts.size(), conflicts);
    // Merged again with the result on disk, nothing more comes in.
    const AccountMergeResult again = AccountMerge::merge(r.rows, r.rows, AccountMerge::unmoved(r.rows), r.rows);
    // Base, ours and disk are the same rows here, marked conflict rows included. Those must pass
    // as ordinary rows, or each later merge would add them again.
    QCOMPARE(textOf(again.rows), textOf(r.rows));
    QVERIFY(!again.tookIn());
}

void TestAccountMerge::noRoom()
{
    // Row 50 is the only empty row, and both sides fill it.
    TabRows base = fullTab(49);
    // This makes the tab 50 rows long, with index 49 as its single free row.
    base[0].append(AccountEntry());
    TabRows ours = base, theirs = base;
    ours[0][49] = entryOf("mine");
    theirs[0][49] = entryOf("other");
    RowOrigins origins = AccountMerge::unmoved(ours);
    // The row at index 49 is new. Left at its unmoved origin, it would pass for an edit of the
    // empty base row.
    origins[0][49] = -1;
    const AccountMergeResult r = AccountMerge::merge(base, ours, origins, theirs);
    QVERIFY(!r.ok());
    // The tab is given as an index from 0, so 0 means the first tab.
    QCOMPARE(r.tabWithoutRoom, 0);
    // With a row free in tab 1 it fits, behind the others.
    ours[0][10] = AccountEntry();
    theirs[0][10] = AccountEntry();
    // The row is emptied in all three versions. If base still held it, the gap would read as a
    // deletion and not as a free row.
    base[0][10] = AccountEntry();
    const AccountMergeResult fits = AccountMerge::merge(base, ours, origins, theirs);
    QVERIFY(fits.ok());
    // The other side's row takes the free index 10, while ours keeps index 49, where it was
    // entered.
    QCOMPARE(fits.rows[0][10].field(AccountField::Access), QByteArray("other"));
    QCOMPARE(fits.rows[0][49].field(AccountField::Access), QByteArray("mine"));
}

void TestAccountMerge::conflictNamesBothRows()
{
    // The leading "|" leaves the first tab without rows, so the conflict lies in the tab with
    // index 1.
    const TabRows base = tabsOf("|a,b,c|"), ours = tabsOf("|a,b/p=1,c|"), theirs = tabsOf("|a,b/p=2,c|");
    const AccountMergeResult r = AccountMerge::merge(base, ours, AccountMerge::unmoved(ours), theirs);
    QCOMPARE(r.conflicts.size(), 1);
    const RowConflict &c = r.conflicts.first();
    QCOMPARE(c.tab, 1);
    // The tab counts from 0 but the rows of a conflict count from 1: b has index 1 and is reported
    // as row 2, and the marked copy at index 3 is row 4. The direct accesses to r.rows below use
    // indexes.
    QCOMPARE(c.ourRow, 2);
    QCOMPARE(c.otherRow, 4);
    QCOMPARE(c.ourAccess, QByteArray("b"));
    QCOMPARE(c.otherAccess, QByteArray("b") + AccountMerge::otherMark());
    QCOMPARE(r.rows[1][3].field(AccountField::Password), QByteArray("2"));
    QCOMPARE(r.rows[1][1].field(AccountField::Password), QByteArray("1"));
}

// A conflict copy comes without a base, so nobody can tell which side made a change. A difference
// therefore keeps both versions, and a row missing in the copy isn't deleted here.
void TestAccountMerge::copy_data()
{
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("conflicts");
    QTest::newRow("the same rows") << QByteArray("a,b") << QByteArray("a,b,") << QByteArray("a,b") << 0 << 0;
    // The copy has c in its third row, but here it goes to the first free row, the second.
    QTest::newRow("a row only there") << QByteArray("a,,") << QByteArray("a,,c") << QByteArray("a,c") << 1 << 0;
    QTest::newRow("a field differs") << QByteArray("a/p=1,b") << QByteArray("a/p=2,b")
                                     << QByteArray("a/p=1,b,a/p=2/m") << 0 << 1;
    // x is unknown here and its place is taken by b, so x is appended with the mark and counted as
    // a conflict, though the two rows share no field.
    QTest::newRow("another row in its place") << QByteArray("a,b") << QByteArray("a,x")
                                              << QByteArray("a,b,x/m") << 0 << 1;
    // The copy's version of a is already here as a marked row. It has to be recognised in spite of
    // the mark, or merging the same copy twice would double it.
    QTest::newRow("merged once already") << QByteArray("a/p=1,b,a/p=2/m") << QByteArray("a/p=2,b")
                                         << QByteArray("a/p=1,b,a/p=2/m") << 0 << 0;
}

void TestAccountMerge::copy()
{
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, copy);
    QFETCH(QByteArray, merged);
    QFETCH(int, added);
    QFETCH(int, conflicts);
    const AccountMergeResult r = AccountMerge::mergeCopy(tabsOf(ours), tabsOf(copy));
    QVERIFY(r.ok());
    QCOMPARE(textOf(r.rows), textOf(tabsOf(merged)));
    QCOMPARE(r.added, added);
    QCOMPARE(r.conflicts.size(), conflicts);
}

void TestAccountMerge::matchByContent()
{
    // Renumbered by a delete, with a password changed; a moved row with
    // another user ID is taken for a new one; what stands in the place of a
    // row left over is that row, edited.
    const TabRows base = tabsOf("a,b,c,d"), other = tabsOf("b,c/p=9,d/u=q/p=0,n,x");
    const RowOrigins o = AccountMerge::matchByContent(base, other);
    // b and c are found at base rows 1 and 2, c in spite of its new password. The d with another
    // user ID gets -1. That leaves base row 3 unclaimed, so n, standing at index 3, is taken as
    // its edited form; x at index 4 has no base row in its place.
    QCOMPARE(o[0], (QList<int>{1, 2, -1, 3, -1}));
    // z matches nothing by content, but base row 1 is left over at the same place, so z counts as
    // an edit of b.
    const RowOrigins inPlace = AccountMerge::matchByContent(tabsOf("a,b"), tabsOf("a,z"));
    QCOMPARE(inPlace[0], (QList<int>{0, 1}));
}

void TestAccountMerge::changedKeys_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("changes");  // "section.key=value" or "section.key-", joined by " "
    // An extra blank line at the end of the file is no change of a key.
    QTest::newRow("the same") << QByteArray("[Config]\r\nKeta=8\r\n") << QByteArray("[Config]\r\nKeta=8\r\n\r\n")
                              << QByteArray();
    QTest::newRow("a value") << QByteArray("[Config]\r\nKeta=8\r\nCellH=32\r\n")
                             << QByteArray("[Config]\r\nKeta=9\r\nCellH=32\r\n") << QByteArray("Config.Keta=9");
    // The expected text also fixes the order: set keys come first and removed ones after them,
    // whatever their order in the file.
    QTest::newRow("added and removed") << QByteArray("[Config]\r\nBak=/x\r\n[TabSet]\r\n")
                                       << QByteArray("[Config]\r\n[TabSet]\r\nTab1=t\r\n")
                                       << QByteArray("TabSet.Tab1=t Config.Bak-");
    QTest::newRow("names without case") << QByteArray("[config]\r\nketa=8\r\n")
                                        << QByteArray("[Config]\r\nKeta=8\r\n") << QByteArray();
    // Only the first Config section and the first Keta in it count. Both sides have 8 there, so
    // the later 5 and the change from 1 to 2 go unreported.
    QTest::newRow("only the first of a name") << QByteArray("[Config]\r\nKeta=8\r\n[Config]\r\nKeta=1\r\n")
                                              << QByteArray("[Config]\r\nKeta=8\r\nKeta=5\r\n[Config]\r\nKeta=2\r\n")
                                              << QByteArray();
}

void TestAccountMerge::changedKeys()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, changes);
    QByteArrayList got;
    for (const KeyChange &c : SectionMerge::changedKeys(before, after))
        got.append(c.section + '.' + c.key + (c.deleted ? QByteArray("-") : '=' + c.value));
    QCOMPARE(got.join(' '), changes);
}

void TestAccountMerge::settingsKeepTheOtherMachines()
{
    // This session moved the window; the other machine changed the password
    // length and a tab name meanwhile.
    const QByteArray base = "[Config]\r\nMain=1,1,600,400\r\nKeta=8\r\n\r\n[TabSet]\r\nTab1=a\r\n\r\n";
    const QByteArray ours = "[Config]\r\nMain=5,5,600,400\r\nKeta=8\r\n\r\n[TabSet]\r\nTab1=a\r\n\r\n";
    // Keta, Tab1 and Tab2 differ from base here, while Main still has its old value.
    const QByteArray disk = "[Config]\r\nMain=1,1,600,400\r\nKeta=17\r\n\r\n[TabSet]\r\nTab1=b\r\nTab2=c\r\n\r\n";
    QTemporaryDir dir;
    auto store = storeOf(dir, "vorpass.ini", disk);
    QVERIFY(store);
    // Only the difference between base and ours is written, which is the one key Main. Writing
    // ours as a whole would put Keta back to 8 and lose Tab2.
    SectionMerge::apply(*store, SectionMerge::changedKeys(base, ours));
    QCOMPARE(store->buildText(),
             QByteArray("[Config]\r\nMain=5,5,600,400\r\nKeta=17\r\n\r\n[TabSet]\r\nTab1=b\r\nTab2=c\r\n\r\n"));
}

// No application object is made for these tests. The moc file has to be included below because the
// class with Q_OBJECT is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestAccountMerge)
#include "tst_accountmerge.moc"
