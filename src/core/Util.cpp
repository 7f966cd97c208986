/*
 * Turns byte strings into numbers and trimmed text, and supplies a millisecond tick. For a number
 * list, parseLeadingInt reads the first number without moving, then each nextIntOrZero or nextSize
 * call moves the caller's cursor to the next number and parses there. A reader that meets a stop
 * byte leaves the cursor on it, so repeating that call gives the fallback again.
 */
#include "Util.h"

#include <chrono>

int32_t parseLeadingInt(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = (*p == '-');
        ++p;
    }
    // Unsigned arithmetic: the value wraps instead of overflowing.
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + uint32_t(*p - '0');
        ++p;
    }
    // For "-5" the 5 becomes 4294967291, which the cast below turns into -5.
    if (negative)
        value = 0u - value;
    return int32_t(value);
}

bool isBlank(const QByteArray &s)
{
    for (char c : s)
        if (c != ' ')
            return false;
    return true;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed, and double-byte
// text would be trimmed away.
static bool isTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

QByteArray trimBytes(const QByteArray &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimmed(s[begin]))
        ++begin;
    while (end > begin && isTrimmed(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

QByteArray trimRightBytes(const QByteArray &s)
{
    qsizetype end = s.size();
    while (end > 0 && isTrimmed(s[end - 1]))
        --end;
    return s.left(end);
}

static bool isDigitOrMinus(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Both readers share the walk; they differ in what stops them and in the
// fallback. The NUL that ends the text is a stop byte for both, so the cursor
// never leaves the text.
template <typename IsStop>
static bool stepToNextNumber(const char *&cursor, IsStop isStop)
{
    for (;;) {  // over the number under the cursor
        if (isStop(static_cast<unsigned char>(*cursor)))
            return false;
        ++cursor;
        // A minus continues the run, so from "12-3,4" the walk goes straight to 4.
        if (!isDigitOrMinus(*cursor))
            break;
    }
    for (;;) {  // on to the next number
        if (isStop(static_cast<unsigned char>(*cursor)))
            return false;
        ++cursor;
        if (isDigitOrMinus(*cursor))
            return true;
    }
}

int32_t nextIntOrZero(const char *&cursor)
{
    // In "10,20:30" the call made from 20 stops at the colon and returns 0.
    auto isStop = [](unsigned char c) { return (c < 32 && c != '\t') || c == '"' || c == ':' || c == '\\'; };
    if (!stepToNextNumber(cursor, isStop))
        return 0;
    return parseLeadingInt(cursor);
}

int32_t nextSize(const char *&cursor)
{
    auto isStop = [](unsigned char c) { return c < 32 && c != '\t'; };
    if (!stepToNextNumber(cursor, isStop))
        return 64;
    const int32_t value = parseLeadingInt(cursor);
    return value >= 6 ? value : 64;
}

QByteArray cutNumberList(const QByteArray &s)
{
    return s.left(255);
}

static std::function<uint32_t()> &TickSource()
{
    static std::function<uint32_t()> source;
    return source;
}

uint32_t tickMs()
{
    if (const auto &source = TickSource())
        return source();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // Keeps the low 32 bits, so the count starts over about every 49.7 days.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void setTickSourceForTests(std::function<uint32_t()> source)
{
    TickSource() = std::move(source);
}
