/*
 * Writes and parses CSV on raw UTF-8 bytes, checks and decodes UTF-8, and reads or writes whole
 * files. The reader is a cursor over bytes it does not own: each call to next starts where the
 * last one stopped and moves position and line number together, so records come in file order.
 * Malformed quoting is flagged on the record and does not stop the parse. Decoding is left to the
 * caller, field by field, through decodeUtf8, which expects bytes that firstInvalidUtf8 has
 * passed.
 */
#include "CsvText.h"

#include "LineFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>

QByteArray csvLine(const QStringList &fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        QByteArray field = fields[i].toUtf8();
        field.replace('"', "\"\"");
        line += '"' + field + '"';
    }
    line += "\r\n";
    return line;
}

qsizetype firstInvalidUtf8(const QByteArray &bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Every early return gives the offset of the sequence's first byte, not of the byte that broke
    // it.
    while (i < n) {
        // Eight ASCII bytes at a time: most of an export is ASCII.
        uint64_t word;
        // The bound is tested first so that memcpy never reads past the end; the mask has the top
        // bit of each byte, so byte order does not matter.
        if (i + 8 <= n && (std::memcpy(&word, s + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0 and C1 could only start overlong forms and F5 upward would exceed U+10FFFF, so they
        // fall to the last branch together with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;         // no overlong form
            if (c == 0xED) hi = 0x9F;         // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;         // no overlong form
            if (c == 0xF4) hi = 0x8F;         // nothing above U+10FFFF
        } else {
            return i;
        }
        if (i + len > n)
            return i;
        if (s[i + 1] < lo || s[i + 1] > hi)
            return i;
        for (int k = 2; k < len; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return i;
        i += len;
    }
    return -1;
}

QString decodeUtf8(const QByteArray &bytes)
{
    // An import decodes every field of every record: ASCII needs no decoder.
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

CsvReader::CsvReader(const QByteArray &bytes) : m_text(bytes)
{
    if (m_text.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

void CsvReader::endLine(qsizetype &i)
{
    if (m_text[i] == '\r' && i + 1 < m_text.size() && m_text[i + 1] == '\n')
        ++i;
    ++i;
    ++m_line;
}

bool CsvReader::next(Record &record)
{
    const qsizetype n = m_text.size();
    // A line end at the very end of the text opens no further record: a,b plus LF gives one
    // record.
    if (m_pos >= n)
        return false;
    record = Record{};
    // Taken now, because line breaks inside quoted fields move m_line on while the record is read.
    record.line = m_line;
    const char *s = m_text.constData();
    qsizetype i = m_pos;
    auto isEnd = [s](char c) { return c == ',' || c == '\r' || c == '\n'; };
    for (;;) {
        // Fields past the limit are still scanned in full, so that quotes, line numbers and the
        // record's end stay right.
        const bool keep = record.fields.size() < MaxKeptFields;
        QByteArray field;
        if (i < n && s[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                // Copy the run up to the next quote (or escape) in one go.
                const char *q = static_cast<const char *>(memchr(s + i, '"', size_t(n - i)));
                if (m_backslash) {
                    const char *b = static_cast<const char *>(memchr(s + i, '\\', size_t((q ? q - s : n) - i)));
                    if (b)
                        q = b;
                }
                const qsizetype end = q ? q - s : n;
                for (qsizetype k = i; k < end; ++k)
                    if (s[k] == '\n' || (s[k] == '\r' && (k + 1 >= n || s[k + 1] != '\n')))
                        ++m_line;
                if (keep)
                    field.append(s + i, end - i);
                i = end;
                if (i >= n)
                    break;
                // Reached only with backslash escapes on, since otherwise the run stops at a quote
                // or at the end. \" yields a quote, while the backslash in C:\dir is kept and the
                // d is read normally.
                if (s[i] == '\\') {
                    const bool escape = i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\\');
                    if (keep)
                        field += s[escape ? i + 1 : i];
                    i += escape ? 2 : 1;
                    continue;
                }
                if (i + 1 < n && s[i + 1] == '"') {  // a doubled quote stands for one
                    if (keep)
                        field += '"';
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            // An open quote has swallowed the rest of the text, so this is also the last record.
            if (!closed)
                record.badQuotes = true;
            const qsizetype start = i;
            while (i < n && !isEnd(s[i]))
                ++i;
            if (i > start) {
                // Text behind the closing quote: kept, but the record is suspect.
                record.badQuotes = true;
                if (keep)
                    field.append(s + start, i - start);
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isEnd(s[i]))
                ++i;
            if (keep)
                field = QByteArray(s + start, i - start);
        }
        ++record.fieldCount;
        if (keep)
            record.fields.append(field);
        if (i < n && s[i] == ',') {
            ++i;
            continue;
        }
        if (i < n)
            endLine(i);
        break;
    }
    m_pos = i;
    return true;
}

int CsvReader::lineOfOffset(const QByteArray &bytes, qsizetype offset)
{
    int line = 1;
    const qsizetype end = qMin(offset, bytes.size());
    for (qsizetype k = 0; k < end; ++k) {
        const char c = bytes[k];
        if (c == '\n' || (c == '\r' && (k + 1 >= bytes.size() || bytes[k + 1] != '\n')))
            ++line;
    }
    return line;
}

bool readBoundedFile(const QString &path, qsizetype maxBytes, QByteArray *bytes, QString *error, bool *tooLarge)
{
    *tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // The size a special file reports may be 0 or wrong: read one byte more
    // than allowed instead of trusting it.
    QByteArray data;
    while (data.size() <= maxBytes) {
        // With a limit of 16 MiB, the read after sixteen full ones asks for a single byte; getting
        // it proves the file too large.
        const QByteArray chunk = file.read(qMin<qsizetype>(1 << 20, maxBytes + 1 - data.size()));
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    // An empty chunk means either the end of the file or a read error; without this test a file
    // cut short by an error would pass as whole.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    if (data.size() > maxBytes) {
        *tooLarge = true;
        return false;
    }
    *bytes = data;
    return true;
}

bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Also over an existing file that others could read: it holds passwords.
    return LineFile::writeFileBytes(path, bytes, LineFile::Access::OwnerOnly, error);
}
