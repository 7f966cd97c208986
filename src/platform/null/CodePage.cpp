// Code page 932 with Qt alone: Qt's own converters write filler for what
// they cannot convert and only flag it, so none is used. Plain ASCII is
// the same in code page 932 and is converted; any other character is
// refused as a whole, and any other byte shows as U+FFFD, never dropped.
#include "CodePage.h"
#include "CodePageText.h"

namespace Platform {
namespace {
bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}
}  // namespace

bool toCodePage(const QString &text, QByteArray *out)
{
    if (!isAscii(text)) return false;
    if (out) *out = text.toLatin1();
    return true;
}

QString fromCodePage(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes)
        text += uchar(b) < 0x80 ? QChar(uchar(b)) : QChar(QChar::ReplacementCharacter);
    return text;
}

QString firstRefusedChar(const QString &text)
{
    return CodePageText::firstRefusedChar(text, [](const QString &one) { return isAscii(one); });
}

}  // namespace Platform
