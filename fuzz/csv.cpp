// A CSV file from anywhere: the reader ends, keeps its bounds and numbers its
// lines in order; well-formed records written again read back the same; the
// import never fills more rows than a tab holds and on a refused file leaves
// the lists as they were, whichever encoding it read.
#include "CsvAccounts.h"
#include "CoreMessages.h"
#include "CsvText.h"
#include "FuzzCheck.h"

namespace {

// Stands in for the code page: Latin-1 text converts, anything else is refused.
bool toLatin1(const QString &text, QByteArray *out)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    if (out)
        *out = text.toLatin1();
    return true;
}

// Stands in for the code page's decoding: bytes 0x80 to 0x9F do not decode.
QString fromLatin1(const QByteArray &bytes)
{
    QString text = QString::fromLatin1(bytes);
    for (QChar &c : text)
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar::ReplacementCharacter;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool utf8 = firstInvalidUtf8(text) < 0;

    CsvReader reader(text);
    CsvReader::Record rec;
    int lastLine = 0;
    while (reader.next(rec)) {
        FUZZ_CHECK(rec.line >= lastLine && rec.line <= int(size) + 1);
        lastLine = rec.line;
        FUZZ_CHECK(rec.fields.size() == qMin<qsizetype>(rec.fieldCount, CsvReader::MaxKeptFields));
        if (!utf8 || rec.badQuotes || rec.fieldCount > CsvReader::MaxKeptFields)
            continue;
        QStringList fields;
        for (const QByteArray &f : rec.fields)
            fields << decodeUtf8(f);
        const QByteArray again = csvLine(fields);
        CsvReader reread(again);
        CsvReader::Record back;
        FUZZ_CHECK(reread.next(back) && !back.badQuotes);
        FUZZ_CHECK(back.fields == rec.fields);
        FUZZ_CHECK(!reread.next(back));
    }

    AccountTabs tabs;
    tabs.names = {QStringLiteral("a"), QStringLiteral("b"), QString()};
    tabs.book.setRows(0, {AccountEntry(), AccountEntry{"x", "", "", ""}});
    const AccountTabs before = tabs;
    const CsvImport r = importAccountsCsv(text, tabs, int(size % 3), {toLatin1, fromLatin1});
    if (r.failure != CsvImport::None) {
        FUZZ_CHECK(tabs.book == before.book && r.added() == 0);
        return 0;
    }
    FUZZ_CHECK(r.listed.size() == qMin(r.refused, MaxListedRefusals));
    for (int t = 0; t < 3; ++t) {
        FUZZ_CHECK(tabs.book.count(t) <= qMax(AccountBook::MaxSavedRow, before.book.count(t)));
        for (int row : r.addedRows[t])
            FUZZ_CHECK(row >= 1 && row <= AccountBook::MaxSavedRow);
    }
    FUZZ_CHECK(*tabs.book.entry(0, 2) == *before.book.entry(0, 2));  // a filled row stays
    (void)CoreMessages::csvImportReport(r, tabs);
    return 0;
}
