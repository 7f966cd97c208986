/*
 * Keeps a tab's accounts as a list, grid row n at index n - 1, and copies them between memory and
 * the sections of a SectionStore. A second list per tab holds the rows' origins; the row commands
 * call fitOrigins() and then change both lists in step. Reading and saving go through readEntry()
 * and saveRow(), which walk AccountFields, so a field's key and its scrambling come from one
 * table. No save here resets the origins: rebaseOrigins() is a separate call for when the rows
 * have been written.
 */
#include "AccountBook.h"

#include "CommaText.h"
#include "SectionStore.h"
#include "Util.h"

#include <algorithm>
#include <string>

bool AccountEntry::isEmpty() const
{
    return std::all_of(texts.begin(), texts.end(), [](const QByteArray &text) { return text.isEmpty(); });
}

bool AccountEntry::countsAsFilled() const
{
    // The length the row has as comma text (quotes included) without its
    // commas: the rule was made for more than 6 bytes with the 4 commas of a
    // row of four fields.
    QList<QByteArray> items(texts.begin(), texts.end());
    // The extra empty item makes five items and so four commas, the number that FieldCount takes
    // off again. "ab" alone gives "ab,,,,", 6 - 4 = 2, not filled; "abc" gives 3 and counts.
    items.append(QByteArray());
    return joinCommaText(items).size() - FieldCount > 2;
}

QByteArray AccountBook::sectionName(int tab, int row)
{
    // The digit loop below works only from 0 up: a negative remainder would give characters before
    // '0'.
    if (row < 0)
        return char('A' + tab) + QByteArray::number(row);
    // Made for every row read and saved: in one piece.
    char name[12];
    // The largest int has 10 digits, so these fit here, and with the letter in name's 12 bytes.
    char digits[10];
    int n = 0;
    // Digits come out last first and are copied back in reverse: tab 2, row 50 collects '0', '5'
    // and gives "C50". Testing at the end lets row 0 still give one digit.
    do {
        digits[n++] = char('0' + row % 10);
        row /= 10;
    } while (row != 0);
    int size = 0;
    name[size++] = char('A' + tab);
    while (n > 0)
        name[size++] = digits[--n];
    return QByteArray(name, size);
}

// The field's key without a copy of its text.
static QByteArray fileKey(const AccountFieldInfo &info)
{
    return QByteArray::fromRawData(info.fileKey, qsizetype(std::char_traits<char>::length(info.fileKey)));
}

// The pointer goes into the tab's list, so it holds only until that list is changed.
const AccountEntry *AccountBook::entry(int tab, int row) const
{
    const QList<AccountEntry> &list = m_tabs[tab];
    return row >= 1 && row <= list.size() ? &list[row - 1] : nullptr;
}

static AccountEntry readEntry(SectionStore &store, int tab, int row)
{
    const QByteArray section = AccountBook::sectionName(tab, row);
    AccountEntry e;
    // In the table's order: readScrambled moves the store's generator.
    for (const AccountFieldInfo &info : AccountFields)
        e.setField(info.field, info.secret ? store.readScrambled(section, fileKey(info)) : store.readString(section, fileKey(info), QByteArray()));
    return e;
}

void AccountBook::setRows(int tab, const QList<AccountEntry> &rows)
{
    m_tabs[tab] = rows;
    m_origins[tab].clear();
    for (int i = 0; i < rows.size(); ++i) m_origins[tab].append(i);
}

void AccountBook::rebaseOrigins()
{
    for (int t = 0; t < TabCount; ++t) {
        m_origins[t].clear();
        for (int i = 0; i < m_tabs[t].size(); ++i) m_origins[t].append(i);
    }
}

void AccountBook::load(SectionStore &store, const std::array<int, TabCount> &dataRows)
{
    for (int tab = 0; tab < TabCount; ++tab) {
        m_tabs[tab].reserve(m_tabs[tab].size() + dataRows[tab] + 1);
        for (int row = 1; row <= dataRows[tab] + 1; ++row) {
            // The origins must be level with the rows before the append; the new row's origin is
            // then the index it is about to get.
            fitOrigins(tab);
            m_origins[tab].append(int(m_tabs[tab].size()));
            m_tabs[tab].append(readEntry(store, tab, row));
        }
    }
}

void AccountBook::fitOrigins(int tab)
{
    QList<int> &origins = m_origins[tab];
    while (origins.size() < m_tabs[tab].size()) origins.append(int(origins.size()));
    // Only shortens: the loop above has already filled up a list that was too short.
    origins.resize(m_tabs[tab].size());
}

int AccountBook::lastStoredRow(SectionStore &store, int tab)
{
    int last = 0;
    // Goes through all 50 rows without stopping at an empty one, since filled rows may follow a
    // gap.
    for (int row = 1; row <= MaxSavedRow; ++row)
        if (!readEntry(store, tab, row).isEmpty())
            last = row;
    return last;
}

void AccountBook::saveRow(SectionStore &store, int tab, int row) const
{
    if (row < 1 || row > MaxSavedRow)
        return;
    const QByteArray section = sectionName(tab, row);
    const AccountEntry *e = entry(tab, row);
    if (!e) {
        store.eraseSection(section);
        return;
    }
    for (const AccountFieldInfo &info : AccountFields) {
        const QByteArray &text = e->field(info.field);
        if (!info.secret)
            store.writeOrDelete(section, fileKey(info), text);
        else if (isBlank(text))
            store.deleteKey(section, fileKey(info));
        else
            store.writeScrambled(section, fileKey(info), text);
    }
}

void AccountBook::saveAll(SectionStore &store) const
{
    for (int tab = 0; tab < TabCount; ++tab)
        for (int row = 1; row <= MaxSavedRow; ++row)
            saveRow(store, tab, row);
}

void AccountBook::saveChangedRows(SectionStore &store) const
{
    const uint32_t seed = store.randomSeed;  // reading a password moves the generator
    for (int tab = 0; tab < TabCount; ++tab)
        for (int row = 1; row <= MaxSavedRow; ++row) {
            // Compares the unscrambled texts. A row without entry is never skipped, so saveRow()
            // still erases its section.
            const AccountEntry *e = entry(tab, row);
            if (e && readEntry(store, tab, row) == *e)
                continue;
            saveRow(store, tab, row);
        }
    // Put back after the writes as well, so the call leaves the generator where it found it.
    store.randomSeed = seed;
}

bool AccountBook::deleteRow(int tab, int row)
{
    QList<AccountEntry> &list = m_tabs[tab];
    const int i = row - 1;
    if (i < 0 || i >= list.size())
        return false;
    // Must come before the removal: afterwards a short origins list would be filled up with
    // indexes that no longer match the rows.
    fitOrigins(tab);
    list.removeAt(i);
    m_origins[tab].removeAt(i);
    return true;
}

AccountBook::InsertResult AccountBook::insertEmptyRow(int tab, int row)
{
    QList<AccountEntry> &list = m_tabs[tab];
    const int i = row - 1;
    if (i < 0 || i >= list.size())
        return InsertResult::NoEntry;
    // The entry of the last saved row would move behind it and be lost at the
    // next save; an entry that is all empty may go.
    constexpr int lastSaved = MaxSavedRow - 1;
    // With 50 entries and row 50 filled, an insert at row 10 is refused. An insert at row 51 or
    // later passes, as it moves none of the saved rows.
    if (i <= lastSaved && list.size() > lastSaved && !list[lastSaved].isEmpty())
        return InsertResult::WouldLoseRow;
    fitOrigins(tab);
    list.insert(i, AccountEntry());
    m_origins[tab].insert(i, -1);
    return InsertResult::Inserted;
}

bool AccountBook::moveUp(int tab, int row)
{
    QList<AccountEntry> &list = m_tabs[tab];
    const int i = row - 1;
    // Row 1 has nothing above it to swap with.
    if (i < 1 || i >= list.size())
        return false;
    fitOrigins(tab);
    list.swapItemsAt(i - 1, i);
    m_origins[tab].swapItemsAt(i - 1, i);
    return true;
}

bool AccountBook::moveDown(int tab, int row, int dataRows)
{
    QList<AccountEntry> &list = m_tabs[tab];
    const int i = row - 1;
    // Two limits: the shown rows (with dataRows 10, row 10 stays) and the entries, as the last one
    // has no partner to swap with.
    if (i < 0 || row >= dataRows || i >= list.size() - 1)
        return false;
    fitOrigins(tab);
    list.swapItemsAt(i, i + 1);
    m_origins[tab].swapItemsAt(i, i + 1);
    return true;
}

int AccountBook::lastFilledRow(int tab) const
{
    const QList<AccountEntry> &list = m_tabs[tab];
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i].countsAsFilled())
            return int(i + 1);
    return 0;
}

void AccountBook::fillUpTo(int tab, int row)
{
    QList<AccountEntry> &list = m_tabs[tab];
    // Existing rows get their own index first, so that only the rows appended below are marked -1.
    fitOrigins(tab);
    while (list.size() < row) {
        list.append(AccountEntry());
        m_origins[tab].append(-1);
    }
}

void AccountBook::setEntry(int tab, int row, const AccountEntry &e)
{
    if (row < 1)
        return;
    fillUpTo(tab, row);
    // Replaces the texts only: a row that was there before keeps its origin.
    m_tabs[tab][row - 1] = e;
}
