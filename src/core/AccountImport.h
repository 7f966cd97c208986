#pragma once
// Accounts moved in from another password manager's export: which column
// holds which field, a title for a row without one, the tab a group goes to,
// the row each account takes, and the text of a file in either encoding.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "AccountBook.h"

// The program's checked code page 932 converter, given by the caller: the
// core links no converter of its own.
struct CodePageCodec {
    std::function<bool(const QString &, QByteArray *)> toCodePage;  // false: the text cannot be held
    std::function<QString(const QByteArray &)> fromCodePage;        // bytes that do not decode give U+FFFD
};

struct AccountTabs {
    AccountBook book;
    std::array<QString, AccountBook::TabCount> names;
};

constexpr int MaxListedRefusals = 20;

enum class CsvRefusal { BadQuotes,
                        MissingFields,
                        ControlChar,
                        NotAnsi,
                        TooLong,
                        PasswordTooLong,
                        TabFull };

struct CsvRefusedRow {
    int line = 0;
    CsvRefusal reason = CsvRefusal::BadQuotes;
    QString detail;  // the refused character
    QString entry;   // a database's entry, by group and title (else the line tells the row)
};

// What a column of an export can hold. The account's fields come first, in
// their order (ImportColumn(field)); the others only steer the import: the
// note-like columns are those that no field reads.
enum class ImportColumn { Title,
                          UserId,
                          Password,
                          Url,
                          Group = AccountEntry::FieldCount,
                          Notes,
                          Type };
constexpr int ImportColumnCount = int(ImportColumn::Type) + 1;
static_assert(int(ImportColumn::Title) == int(AccountField::Access) && int(ImportColumn::UserId) == int(AccountField::UserId)
                  && int(ImportColumn::Password) == int(AccountField::Password) && int(ImportColumn::Url) == int(AccountField::Url),
              "the fields' columns follow AccountField");
constexpr ImportColumn columnOfField(AccountField field) { return ImportColumn(int(field)); }

// A header name as it is compared: lower case, without white space, without
// a leading "login_" (Bitwarden's "login_username").
QString normalizedColumnName(const QString &name);

// The names the managers give each column, normalized, the preferred first:
// the account's fields take theirs from AccountFields.
const QStringList &knownColumnNames(ImportColumn column);
// The field that reads a column of this name; none for a column no field reads.
std::optional<AccountField> fieldOfColumnName(const QString &name);

constexpr std::array<int, ImportColumnCount> perColumn(int value)
{
    std::array<int, ImportColumnCount> values{};
    values.fill(value);
    return values;
}

struct ImportHeader {
    std::array<int, ImportColumnCount> at = perColumn(-1);  // -1: missing
    QList<int> notes;                                       // every note-like column, for the report
    QStringList names;                                      // every column as the file names it
    QStringList noteNames;

    int column(ImportColumn c) const { return at[int(c)]; }
    bool has(ImportColumn c) const { return column(c) >= 0; }
    // A password, and a title or a URL to tell the account by.
    bool usable() const { return has(ImportColumn::Password) && (has(ImportColumn::Title) || has(ImportColumn::Url)); }
    // The fields missing for usable(): Password, and Title standing for "Title or URL".
    QList<ImportColumn> missing() const;
    // Fields a row needs to have every used column (notes and the fields
    // optional in CSV may be left off at its end).
    int needed() const;
    // KeePass 1.x's columns, whose CSV escapes quotes with a backslash.
    bool keePass1x = false;
};
ImportHeader matchHeader(const QStringList &names);

// A title from a URL: its host without "www." ("https://www.amazon.co.jp/x"
// gives "amazon.co.jp"); a URL without a scheme is read as a web address.
// Empty when there is no host.
QString titleFromUrl(const QString &url);

// The tab a group goes to: the tab named like the whole group, else like
// its last part, else like any other part from the deepest up ("/" or "\"
// between the parts); -1 when none matches.
int tabOfGroup(const QString &group, const std::array<QString, AccountBook::TabCount> &tabNames);

// Whether a row is another kind of item than a login (a note, a card, an
// identity), which the import leaves out: Bitwarden's type column, and
// LastPass's secure notes (their URL is "http://sn").
bool isNonLoginItem(const QString &type, const QString &url);

// A file's text as UTF-8: itself when it is UTF-8, else its code page 932
// decoding when every byte decodes (a CSV file saved by Japanese Excel).
struct ImportText {
    enum Encoding { Utf8,
                    CodePage932,
                    Neither };
    Encoding encoding = Neither;
    QByteArray utf8;
    qsizetype badOffset = -1;  // Neither: the first byte that is not UTF-8
};
ImportText importText(const QByteArray &bytes, const CodePageCodec &codec);

// The rows free for an import in each tab: up to the last row the account
// file holds, every row without entry or of blank items, in order. A tab
// without room hands its rows to the next tab that has some.
class ImportRooms {
public:
    explicit ImportRooms(const AccountBook &book);
    // The tab and row the next account for wantedTab takes; row 0 when no
    // tab has room left.
    std::pair<int, int> take(int wantedTab);

private:
    std::array<QList<int>, AccountBook::TabCount> m_free;
};

// One account as another manager holds it. line: where it starts in its
// file, or its number among a database's entries.
struct ImportRecord {
    int line = 0;
    QString entry;  // how a refusal names it, when not by its line
    QString group;
    std::array<QString, AccountEntry::FieldCount> fields;  // by AccountField
    bool hasNotes = false;
    bool notLogin = false;
    QString &field(AccountField f) { return fields[size_t(f)]; }
    const QString &field(AccountField f) const { return fields[size_t(f)]; }
    void wipe();
};

struct ImportResult {
    enum Failure { None,
                   NotText,
                   NoHeader };
    Failure failure = None;
    int failureLine = 0;  // NotText: the line of the first byte neither encoding reads
    ImportText::Encoding encoding = ImportText::Utf8;
    QStringList foundColumns;            // NoHeader: the file's columns
    QList<ImportColumn> missingColumns;  // NoHeader: what it lacks

    std::array<QList<int>, AccountBook::TabCount> addedRows;  // grid rows filled, per tab, ascending
    // moved[from][to]: accounts meant for tab from that went into tab to.
    std::array<std::array<int, AccountBook::TabCount>, AccountBook::TabCount> moved{};
    int refused = 0;
    QList<CsvRefusedRow> listed;  // the first MaxListedRefusals refused rows
    QStringList noteColumns;      // the note-like columns, as the file names them
    int notesLeftOut = 0;         // added rows whose notes had no place
    int valuesLeftOut = 0;        // added rows with a value an optional field cannot hold, left empty
    int notLogins = 0;            // notes, cards and identities left out
    int titlesMade = 0;           // added rows titled after their URL's host

    int added() const;
    int movedCount() const;
};

// Places accounts into a copy of the tabs; apply() hands it back whole.
class AccountImporter {
public:
    AccountImporter(const AccountTabs &tabs, int currentTab, const CodePageCodec &codec, ImportResult &result);
    void add(const ImportRecord &record);
    void refuse(int line, CsvRefusal reason, const QString &detail = {}, const QString &entry = {});
    void apply(AccountTabs &tabs) { tabs.book = std::move(m_work.book); }

private:
    AccountTabs m_work;
    const int m_current;
    const CodePageCodec &m_codec;
    ImportResult &m_result;
    ImportRooms m_rooms;
};

// Accounts read from elsewhere (a KeePass database) into the tabs, as a CSV
// file of the same columns would put them.
ImportResult importRecords(const QList<ImportRecord> &records, AccountTabs &tabs, int currentTab,
                           const CodePageCodec &codec);
