// readScrambled on any raw value: never a crash, always the L bytes that the
// header announces, the same on every read. And any value of up to 28 bytes
// without a NUL comes back whole from writeScrambled.
#include "FuzzCheck.h"
#include "SectionStore.h"
#include "Util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    auto store = SectionStore::create(QString());
    FUZZ_CHECK(store != nullptr);
    store->writeOnDestroy = false;

    store->writeString("S", "Pass", raw);
    const QByteArray stored = store->readString("S", "Pass", QByteArray());
    const qsizetype length = parseLeadingInt(stored.left(254)) & 0x1F;
    const QByteArray value = store->readScrambled("S", "Pass");
    FUZZ_CHECK(value.size() == length);
    FUZZ_CHECK(store->readScrambled("S", "Pass") == value);

    const qsizetype nul = raw.indexOf('\0');
    const QByteArray plain = raw.left(nul < 0 ? 28 : qMin<qsizetype>(nul, 28));
    store->writeScrambled("T", "Pass", plain);
    FUZZ_CHECK(store->readScrambled("T", "Pass") == plain);
    return 0;
}
