#pragma once
// CSV text as RFC 4180 writes it, on UTF-8 bytes, and a forgiving reader that
// says where a record starts and which records it could not read cleanly.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Every field quoted (so spaces at either end survive any reader), quotes
// doubled, fields separated by commas, the line ended by CR LF.
QByteArray csvLine(const QStringList &fields);

// Offset of the first byte that is not part of well-formed UTF-8 (overlong
// forms, surrogates and code points above U+10FFFF included); -1 when none.
qsizetype firstInvalidUtf8(const QByteArray &bytes);

// Decodes UTF-8 that firstInvalidUtf8 passed; unlike QString::fromUtf8 it
// keeps a byte order mark at the start of the text as a character.
QString decodeUtf8(const QByteArray &bytes);

// Reads records one at a time from bytes that stay alive while it reads. A
// UTF-8 byte order mark at the start is skipped. Records end at CR LF, LF or
// a lone CR outside quotes; inside quotes these belong to the field.
class CsvReader {
public:
    // Fields beyond this many are counted but not kept, so that a line of
    // nothing but commas cannot take the memory.
    static constexpr int MaxKeptFields = 256;

    struct Record {
        int line = 0;                // line of the file on which the record starts (from 1)
        QList<QByteArray> fields;    // raw bytes, quotes removed
        qsizetype fieldCount = 0;    // including fields not kept
        bool badQuotes = false;      // text after a closing quote, or a quote left open
        bool isBlankLine() const { return fieldCount == 1 && fields.front().isEmpty() && !badQuotes; }
    };

    explicit CsvReader(const QByteArray &bytes);
    // false at the end of the text.
    bool next(Record &record);
    // From the next record on, inside quotes \" stands for a quote and \\ for
    // a backslash, as KeePass 1.x writes its CSV.
    void setBackslashEscapes(bool on) { m_backslash = on; }
    // Line number (from 1) of a byte offset of the text given.
    static int lineOfOffset(const QByteArray &bytes, qsizetype offset);

private:
    void endLine(qsizetype &i);
    const QByteArray &m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    bool m_backslash = false;
};

// Reads a whole file of at most maxBytes. false and an error text (the
// system's, or the size limit) otherwise; tooLarge tells the two apart.
bool readBoundedFile(const QString &path, qsizetype maxBytes, QByteArray *bytes, QString *error, bool *tooLarge);

// Writes bytes safely (a new file beside the old one, renamed over it) with
// permissions 0600 whether or not the file existed; the old file stays as it
// was on any failure. false and an error text on failure.
bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error);
