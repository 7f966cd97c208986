// Four values read from any file, joined into comma text as a row of five
// items, must split back into exactly those four values.
#include "CommaText.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Values as the store reads them: one line each, no NUL, no line end, and
    // (except the password, which the scramble gives) right-trimmed.
    QList<QByteArray> fields = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\n');
    fields.resize(4);
    for (int k = 0; k < 4; ++k) {
        QByteArray &f = fields[k];
        f.replace('\0', "").replace('\r', "");
        if (k != 2)
            while (!f.isEmpty() && static_cast<unsigned char>(f.back()) <= 32)
                f.chop(1);
    }
    const QByteArray row = joinCommaText({fields[0], fields[1], fields[2], fields[3], QByteArray()});
    FUZZ_CHECK(splitCommaText(row) == fields);
    return 0;
}
