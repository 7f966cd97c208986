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
#include <utility>

#include "AccountFile.h"
#include "CodePage.h"
#include "CsvAccounts.h"
#include "CsvText.h"
#include "FindText.h"
#include "SectionStore.h"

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
    // beside reading the CSV's records and writing the saved bytes.
    AccountTabs source;
    source.book = full;
    const CodePageCodec codec{Platform::toCodePage, Platform::fromCodePage};
    const QByteArray csv = exportAccountsCsv(source, codec).text;
    const QString path = dir.filePath(QStringLiteral("import.sec"));
    QFile::remove(path);
    QByteArray saved;
    measure("import", [&] {
        std::unique_ptr<SectionStore> store = SectionStore::create(path);
        AccountTabs tabs;
        tabs.book.load(*store, AllRows);
        const CsvImport result = importAccountsCsv(csv, tabs, 0, codec);
        // As the window saves an import: the rows that came in, the file once.
        for (int t = 0; t < AccountBook::TabCount; ++t)
            for (int row : result.addedRows[t]) tabs.book.saveRow(*store, t, row);
        store->updateFile();
        saved = store->savedText();
        store->writeOnDestroy = false;
    });
    const QString floorPath = dir.filePath(QStringLiteral("floor.sec"));
    // The floor does what no import can skip: read the records, convert
    // their fields to the code page, scramble each password once, write.
    measure("importFloor", [&] {
        CsvReader reader(csv);
        CsvReader::Record rec;
        std::unique_ptr<SectionStore> scratch = SectionStore::fromBytes(floorPath, {}, [](const QByteArray &) { return true; });
        scratch->writeOnDestroy = false;
        bool header = true;
        while (reader.next(rec)) {
            if (std::exchange(header, false) || rec.isBlankLine()) continue;
            QByteArray items[4];
            for (int k = 0; k < 4; ++k) Platform::toCodePage(decodeUtf8(rec.fields[k + 1]), &items[k]);
            scratch->writeScrambled("S", "Pass", items[2]);
        }
        QSaveFile file(floorPath);
        file.open(QIODevice::WriteOnly);
        file.write(saved);
        file.commit();
    });
    return hits == -1;
}
