// What every code page backend shares.
#include "CodePage.h"

namespace Platform {

bool isCodePageText(const QByteArray &bytes)
{
    // A line break is never half of a character (a second byte is 0x40 or
    // more), so each line decodes alone exactly as within the whole text,
    // and a line of ASCII needs no decoding at all: decoding a whole account
    // file took 2 ms of the account view's start.
    const qsizetype size = bytes.size();
    for (qsizetype start = 0; start < size;) {
        qsizetype end = start;
        bool ascii = true;
        for (; end < size && bytes[end] != '\n' && bytes[end] != '\r'; ++end)
            if (uchar(bytes[end]) >= 0x80) ascii = false;
        if (!ascii && fromCodePage(bytes.mid(start, end - start)).contains(QChar::ReplacementCharacter))
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace Platform
