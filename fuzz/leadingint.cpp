// parseLeadingInt and the store's strict integer reading on any text, against
// the rules written out with 64-bit arithmetic.
#include "FuzzCheck.h"
#include "SectionStore.h"
#include "Util.h"

#include <cctype>
#include <memory>

namespace {

int32_t modelLeadingInt(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = (value * 10 + uint64_t(*p - '0')) & 0xFFFFFFFFu;
    if (negative)
        value = (0x100000000ull - value) & 0xFFFFFFFFu;
    return int32_t(uint32_t(value));
}

// Optional spaces, then [+-]digits within 32 signed bits or $hex within 32 bits.
int32_t modelStrToInt(const QByteArray &s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    const QByteArray rest = s.mid(i);
    if (rest.startsWith('$')) {
        const QByteArray digits = rest.mid(1);
        if (digits.isEmpty())
            return 0;
        for (char c : digits)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return 0;
        qsizetype first = 0;
        while (first < digits.size() - 1 && digits[first] == '0')
            ++first;
        if (digits.size() - first > 8)
            return 0;
        return int32_t(uint32_t(digits.mid(first).toULongLong(nullptr, 16)));
    }
    qsizetype j = 0;
    if (j < rest.size() && (rest[j] == '+' || rest[j] == '-'))
        ++j;
    if (j == rest.size())
        return 0;
    for (qsizetype k = j; k < rest.size(); ++k)
        if (rest[k] < '0' || rest[k] > '9')
            return 0;
    // Leading zeros do not count towards the range.
    qsizetype first = j;
    while (first < rest.size() - 1 && rest[first] == '0')
        ++first;
    if (rest.size() - first > 10)
        return 0;
    const long long magnitude = rest.mid(first).toLongLong();
    const long long v = rest[0] == '-' ? -magnitude : magnitude;
    return (v >= INT32_MIN && v <= INT32_MAX) ? int32_t(v) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size buffer: reading past its NUL is caught by AddressSanitizer.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::copy(data, data + size, text.get());
    text[size] = '\0';
    FUZZ_CHECK(parseLeadingInt(text.get()) == modelLeadingInt(text.get()));

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    FUZZ_CHECK(SectionStore::parseIntOrZero(bytes) == modelStrToInt(bytes));
    return 0;
}
