#include "CommaText.h"

#include "Util.h"

static bool isBlankByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Width in bytes of the character at i: a lead byte takes the byte after it
// with it (never special), unless the text ends there or that byte is a
// blank, a double quote or a comma, which no double-byte character holds.
// Otherwise a value ending in a stray lead byte would swallow the comma or
// quote behind it, and its row's other items with it.
static qsizetype charWidth(const QByteArray &s, qsizetype i)
{
    if (!isLeadByte(static_cast<unsigned char>(s[i])) || i + 1 >= s.size())
        return 1;
    const char next = s[i + 1];
    return (isBlankByte(next) || next == '"' || next == ',') ? 1 : 2;
}

static bool needsQuotes(const QByteArray &item)
{
    for (qsizetype i = 0; i < item.size(); i += charWidth(item, i)) {
        if (charWidth(item, i) == 2)
            continue;
        const char c = item[i];
        if (isBlankByte(c) || c == '"' || c == ',')
            return true;
    }
    return false;
}

static QByteArray quoted(const QByteArray &item)
{
    QByteArray out;
    out.reserve(item.size() + 2);
    out += '"';
    for (qsizetype i = 0; i < item.size();) {
        const qsizetype w = charWidth(item, i);
        if (w == 1 && item[i] == '"')
            out += '"';
        out += item.mid(i, w);
        i += w;
    }
    out += '"';
    return out;
}

QByteArray joinCommaText(const QList<QByteArray> &items)
{
    if (items.size() == 1 && items.front().isEmpty())
        return QByteArrayLiteral("\"\"");
    QByteArray out;
    for (qsizetype n = 0; n < items.size(); ++n) {
        if (n > 0)
            out += ',';
        const QByteArray &item = items[n];
        out += needsQuotes(item) ? quoted(item) : item;
    }
    return out;
}

QList<QByteArray> splitCommaText(const QByteArray &text)
{
    QList<QByteArray> items;
    // A NUL ends the text, as it would for a C string.
    const qsizetype nul = text.indexOf('\0');
    const QByteArray s = nul >= 0 ? text.left(nul) : text;
    const qsizetype end = s.size();
    qsizetype i = 0;

    auto skipBlanks = [&] {
        while (i < end && isBlankByte(s[i]))
            ++i;
    };

    skipBlanks();
    while (i < end) {
        QByteArray item;
        if (s[i] == '"') {
            ++i;
            // Up to the quote that is not doubled; without one, the rest of
            // the text is the item (the join never builds such a text).
            while (i < end) {
                const qsizetype w = charWidth(s, i);
                if (w == 1 && s[i] == '"') {
                    if (i + 1 < end && s[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += s.mid(i, w);
                i += w;
            }
        } else {
            const qsizetype start = i;
            while (i < end) {
                const qsizetype w = charWidth(s, i);
                if (w == 1 && (isBlankByte(s[i]) || s[i] == ','))
                    break;
                i += w;
            }
            item = s.mid(start, i - start);
        }
        items.append(item);
        skipBlanks();
        if (i < end && s[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return items;
}
