// The store's scrambled values: the clock-seeded generator and the reversible
// scramble that the account file's passwords and the startup password use.
#include "SectionStore.h"

#include "Util.h"

uint32_t SectionStore::nextRandom()
{
    randomSeed = randomSeed * Multiplier + Addend;  // unsigned: modulo 2^32
    return randomSeed >> 12;
}

void SectionStore::writeScrambled(const QByteArray &section, const QByteArray &key, const QByteArray &value)
{
    // The length field has 5 bits and the text carries 14 words, so callers
    // keep values to 28 bytes; of a longer value only the first 28 are stored.
    const qsizetype length = qMin(value.size(), MaxScrambledBytes);

    randomSeed = tickMs();
    // 128 words, so that the starting state is taken only after 128 steps.
    unsigned char buffer[256];
    for (int m = 0; m < 128; ++m) {
        const uint32_t word = nextRandom() & 0xFFFF;
        buffer[2 * m] = static_cast<unsigned char>(word & 0xFF);
        buffer[2 * m + 1] = static_cast<unsigned char>(word >> 8);
    }
    for (qsizetype j = 0; j < length; ++j)
        buffer[j] = static_cast<unsigned char>(value[j]);

    randomSeed &= 0xFFE0;
    QByteArray text = QByteArray::number(randomSeed | uint32_t(length));
    for (int k = 0; k < 14; ++k) {
        const uint32_t word = uint32_t(buffer[2 * k]) | (uint32_t(buffer[2 * k + 1]) << 8);
        text += 'x';
        text += QByteArray::number((nextRandom() & 0xFFFF) ^ word);
    }
    writeString(section, key, text);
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
