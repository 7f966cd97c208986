// SealedFile::readHeader on any bytes: never a crash, the same verdict on
// every read, and a header it lets through always asks for a cost within
// bounds, so no file can make the key derivation take gigabytes or minutes.
// The key derivation itself is never run here.
#include <cstring>

#include "FuzzCheck.h"
#include "SealedFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
    const SealedFile::HeaderResult result = SealedFile::readHeader(file);
    FUZZ_CHECK(SealedFile::readHeader(file).status == result.status);

    using Status = SealedFile::Status;
    const bool magic = size >= sizeof SealedFile::Magic && std::memcmp(data, SealedFile::Magic, sizeof SealedFile::Magic) == 0;
    switch (result.status) {
    case Status::Empty:
        FUZZ_CHECK(size == 0);
        break;
    case Status::NotSealed:
        FUZZ_CHECK(size > 0 && !magic);
        break;
    case Status::UnknownVersion:
        FUZZ_CHECK(magic && size > 8 && data[8] != SealedFile::FormatVersion && data[8] != SealedFile::FirstFormatVersion);
        break;
    case Status::Truncated:
        FUZZ_CHECK(qsizetype(size) < result.header.size() + SealedFile::TagSize
                   || uint64_t(size - result.header.size() - SealedFile::TagSize) < result.header.textLength);
        break;
    case Status::Extended:
        FUZZ_CHECK(result.header.version == SealedFile::FormatVersion);
        FUZZ_CHECK(uint64_t(size - SealedFile::HeaderSize - SealedFile::TagSize) > result.header.textLength);
        break;
    case Status::BadHeader:
        FUZZ_CHECK(magic && qsizetype(size) >= result.header.size());
        break;
    case Status::Ok: {
        const SealedFile::Header &header = result.header;
        FUZZ_CHECK(magic && qsizetype(size) >= header.size() + SealedFile::TagSize);
        FUZZ_CHECK((header.version == SealedFile::FormatVersion || header.version == SealedFile::FirstFormatVersion)
                   && header.kdf == SealedFile::KdfArgon2id13);
        // The recorded length is the file's own.
        FUZZ_CHECK(header.version != SealedFile::FormatVersion
                   || uint64_t(size - SealedFile::HeaderSize - SealedFile::TagSize) == header.textLength);
        FUZZ_CHECK(header.params.inBounds());
        FUZZ_CHECK(header.params.opsLimit <= SealedFile::MaxOpsLimit);
        FUZZ_CHECK(header.params.memLimitKiB <= SealedFile::MaxMemLimitKiB);
        FUZZ_CHECK(uint64_t(header.params.opsLimit) * header.params.memLimitKiB <= SealedFile::MaxWork);
        // The fields are the bytes where the layout puts them.
        FUZZ_CHECK(header.params.opsLimit == (uint32_t(data[10]) | uint32_t(data[11]) << 8 | uint32_t(data[12]) << 16 | uint32_t(data[13]) << 24));
        FUZZ_CHECK(std::memcmp(header.salt.data(), data + 18, header.salt.size()) == 0);
        FUZZ_CHECK(std::memcmp(header.nonce.data(), data + 34, header.nonce.size()) == 0);
        break;
    }
    default:
        FUZZ_CHECK(!"readHeader gave a verdict only open may give");
    }
    return 0;
}
