// The find and the CSV import of a full account file (150 rows), each beside
// its floor, for callgrind: every part is one dump named after it
// (callgrind --collect-atstart=no; bench/run reads the dumps). Outside
// callgrind it runs the same work and reports nothing.
//
//   bench_work FOLDER   (a folder to write the account files into)
#include <QDir>
#include <QSaveFile>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "AccountFile.h"
#include "CodePage.h"
#include "CsvAccounts.h"
#include "CsvText.h"
#include "FindText.h"
#include "SectionStore.h"
#include "Util.h"

namespace {

constexpr std::array<int, AccountBook::TabCount> AllRows{49, 49, 49};

// Runs work with the instruction count on, and dumps it under name.
template <typename F>
void measure(const char *name, F work)
{
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    work();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name);
}

// Searches the rows as the find bar does, for a text that no row holds.
int findNoMatch(const AccountBook &book, FindTexts &texts, const QString &typed)
{
    const QString needle = foldedFindText(typed);
    int hits = 0;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (int r = 1; r <= book.count(t); ++r) hits += texts.rowMatches(book, t, r, needle);
    return hits;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_work FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const AccountBook full = fullAccountBook();
    const QString typed = QStringLiteral("zzqq");

    // ---- find: the search the find bar makes once the texts are known
    // (a second search, with the book unchanged), beside QString's own
    // case-blind search of the same decoded texts.
    FindTexts texts(Platform::fromCodePage);
    int hits = findNoMatch(full, texts, typed);
    measure("find", [&] { hits += findNoMatch(full, texts, typed); });
    QList<QString> decoded;
    for (int t = 0; t < AccountBook::TabCount; ++t)
        for (const AccountEntry &e : full.rows(t))
            for (AccountField f : {AccountField::Access, AccountField::UserId, AccountField::Url}) decoded.append(Platform::fromCodePage(e.field(f)));
    measure("findFloor", [&] {
        for (const QString &text : decoded) hits += text.contains(typed, Qt::CaseInsensitive);
    });

    // ---- import: 150 CSV rows into an empty account file, then its save,
    // beside reading the CSV's records and writing the same file's text.
    AccountTabs source;
    source.book = full;
    const CodePageCodec codec{Platform::toCodePage, Platform::fromCodePage};
    const QByteArray csv = exportAccountsCsv(source, codec).text;
    const QString path = dir.filePath(QStringLiteral("import.sec"));
    // Into an empty account file: the caller removes the last one.
    const auto importCsv = [&] {
        std::unique_ptr<SectionStore> store = SectionStore::create(path);
        AccountTabs tabs;
        tabs.book.load(*store, AllRows);
        const CsvImport result = importAccountsCsv(csv, tabs, 0, codec);
        // As the window saves an import: the rows that came in, the file once.
        for (int t = 0; t < AccountBook::TabCount; ++t)
            for (int row : result.addedRows[t]) tabs.book.saveRow(*store, t, row);
        store->updateFile();
        store->writeOnDestroy = false;
        return store->savedText();
    };
    const QString floorPath = dir.filePath(QStringLiteral("floor.sec"));
    // The floor does what no import can skip: read the records, convert
    // their fields to the code page, scramble each password once, and build
    // and write the file's text: a section of the account's keys for each
    // record, 50 to a tab, keys without a value left out.
    const auto importFloor = [&] {
        CsvReader reader(csv);
        CsvReader::Record rec;
        QByteArray text(4096, Qt::Uninitialized);
        qsizetype size = 0;
        const auto put = [&](const char *data, qsizetype n) {
            if (size + n > text.size()) text.resize(2 * (size + n));
            std::memcpy(text.data() + size, data, size_t(n));
            size += n;
        };
        bool header = true;
        int n = 0;
        while (reader.next(rec)) {
            if (std::exchange(header, false) || rec.isBlankLine()) continue;
            char section[16];
            const int length = std::snprintf(section, sizeof section, "[%c%d]\r\n", 'A' + n / AccountBook::MaxSavedRow,
                                             n % AccountBook::MaxSavedRow + 1);
            put(section, length);
            ++n;
            for (const AccountFieldInfo &info : AccountFields) {
                QByteArray item;
                Platform::toCodePage(decodeUtf8(rec.fields[int(info.field) + 1]), &item);
                if (info.secret && !isBlank(item)) {
                    uint32_t seed = tickMs();
                    item = SectionStore::scrambledText(item, seed);
                } else if (item.isEmpty() || info.secret) {
                    continue;
                }
                put(info.fileKey, qsizetype(std::strlen(info.fileKey)));
                put("=", 1);
                put(item.constData(), item.size());
                put("\r\n", 2);
            }
            put("\r\n", 2);
        }
        text.truncate(size);
        QSaveFile file(floorPath);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        file.commit();
        return text;
    };
    QByteArray saved;
    QFile::remove(path);
    measure("import", [&] { saved = importCsv(); });
    measure("importFloor", [&] { saved = importFloor(); });
    // Both wrote the same bytes (with the scrambles' clock held still).
    setTickSourceForTests([] { return 4242u; });
    QFile::remove(path);
    const bool same = importCsv() == importFloor();
    setTickSourceForTests({});
    if (!same) {
        std::fprintf(stderr, "bench_work: the import's floor wrote other bytes than the import\n");
        return 1;
    }
    return hits == -1;
}
