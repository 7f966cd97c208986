// A KeePass database's parts from anywhere. The first byte picks the part:
//   0  the whole file: its header always; the rest only when the header asks
//      for a key derivation cheap enough to run on every input (the seed's
//      password is "fuzz"), else just the header's verdict
//   1  KDBX 4's HMAC block stream under an all-zero key
//   2  KDBX 3.1's hashed block stream
//   3  KDBX 4's inner header
//   4  the XML, protected values under a fixed ChaCha20 stream
// Never a crash, the same verdict twice, no entries unless Ok, and a header
// let through keeps its bounds.
#include "FuzzCheck.h"
#include "KdbxReader.h"

namespace {

using Status = KdbxReader::Status;

bool cheap(const Kdbx::Header &h)
{
    if (h.kdf == Kdbx::Kdf::AesKdf)
        return h.aesRounds <= 64;
    return h.argon2MemoryKiB <= 64 && h.argon2Iterations <= 2 && h.argon2Parallelism <= 2;
}

void wholeFile(QByteArrayView file)
{
    Kdbx::Header h;
    const Status status = Kdbx::parseHeader(file, h);
    Kdbx::Header again;
    FUZZ_CHECK(Kdbx::parseHeader(file, again) == status);
    if (status != Status::Ok)
        return;
    FUZZ_CHECK(h.major == 3 || h.major == 4);
    FUZZ_CHECK(h.size > 12 && h.size <= file.size() && h.masterSeed.size() == 32);
    FUZZ_CHECK(h.major == 3 || file.size() - h.size >= 64);
    if (h.kdf == Kdbx::Kdf::AesKdf) {
        FUZZ_CHECK(h.aesRounds <= KdbxReader::MaxAesRounds && h.kdfSalt.size() == 32);
    } else {
        FUZZ_CHECK(h.argon2MemoryKiB <= KdbxReader::MaxArgon2MemoryKiB);
        FUZZ_CHECK(h.argon2Iterations >= 1 && h.argon2Iterations <= KdbxReader::MaxArgon2Iterations);
        FUZZ_CHECK(h.argon2Parallelism >= 1 && h.argon2Parallelism <= KdbxReader::MaxArgon2Parallelism);
        FUZZ_CHECK(h.argon2MemoryKiB * h.argon2Iterations <= KdbxReader::MaxArgon2Work);
    }
    if (!cheap(h))
        return;
    const KdbxReader::Result result = KdbxReader::read(file, SecretBytes::fromUtf8(u"fuzz"));
    FUZZ_CHECK(result.status != Status::NotKeePass && result.status != Status::UnsupportedVersion);
    FUZZ_CHECK(result.status == Status::Ok || result.entries.isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0:
        wholeFile(input);
        break;
    case 1: {
        const KdbxCrypto::Digest64 key{};
        KdbxCrypto::Buffer out, again;
        const Status status = Kdbx::readHmacBlocks(input, key, out);
        FUZZ_CHECK(Kdbx::readHmacBlocks(input, key, again) == status);
        FUZZ_CHECK(status == Status::Ok || status == Status::Damaged);
        FUZZ_CHECK(out.size <= input.size());
        break;
    }
    case 2: {
        KdbxCrypto::Buffer out, again;
        const Status status = Kdbx::readHashedBlocks(input, out);
        FUZZ_CHECK(Kdbx::readHashedBlocks(input, again) == status);
        FUZZ_CHECK(status == Status::Ok || status == Status::Damaged);
        FUZZ_CHECK(out.size <= input.size());
        if (status == Status::Ok)
            FUZZ_CHECK(out.view() == again.view());
        break;
    }
    case 3: {
        Kdbx::InnerStreamId id{};
        KdbxCrypto::Buffer key;
        qsizetype xmlStart = -1;
        const Status status = Kdbx::parseInnerHeader(input, id, key, xmlStart);
        if (status == Status::Ok) {
            FUZZ_CHECK(xmlStart >= 5 && xmlStart <= input.size());
            Kdbx::InnerStream stream;
            FUZZ_CHECK(stream.init(id, key.view()) == Status::Ok);
        }
        break;
    }
    case 4: {
        Kdbx::InnerStream stream;
        FUZZ_CHECK(stream.init(Kdbx::InnerStreamId::ChaCha20, "fuzz") == Status::Ok);
        QList<KdbxEntry> entries;
        const Status status = Kdbx::parseXml(input, stream, entries);
        FUZZ_CHECK(status == Status::Ok || status == Status::Damaged);
        FUZZ_CHECK(status == Status::Ok || entries.isEmpty());
        Kdbx::InnerStream stream2;
        FUZZ_CHECK(stream2.init(Kdbx::InnerStreamId::ChaCha20, "fuzz") == Status::Ok);
        QList<KdbxEntry> entries2;
        FUZZ_CHECK(Kdbx::parseXml(input, stream2, entries2) == status && entries2.size() == entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            FUZZ_CHECK(entries[i].password == entries2[i].password && entries[i].groupPath == entries2[i].groupPath);
        break;
    }
    }
    return 0;
}
