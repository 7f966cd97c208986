#include "SectionStore.h"

#include <cstring>
#include <utility>

#include "FileSync.h"
#include "HexDigit.h"
#include "LineFile.h"
#include "Util.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Every name the program uses is ASCII, so ASCII case folding is the whole
// comparison; other bytes compare exactly.
char foldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool sameText(const char *a, qsizetype aSize, const QByteArray &b)
{
    if (aSize != b.size())
        return false;
    for (qsizetype i = 0; i < aSize; ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

bool sameText(const QByteArray &a, const QByteArray &b)
{
    return sameText(a.constData(), a.size(), b);
}

}  // namespace

SectionStore::SectionStore(const QString &fileName) : m_fileName(fileName) {}

std::unique_ptr<SectionStore> SectionStore::create(const QString &fileName, QString *error)
{
    std::unique_ptr<SectionStore> store(new SectionStore(fileName));
    if (!store->loadFile(error))
        return nullptr;  // nothing loaded and nothing written: the destructor finds no change
    store->randomSeed = tickMs();
    return store;
}

std::unique_ptr<SectionStore> SectionStore::fromBytes(const QString &fileName, const QByteArray &bytes, TextWriter writer)
{
    std::unique_ptr<SectionStore> store(new SectionStore(fileName));
    store->parseBytes(bytes);
    if (bytes.contains('\0'))
        store->m_keepOriginal = true;
    store->m_writer = std::move(writer);
    store->randomSeed = tickMs();
    return store;
}

SectionStore::~SectionStore()
{
    if (writeOnDestroy)
        updateFile();
}

bool SectionStore::loadFile(QString *error)
{
    if (!m_fileName.isEmpty())
        LineFile::removeStaleTemporaryFiles(m_fileName);
    // A missing file (or a link to none yet) is an empty store; anything
    // else that is no regular file is refused by the read.
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName)) {
        m_sections.clear();
        m_nameKeys.clear();
        return true;
    }
    QByteArray bytes;
    if (!LineFile::readFileBytes(m_fileName, &bytes, error))
        return false;
    parseBytes(bytes);
    if (bytes.contains('\0'))
        m_keepOriginal = true;
    return true;
}

static SectionStore::OriginalKeptHandler &keptHandler()
{
    static SectionStore::OriginalKeptHandler handler;
    return handler;
}

SectionStore::OriginalKeptHandler SectionStore::setOriginalKeptHandler(OriginalKeptHandler handler)
{
    return std::exchange(keptHandler(), std::move(handler));
}

// Copies the file as it is now to a free "<name>.orig" name; false (after
// reporting) when no copy could be made, so the file is not written.
bool SectionStore::keepOriginal()
{
    QFile source(m_fileName);
    if (!QFileInfo(m_fileName).isFile())
        return true;  // nothing left to keep
    QByteArray bytes;
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    if (!source.isOpen() || source.error() != QFileDevice::NoError) {
        LineFile::reportWriteError(m_fileName);
        return false;
    }
    QString copyName;
    for (int n = 1; n <= 100; ++n) {
        const QString name = m_fileName + QStringLiteral(".orig") + (n > 1 ? QStringLiteral(".%1").arg(n) : QString());
        QFile copy(name);
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const bool ok = copy.write(bytes) == bytes.size() && copy.flush() && Platform::syncToDisk(copy);
            copy.close();
            if (ok) Platform::syncFolderOf(name);  // a new name in the folder
            if (ok && copy.error() == QFileDevice::NoError) {
                copyName = name;
                break;
            }
            copy.remove();
            LineFile::reportWriteError(name);
            return false;
        }
        if (!QFileInfo(name).isFile()) {
            LineFile::reportWriteError(name);
            return false;
        }
        QFile existing(name);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return true;  // kept already
    }
    if (copyName.isEmpty()) {
        LineFile::reportWriteError(m_fileName + QStringLiteral(".orig"));
        return false;
    }
    if (const auto &handler = keptHandler())
        handler(m_fileName, copyName);
    return true;
}

// Line by line from the file's bytes: only what the sections keep is held,
// never a list of every line (a file of stray lines costs no more than its text).
void SectionStore::parseBytes(const QByteArray &bytes)
{
    m_sections.clear();
    m_nameKeys.clear();
    m_savedText.clear();
    m_savedText.reserve(bytes.size() + bytes.size() / 8);
    Section *current = nullptr;
    // An editor's UTF-8 byte-order mark is read past, so the first section
    // (the startup password's) is found; a write drops it, so the file is
    // kept as it was before the first one.
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark)
        m_keepOriginal = true;
    bool first = true;
    // Bytes a write would not give back: every line that is no section header
    // or key line of a section.
    LineFile::forEachLine(bytes, [&](const char *data, qsizetype size) {
        m_savedText.append(data, size);
        m_savedText.append("\r\n", 2);
        if (std::exchange(first, false) && byteOrderMark)
            data += 3, size -= 3;
        if (size > 0 && (!current || data[0] == ';') && !(size >= 2 && data[0] == '[' && data[size - 1] == ']'))
            m_keepOriginal = true;
        if (size == 0 || data[0] == ';')
            return;
        if (size >= 2 && data[0] == '[' && data[size - 1] == ']') {
            current = &addSection(QByteArray(data + 1, size - 2));
            return;
        }
        if (current)
            current->lines.append(QByteArray(data, size));
    });
    m_savedText.squeeze();
    m_diskText = m_savedText;
    QSet<QByteArray> names;
    for (Section &section : m_sections) {
        section.lines.squeeze();
        names.insert(section.name.toLower());
    }
    m_namesUnique = names.size() == m_sections.size();
    m_lastSection = -1;  // reads start at the first section
    m_sections.squeeze();
    m_nameKeys.squeeze();
}

SectionStore::Section &SectionStore::addSection(const QByteArray &name)
{
    m_sections.append(Section{name, {}});
    // The next lookups are most likely for it (a row's other keys).
    m_lastSection = m_sections.size() - 1;
    m_nameKeys.append(nameKey(name));
    return m_sections.back();
}

uint64_t SectionStore::nameKey(const QByteArray &name)
{
    // Its length and its first 7 bytes, folded: equal for names that compare equal.
    uint64_t key = uint64_t(qMin<qsizetype>(name.size(), 255)) << 56;
    for (qsizetype i = 0; i < name.size() && i < 7; ++i)
        key |= uint64_t(uchar(foldAscii(name[i]))) << (8 * i);
    return key;
}

int SectionStore::indexOfSection(const QByteArray &name) const
{
    // Rows are read and saved in the file's order: the section found last and
    // the one after it come first, where no name is there twice.
    if (m_namesUnique) {
        for (qsizetype i : {m_lastSection, m_lastSection + 1})
            if (i >= 0 && i < m_sections.size() && sameText(m_sections[i].name, name))
                return int(m_lastSection = i);
    }
    // Else through the names' short keys, one word each: an import looks up
    // 150 new sections, and comparing every name for each was a tenth of its work.
    const uint64_t wanted = nameKey(name);
    const uint64_t *keys = m_nameKeys.constData();
    for (qsizetype i = 0; i < m_nameKeys.size(); ++i)
        if (keys[i] == wanted && sameText(m_sections[i].name, name))
            return int(m_lastSection = i);
    return -1;
}

int SectionStore::indexOfName(const QList<QByteArray> &lines, const QByteArray &key)
{
    // A line's name ends at its first '=': a key with one names no line, and
    // a line of this key has its '=' right after it.
    const qsizetype size = key.size();
    for (char c : key)
        if (c == '=')
            return -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.size() > size && line[size] == '=' && sameText(line.constData(), size, key))
            return int(i);
    }
    return -1;
}

QByteArray SectionStore::buildText() const
{
    // Into one buffer of the text's size: the file is written whole at every
    // change, so no list of its lines is made on the way.
    qsizetype size = 0;
    for (const Section &section : m_sections) {
        size += section.name.size() + 6;  // "[name]", its line break and the empty line's
        for (const QByteArray &line : section.lines)
            size += line.size() + 2;
    }
    QByteArray text(size, Qt::Uninitialized);
    char *out = text.data();
    const auto put = [&out](const QByteArray &bytes) {
        if (!bytes.isEmpty())
            std::memcpy(out, bytes.constData(), size_t(bytes.size()));
        out += bytes.size();
    };
    for (const Section &section : m_sections) {
        *out++ = '[';
        put(section.name);
        *out++ = ']';
        *out++ = '\r';
        *out++ = '\n';
        for (const QByteArray &line : section.lines) {
            put(line);
            *out++ = '\r';
            *out++ = '\n';
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    return text;
}

bool SectionStore::updateFile(bool retryFailed)
{
    const QByteArray text = buildText();
    if (text == m_savedText && !(retryFailed && m_writeFailed))
        return !m_writeFailed;
    if (m_keepOriginal) {
        if (!keepOriginal()) {
            m_savedText = text;  // reported; tried again at the next change
            m_writeFailed = true;
            return false;
        }
        m_keepOriginal = false;
    }
    bool written;
    if (m_writer) {
        written = m_writer(text);
    } else {
        written = LineFile::writeFileBytes(m_fileName, text);
        if (!written)
            LineFile::reportWriteError(m_fileName);
    }
    // Also after a failed write: the same text is not tried (and reported) again.
    m_savedText = text;
    m_writeFailed = !written;
    if (written) m_diskText = text;
    return written;
}

QByteArray SectionStore::readString(const QByteArray &section, const QByteArray &key, const QByteArray &def) const
{
    const int s = indexOfSection(section);
    if (s < 0)
        return def;
    const QList<QByteArray> &lines = m_sections[s].lines;
    const int k = indexOfName(lines, key);
    if (k < 0)
        return def;
    return trimRightBytes(lines[k].mid(key.size() + 1, MaxValueBytes));
}

void SectionStore::writeString(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    QByteArray line(key.size() + 1 + value.size(), Qt::Uninitialized);
    char *out = line.data();
    if (!key.isEmpty())
        std::memcpy(out, key.constData(), size_t(key.size()));
    out[key.size()] = '=';
    if (!value.isEmpty())
        std::memcpy(out + key.size() + 1, value.constData(), size_t(value.size()));
    setLine(section, key, std::move(line));
}

void SectionStore::setLine(const QByteArray &section, const QByteArray &key, QByteArray &&line)
{
    const int s = indexOfSection(section);
    if (s < 0) {
        QList<QByteArray> &lines = addSection(section).lines;
        lines.reserve(4);  // an account's row has four keys
        lines.append(std::move(line));
        return;
    }
    QList<QByteArray> &lines = m_sections[s].lines;
    const int k = indexOfName(lines, key);
    if (k >= 0)
        lines[k] = std::move(line);
    else
        lines.append(std::move(line));
}

int32_t SectionStore::parseIntOrZero(const QByteArray &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return 0;

    if (text[i] == '$') {
        ++i;
        if (i == n)
            return 0;
        uint64_t value = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return 0;
            value = value * 16 + uint64_t(d);
            if (value > 0xFFFFFFFFull)
                return 0;
        }
        return int32_t(uint32_t(value));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        return 0;
    const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    uint64_t value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + uint64_t(c - '0');
        if (value > limit)
            return 0;
    }
    return negative ? int32_t(0u - uint32_t(value)) : int32_t(value);
}

int32_t SectionStore::readInteger(const QByteArray &section, const QByteArray &key, int32_t def) const
{
    return parseIntOrZero(readString(section, key, QByteArray::number(def)));
}

void SectionStore::writeInteger(const QByteArray &section, const QByteArray &key, int32_t value)
{
    writeString(section, key, QByteArray::number(value));
}

bool SectionStore::readBool(const QByteArray &section, const QByteArray &key) const
{
    return readInteger(section, key, 0) != 0;
}

void SectionStore::writeBool(const QByteArray &section, const QByteArray &key, bool value)
{
    writeString(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void SectionStore::writeOrDelete(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    if (value.isEmpty())
        deleteKey(section, key);
    else
        writeString(section, key, value);
}

void SectionStore::eraseSection(const QByteArray &section)
{
    const int s = indexOfSection(section);
    if (s >= 0) {
        m_sections.removeAt(s);
        m_nameKeys.removeAt(s);
    }
}

void SectionStore::deleteKey(const QByteArray &section, const QByteArray &key)
{
    const int s = indexOfSection(section);
    if (s < 0)
        return;
    QList<QByteArray> &lines = m_sections[s].lines;
    const int k = indexOfName(lines, key);
    if (k >= 0)
        lines.removeAt(k);
}
