#pragma once
// What both code page backends refuse before converting: control characters
// (they would split a file's lines) and lone surrogates.
#include <QString>

namespace Platform::CodePageText {

inline bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

inline bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// The first character (one or two UTF-16 units) that is a control character,
// a lone surrogate or one that encodable(character) refuses; empty when none.
template <typename Encodable>
QString firstRefusedChar(const QString &text, Encodable &&encodable)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            len = 2;
        const QString one = text.mid(i, len);
        const char32_t code = len == 2 ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        if (isControl(code) || (len == 1 && c.isSurrogate()) || !encodable(one))
            return one;
        i += len;
    }
    return {};
}

}  // namespace Platform::CodePageText
