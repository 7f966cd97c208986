// A CSV file from anywhere: the reader ends, keeps its bounds and numbers its
// lines in order; well-formed records written again read back the same; the
// import never fills more rows than a tab holds and on a refused file leaves
// the lists as they were.
#include "CsvAccounts.h"
#include "CsvText.h"
#include "FuzzCheck.h"

namespace {

// Stands in for the code page: Latin-1 text converts, anything else is refused.
bool ToLatin1(const QString &text, QByteArray *out)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    if (out)
        *out = text.toLatin1();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool utf8 = FirstInvalidUtf8(text) < 0;

    CsvReader reader(text);
    CsvReader::Record rec;
    int lastLine = 0;
    while (reader.Next(rec)) {
        FUZZ_CHECK(rec.Line >= lastLine && rec.Line <= int(size) + 1);
        lastLine = rec.Line;
        FUZZ_CHECK(rec.Fields.size() == qMin<qsizetype>(rec.FieldCount, CsvReader::MaxKeptFields));
        if (!utf8 || rec.BadQuotes || rec.FieldCount > CsvReader::MaxKeptFields)
            continue;
        QStringList fields;
        for (const QByteArray &f : rec.Fields)
            fields << DecodeUtf8(f);
        const QByteArray again = CsvLine(fields);
        CsvReader reread(again);
        CsvReader::Record back;
        FUZZ_CHECK(reread.Next(back) && !back.BadQuotes);
        FUZZ_CHECK(back.Fields == rec.Fields);
        FUZZ_CHECK(!reread.Next(back));
    }

    TAccountTabs tabs;
    tabs.Names = {QStringLiteral("a"), QStringLiteral("b"), QString()};
    tabs.Book.setRows(0, {AccountEntry(), AccountEntry{"x", "", "", ""}});
    const TAccountTabs before = tabs;
    const TCsvImport r = ImportAccountsCsv(text, tabs, int(size % 3), {ToLatin1, {}});
    if (r.Failed != TCsvImport::None) {
        FUZZ_CHECK(tabs.Book == before.Book && r.Added() == 0);
        return 0;
    }
    FUZZ_CHECK(r.Listed.size() == qMin(r.Refused, MaxListedRefusals));
    for (int t = 0; t < 3; ++t) {
        FUZZ_CHECK(tabs.Book.count(t) <= qMax(AccountBook::MaxSavedRow, before.Book.count(t)));
        for (int row : r.AddedRows[t])
            FUZZ_CHECK(row >= 1 && row <= AccountBook::MaxSavedRow);
    }
    FUZZ_CHECK(*tabs.Book.entry(0, 2) == *before.Book.entry(0, 2));  // a filled row stays
    (void)CsvImportReport(r, tabs);
    return 0;
}
