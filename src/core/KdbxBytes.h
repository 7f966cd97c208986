/*
 * Wipes memory and converts little-endian numbers byte by byte, so that results do not depend on
 * the host's byte order or alignment.
 */
#pragma once
// Small pieces the KDBX reader's files share: wiping, keys on the stack,
// little-endian numbers.
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>

namespace KdbxBytes {

inline void zero(void *bytes, size_t size)
{
    // Writes through volatile are not optimised away, even when the memory is never read again.
    volatile unsigned char *out = static_cast<volatile unsigned char *>(bytes);
    for (size_t i = 0; i < size; ++i)
        out[i] = 0;
}

// A key on the stack, wiped when it goes.
template <size_t N>
struct Key {
    std::array<unsigned char, N> bytes{};
    ~Key() { zero(bytes.data(), N); }
    QByteArrayView view() const { return QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(N)); }
};

inline uint16_t u16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(b[0] | b[1] << 8);
}

inline uint32_t u32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    // Each byte is widened first; as an int, a top byte of 0x80 or more shifted by 24 would reach
    // the sign bit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline uint64_t u64(const char *p)
{
    return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
}

inline std::array<char, 8> le64(uint64_t value)
{
    std::array<char, 8> out;
    for (int i = 0; i < 8; ++i)
        out[size_t(i)] = char(value >> (8 * i));
    return out;
}

// The view owns nothing: the array must live as long as the view is used.
inline QByteArrayView view(const std::array<char, 8> &a)
{
    return QByteArrayView(a.data(), 8);
}

}  // namespace KdbxBytes
