// The number-list readers on any text: the cursor never leaves the text (it
// stays between its first byte and the NUL that ends it), a size is never
// below 6, and a reader leaves the cursor on a number or on a stop byte.
#include "FuzzCheck.h"
#include "Util.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the readers, as the program calls them in turn.
    const unsigned pattern = data[0];
    const QByteArray list = cutNumberList(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));

    // An exact-size buffer: reading past its NUL is caught by AddressSanitizer.
    const size_t n = size_t(list.size());
    std::unique_ptr<char[]> text(new char[n + 1]);
    std::memcpy(text.get(), list.constData(), n);
    text[n] = '\0';
    const char *const begin = text.get();
    const char *const end = begin + std::strlen(begin);

    // Each reader stops either on a number or on one of its stop bytes.
    auto onNumber = [](char c) { return (c >= '0' && c <= '9') || c == '-'; };
    auto sizeStop = [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; };
    auto intStop = [&](char c) { return sizeStop(c) || c == '"' || c == ':' || c == '\\'; };

    const char *p = begin;
    parseLeadingInt(p);
    for (int call = 0; call < 24; ++call) {
        if (pattern & (1u << (call % 8))) {
            FUZZ_CHECK(nextSize(p) >= 6);
            FUZZ_CHECK(p >= begin && p <= end);
            FUZZ_CHECK(onNumber(*p) || sizeStop(*p));
        } else {
            nextIntOrZero(p);
            FUZZ_CHECK(p >= begin && p <= end);
            FUZZ_CHECK(onNumber(*p) || intStop(*p));
        }
    }
    return 0;
}
