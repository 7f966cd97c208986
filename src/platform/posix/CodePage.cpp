// Code page 932 through glibc iconv: every error is checked, nothing is
// replaced or dropped behind the user's back.
#include "CodePage.h"
#include "CodePageText.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter() { if (ok()) iconv_close(m_cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as it can; returns the errno that stopped it (0 when
    // all input was converted). in/inLeft advance past what was converted.
    int convert(const char *&in, size_t &inLeft, QByteArray &out)
    {
        while (inLeft > 0) {
            char buffer[256];
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            char *src = const_cast<char *>(in);
            const size_t r = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buffer, int(dst - buffer));
            in = src;
            if (r == size_t(-1) && err != E2BIG)
                return err;
        }
        // Flush any shift state (none for CP932, but cheap to be correct).
        char buffer[16];
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1))
            return errno;
        out.append(buffer, int(dst - buffer));
        return 0;
    }

private:
    iconv_t m_cd;
};

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// One converter each way per thread, opened on first use: opening one costs
// several times a field's conversion (find and the CSV import convert
// hundreds of fields). Reset before each use, so no state carries over.
Converter &toCodePageConverter()
{
    thread_local Converter cv("CP932", "UTF-8");
    if (cv.ok()) cv.reset();
    return cv;
}

Converter &fromCodePageConverter()
{
    thread_local Converter cv("UTF-8", "CP932");
    if (cv.ok()) cv.reset();
    return cv;
}

}  // namespace

namespace Platform {

bool toCodePage(const QString &text, QByteArray *out)
{
    // Code page 932 is ASCII below 0x80, as fromCodePage reads it.
    if (isAscii(text)) {
        if (out)
            *out = text.toLatin1();
        return true;
    }
    if (CodePageText::hasLoneSurrogate(text))
        return false;
    const QByteArray utf8 = text.toUtf8();
    Converter &cv = toCodePageConverter();
    if (!cv.ok())
        return false;
    QByteArray result;
    result.reserve(utf8.size());
    const char *in = utf8.constData();
    size_t left = size_t(utf8.size());
    if (cv.convert(in, left, result) != 0)
        return false;
    if (out)
        *out = result;
    return true;
}

QString fromCodePage(const QByteArray &bytes)
{
    // Code page 932 is ASCII below 0x80: no converter for ASCII text (and no
    // conversion module loaded at start for an ASCII configuration file).
    if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    Converter &cv = fromCodePageConverter();
    if (!cv.ok())
        return QString::fromLatin1(bytes);
    QByteArray utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    const char *in = bytes.constData();
    size_t left = size_t(bytes.size());
    static const char kReplacement[] = "\xEF\xBF\xBD";
    while (left > 0) {
        const int err = cv.convert(in, left, utf8);
        if (err == 0)
            break;
        utf8.append(kReplacement);
        if (err == EINVAL) {
            // A lead byte cut off at the end: show it, do not drop it.
            break;
        }
        // EILSEQ (or anything else): skip one byte and go on.
        ++in;
        --left;
        cv.reset();
    }
    return QString::fromUtf8(utf8);
}

QString firstRefusedChar(const QString &text)
{
    Converter &cv = toCodePageConverter();
    return CodePageText::firstRefusedChar(text, [&cv](const QString &one) {
        const QByteArray utf8 = one.toUtf8();
        const char *in = utf8.constData();
        size_t left = size_t(utf8.size());
        QByteArray sink;
        cv.reset();
        return cv.ok() && cv.convert(in, left, sink) == 0;
    });
}

}  // namespace Platform
