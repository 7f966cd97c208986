// ReadScrambled on any raw value: never a crash, always the L bytes that the
// header announces, the same on every read. And any value of up to 28 bytes
// without a NUL comes back whole from WriteScrambled.
#include "FuzzCheck.h"
#include "SectionStore.h"
#include "Util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    auto store = SectionStore::Create(QString());
    FUZZ_CHECK(store != nullptr);
    store->WriteOnDestroy = false;

    store->WriteString("S", "Pass", raw);
    const QByteArray stored = store->ReadString("S", "Pass", QByteArray());
    const qsizetype length = ParseLeadingInt(stored.left(254)) & 0x1F;
    const QByteArray value = store->ReadScrambled("S", "Pass");
    FUZZ_CHECK(value.size() == length);
    FUZZ_CHECK(store->ReadScrambled("S", "Pass") == value);

    const qsizetype nul = raw.indexOf('\0');
    const QByteArray plain = raw.left(nul < 0 ? 28 : qMin<qsizetype>(nul, 28));
    store->WriteScrambled("T", "Pass", plain);
    FUZZ_CHECK(store->ReadScrambled("T", "Pass") == plain);
    return 0;
}
