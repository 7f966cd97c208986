// Comma text from any bytes: split, join, split gives the same items, less an
// empty last item (the join cannot show one).
#include "CommaText.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> items = splitCommaText(text);
    const QByteArray joined = joinCommaText(items);
    QList<QByteArray> expected = items;
    if (expected.size() > 1 && expected.back().isEmpty())
        expected.removeLast();
    FUZZ_CHECK(splitCommaText(joined) == expected);
    return 0;
}
