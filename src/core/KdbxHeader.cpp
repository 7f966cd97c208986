// KDBX: the outer header, its key derivation parameters and the two block streams.
#include "KdbxReader.h"

#include <cstring>

#include "KdbxBytes.h"

using namespace KdbxCrypto;
using namespace KdbxBytes;

namespace {

using Status = KdbxReader::Status;

// Parses a KDBX outer header into Kdbx::Header and joins the block streams that follow it.
// parseHeader walks the type-length-value fields and, for KDBX 4, hands the key derivation field
// to parseKdfParameters. Sizes and costs are checked here because the key derivation code later
// reads salts and IVs through raw pointers and runs the rounds as given. readHmacBlocks (KDBX 4)
// and readHashedBlocks (3.1) are called once the keys are known, the first on cipher text and the
// second on decrypted text. They share no state beyond what the caller passes in.
QByteArray uuid(const char *text)
{
    QByteArray hex(text);
    hex.replace('-', "");
    return QByteArray::fromHex(hex);
}

constexpr uint32_t Signature1 = 0x9AA2D903;
constexpr uint32_t Signature2 = 0xB54BFB67;
constexpr uint32_t SignatureKeePass1 = 0xB54BFB65;
constexpr uint32_t SignatureKdbxPreRelease = 0xB54BFB66;

// KDBX 4's key derivation parameters.
Status parseKdfParameters(QByteArrayView data, Kdbx::Header &h)
{
    if (data.size() < 2)
        return Status::Damaged;
    // The high byte is the major version of the parameter map and the low byte the minor one,
    // which is ignored: 0x0100 and 0x0101 both pass, 0x0200 does not.
    if (u16(data.data()) >> 8 != 1)
        return Status::Unsupported;
    QByteArray kdfUuid;
    bool haveRounds = false, haveIterations = false, haveMemory = false, haveParallelism = false, haveVersion = false;
    qsizetype pos = 2;
    // Only an entry of type 0 ends the map. Running out of data before it is damage, so a map cut
    // between two entries is noticed.
    for (;;) {
        if (pos >= data.size())
            return Status::Damaged;
        const unsigned char type = uchar(data[pos++]);
        if (type == 0)
            break;
        if (data.size() - pos < 4)
            return Status::Damaged;
        const uint32_t nameSize = u32(data.data() + pos);
        pos += 4;
        // The sum is taken in 64 bits: in 32 bits a nameSize of 0xFFFFFFFF plus 4 would wrap to 3
        // and pass. The 4 reserves room for the value's length, so the read after the name needs
        // no check of its own.
        if (uint64_t(data.size() - pos) < uint64_t(nameSize) + 4)
            return Status::Damaged;
        const QByteArrayView name = data.sliced(pos, nameSize);
        pos += nameSize;
        const uint32_t valueSize = u32(data.data() + pos);
        pos += 4;
        if (uint64_t(data.size() - pos) < valueSize)
            return Status::Damaged;
        const QByteArrayView value = data.sliced(pos, valueSize);
        pos += valueSize;
        // A known name with another type or length matches no branch below and is skipped. Its
        // flag then stays false, or its bytes stay empty, and the checks after the loop refuse the
        // map.
        const bool isU32 = type == 0x04 && valueSize == 4;
        const bool isU64 = type == 0x05 && valueSize == 8;
        const bool isBytes = type == 0x42;
        if (name == "$UUID" && isBytes) {
            kdfUuid = value.toByteArray();
        } else if (name == "S" && isBytes) {
            h.kdfSalt = value.toByteArray();
        } else if (name == "R" && isU64) {
            h.aesRounds = u64(value.data());
            haveRounds = true;
        } else if (name == "I" && isU64) {
            h.argon2Iterations = u64(value.data());
            haveIterations = true;
        } else if (name == "M" && isU64) {
            // The file gives bytes and the rest of the code counts in KiB: 67108864 becomes 65536.
            h.argon2MemoryKiB = u64(value.data()) / 1024;
            haveMemory = true;
        } else if (name == "P" && isU32) {
            h.argon2Parallelism = u32(value.data());
            haveParallelism = true;
        } else if (name == "V" && isU32) {
            h.argon2Version = u32(value.data());
            haveVersion = true;
        } else if (name == "K" || name == "A") {
            // A secret key or associated data for Argon2: KeePassXC never writes them.
            if (valueSize != 0)
                return Status::Unsupported;
        }
    }
    if (kdfUuid == uuid("c9d9f39a-628a-4460-bf74-0d08c18a4fea") || kdfUuid == uuid("7c02bb82-79a7-4ac0-927d-114a00648238")) {
        h.kdf = Kdbx::Kdf::AesKdf;
        // aesRounds takes the salt as a bare pointer to a 32-byte seed, so a shorter one must not
        // get past this line.
        if (!haveRounds || h.kdfSalt.size() != 32)
            return Status::Damaged;
        if (h.aesRounds > KdbxReader::MaxAesRounds)
            return Status::TooCostly;
        return Status::Ok;
    }
    if (kdfUuid == uuid("ef636ddf-8c29-444b-91f7-a9a403e30a0c") || kdfUuid == uuid("9e298b19-56db-4773-b23d-fc3ec6f0a1e6")) {
        h.kdf = kdfUuid == uuid("ef636ddf-8c29-444b-91f7-a9a403e30a0c") ? Kdbx::Kdf::Argon2d : Kdbx::Kdf::Argon2id;
        if (!haveIterations || !haveMemory || !haveParallelism || !haveVersion || h.kdfSalt.size() < 8)
            return Status::Damaged;
        if (h.argon2Version != 0x10 && h.argon2Version != 0x13)
            return Status::Unsupported;
        // Argon2 needs at least 8 KiB for each lane, so a parallelism of 2 asks for 16 KiB or
        // more. The 8ull keeps the product in 64 bits; in 32 bits a parallelism of 0x20000000
        // would wrap it to 0.
        if (h.argon2Iterations < 1 || h.argon2Parallelism < 1 || h.argon2MemoryKiB < 8ull * h.argon2Parallelism)
            return Status::Damaged;
        // The single bounds come first, so the product cannot overflow when it is reached. It
        // limits memory and passes together: 1048576 KiB with 64 iterations is exactly
        // MaxArgon2Work and passes, 65 iterations do not. These bounds also let transformKey
        // narrow both values to 32 bits without loss.
        if (h.argon2MemoryKiB > KdbxReader::MaxArgon2MemoryKiB || h.argon2Iterations > KdbxReader::MaxArgon2Iterations
            || h.argon2Parallelism > KdbxReader::MaxArgon2Parallelism
            || h.argon2MemoryKiB * h.argon2Iterations > KdbxReader::MaxArgon2Work)
            return Status::TooCostly;
        return Status::Ok;
    }
    return Status::Unsupported;
}

}  // namespace

namespace Kdbx {

// Resets h, checks signatures and version, then reads fields until the end field and checks the
// set as a whole. On failure h keeps what was read so far; readFile reports the version from it
// even then.
Status parseHeader(QByteArrayView file, Header &h)
{
    h = Header();
    if (file.size() < 8 || u32(file.data()) != Signature1)
        return Status::NotKeePass;
    const uint32_t signature2 = u32(file.data() + 4);
    // These are recognised as KeePass files, so the answer differs from NotKeePass.
    if (signature2 == SignatureKeePass1 || signature2 == SignatureKdbxPreRelease)
        return Status::UnsupportedVersion;
    if (signature2 != Signature2)
        return Status::NotKeePass;
    if (file.size() < 12)
        return Status::Damaged;
    // The minor version is stored before the major one: 4.1 is a 1 at offset 8 and a 4 at offset
    // 10.
    h.minor = u16(file.data() + 8);
    h.major = u16(file.data() + 10);
    if (h.major != 3 && h.major != 4)
        return Status::UnsupportedVersion;
    const bool v4 = h.major == 4;
    // The width of a field's length is the one difference in framing between the versions; with
    // the id byte a field starts with 5 bytes in KDBX 4 and 3 in KDBX 3.1.
    const qsizetype sizeBytes = v4 ? 4 : 2;

    bool haveCipher = false, haveCompression = false, haveKdf = false, haveRounds = false, haveStream = false;
    qsizetype pos = 12;
    for (;;) {
        if (file.size() - pos < 1 + sizeBytes)
            return Status::Damaged;
        const unsigned char id = uchar(file[pos]);
        const uint32_t size = v4 ? u32(file.data() + pos + 1) : u16(file.data() + pos + 1);
        pos += 1 + sizeBytes;
        // pos is at most file.size() here, so the difference is not negative and the cast keeps
        // its value. The slice below relies on this check.
        if (uint64_t(file.size() - pos) < size)
            return Status::Damaged;
        const QByteArrayView data = file.sliced(pos, size);
        pos += size;
        switch (id) {
        case 0:
            // The end field's own data is counted in. This is the exact range the KDBX 4 hash and
            // HMAC cover, and the payload's place is reckoned from it.
            h.size = pos;
            break;
        case 2:
            haveCipher = true;
            // A 16-byte id that matches neither cipher is a well-formed field for something this
            // reader lacks; any other length cannot be an id and is damage.
            if (data == uuid("31c1f2e6-bf71-4350-be58-05216afc5aff"))
                h.cipher = Cipher::Aes256;
            else if (data == uuid("d6038a2b-8b6f-4cb5-a524-339a31dbb59a"))
                h.cipher = Cipher::ChaCha20;
            else
                return data.size() == 16 ? Status::Unsupported : Status::Damaged;
            break;
        case 3:
            if (size != 4)
                return Status::Damaged;
            if (u32(data.data()) > 1)
                return Status::Unsupported;
            h.gzip = u32(data.data()) == 1;
            haveCompression = true;
            break;
        case 4:
            h.masterSeed = data.toByteArray();
            break;
        case 5:
            // Fields 5, 6, 8, 9 and 10 belong to KDBX 3.1. In KDBX 4 the derivation comes in field
            // 11 and the stream's id and key in the inner header, so finding them here is damage.
            if (v4)
                return Status::Damaged;
            h.kdf = Kdf::AesKdf;
            h.kdfSalt = data.toByteArray();
            break;
        case 6:
            if (v4 || size != 8)
                return Status::Damaged;
            h.aesRounds = u64(data.data());
            haveRounds = true;
            break;
        case 7:
            h.encryptionIv = data.toByteArray();
            break;
        case 8:
            if (v4)
                return Status::Damaged;
            h.protectedStreamKey = data.toByteArray();
            break;
        case 9:
            if (v4)
                return Status::Damaged;
            h.streamStartBytes = data.toByteArray();
            break;
        case 10:
            if (v4 || size != 4)
                return Status::Damaged;
            // The number is cast unchecked, which is valid for an enum with a fixed underlying
            // type. The values that are supported are tested after the loop.
            h.innerStream = InnerStreamId(u32(data.data()));
            haveStream = true;
            break;
        case 11: {
            if (!v4)
                return Status::Damaged;
            const Status kdf = parseKdfParameters(data, h);
            if (kdf != Status::Ok)
                return kdf;
            haveKdf = true;
            break;
        }
        default:
            // A comment, public custom data or a field of a later minor version.
            break;
        }
        // The break in case 0 leaves just the switch, so the id is tested again to leave the loop.
        if (id == 0)
            break;
    }
    // The flags tell a missing field from one that holds the default value: a file without
    // compression still has to say so.
    if (!haveCipher || !haveCompression || h.masterSeed.size() != 32)
        return Status::Damaged;
    // The ciphers take the IV as a bare pointer of fixed length, 16 bytes for AES-CBC and 12 for
    // the ChaCha20 nonce. It is tested after the loop because the fields may come in any order.
    if (h.encryptionIv.size() != (h.cipher == Cipher::Aes256 ? 16 : 12))
        return Status::Damaged;
    if (v4) {
        if (!haveKdf)
            return Status::Damaged;
        // The header's SHA-256 and HMAC follow it.
        if (file.size() - h.size < 64)
            return Status::Damaged;
        return Status::Ok;
    }
    // The start bytes must be 32 long because readFile compares that many with the decrypted text.
    if (!haveRounds || h.kdfSalt.size() != 32 || h.streamStartBytes.size() != 32 || !haveStream
        || h.protectedStreamKey.isEmpty())
        return Status::Damaged;
    if (h.aesRounds > KdbxReader::MaxAesRounds)
        return Status::TooCostly;
    if (h.innerStream != InnerStreamId::Salsa20 && h.innerStream != InnerStreamId::ChaCha20
        && h.innerStream != InnerStreamId::None)
        return Status::Unsupported;
    return Status::Ok;
}

// Each block is a 32-byte HMAC, a 4-byte length and the data. Nothing is appended to out before
// its block's HMAC has matched.
Status readHmacBlocks(QByteArrayView blocks, const Digest64 &hmacBaseKey, Buffer &out)
{
    // The joined data is always shorter than the input, since each block loses its 36 bytes of
    // framing, so the copies below cannot overrun. One block of 100 bytes and the end block take
    // 172 bytes and yield 100. The minimum of 1 avoids asking for an empty buffer.
    out.bytes = SecretBytes(qMax<qsizetype>(blocks.size(), 1));
    out.size = 0;
    if (!out.bytes.isValid())
        return Status::Unavailable;
    const QByteArrayView baseKey(reinterpret_cast<const char *>(hmacBaseKey.data()), 64);
    qsizetype pos = 0;
    for (uint64_t index = 0;; ++index) {
        if (blocks.size() - pos < 36)
            return Status::Damaged;
        const char *stored = blocks.data() + pos;
        const uint32_t size = u32(blocks.data() + pos + 32);
        // The cap at INT32_MAX also keeps the 32-bit sum 36 + size below from wrapping.
        if (size > uint32_t(INT32_MAX) || uint64_t(blocks.size() - pos - 36) < size)
            return Status::Damaged;
        const QByteArrayView data = blocks.sliced(pos + 36, size);
        Key<64> blockKey;
        Digest32 mac;
        // Each block has its own key, made from its index and the base key, and the HMAC covers
        // the index and the length as well as the data. Blocks that are swapped, dropped or
        // resized therefore fail.
        if (!sha512({view(le64(index)), baseKey}, blockKey.bytes)
            || !hmacSha256(blockKey.view(), {view(le64(index)), blocks.sliced(pos + 32, 4), data}, mac))
            return Status::Unavailable;
        if (!equal(mac.data(), reinterpret_cast<const unsigned char *>(stored), 32))
            return Status::Damaged;
        pos += 36 + size;
        // The empty block ends the stream, and it is tested after its HMAC: a stream cut between
        // two blocks lacks a valid end and is damage.
        if (size == 0)
            return Status::Ok;
        std::memcpy(out.bytes.data() + out.size, data.data(), size);
        out.size += size;
    }
}

// Each block is a 4-byte index, a 32-byte SHA-256, a 4-byte length and the data. The hashes need
// no key, so they show damage but not a wrong key; readFile compares the start bytes first for
// that.
Status readHashedBlocks(QByteArrayView blocks, Buffer &out)
{
    out.bytes = SecretBytes(qMax<qsizetype>(blocks.size(), 1));
    out.size = 0;
    if (!out.bytes.isValid())
        return Status::Unavailable;
    qsizetype pos = 0;
    for (uint32_t index = 0;; ++index) {
        if (blocks.size() - pos < 40)
            return Status::Damaged;
        const char *stored = blocks.data() + pos + 4;
        const uint32_t size = u32(blocks.data() + pos + 36);
        // Indexes must count up from 0 without a gap, so a missing or repeated block is damage.
        if (u32(blocks.data() + pos) != index || uint64_t(blocks.size() - pos - 40) < size)
            return Status::Damaged;
        const QByteArrayView data = blocks.sliced(pos + 40, size);
        pos += 40 + size;
        if (size == 0) {
            // The end block has no data to hash and must carry 32 zero bytes in the hash's place.
            for (int i = 0; i < 32; ++i)
                if (stored[i] != 0)
                    return Status::Damaged;
            return Status::Ok;
        }
        Digest32 hash;
        if (!sha256({data}, hash))
            return Status::Unavailable;
        if (std::memcmp(hash.data(), stored, 32) != 0)
            return Status::Damaged;
        std::memcpy(out.bytes.data() + out.size, data.data(), size);
        out.size += size;
    }
}
}  // namespace Kdbx
