#include "SectionStore.h"

#include <utility>

#include "FileSync.h"
#include "LineFile.h"
#include "Util.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Every name the program uses is ASCII, so ASCII case folding is the whole
// comparison; other bytes compare exactly.
char FoldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool SameText(const char *a, qsizetype aSize, const QByteArray &b)
{
    if (aSize != b.size())
        return false;
    for (qsizetype i = 0; i < aSize; ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool SameText(const QByteArray &a, const QByteArray &b)
{
    return SameText(a.constData(), a.size(), b);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

SectionStore::SectionStore(const QString &fileName) : FFileName(fileName) {}

std::unique_ptr<SectionStore> SectionStore::Create(const QString &fileName, QString *error)
{
    std::unique_ptr<SectionStore> store(new SectionStore(fileName));
    if (!store->LoadFile(error))
        return nullptr;  // nothing loaded and nothing written: the destructor finds no change
    store->FSeed = GetTickCount();
    return store;
}

SectionStore::~SectionStore()
{
    if (WriteOnDestroy)
        UpdateFile();
}

bool SectionStore::LoadFile(QString *error)
{
    if (!FFileName.isEmpty())
        LineFile::RemoveStaleTemporaryFiles(FFileName);
    // A missing file (or a link to none yet) is an empty store; anything
    // else that is no regular file is refused by the read.
    if (FFileName.isEmpty() || !QFileInfo::exists(FFileName)) {
        FSections.clear();
        return true;
    }
    QByteArray bytes;
    if (!LineFile::ReadFileBytes(FFileName, &bytes, error))
        return false;
    ParseBytes(bytes);
    if (bytes.contains('\0'))
        FKeepOriginal = true;
    return true;
}

static SectionStore::OriginalKeptHandler &KeptHandler()
{
    static SectionStore::OriginalKeptHandler handler;
    return handler;
}

SectionStore::OriginalKeptHandler SectionStore::SetOriginalKeptHandler(OriginalKeptHandler handler)
{
    return std::exchange(KeptHandler(), std::move(handler));
}

QString SectionStore::OriginalKeptText(const QString &fileName, const QString &copyName)
{
    return QStringLiteral("以下のファイルには、このソフトが書き戻さない内容があります。\r"
                          "書き込む前に、元のファイルを別の名前で残しました。\r\r")
        + fileName + QStringLiteral("\r→ ") + copyName;
}

// Copies the file as it is now to a free "<name>.orig" name; false (after
// reporting) when no copy could be made, so the file is not written.
bool SectionStore::KeepOriginal()
{
    QFile source(FFileName);
    if (!QFileInfo(FFileName).isFile())
        return true;  // nothing left to keep
    QByteArray bytes;
    if (source.open(QIODevice::ReadOnly))
        bytes = source.readAll();
    if (!source.isOpen() || source.error() != QFileDevice::NoError) {
        LineFile::ReportWriteError(FFileName);
        return false;
    }
    QString copyName;
    for (int n = 1; n <= 100; ++n) {
        const QString name = FFileName + QStringLiteral(".orig") + (n > 1 ? QStringLiteral(".%1").arg(n) : QString());
        QFile copy(name);
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            const bool ok = copy.write(bytes) == bytes.size() && copy.flush() && Platform::SyncToDisk(copy);
            copy.close();
            if (ok && copy.error() == QFileDevice::NoError) {
                copyName = name;
                break;
            }
            copy.remove();
            LineFile::ReportWriteError(name);
            return false;
        }
        if (!QFileInfo(name).isFile()) {
            LineFile::ReportWriteError(name);
            return false;
        }
        QFile existing(name);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            return true;  // kept already
    }
    if (copyName.isEmpty()) {
        LineFile::ReportWriteError(FFileName + QStringLiteral(".orig"));
        return false;
    }
    if (const auto &handler = KeptHandler())
        handler(FFileName, copyName);
    return true;
}

// Line by line from the file's bytes: only what the sections keep is held,
// never a list of every line (a file of stray lines costs no more than its text).
void SectionStore::ParseBytes(const QByteArray &bytes)
{
    FSections.clear();
    FSavedText.clear();
    FSavedText.reserve(bytes.size() + bytes.size() / 8);
    Section *current = nullptr;
    // An editor's UTF-8 byte-order mark is read past, so the first section
    // (the startup password's) is found; a write drops it, so the file is
    // kept as it was before the first one.
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark)
        FKeepOriginal = true;
    bool first = true;
    // Bytes a write would not give back: every line that is no section header
    // or key line of a section.
    LineFile::ForEachLine(bytes, [&](const char *data, qsizetype size) {
        FSavedText.append(data, size);
        FSavedText.append("\r\n", 2);
        if (std::exchange(first, false) && byteOrderMark)
            data += 3, size -= 3;
        if (size > 0 && (!current || data[0] == ';') && !(size >= 2 && data[0] == '[' && data[size - 1] == ']'))
            FKeepOriginal = true;
        if (size == 0 || data[0] == ';')
            return;
        if (size >= 2 && data[0] == '[' && data[size - 1] == ']') {
            current = &AddSection(QByteArray(data + 1, size - 2));
            return;
        }
        if (current)
            current->Lines.append(QByteArray(data, size));
    });
    FSavedText.squeeze();
    QSet<QByteArray> names;
    for (Section &section : FSections) {
        section.Lines.squeeze();
        names.insert(section.Name.toLower());
    }
    FNamesUnique = names.size() == FSections.size();
    FSections.squeeze();
}

SectionStore::Section &SectionStore::AddSection(const QByteArray &name)
{
    FSections.append(Section{name, {}});
    return FSections.back();
}

int SectionStore::IndexOfSection(const QByteArray &name) const
{
    // Rows are read and saved in the file's order: the section found last and
    // the one after it come first, where no name is there twice.
    if (FNamesUnique) {
        for (qsizetype i : {FLastSection, FLastSection + 1})
            if (i >= 0 && i < FSections.size() && SameText(FSections[i].Name, name))
                return int(FLastSection = i);
    }
    for (qsizetype i = 0; i < FSections.size(); ++i)
        if (SameText(FSections[i].Name, name))
            return int(FLastSection = i);
    return -1;
}

int SectionStore::IndexOfName(const QList<QByteArray> &lines, const QByteArray &key)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0 && SameText(line.constData(), eq, key))
            return int(i);
    }
    return -1;
}

void SectionStore::BuildLines(LineFile &target) const
{
    for (const Section &section : FSections) {
        target.Lines.append('[' + section.Name + ']');
        target.Lines.append(section.Lines);
        target.Lines.append(QByteArray());
    }
}

QByteArray SectionStore::BuildText() const
{
    LineFile lines;
    BuildLines(lines);
    return lines.Text();
}

void SectionStore::UpdateFile()
{
    LineFile lines;
    BuildLines(lines);
    const QByteArray text = lines.Text();
    if (text == FSavedText)
        return;
    if (FKeepOriginal) {
        if (!KeepOriginal()) {
            FSavedText = text;  // reported; tried again at the next change
            return;
        }
        FKeepOriginal = false;
    }
    lines.SaveToFile(FFileName);
    // Also after a failed write: the same text is not tried (and reported) again.
    FSavedText = text;
}

QByteArray SectionStore::ReadString(const QByteArray &section, const QByteArray &key, const QByteArray &def) const
{
    const int s = IndexOfSection(section);
    if (s < 0)
        return def;
    const QList<QByteArray> &lines = FSections[s].Lines;
    const int k = IndexOfName(lines, key);
    if (k < 0)
        return def;
    return TrimRightBytes(lines[k].mid(key.size() + 1, MaxValueBytes));
}

void SectionStore::WriteString(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    const int s = IndexOfSection(section);
    QList<QByteArray> &lines = s >= 0 ? FSections[s].Lines : AddSection(section).Lines;
    QByteArray line = key + '=' + value;
    const int k = IndexOfName(lines, key);
    if (k >= 0)
        lines[k] = std::move(line);
    else
        lines.append(std::move(line));
}

int32_t SectionStore::StrToIntOrZero(const QByteArray &text)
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
            const int d = HexDigit(text[i]);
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

int32_t SectionStore::ReadInteger(const QByteArray &section, const QByteArray &key, int32_t def) const
{
    return StrToIntOrZero(ReadString(section, key, QByteArray::number(def)));
}

void SectionStore::WriteInteger(const QByteArray &section, const QByteArray &key, int32_t value)
{
    WriteString(section, key, QByteArray::number(value));
}

bool SectionStore::ReadBool(const QByteArray &section, const QByteArray &key) const
{
    return ReadInteger(section, key, 0) != 0;
}

void SectionStore::WriteBool(const QByteArray &section, const QByteArray &key, bool value)
{
    WriteString(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void SectionStore::WriteOrDelete(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    if (value.isEmpty())
        DeleteKey(section, key);
    else
        WriteString(section, key, value);
}

void SectionStore::EraseSection(const QByteArray &section)
{
    const int s = IndexOfSection(section);
    if (s >= 0)
        FSections.removeAt(s);
}

void SectionStore::DeleteKey(const QByteArray &section, const QByteArray &key)
{
    const int s = IndexOfSection(section);
    if (s < 0)
        return;
    QList<QByteArray> &lines = FSections[s].Lines;
    const int k = IndexOfName(lines, key);
    if (k >= 0)
        lines.removeAt(k);
}

// Scrambled values ---------------------------------------------------------

uint32_t SectionStore::NextRandom()
{
    FSeed = FSeed * Multiplier + Addend;  // unsigned: modulo 2^32
    return FSeed >> 12;
}

void SectionStore::WriteScrambled(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    // The length field has 5 bits and the text carries 14 words, so callers
    // keep values to 28 bytes; of a longer value only the first 28 are stored.
    const qsizetype length = qMin(value.size(), MaxScrambledBytes);

    FSeed = GetTickCount();
    // 128 words, so that the starting state is taken only after 128 steps.
    unsigned char buffer[256];
    for (int m = 0; m < 128; ++m) {
        const uint32_t word = NextRandom() & 0xFFFF;
        buffer[2 * m] = static_cast<unsigned char>(word & 0xFF);
        buffer[2 * m + 1] = static_cast<unsigned char>(word >> 8);
    }
    for (qsizetype j = 0; j < length; ++j)
        buffer[j] = static_cast<unsigned char>(value[j]);

    FSeed &= 0xFFE0;
    QByteArray text = QByteArray::number(FSeed | uint32_t(length));
    for (int k = 0; k < 14; ++k) {
        const uint32_t word = uint32_t(buffer[2 * k]) | (uint32_t(buffer[2 * k + 1]) << 8);
        text += 'x';
        text += QByteArray::number((NextRandom() & 0xFFFF) ^ word);
    }
    WriteString(section, key, text);
}

QByteArray SectionStore::ReadScrambled(const QByteArray &section, const QByteArray &key)
{
    const QByteArray raw = ReadString(section, key, QByteArray()).left(254);
    QByteArray result;
    const uint32_t header = uint32_t(ParseLeadingInt(raw));
    FSeed = header & 0xFFE0;
    const qsizetype length = header & 0x1F;

    qsizetype cursor = 0;
    for (int group = 0; group < 17; ++group) {
        const qsizetype x = raw.indexOf('x', cursor);
        if (x < 0)
            break;
        cursor = x + 1;
        const uint32_t word = (uint32_t(ParseLeadingInt(raw.constData() + cursor)) ^ NextRandom()) & 0xFFFF;
        const char b0 = char(word & 0xFF);
        const char b1 = char(word >> 8);
        if (b0 != 0) {
            result += b0;
            if (b1 != 0)
                result += b1;
        }
    }
    // Exactly L bytes; a damaged text that decodes to fewer is filled with '?'
    // so that every read of it gives the same value.
    if (result.size() > length)
        result.truncate(length);
    else if (result.size() < length)
        result.append(length - result.size(), '?');
    return result;
}
