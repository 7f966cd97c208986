#include "CsvAccounts.h"

#include "CsvText.h"
#include "SectionStore.h"
#include "Util.h"

#include <algorithm>

const QStringList CsvColumns = [] {
    QStringList names = {QStringLiteral("Group")};
    for (const AccountFieldInfo &info : AccountFields)
        names << QString::fromLatin1(info.csvName);
    return names << QStringLiteral("Notes");
}();

namespace {

// An entry of blank fields only counts as empty.
bool isEmptyEntry(const AccountEntry &entry)
{
    for (AccountField field : AccountEntry::Fields)
        if (!isBlank(entry.field(field)))
            return false;
    return true;
}

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The first character (a surrogate pair as one) that the code page cannot hold.
QString firstNotAnsi(const QString &text, const CodePageCodec &codec)
{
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
    int group = -1, notes = -1;
    std::array<int, AccountEntry::FieldCount> fields = perField(-1);
    static constexpr std::array<int, AccountEntry::FieldCount> perField(int value)
    {
        std::array<int, AccountEntry::FieldCount> values{};
        values.fill(value);
        return values;
    }
    bool usable() const
    {
        return std::all_of(fields.begin(), fields.end(), [](int at) { return at >= 0; });
    }
    int needed() const { return 1 + std::max(group, *std::max_element(fields.begin(), fields.end())); }
};

Columns readHeader(const QList<QByteArray> &names)
{
    Columns c;
    std::array<int, AccountEntry::FieldCount> alt = Columns::perField(-1);
    for (int i = 0; i < names.size(); ++i) {
        const QString f = decodeUtf8(names[i]).trimmed().toLower();
        int *slot = f == u"group" ? &c.group : f == u"notes" ? &c.notes
                                                             : nullptr;
        for (size_t k = 0; !slot && k < AccountFields.size(); ++k) {
            if (f == QString::fromLatin1(AccountFields[k].csvName).toLower())
                slot = &c.fields[k];
            else if (AccountFields[k].csvAltName && f == QLatin1String(AccountFields[k].csvAltName))
                slot = &alt[k];
        }
        if (slot && *slot < 0)  // the first of two equal names counts
            *slot = i;
    }
    for (size_t k = 0; k < AccountFields.size(); ++k)
        if (c.fields[k] < 0)
            c.fields[k] = alt[k];  // "name": the browsers' export
    return c;
}

class Importer {
public:
    Importer(AccountTabs &tabs, int currentTab, const CodePageCodec &codec, CsvImport &result)
        : m_tabs(tabs), m_current(qBound(0, currentTab, AccountBook::TabCount - 1)), m_codec(codec), m_result(result)
    {
    }

    void row(const CsvReader::Record &rec, const Columns &cols)
    {
        if (rec.isBlankLine())
            return;
        if (rec.badQuotes)
            return refuse(rec.line, CsvRefusal::BadQuotes);
        if (rec.fieldCount < cols.needed())
            return refuse(rec.line, CsvRefusal::MissingFields);

        const std::array<int, AccountEntry::FieldCount> &at = cols.fields;
        QByteArray items[AccountEntry::FieldCount];
        for (int k = 0; k < AccountEntry::FieldCount; ++k) {
            const AccountFieldInfo &info = AccountFields[size_t(k)];
            const CsvRefusal tooLong = info.secret ? CsvRefusal::PasswordTooLong : CsvRefusal::TooLong;
            const qsizetype limit = info.byteLimit;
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
        int &i = m_cursor[tab];
        while (i < AccountBook::MaxSavedRow && i < list.size() && !isEmptyEntry(list[i]))
            ++i;
        if (i >= AccountBook::MaxSavedRow)
            return 0;
        return ++i;  // the row is taken now
    }

    AccountTabs &m_tabs;
    const int m_current;
    const CodePageCodec &m_codec;
    CsvImport &m_result;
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
    const qsizetype bad = firstInvalidUtf8(csv);
    if (bad >= 0) {
        result.failure = CsvImport::NotUtf8;
        result.failureLine = CsvReader::lineOfOffset(csv, bad);
        return result;
    }
    CsvReader reader(csv);
    CsvReader::Record rec;
    bool header = false;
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
    tabs.book = std::move(work.book);
    return result;
}
