// KDBX: the key, the decryption and the whole file read in memory.
#include "KdbxReader.h"

#include <cstring>

#include "KdbxBytes.h"

using namespace KdbxCrypto;
using namespace KdbxBytes;

using Status = KdbxReader::Status;

// Opens a database in memory and returns its entries with a status. readFile drives the steps in a
// fixed order: header, composite key, key derivation, cipher key, decryption, block stream,
// inflation and XML. The two versions differ in where integrity is checked: KDBX 4 verifies an
// HMAC before decrypting, 3.1 finds a wrong key from the decrypted text. Each step returns a
// Status and the first one that is not Ok ends the run. Entry texts are wiped when a read fails
// and when a Result is destroyed.
KdbxReader::Result::~Result()
{
    for (KdbxEntry &e : entries)
        e.wipe();
}

namespace {

// The composite key run through the file's key derivation.
Status transformKey(const Kdbx::Header &h, const Digest32 &composite, Digest32 &out)
{
    switch (h.kdf) {
    case Kdbx::Kdf::AesKdf: {
        // aesRounds encrypts its key in place, so it works on a copy and the composite stays as it
        // was.
        Key<32> rounds;
        rounds.bytes = composite;
        if (!aesRounds(rounds.bytes, reinterpret_cast<const unsigned char *>(h.kdfSalt.constData()), h.aesRounds))
            return Status::Unavailable;
        // AES-KDF ends with one SHA-256 over the encrypted key.
        return sha256({rounds.view()}, out) ? Status::Ok : Status::Unavailable;
    }
    case Kdbx::Kdf::Argon2d:
    case Kdbx::Kdf::Argon2id: {
        const QByteArrayView key(reinterpret_cast<const char *>(composite.data()), 32);
        // The narrowing casts lose nothing, as parseHeader has refused iterations above 10000 and
        // memory above 4194304 KiB.
        const bool ok = argon2(h.kdf == Kdbx::Kdf::Argon2d ? Argon2Type::D : Argon2Type::ID, key, h.kdfSalt,
                               uint32_t(h.argon2Iterations), uint32_t(h.argon2MemoryKiB), h.argon2Parallelism,
                               h.argon2Version, out);
        return ok ? Status::Ok : Status::Unavailable;
    }
    }
    return Status::Unsupported;
}

// Decrypts the payload; a padding that fails is told by `badPadding`.
Status decrypt(const Kdbx::Header &h, QByteArrayView cipherText, const Digest32 &key, Buffer &plain, Status badPadding)
{
    // The caller chooses what bad padding means: WrongKey for KDBX 3.1, where it may be the first
    // sign of one, and Damaged for KDBX 4, whose HMAC has already confirmed the key.
    if (h.cipher == Kdbx::Cipher::Aes256) {
        switch (aesCbcDecrypt(cipherText, key.data(), reinterpret_cast<const unsigned char *>(h.encryptionIv.constData()), plain)) {
        case Result::Ok:
            return Status::Ok;
        case Result::Failed:
            return badPadding;
        case Result::Unavailable:
            return Status::Unavailable;
        }
    }
    // chacha20 works in place, so the cipher text is put into plain first. A stream cipher has no
    // padding, and the size stays the same.
    plain.bytes = SecretBytes::fromBytes(cipherText);
    plain.size = cipherText.size();
    if (!plain.bytes.isValid())
        return Status::Unavailable;
    return chacha20(plain.bytes.data(), size_t(plain.size), key.data(),
                    reinterpret_cast<const unsigned char *>(h.encryptionIv.constData()), 0)
        ? Status::Ok
        : Status::Unavailable;
}

Status inflate(const Kdbx::Header &h, Buffer &data)
{
    if (!h.gzip)
        return Status::Ok;
    Buffer inflated;
    switch (gunzip(data.view(), KdbxReader::MaxPlainSize, inflated)) {
    case Result::Ok:
        // data is replaced only after the whole stream has inflated. A result beyond MaxPlainSize
        // counts as Failed and so as damage.
        data = std::move(inflated);
        return Status::Ok;
    case Result::Failed:
        return Status::Damaged;
    case Result::Unavailable:
        break;
    }
    return Status::Unavailable;
}

Status readFile(QByteArrayView file, const SecretBytes &password, QByteArrayView keyFile, KdbxReader::Result &result)
{
    Kdbx::Header h;
    Status status = Kdbx::parseHeader(file, h);
    // The version is handed on before the status is tested, so a caller can name the version of a
    // file that is refused as unsupported.
    result.majorVersion = h.major;
    result.minorVersion = h.minor;
    if (status != Status::Ok)
        return status;
    const bool v4 = h.major == 4;
    const QByteArrayView header = file.first(h.size);
    if (v4) {
        // A changed header is damage, told before any key is derived.
        Digest32 hash;
        if (!sha256({header}, hash))
            return Status::Unavailable;
        // This hash uses no key. Testing it first separates a changed header from a wrong
        // password, which the HMAC below could not tell apart.
        if (std::memcmp(hash.data(), file.data() + h.size, 32) != 0)
            return Status::Damaged;
    }

    // The composite key: SHA-256 of the password's SHA-256 and the key file's key.
    Key<32> passwordHash, fileKey, composite, transformed;
    if (!password.isEmpty() && !sha256({password.view()}, passwordHash.bytes))
        return Status::Unavailable;
    if (!keyFile.isEmpty() && (status = KdbxReader::keyFileKey(keyFile, fileKey.bytes)) != Status::Ok)
        return status;
    const QByteArrayView none;
    // A missing part adds no bytes at all, not 32 zero bytes: with a password alone the composite
    // is the SHA-256 of the password's SHA-256.
    if (!sha256({password.isEmpty() ? none : passwordHash.view(), keyFile.isEmpty() ? none : fileKey.view()},
                composite.bytes))
        return Status::Unavailable;
    // This is the slow step, and the costs it runs with were bounded in parseHeader.
    if ((status = transformKey(h, composite.bytes, transformed.bytes)) != Status::Ok)
        return status;
    Key<32> cipherKey;
    if (!sha256({h.masterSeed, transformed.view()}, cipherKey.bytes))
        return Status::Unavailable;

    Buffer payload;
    Kdbx::InnerStream stream;
    qsizetype xmlStart = 0;
    if (v4) {
        Key<64> hmacBase, headerKey;
        Digest32 mac;
        // The base key is the SHA-512 of 65 bytes: the 32-byte seed, the 32-byte transformed key
        // and a single 1. The header's HMAC key uses the largest 64-bit index, while the blocks
        // count up from 0, so the two do not share a key.
        if (!sha512({h.masterSeed, transformed.view(), "\x01"}, hmacBase.bytes)
            || !sha512({view(le64(~uint64_t(0))), hmacBase.view()}, headerKey.bytes)
            || !hmacSha256(headerKey.view(), {header}, mac))
            return Status::Unavailable;
        // The header itself matched its hash above, so a mismatch here is reported as a wrong
        // password or key file.
        if (!equal(mac.data(), reinterpret_cast<const unsigned char *>(file.data() + h.size + 32), 32))
            return Status::WrongKey;
        Buffer cipherText;
        // The blocks start after the 32-byte hash and the 32-byte HMAC; parseHeader has made sure
        // that these 64 bytes exist.
        if ((status = Kdbx::readHmacBlocks(file.sliced(h.size + 64), hmacBase.bytes, cipherText)) != Status::Ok)
            return status;
        if ((status = decrypt(h, cipherText.view(), cipherKey.bytes, payload, Status::Damaged)) != Status::Ok)
            return status;
        if ((status = inflate(h, payload)) != Status::Ok)
            return status;
        Kdbx::InnerStreamId id = Kdbx::InnerStreamId::None;
        Buffer streamKey;
        // In KDBX 4 the stream's id and key are inside the payload, so they can be read only after
        // inflation. The XML begins behind them; in KDBX 3.1 xmlStart stays 0.
        if ((status = Kdbx::parseInnerHeader(payload.view(), id, streamKey, xmlStart)) != Status::Ok)
            return status;
        if ((status = stream.init(id, streamKey.view())) != Status::Ok)
            return status;
    } else {
        // Without authentication, a failed padding or other start bytes mean the
        // wrong key; a cipher text cut off the block size is damage.
        if (h.cipher == Kdbx::Cipher::Aes256 && (file.size() - h.size) % 16 != 0)
            return Status::Damaged;
        Buffer plain;
        if ((status = decrypt(h, file.sliced(h.size), cipherKey.bytes, plain, Status::WrongKey)) != Status::Ok)
            return status;
        // The size is tested first so that the comparison does not read past a short text. The
        // header holds the same 32 bytes in the clear, and only the right key decrypts the payload
        // to match them.
        if (plain.size < 32 || std::memcmp(plain.bytes.data(), h.streamStartBytes.constData(), 32) != 0)
            return Status::WrongKey;
        if ((status = Kdbx::readHashedBlocks(plain.view().sliced(32), payload)) != Status::Ok)
            return status;
        // payload holds its own copy of the data, so the decrypted blocks are let go before
        // inflation asks for more memory.
        plain.bytes.clear();
        if ((status = inflate(h, payload)) != Status::Ok)
            return status;
        if ((status = stream.init(h.innerStream, h.protectedStreamKey)) != Status::Ok)
            return status;
    }
    // The stream is handed over freshly set up, because protected values take their keystream in
    // document order.
    return Kdbx::parseXml(payload.view().sliced(xmlStart), stream, result.entries);
}

}  // namespace

KdbxReader::Result KdbxReader::read(QByteArrayView file, const SecretBytes &password, QByteArrayView keyFile)
{
    Result result;
    result.status = readFile(file, password, keyFile, result);
    // parseXml may have added entries before it failed. They are wiped and dropped, so a caller
    // never gets part of a database.
    if (result.status != Status::Ok) {
        for (KdbxEntry &e : result.entries)
            e.wipe();
        result.entries.clear();
    }
    return result;
}
