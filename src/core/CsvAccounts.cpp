/*
 * Converts between the account tabs and CSV text, with the code page converter supplied by the
 * caller. Export walks the filled entries and writes each as one line in the order of CsvColumns.
 * Import first checks the whole text as UTF-8, then finds the header, then passes each record to
 * an Importer, which validates it completely before it takes a row. The Importer works on a copy
 * of the tabs and notes every outcome in the CsvImport, and the caller's book is replaced only
 * after the last record.
 */
#include "CsvAccounts.h"

#include "CsvText.h"
#include "SectionStore.h"
#include "Util.h"

#include <algorithm>

const QStringList CsvColumns = {QStringLiteral("Group"),    QStringLiteral("Title"), QStringLiteral("Username"),
                                QStringLiteral("Password"), QStringLiteral("URL"),   QStringLiteral("Notes")};

namespace {

// An entry of blank fields only counts as empty.
bool isEmptyEntry(const AccountEntry &entry)
{
    for (AccountField field : AccountEntry::Fields)
        if (!isBlank(entry.field(field)))
            return false;
    return true;
}

// Tab, CR and LF are included, so a quoted field with a line break is refused in the four account
// columns. Testing single UTF-16 units is enough, because surrogates lie far above this range.
bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The first character (a surrogate pair as one) that the code page cannot hold.
QString firstNotAnsi(const QString &text, const CodePageCodec &codec)
{
    // Tries one character at a time, since the converter only tells whether a whole text fits.
    // Should each character pass alone, the first one is returned as a fallback.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, len);
        if (!codec.toCodePage(one, nullptr))
            return one;
        i += len;
    }
    return text.left(1);
}

// Column positions of a header line; -1 where the column is missing.
struct Columns {
    int group = -1, title = -1, user = -1, password = -1, url = -1, notes = -1;
    bool usable() const { return title >= 0 && user >= 0 && password >= 0 && url >= 0; }
    // Notes is left out on purpose: with the six columns in the usual order, URL is at 4 and 5
    // fields are enough, so a row that ends before Notes is still accepted.
    int needed() const { return 1 + std::max({group, title, user, password, url}); }
};

// Names match without regard to case, outer spaces or order, and unknown columns are skipped.
// Positions come from the kept fields, so they stay below CsvReader::MaxKeptFields and are also
// valid in any later record that has enough fields.
Columns readHeader(const QList<QByteArray> &fields)
{
    Columns c;
    // Kept apart from the title so that a Title column wins over a name column even when it comes
    // later.
    int name = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const QString f = decodeUtf8(fields[i]).trimmed().toLower();
        int *slot = f == u"group"      ? &c.group
                    : f == u"title"    ? &c.title
                    : f == u"name"     ? &name
                    : f == u"username" ? &c.user
                    : f == u"password" ? &c.password
                    : f == u"url"      ? &c.url
                    : f == u"notes"    ? &c.notes
                                       : nullptr;
        if (slot && *slot < 0)  // the first of two equal names counts
            *slot = i;
    }
    if (c.title < 0)
        c.title = name;  // the browsers' export
    return c;
}

class Importer {
public:
    Importer(AccountTabs &tabs, int currentTab, const CodePageCodec &codec, CsvImport &result)
        : m_tabs(tabs), m_current(qBound(0, currentTab, AccountBook::TabCount - 1)), m_codec(codec), m_result(result)
    {
    }

    // Every check comes before nextEmptyRow, because that call uses up a row: a refused record
    // must not leave a gap. Blank lines and records whose account fields are all blank are passed
    // over without being counted as refused.
    void row(const CsvReader::Record &rec, const Columns &cols)
    {
        if (rec.isBlankLine())
            return;
        if (rec.badQuotes)
            return refuse(rec.line, CsvRefusal::BadQuotes);
        if (rec.fieldCount < cols.needed())
            return refuse(rec.line, CsvRefusal::MissingFields);

        // The columns in the order of the account's fields.
        const int at[AccountEntry::FieldCount] = {cols.title, cols.user, cols.password, cols.url};
        QByteArray items[AccountEntry::FieldCount];
        for (int k = 0; k < AccountEntry::FieldCount; ++k) {
            const bool password = AccountEntry::Fields[k] == AccountField::Password;
            const CsvRefusal tooLong = password ? CsvRefusal::PasswordTooLong : CsvRefusal::TooLong;
            const qsizetype limit = password ? SectionStore::MaxScrambledBytes : SectionStore::MaxValueBytes;
            // A character takes at most 4 bytes in UTF-8 and at least 1 in the
            // code page: a field this long cannot fit, whatever it holds.
            if (rec.fields[at[k]].size() > 4 * limit)
                return refuse(rec.line, tooLong);
            const QString text = decodeUtf8(rec.fields[at[k]]);
            for (QChar c : text)
                if (isControl(c.unicode()))
                    return refuse(rec.line, CsvRefusal::ControlChar);
            if (!m_codec.toCodePage(text, &items[k]))
                return refuse(rec.line, CsvRefusal::NotAnsi, firstNotAnsi(text, m_codec));
            // The exact check, on the converted bytes that will be stored; the earlier one only
            // catches extreme lengths.
            if (items[k].size() > limit)
                return refuse(rec.line, tooLong);
        }
        if (std::all_of(std::begin(items), std::end(items), [](const QByteArray &item) { return isBlank(item); }))
            return;  // no account in it

        const int tab = tabOf(cols.group >= 0 ? decodeUtf8(rec.fields[cols.group]) : QString());
        const int row = nextEmptyRow(tab);
        if (row == 0)
            return refuse(rec.line, CsvRefusal::TabFull, m_tabs.names[tab]);
        AccountEntry entry;
        for (int k = 0; k < AccountEntry::FieldCount; ++k) entry.setField(AccountEntry::Fields[k], items[k]);
        m_tabs.book.setEntry(tab, row, entry);
        m_result.addedRows[tab].append(row);
        // Notes may lie beyond the end of a short record or beyond the kept fields, so its
        // position is tested here; needed() does not cover it.
        if (cols.notes >= 0 && cols.notes < rec.fields.size() && !rec.fields[cols.notes].trimmed().isEmpty())
            ++m_result.notesLeftOut;
    }

private:
    void refuse(int line, CsvRefusal reason, const QString &detail = {})
    {
        ++m_result.refused;
        if (m_result.listed.size() < MaxListedRefusals)
            m_result.listed.append({line, reason, detail});
    }

    // The name must match exactly, including case and spaces, and the first of two equally named
    // tabs wins. An empty or unknown group falls back to the current tab.
    int tabOf(const QString &group) const
    {
        if (!group.isEmpty())
            for (int t = 0; t < AccountBook::TabCount; ++t)
                if (m_tabs.names[t] == group)
                    return t;
        return m_current;
    }

    // Row number of the first empty row at or after the tab's cursor; 0 when
    // every row the account file holds is filled.
    int nextEmptyRow(int tab)
    {
        const QList<AccountEntry> &list = m_tabs.book.rows(tab);
        // A reference, so the search resumes where it stopped and no row is given out twice during
        // one import.
        int &i = m_cursor[tab];
        // A row past the end of the list counts as empty.
        while (i < AccountBook::MaxSavedRow && i < list.size() && !isEmptyEntry(list[i]))
            ++i;
        if (i >= AccountBook::MaxSavedRow)
            return 0;
        // The index counts from 0 and the row from 1, so one increment gives both the result and
        // the next start. With rows 1 and 2 filled, i stops at 2, row 3 is returned and the next
        // search begins at index 3, which is row 4.
        return ++i;  // the row is taken now
    }

    AccountTabs &m_tabs;
    const int m_current;
    const CodePageCodec &m_codec;
    CsvImport &m_result;
    // Starts at 0 for each tab, so gaps between existing entries are filled first.
    std::array<int, AccountBook::TabCount> m_cursor{};
};

}  // namespace

CsvExport exportAccountsCsv(const AccountTabs &tabs, const CodePageCodec &codec)
{
    CsvExport out;
    out.text = csvLine(CsvColumns);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        const QList<AccountEntry> &list = tabs.book.rows(t);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (isEmptyEntry(list[i]))
                continue;
            // The order must match CsvColumns: the tab's name as Group, the four account fields,
            // then an empty Notes.
            QStringList fields = {tabs.names[t]};
            bool damaged = false;
            for (AccountField field : AccountEntry::Fields) {
                const QString text = codec.fromCodePage(list[i].field(field));
                damaged = damaged || text.contains(QChar::ReplacementCharacter);
                fields << text;
            }
            fields << QString();  // Notes
            out.text += csvLine(fields);
            ++out.rows;
            if (damaged)
                out.damaged.append({t, int(i + 1)});
        }
    }
    return out;
}

CsvImport importAccountsCsv(const QByteArray &csv, AccountTabs &tabs, int currentTab, const CodePageCodec &codec)
{
    CsvImport result;
    // Must come before any decoding, as decodeUtf8 expects checked input. Splitting keeps the
    // fields well formed, because commas, quotes and line ends never occur inside a multibyte
    // character.
    const qsizetype bad = firstInvalidUtf8(csv);
    if (bad >= 0) {
        result.failure = CsvImport::NotUtf8;
        result.failureLine = CsvReader::lineOfOffset(csv, bad);
        return result;
    }
    CsvReader reader(csv);
    CsvReader::Record rec;
    bool header = false;
    // Blank lines before the header are skipped. If the text ends first, header is false and the
    // default Columns lead to NoHeader.
    while ((header = reader.next(rec)) && rec.isBlankLine()) {
    }
    const Columns cols = header ? readHeader(rec.fields) : Columns();
    if (!cols.usable()) {
        result.failure = CsvImport::NoHeader;
        return result;
    }
    // The rows go into a copy, so that the caller's lists change all at once.
    AccountTabs work = tabs;
    Importer importer(work, currentTab, codec, result);
    while (reader.next(rec))
        importer.row(rec, cols);
    // Only the book is handed back; the importer does not change the names.
    tabs.book = std::move(work.book);
    return result;
}
