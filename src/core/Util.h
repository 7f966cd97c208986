#pragma once
// Small routines on code page 932 byte strings, shared by every layer.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// Skips leading spaces and tabs, one optional sign, then decimal digits into a
// wrapping signed 32-bit integer. No digits gives 0. Reads up to the NUL.
int32_t parseLeadingInt(const char *p);
inline int32_t parseLeadingInt(const QByteArray &s) { return parseLeadingInt(s.constData()); }

// Empty, or nothing but spaces (byte 32).
bool isBlank(const QByteArray &s);

// Removes every byte <= 32 from both ends.
QByteArray trimBytes(const QByteArray &s);

// Removes every byte <= 32 from the right end.
QByteArray trimRightBytes(const QByteArray &s);

// Number-list readers. The cursor points into a NUL-terminated text; each steps
// over the number under the cursor, then to the next one, and leaves the cursor
// on its first character. Fallbacks: 0, and 64 for sizes (also for sizes < 6).
int32_t nextIntOrZero(const char *&cursor);
int32_t nextSize(const char *&cursor);
// Whether a reader ran to the end of the list, its number missing.
inline bool isNumberListEnd(const char *cursor)
{
    return static_cast<unsigned char>(*cursor) < 32 && *cursor != '\t';
}

// Number lists are read from their first 255 bytes only.
QByteArray cutNumberList(const QByteArray &s);

// Milliseconds of a monotonic clock, 32 bits, wrapping.
uint32_t tickMs();
// Tests replace the clock; an empty function restores it.
void setTickSourceForTests(std::function<uint32_t()> source);

// Lead byte of a code page 932 double-byte character.
inline bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A text of the interface, written in the source (UTF-8).
inline QString U(const char *utf8) { return QString::fromUtf8(utf8); }
