/*
 * Moves account entries between a tab's list of comma texts and the store, where each row has its
 * own section, and edits those lists in memory. Rows are counted from 1, so each function works on
 * index row - 1. The editing functions change just the list; a change reaches the store when the
 * affected rows are saved, and saving a row that the list no longer has erases its section.
 */
#include "EntryRows.h"

#include "CommaText.h"
#include "SectionStore.h"
#include "Util.h"

const QByteArray EmptyEntryRow = QByteArrayLiteral(",,,,");

// Tab 1 and row 7 give "B7". The tab must be 0 to 2, because any other number also ends up at C.
QByteArray SectionName(int tab, int row)
{
    const char letter = tab == 0 ? 'A' : tab == 1 ? 'B' : 'C';
    return letter + QByteArray::number(row);
}

QByteArray JoinEntryRow(const QByteArray &name, const QByteArray &uid, const QByteArray &pass, const QByteArray &url)
{
    // The empty fifth item gives the closing comma, so four empty values produce the same text as
    // EmptyEntryRow.
    return JoinCommaText({name, uid, pass, url, QByteArray()});
}

// Entries are appended, so the list must be empty at the start for index and row to agree.
void LoadEntryList(SectionStore &store, int tab, int rowCount, TEntryList &list)
{
    for (int row = 1; row <= rowCount; ++row) {
        const QByteArray section = SectionName(tab, row);
        // Four reads in this order: ReadScrambled moves the store's generator.
        const QByteArray name = store.ReadString(section, "Name", QByteArray());
        const QByteArray uid = store.ReadString(section, "U_ID", QByteArray());
        const QByteArray pass = store.ReadScrambled(section, "Pass");
        const QByteArray url = store.ReadString(section, "URL", QByteArray());
        list.append(JoinEntryRow(name, uid, pass, url));
    }
}

void SaveEntryRow(SectionStore &store, int tab, const TEntryList &list, int row)
{
    if (row < 1 || row > MaxSavedRow)
        return;
    const QByteArray section = SectionName(tab, row);
    // Clears what a deleted entry left behind in the store.
    if (row > list.size()) {
        store.EraseSection(section);
        return;
    }
    // A key whose item the split did not give is left as it is.
    const QList<QByteArray> items = SplitCommaText(list[row - 1]);
    const qsizetype k = items.size();
    if (k > 0)
        store.WriteOrDelete(section, "Name", items[0]);
    if (k > 1)
        store.WriteOrDelete(section, "U_ID", items[1]);
    if (k > 2) {
        // A blank password removes the key instead of storing a scrambled blank.
        if (IsBlank(items[2]))
            store.DeleteKey(section, "Pass");
        else
            store.WriteScrambled(section, "Pass", items[2]);
    }
    if (k > 3)
        store.WriteOrDelete(section, "URL", items[3]);
}

// Goes through all 50 rows whatever the list's length: with 3 entries, sections 4 to 50 are
// erased. Entries behind row 50 are not written.
void SaveAllEntryRows(SectionStore &store, const TEntryList &l1, const TEntryList &l2, const TEntryList &l3)
{
    const TEntryList *lists[3] = {&l1, &l2, &l3};
    for (int tab = 0; tab < 3; ++tab)
        for (int row = 1; row <= MaxSavedRow; ++row)
            SaveEntryRow(store, tab, *lists[tab], row);
}

// Later entries move up by one, so every row from this one on has to be saved again, including the
// old last row.
bool DeleteEntryRow(TEntryList &list, int row)
{
    const int i = row - 1;
    if (i < 0 || i >= list.size())
        return false;
    list.removeAt(i);
    return true;
}

InsertResult InsertEmptyEntryRow(TEntryList &list, int row)
{
    const int i = row - 1;
    if (i < 0 || i >= list.size())
        return InsertResult::NoEntry;
    // The entry of the last saved row would move behind it and be lost at the
    // next save; an entry that is all empty may go.
    constexpr int lastSaved = MaxSavedRow - 1;
    // The size test protects the access to index 49. With 50 entries, a last one of "a,,,," (5
    // bytes) blocks the insert, while ",,,," (4 bytes) may move to row 51. Inserting behind row 50
    // does not shift that row and is allowed.
    if (i <= lastSaved && list.size() > lastSaved && list[lastSaved].size() > EmptyEntryRow.size())
        return InsertResult::WouldLoseRow;
    list.insert(i, EmptyEntryRow);
    return InsertResult::Inserted;
}

bool MoveEntryRowUp(TEntryList &list, int row)
{
    const int i = row - 1;
    // Row 1 has nothing above it to change places with.
    if (i < 1 || i >= list.size())
        return false;
    list.swapItemsAt(i - 1, i);
    return true;
}

bool MoveEntryRowDown(TEntryList &list, int row, int rowCount)
{
    const int i = row - 1;
    // Both the grid and the list limit the move. With a rowCount of 51, row 49 is the last that
    // can move; with 10 entries, it is row 9.
    if (i < 0 || row >= rowCount - 1 || i >= list.size() - 1)
        return false;
    list.swapItemsAt(i, i + 1);
    return true;
}

int LastFilledRow(const TEntryList &list)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].size() > 6)
            return int(i + 1);
    return 0;
}

// Afterwards index row - 1 is valid for a row of 1 or more: a list of 2 grows by 3 for row 5. A
// list that is long enough stays unchanged.
void FillUpToRow(TEntryList &list, int row)
{
    while (list.size() < row)
        list.append(EmptyEntryRow);
}
