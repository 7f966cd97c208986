/*
 * Turns accounts exported by other password managers into rows of the account tabs. matchHeader()
 * finds the columns, importText() settles the encoding, and AccountImporter::add() takes one
 * record at a time: it checks and converts the texts, picks a tab by group, takes a free row from
 * ImportRooms and writes the entry. All of this happens in a copy of the tabs; the caller's book
 * changes only when apply() moves the copy back. Counts and refusals gather in the ImportResult
 * that the importer holds by reference.
 */
#include "AccountImport.h"

#include <QUrl>
#include <algorithm>

#include "CsvText.h"
#include "Util.h"

namespace {

// Takes the names as they are, so lists compared with normalizedColumnName() must be written in
// lower case and without spaces.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list) out << QString::fromUtf8(name);
    return out;
}

// Goes by isBlank() where AccountEntry::isEmpty() wants no bytes at all. add() uses the same test
// to drop a record, so what counts as no account there counts as a free row here.
bool isEmptyEntry(const AccountEntry &entry)
{
    for (AccountField field : AccountEntry::Fields)
        if (!isBlank(entry.field(field)))
            return false;
    return true;
}

// Includes tab and line breaks.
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
    // Reached when each character converts alone although the whole text did not; the refusal then
    // names the first one.
    return text.left(1);
}

void wipeText(QString &text)
{
    text.fill(u' ');
    text.clear();
}

}  // namespace

QString normalizedColumnName(const QString &name)
{
    QString out;
    for (QChar c : name)
        if (!c.isSpace())
            out += c.toLower();
    // Tested after spaces and case are gone. "login_uri" becomes "uri", while "Login Name" becomes
    // "loginname" and keeps its start, having no underscore.
    if (out.startsWith(u"login_"))
        out.remove(0, 6);
    return out;
}

// Built once, at the first call. The order within a list matters: matchHeader() tries the names
// from the front.
const QStringList &knownColumnNames(ImportColumn column)
{
    // KeePass 1.x (and 2.x's export in its form): Comments. LastPass:
    // grouping, extra. Bitwarden: folder, type.
    static const std::array<QStringList, ImportColumnCount> table = [] {
        std::array<QStringList, ImportColumnCount> out;
        for (const AccountFieldInfo &info : AccountFields)
            for (const QString &name : QString::fromUtf8(info.csvNames).split(u'|'))
                out[size_t(info.field)] << normalizedColumnName(name);
        out[size_t(ImportColumn::Group)] = names({"group", "folder", "grouping", "グループ", "フォルダ", "フォルダー"});
        out[size_t(ImportColumn::Notes)] = names({"notes", "note", "extra", "comments", "comment", "メモ", "備考"});
        out[size_t(ImportColumn::Type)] = names({"type"});
        return out;
    }();
    return table[size_t(column)];
}

QList<ImportColumn> ImportHeader::missing() const
{
    QList<ImportColumn> out;
    // Either column is enough to tell accounts by, so Title is reported only when both are absent.
    if (!has(ImportColumn::Title) && !has(ImportColumn::Url))
        out << ImportColumn::Title;
    if (!has(ImportColumn::Password))
        out << ImportColumn::Password;
    return out;
}

// The highest column index in use plus one: columns 0, 2 and 5 need 6 fields. Note columns never
// enter the array, so they do not raise it; with no column found, -1 gives 0.
int ImportHeader::needed() const { return 1 + *std::max_element(at.begin(), at.end()); }

ImportHeader matchHeader(const QStringList &header)
{
    ImportHeader h;
    h.names = header;
    QStringList normalized;
    for (const QString &name : header) normalized << normalizedColumnName(name);
    // The first five columns must match in this order; further ones may follow, and a shorter
    // header does not match.
    h.keePass1x = normalized.mid(0, 5) == names({"account", "loginname", "password", "website", "comments"});
    for (int c = 0; c < ImportColumnCount; ++c) {
        const QStringList &known = knownColumnNames(ImportColumn(c));
        // Notes may stand in several columns, so all are collected and at[Notes] stays -1.
        if (ImportColumn(c) == ImportColumn::Notes) {
            for (int i = 0; i < normalized.size(); ++i)
                if (known.contains(normalized[i])) {
                    h.notes << i;
                    h.noteNames << header[i].trimmed();
                }
            continue;
        }
        // The preferred name wins wherever it stands; of two equal names, the first.
        for (const QString &name : known) {
            // The outer loop runs over the known names, not the header: in "name,Title" the title
            // is column 1, because "title" comes before "name" in the list.
            const qsizetype i = normalized.indexOf(name);
            if (i >= 0) {
                h.at[c] = int(i);
                break;
            }
        }
    }
    return h;
}

QString titleFromUrl(const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return {};
    QUrl parsed(text, QUrl::TolerantMode);
    if (parsed.scheme().isEmpty())
        parsed = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    QString host = parsed.host();
    if (host.startsWith(u"www."))
        host.remove(0, 4);
    return host;
}

int tabOfGroup(const QString &group, const std::array<QString, AccountBook::TabCount> &tabNames)
{
    const auto tabNamed = [&](const QString &name) {
        // Keeps a record without group from landing in a tab whose name is empty.
        if (name.isEmpty())
            return -1;
        for (int t = 0; t < AccountBook::TabCount; ++t)
            if (tabNames[t] == name)
                return t;
        return -1;
    };
    // The whole group is tried before it is split, so a tab name that itself contains a slash can
    // match.
    const QString whole = group.trimmed();
    if (int t = tabNamed(whole); t >= 0)
        return t;
    QString path = whole;
    const QStringList parts = path.replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // From the deepest part up: "Work/Mail\Shop" tries "Shop", then "Mail", then "Work". The
    // comparison is exact, case included.
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        if (int t = tabNamed(parts[i].trimmed()); t >= 0)
            return t;
    return -1;
}

bool isNonLoginItem(const QString &type, const QString &url)
{
    static const QStringList otherKinds = names({"note", "securenote", "card", "identity", "sshkey"});
    // Normalizing the type lets "Secure Note" match "securenote".
    return otherKinds.contains(normalizedColumnName(type)) || url.trimmed() == u"http://sn";
}

ImportText importText(const QByteArray &bytes, const CodePageCodec &codec)
{
    ImportText out;
    // UTF-8 is tried first and wins when both would read the bytes, as with plain ASCII. If code
    // page 932 fails too, the offset found here stays as the place to report.
    out.badOffset = firstInvalidUtf8(bytes);
    if (out.badOffset < 0) {
        out.encoding = ImportText::Utf8;
        out.utf8 = bytes;
        return out;
    }
    if (!codec.fromCodePage)
        return out;
    // Code page 932 has no U+FFFD: one in the decoding is a byte it could not read.
    const QString decoded = codec.fromCodePage(bytes);
    if (!decoded.contains(QChar::ReplacementCharacter)) {
        out.encoding = ImportText::CodePage932;
        out.utf8 = decoded.toUtf8();
        out.badOffset = -1;
    }
    return out;
}

ImportRooms::ImportRooms(const AccountBook &book)
{
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        const QList<AccountEntry> &list = book.rows(t);
        // Rows behind the end of the list count as free too, since setEntry() creates them.
        // Ascending order makes takeFirst() give the topmost free row.
        for (int row = 1; row <= AccountBook::MaxSavedRow; ++row)
            if (row > list.size() || isEmptyEntry(list[row - 1]))
                m_free[t] << row;
    }
}

// Taking removes the row from the free list for good, so add() asks for one only after its checks
// have passed. wantedTab must be a valid tab index.
std::pair<int, int> ImportRooms::take(int wantedTab)
{
    for (int k = 0; k < AccountBook::TabCount; ++k) {
        // Wraps around after the last tab: wanted tab 2 tries 2, 0, 1.
        const int t = (wantedTab + k) % AccountBook::TabCount;
        if (!m_free[t].isEmpty())
            return {t, m_free[t].takeFirst()};
    }
    return {wantedTab, 0};
}

void ImportRecord::wipe()
{
    for (QString *text : {&group, &title, &userId, &password, &url}) wipeText(*text);
}

int ImportResult::added() const
{
    qsizetype n = 0;
    for (const QList<int> &rows : addedRows) n += rows.size();
    return int(n);
}

int ImportResult::movedCount() const
{
    int n = 0;
    for (int from = 0; from < AccountBook::TabCount; ++from)
        for (int to = 0; to < AccountBook::TabCount; ++to)
            if (from != to)
                n += moved[from][to];
    return n;
}

// The free rows are worked out once, from the book as it comes in; after that only take() changes
// them. codec and result are kept by reference and must outlive the importer.
AccountImporter::AccountImporter(const AccountTabs &tabs, int currentTab, const CodePageCodec &codec,
                                 ImportResult &result)
    : m_work(tabs), m_current(qBound(0, currentTab, AccountBook::TabCount - 1)), m_codec(codec), m_result(result),
      m_rooms(tabs.book)
{
}

void AccountImporter::refuse(int line, CsvRefusal reason, const QString &detail, const QString &entry)
{
    // Counts on past MaxListedRefusals; only the detailed list stops there.
    ++m_result.refused;
    if (m_result.listed.size() < MaxListedRefusals)
        m_result.listed.append({line, reason, detail, entry});
}

// A record is added whole or not at all: the returns before setEntry() leave the working copy as
// it was.
void AccountImporter::add(const ImportRecord &record)
{
    if (record.notLogin) {
        ++m_result.notLogins;
        return;
    }
    QString title = record.title;
    bool titleMade = false;
    if (title.trimmed().isEmpty() && !record.url.trimmed().isEmpty()) {
        title = titleFromUrl(record.url);
        titleMade = !title.isEmpty();
    }
    // In the order of AccountField, because index k also picks the field's limit and the slot in
    // items.
    const QString *texts[AccountEntry::FieldCount] = {&title, &record.userId, &record.password, &record.url};
    QByteArray items[AccountEntry::FieldCount];
    for (int k = 0; k < AccountEntry::FieldCount; ++k) {
        const AccountFieldInfo &info = AccountFields[size_t(k)];
        const CsvRefusal tooLong = info.secret ? CsvRefusal::PasswordTooLong : CsvRefusal::TooLong;
        const qsizetype limit = info.byteLimit;
        const QString &text = *texts[k];
        // A character takes at least one byte in the code page.
        if (text.size() > limit)
            return refuse(record.line, tooLong, {}, record.entry);
        for (QChar c : text)
            if (isControl(c.unicode()))
                return refuse(record.line, CsvRefusal::ControlChar, {}, record.entry);
        if (!m_codec.toCodePage(text, &items[k]))
            return refuse(record.line, CsvRefusal::NotAnsi, firstNotAnsi(text, m_codec), record.entry);
        // The check before the conversion counts UTF-16 units, this one bytes. Japanese characters
        // mostly take two bytes in code page 932, so a text just under the limit there can still
        // be too long here.
        if (items[k].size() > limit)
            return refuse(record.line, tooLong, {}, record.entry);
    }
    // Dropped without being counted as refused.
    if (std::all_of(std::begin(items), std::end(items), [](const QByteArray &item) { return isBlank(item); }))
        return;  // no account in it

    int wanted = tabOfGroup(record.group, m_work.names);
    if (wanted < 0)
        wanted = m_current;
    const auto [tab, row] = m_rooms.take(wanted);
    if (row == 0)
        return refuse(record.line, CsvRefusal::TabFull, {}, record.entry);
    AccountEntry entry;
    for (int k = 0; k < AccountEntry::FieldCount; ++k) entry.setField(AccountEntry::Fields[k], items[k]);
    m_work.book.setEntry(tab, row, entry);
    m_result.addedRows[tab].append(row);
    // Counted for the wanted tab too, on the diagonal that movedCount() skips.
    ++m_result.moved[wanted][tab];
    if (record.hasNotes)
        ++m_result.notesLeftOut;
    // Counted only now, so a refused record does not add to the made titles.
    if (titleMade)
        ++m_result.titlesMade;
}

ImportResult importRecords(const QList<ImportRecord> &records, AccountTabs &tabs, int currentTab,
                           const CodePageCodec &codec)
{
    ImportResult result;
    AccountImporter importer(tabs, currentTab, codec, result);
    for (const ImportRecord &record : records) importer.add(record);
    // Needed for the import to take effect: until here the new rows exist only in the importer's
    // copy. Only the book goes back; the tab names stay untouched.
    importer.apply(tabs);
    return result;
}
