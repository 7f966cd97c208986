// The section store reads any file: its sections must be the ones the file
// rules give, and the text it rebuilds must read back to the same sections
// and rebuild to the identical text (so reloading it writes nothing).
#include "FuzzCheck.h"
#include "SectionStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

struct Section {
    QByteArray name;
    QList<QByteArray> lines;
    bool operator==(const Section &) const = default;
};

// The file rules, written out independently of the store.
QList<Section> modelSections(const QByteArray &file)
{
    const char *p = file.constData();
    const char *end = p + file.size();
    // A UTF-8 byte-order mark at the very start is read past.
    if (file.startsWith("\xEF\xBB\xBF"))
        p += 3;
    for (const char *q = p; q < end; ++q)
        if (*q == '\0') {
            end = q;
            break;
        }
    QList<QByteArray> lines;
    const char *start = p;
    while (p < end) {
        if (*p == '\r' || *p == '\n') {
            lines.append(QByteArray(start, p - start));
            p += (*p == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
            start = p;
        } else {
            ++p;
        }
    }
    if (start < end)
        lines.append(QByteArray(start, end - start));

    QList<Section> sections;
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || line[0] == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            sections.append({line.mid(1, line.size() - 2), {}});
        else if (!sections.isEmpty())
            sections.back().lines.append(line);
    }
    return sections;
}

QByteArray modelText(const QList<Section> &sections)
{
    QByteArray text;
    for (const Section &s : sections) {
        text += '[' + s.name + "]\r\n";
        for (const QByteArray &line : s.lines)
            text += line + "\r\n";
        text += "\r\n";
    }
    return text;
}

QByteArray fold(QByteArray s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// readString by the lookup rules: first section, first key line, right-trimmed.
QByteArray modelRead(const QList<Section> &sections, const QByteArray &name, const QByteArray &key)
{
    for (const Section &s : sections) {
        if (fold(s.name) != fold(name))
            continue;
        for (const QByteArray &line : s.lines) {
            const qsizetype eq = line.indexOf('=');
            if (eq >= 0 && fold(line.left(eq)) == fold(key)) {
                QByteArray value = line.mid(eq + 1, 65535);
                while (!value.isEmpty() && static_cast<unsigned char>(value.back()) <= 32)
                    value.chop(1);
                return value;
            }
        }
        return "<default>";
    }
    return "<default>";
}

const QString &scratchFile()
{
    static const QString path = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return base + QStringLiteral("/vorpass-fuzz-store-%1.ini").arg(::getpid());
    }();
    static const bool cleanup = [] { return std::atexit([] { QFile::remove(path); }) == 0; }();
    (void)cleanup;
    return path;
}

void writeScratch(const QByteArray &bytes)
{
    QFile f(scratchFile());
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
}

std::unique_ptr<SectionStore> load(const QByteArray &bytes)
{
    writeScratch(bytes);
    auto store = SectionStore::create(scratchFile());
    FUZZ_CHECK(store != nullptr);
    store->writeOnDestroy = false;
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<Section> sections = modelSections(file);

    auto first = load(file);
    const QByteArray text = first->buildText();
    FUZZ_CHECK(text == modelText(sections));

    // Lookups of the first key lines, found the way the program finds them.
    int lookups = 0;
    for (const Section &s : sections) {
        for (const QByteArray &line : s.lines) {
            const qsizetype eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq);
            FUZZ_CHECK(first->readString(s.name, key, "<default>") == modelRead(sections, s.name, key));
            if (++lookups == 8)
                break;
        }
        if (lookups == 8)
            break;
    }

    auto second = load(text);
    FUZZ_CHECK(modelSections(text) == sections);
    FUZZ_CHECK(second->buildText() == text);
    FUZZ_CHECK(second->savedText() == text);  // nothing to write on release
    return 0;
}
