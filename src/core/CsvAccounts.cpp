/*
 * Turns the account tabs into CSV text and reads password managers' CSV exports back into them.
 * Export writes a header line, then one line per filled entry, decoded from the code page. Import
 * settles the text encoding, matches the header to known columns, then screens each record before
 * handing it to an AccountImporter. Bad records are refused one by one with their line number,
 * while undecodable text or an unusable header ends the import before any row is read.
 */
#include "CsvAccounts.h"

#include "CsvText.h"
#include "SectionStore.h"
#include "Util.h"

#include <algorithm>

const QStringList CsvColumns = [] {
    // The names follow the order of AccountFields, while exportAccountsCsv writes values in the
    // order of AccountEntry::Fields; the two must agree, or values land under the wrong heading.
    QStringList names = {QStringLiteral("Group")};
    for (const AccountFieldInfo &info : AccountFields)
        names << QString::fromUtf8(info.csvNames).section(u'|', 0, 0);
    // The managers' imports look for a notes column; empty unless a field writes it.
    if (!names.contains(QStringLiteral("Notes")))
        names << QStringLiteral("Notes");
    return names;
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

}  // namespace

CsvExport exportAccountsCsv(const AccountTabs &tabs, const CodePageCodec &codec)
{
    CsvExport out;
    out.text = csvLine(CsvColumns);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        const QList<AccountEntry> &list = tabs.book.rows(t);
        // i counts skipped entries too, so a damaged entry is reported by its place in the tab,
        // not by its line in the CSV.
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
            while (fields.size() < CsvColumns.size()) fields << QString();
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
    const ImportText text = importText(csv, codec);
    if (text.encoding == ImportText::Neither) {
        result.failure = ImportResult::NotText;
        result.failureLine = CsvReader::lineOfOffset(csv, text.badOffset);
        return result;
    }
    result.encoding = text.encoding;
    // The reader keeps a reference to text.utf8, so text has to outlive it.
    CsvReader reader(text.utf8);
    CsvReader::Record rec;
    bool header = false;
    while ((header = reader.next(rec)) && rec.isBlankLine()) {
    }
    QStringList names;
    if (header)
        for (const QByteArray &field : rec.fields) names << decodeUtf8(field).trimmed();
    const ImportHeader cols = matchHeader(names);
    if (!cols.usable()) {
        result.failure = ImportResult::NoHeader;
        result.foundColumns = names;
        result.missingColumns = cols.missing();
        return result;
    }
    result.noteColumns = cols.noteNames;
    // Only the header tells whether the file escapes with backslashes; the reader parses one
    // record per call, so the switch still covers every data row.
    reader.setBackslashEscapes(cols.keePass1x);

    // The rows go into a copy, so that the caller's lists change all at once.
    AccountImporter importer(tabs, currentTab, codec, result);
    // Reads from the current rec; a column the header lacks, or one past the fields kept, gives an
    // empty string.
    const auto field = [&](ImportColumn c) {
        const int i = cols.column(c);
        return i >= 0 && i < rec.fields.size() ? decodeUtf8(rec.fields[i]) : QString();
    };
    while (reader.next(rec)) {
        if (rec.isBlankLine())
            continue;
        if (rec.badQuotes) {
            importer.refuse(rec.line, CsvRefusal::BadQuotes);
            continue;
        }
        if (rec.fieldCount < cols.needed()) {
            importer.refuse(rec.line, CsvRefusal::MissingFields);
            continue;
        }
        // A character takes at most 4 bytes in UTF-8 and at least 1 in the
        // code page: a field this long cannot fit, whatever it holds.
        bool huge = false;
        // With a byteLimit of 20, a value of 81 UTF-8 bytes has at least 21 characters, so at
        // least 21 code page bytes, and is refused; 80 bytes may still fit and go on to the
        // importer. Once huge is set no further field is tested, so a record gets one refusal.
        for (const AccountFieldInfo &info : AccountFields) {
            const int i = cols.column(columnOfField(info.field));
            // An optional field's value too long for it is left out by the importer.
            if (!huge && !info.optionalInCsv && i >= 0 && i < rec.fields.size() && rec.fields[i].size() > 4 * info.byteLimit) {
                importer.refuse(rec.line, info.secret ? CsvRefusal::PasswordTooLong : CsvRefusal::TooLong);
                huge = true;
            }
        }
        if (huge)
            continue;
        ImportRecord record;
        record.line = rec.line;
        record.group = field(ImportColumn::Group);
        for (AccountField f : AccountEntry::Fields) record.field(f) = field(columnOfField(f));
        record.notLogin = isNonLoginItem(field(ImportColumn::Type), record.field(AccountField::Url));
        for (int i : cols.notes)
            if (i < rec.fields.size() && !rec.fields[i].trimmed().isEmpty())
                record.hasNotes = true;
        importer.add(record);
    }
    importer.apply(tabs);
    return result;
}
