#pragma once
// The accounts of the tabs in memory, and their sections "A1".."C50" in the
// account store. The entry at index i of a tab belongs to its grid row
// i + 1; a row at or behind the tab's count has no entry.
#include <QByteArray>
#include <QList>
#include <array>

#include "SectionStore.h"

enum class AccountField { Access, UserId, Password, Url };

// What every layer knows of a field: the store, the grids, CSV, find and the
// settings page read it. One row per field, in the order of the grid's
// columns, of the column widths in "Main" and of a CSV row.
struct AccountFieldInfo {
    AccountField field;
    const char *fileKey;  // its key in the row's section of the account file
    const char *header;   // the grid's column header (UTF-8)
    // Its CSV columns (UTF-8, '|' between): the export writes the first; the
    // import takes the first it finds of them all, as the password managers
    // and the grid name it, in any case and spacing.
    const char *csvNames;
    // Whether an import may go without it: a row may end before its column
    // (a trailing column some exports leave off), and a value it cannot hold
    // (a line break, a character outside the code page, too long) is left out
    // and reported, where another field's refuses the row. A missing column
    // is empty in every row.
    bool optionalInCsv;
    const char *label;     // how the messages name it (UTF-8)
    bool secret;           // scrambled in the file, masked in the grid, copied as a secret
    bool searched;         // the find bar looks at it
    qsizetype byteLimit;   // the longest value the file keeps
    const char *editName;  // the settings page's field
};

inline constexpr std::array<AccountFieldInfo, 4> AccountFields = {{
    {AccountField::Access, "Name", "アクセス先", "Title|name|Account|アクセス先|タイトル|名前|サイト名", false, "アクセス先",
     false, true, SectionStore::MaxValueBytes, "accessEdit"},
    {AccountField::UserId, "U_ID", "User ID", "Username|user|Login Name|User ID|ユーザーID|ユーザー名|ログインID", false,
     "ユーザーID", false, true, SectionStore::MaxValueBytes, "userIdEdit"},
    {AccountField::Password, "Pass", "Pass", "Password|Pass|パスワード", false, "パスワード", true, false,
     SectionStore::MaxScrambledBytes, "passwordEdit"},
    {AccountField::Url, "URL", "URL", "URL|uri|Web Site|ウェブサイト", false, "URL", false, true, SectionStore::MaxValueBytes,
     "urlEdit"},
}};

static_assert(
    [] {
        for (size_t i = 0; i < AccountFields.size(); ++i)
            if (AccountFields[i].field != AccountField(i)) return false;
        return true;
    }(),
    "the rows follow AccountField");

constexpr const AccountFieldInfo &fieldInfo(AccountField field) { return AccountFields[size_t(field)]; }

// One account: its texts in code page 932, kept byte for byte (a password in
// clear text; scrambled only in the file).
struct AccountEntry {
    static constexpr int FieldCount = int(AccountFields.size());
    std::array<QByteArray, FieldCount> texts;

    static constexpr std::array<AccountField, FieldCount> Fields = [] {
        std::array<AccountField, FieldCount> fields{};
        for (size_t i = 0; i < fields.size(); ++i) fields[i] = AccountFields[i].field;
        return fields;
    }();
    const QByteArray &field(AccountField field) const { return texts[size_t(field)]; }
    void setField(AccountField field, const QByteArray &value) { texts[size_t(field)] = value; }

    bool isEmpty() const;
    // Whether the row counts as filled when a tab's row count is fitted to
    // its accounts: more than 2 bytes as its texts are stored in a row's
    // comma text (quotes included), so a two-letter access destination alone
    // does not count, whatever the number of fields.
    bool countsAsFilled() const;

    friend bool operator==(const AccountEntry &, const AccountEntry &) = default;
};

class AccountBook {
public:
    // The number of account tabs, for every layer. The file format follows
    // from it: see docs/ARCHITECTURE.md before changing it.
    static constexpr int TabCount = 3;
    static constexpr int MaxSavedRow = 50;  // rows per tab that the account file holds

    // The tab's letter from 'A' on, then the row: tab 0 row 1 -> "A1".
    static QByteArray sectionName(int tab, int row);

    const QList<AccountEntry> &rows(int tab) const { return m_tabs[tab]; }
    // Rows read or imported as a whole: each its own origin.
    void setRows(int tab, const QList<AccountEntry> &rows);
    int count(int tab) const { return int(m_tabs[tab].size()); }
    // nullptr for a row without entry.
    const AccountEntry *entry(int tab, int row) const;

    // Appends to each tab the entries of its first dataRows[tab] + 1 rows: one
    // behind the last row shown, which stays and is saved like any other. A
    // missing section or key gives empty texts.
    void load(SectionStore &store, const std::array<int, TabCount> &dataRows);
    // Number of the tab's last stored row up to row 50 that holds anything; 0 if none.
    static int lastStoredRow(SectionStore &store, int tab);

    // Into the store in memory; the file follows when the store writes it.
    // Rows above 50 are never written; a row without entry erases its section.
    void saveRow(SectionStore &store, int tab, int row) const;
    // Rows 1..50 of every tab.
    void saveAll(SectionStore &store) const;
    // Like saveAll, but a row that the store already holds as it is keeps its
    // bytes: scrambling a password anew gives other bytes for the same text.
    void saveChangedRows(SectionStore &store) const;

    // The row commands; false (or NoEntry) when the row has no entry and
    // nothing changed.
    bool deleteRow(int tab, int row);
    enum class InsertResult { Inserted, NoEntry, WouldLoseRow };
    InsertResult insertEmptyRow(int tab, int row);
    bool moveUp(int tab, int row);
    // Never below the last of the tab's dataRows rows.
    bool moveDown(int tab, int row, int dataRows);

    // Number of the last entry that counts as filled; 0 if none.
    int lastFilledRow(int tab) const;
    // Appends empty entries until row has one.
    void fillUpTo(int tab, int row);
    // The settings page's save: the row gets an entry if it had none.
    void setEntry(int tab, int row, const AccountEntry &entry);

    // Where each row came from since the rows were last read or written:
    // the index it had then, -1 for a row made since. The row commands move
    // them with the rows, so a merge with another machine's file knows which
    // of its rows this session moved, inserted or deleted.
    using Origins = std::array<QList<int>, TabCount>;
    const Origins &origins() const { return m_origins; }
    void setOrigins(const Origins &origins) { m_origins = origins; }
    // The rows were written: each is its own origin now.
    void rebaseOrigins();

    friend bool operator==(const AccountBook &a, const AccountBook &b) { return a.m_tabs == b.m_tabs; }

private:
    // The origins as long as the rows (rows set from outside count as read).
    void fitOrigins(int tab);

    std::array<QList<AccountEntry>, TabCount> m_tabs;
    Origins m_origins;
};

// A value for each tab.
template <typename T>
constexpr std::array<T, AccountBook::TabCount> perTab(const T &value)
{
    std::array<T, AccountBook::TabCount> values{};
    values.fill(value);
    return values;
}
