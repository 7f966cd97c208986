// The store's scrambled values: the clock-seeded generator and the reversible
// scramble that the account file's passwords and the startup password use.
#include "SectionStore.h"

#include "Util.h"

#include <cstring>

namespace {

constexpr uint32_t step(uint32_t seed)
{
    return seed * SectionStore::Multiplier + SectionStore::Addend;  // unsigned: modulo 2^32
}

// The generator's steps after the 14 words a value uses, up to its 128th:
// as one step of its own (a step is linear, so n of them are one too).
struct Jump {
    uint32_t multiplier = 1;
    uint32_t addend = 0;
};
constexpr Jump jumpOf(int steps)
{
    Jump jump;
    for (int i = 0; i < steps; ++i)
        jump = {jump.multiplier * SectionStore::Multiplier, jump.addend * SectionStore::Multiplier + SectionStore::Addend};
    return jump;
}
constexpr int ValueWords = int(SectionStore::MaxScrambledBytes / 2);
constexpr Jump RestOfStart = jumpOf(128 - ValueWords);
static_assert(RestOfStart.multiplier * step(7) + RestOfStart.addend == [] {
    uint32_t seed = 7;
    for (int i = 0; i < 128 - ValueWords + 1; ++i)
        seed = step(seed);
    return seed;
}());

char *putDecimal(char *out, uint32_t value)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// The header and 14 groups of 'x' and at most 5 digits.
constexpr qsizetype MaxScrambledText = 5 + ValueWords * 6;

// Writes the scrambled text of value at out and returns its end; seed is the
// generator's state, moved on by the scramble.
char *putScrambled(char *out, const QByteArray &value, uint32_t &seed)
{
    // The length field has 5 bits and the text carries 14 words, so callers
    // keep values to 28 bytes; of a longer value only the first 28 are stored.
    const qsizetype length = qMin(value.size(), SectionStore::MaxScrambledBytes);

    // 128 words, so that the starting state is taken only after 128 steps;
    // bytes past the value's stay those of the first words.
    unsigned char buffer[2 * ValueWords];
    for (int m = 0; m < ValueWords; ++m) {
        seed = step(seed);
        const uint32_t word = (seed >> 12) & 0xFFFF;
        buffer[2 * m] = static_cast<unsigned char>(word & 0xFF);
        buffer[2 * m + 1] = static_cast<unsigned char>(word >> 8);
    }
    seed = RestOfStart.multiplier * seed + RestOfStart.addend;
    for (qsizetype j = 0; j < length; ++j)
        buffer[j] = static_cast<unsigned char>(value[j]);

    seed &= 0xFFE0;
    out = putDecimal(out, seed | uint32_t(length));
    for (int k = 0; k < ValueWords; ++k) {
        const uint32_t word = uint32_t(buffer[2 * k]) | (uint32_t(buffer[2 * k + 1]) << 8);
        seed = step(seed);
        *out++ = 'x';
        out = putDecimal(out, ((seed >> 12) & 0xFFFF) ^ word);
    }
    return out;
}

}  // namespace

uint32_t SectionStore::nextRandom()
{
    randomSeed = step(randomSeed);
    return randomSeed >> 12;
}

QByteArray SectionStore::scrambledText(const QByteArray &value, uint32_t &seed)
{
    char text[MaxScrambledText];
    return QByteArray(text, putScrambled(text, value, seed) - text);
}

void SectionStore::writeScrambled(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    randomSeed = tickMs();
    // The whole line in one piece: "key=" and the text.
    QByteArray line(key.size() + 1 + MaxScrambledText, Qt::Uninitialized);
    char *out = line.data();
    if (!key.isEmpty())
        std::memcpy(out, key.constData(), size_t(key.size()));
    out[key.size()] = '=';
    line.truncate(putScrambled(out + key.size() + 1, value, randomSeed) - out);
    setLine(section, key, std::move(line));
}

QByteArray SectionStore::readScrambled(const QByteArray &section, const QByteArray &key)
{
    const QByteArray raw = readString(section, key, QByteArray()).left(254);
    QByteArray result;
    const uint32_t header = uint32_t(parseLeadingInt(raw));
    randomSeed = header & 0xFFE0;
    const qsizetype length = header & 0x1F;

    qsizetype cursor = 0;
    for (int group = 0; group < 17; ++group) {
        const qsizetype x = raw.indexOf('x', cursor);
        if (x < 0)
            break;
        cursor = x + 1;
        const uint32_t word = (uint32_t(parseLeadingInt(raw.constData() + cursor)) ^ nextRandom()) & 0xFFFF;
        const char b0 = char(word & 0xFF);
        const char b1 = char(word >> 8);
        if (b0 != 0) {
            result += b0;
            if (b1 != 0)
                result += b1;
        }
    }
    // Exactly L bytes; a damaged text that decodes to fewer is filled with '?'
    // so that every read of it gives the same value.
    if (result.size() > length)
        result.truncate(length);
    else if (result.size() < length)
        result.append(length - result.size(), '?');
    return result;
}
