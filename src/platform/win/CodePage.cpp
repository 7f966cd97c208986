// Code page 932 through the Windows code page API: every error is checked,
// nothing is replaced or dropped behind the user's back.
#include "CodePage.h"
#include "CodePageText.h"

#include <windows.h>

namespace {

constexpr UINT kCodePage = 932;

// Linux input methods and files give these characters in their Unicode
// forms; code page 932 holds them under their Windows forms (as glibc's
// CP932 writes them), so the two builds take the same text.
QString windowsForms(QString text)
{
    static const char16_t pairs[][2] = {
        {0x301C, 0xFF5E},  // wave dash
        {0x2014, 0x2015},  // em dash
        {0x2212, 0xFF0D},  // minus sign
        {0x2016, 0x2225},  // double vertical line
        {0x00A2, 0xFFE0},  // cent
        {0x00A3, 0xFFE1},  // pound
        {0x00AC, 0xFFE2},  // not sign
    };
    for (QChar &c : text)
        for (const auto &pair : pairs)
            if (c.unicode() == pair[0]) c = QChar(pair[1]);
    return text;
}

// Converts text that holds no lone surrogate; false when a character has no
// code page 932 form (no best-fit guess, no default character accepted).
bool encode(const QString &text, QByteArray *out)
{
    if (text.isEmpty()) {
        if (out) out->clear();
        return true;
    }
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), nullptr, 0,
                                         nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return false;
    QByteArray bytes(size, Qt::Uninitialized);
    usedDefault = FALSE;
    const int written = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()),
                                            bytes.data(), size, nullptr, &usedDefault);
    if (written != size || usedDefault)
        return false;
    if (out) *out = bytes;
    return true;
}

// Decodes bytes that all decode; false (out untouched) when one does not.
bool decodeStrict(const char *bytes, int size, QString *out)
{
    if (size == 0) {
        out->clear();
        return true;
    }
    const int length = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, size, nullptr, 0);
    if (length <= 0)
        return false;
    QString text(length, Qt::Uninitialized);
    if (MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, size, reinterpret_cast<wchar_t *>(text.data()),
                            length) != length)
        return false;
    *out = text;
    return true;
}

}  // namespace

namespace Platform {

bool toCodePage(const QString &text, QByteArray *out)
{
    if (CodePageText::hasLoneSurrogate(text))
        return false;
    return encode(windowsForms(text), out);
}

QString fromCodePage(const QByteArray &bytes)
{
    QString text;
    if (decodeStrict(bytes.constData(), int(bytes.size()), &text))
        return text;
    // One character at a time: a byte that starts no valid character shows
    // as U+FFFD and the next byte is read afresh, as on Linux.
    text.clear();
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const bool lead = IsDBCSLeadByteEx(kCodePage, static_cast<BYTE>(bytes[i]));
        if (lead && i + 1 >= bytes.size()) {
            text += QChar::ReplacementCharacter;  // a lead byte cut off at the end
            break;
        }
        QString one;
        if (decodeStrict(bytes.constData() + i, lead ? 2 : 1, &one)) {
            text += one;
            i += lead ? 2 : 1;
        } else {
            text += QChar::ReplacementCharacter;
            ++i;
        }
    }
    return text;
}

QString firstRefusedChar(const QString &text)
{
    return CodePageText::firstRefusedChar(text, [](const QString &one) { return encode(windowsForms(one), nullptr); });
}

}  // namespace Platform
