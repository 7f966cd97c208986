#pragma once
// A KeePass database (.kdbx) read in memory: KDBX 4.x and 3.1 as KeePassXC
// and KeePass write them (AES-KDF, Argon2d, Argon2id; AES-256 or ChaCha20;
// gzip or none). Every decrypted byte is kept in guarded memory and wiped;
// nothing is written to disk.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>

#include "KdbxCrypto.h"
#include "SealedFile.h"

struct KdbxEntry {
    QString title;
    QString userName;
    QString password;
    QString url;
    QString notes;
    // The names of the groups from the root down, joined by '/': "Passwords/銀行".
    QString groupPath;

    // Overwrites every text in place.
    void wipe();
};

class KdbxReader {
public:
    enum class Status {
        Ok,
        NotKeePass,          // no KeePass signature
        UnsupportedVersion,  // KeePass 1, KDBX 2 or a newer major version
        Unsupported,         // a cipher, key derivation, compression or protection this reader lacks
        TooCostly,           // a key derivation asking beyond the bounds below
        WrongKey,            // the password or key file does not open it
        Damaged,             // cut, changed (a block or header check fails), bad XML or compression
        Unavailable,         // a system library cannot be loaded, or memory ran out
    };

    // Bounds a file's key derivation is checked against before it runs.
    static constexpr uint64_t MaxArgon2MemoryKiB = 4ull * 1024 * 1024;
    static constexpr uint64_t MaxArgon2Iterations = 10000;
    static constexpr uint32_t MaxArgon2Parallelism = 256;
    // Memory times passes: 1 GiB over 64 passes, 16 times KeePassXC's default cost.
    static constexpr uint64_t MaxArgon2Work = 64ull * 1024 * 1024;
    static constexpr uint64_t MaxAesRounds = 1'000'000'000;
    // The largest inflated database accepted.
    static constexpr qsizetype MaxPlainSize = 512 * 1024 * 1024;

    struct Result {
        Status status = Status::Unavailable;
        QList<KdbxEntry> entries;
        uint16_t majorVersion = 0;
        uint16_t minorVersion = 0;

        Result() = default;
        Result(Result &&) = default;
        Result &operator=(Result &&) = default;
        ~Result();
    };

    // keyFile: the key file's bytes, empty when the database has none. An
    // empty password is no password (as KeePassXC takes it).
    static Result read(QByteArrayView file, const SecretBytes &password, QByteArrayView keyFile = {});

    // The 32-byte key a key file gives: KeePass XML (1.0 base64, 2.0 hex with
    // its check), 32 raw bytes, 64 hex digits, else SHA-256 of the file.
    // Damaged for an XML key file whose check fails.
    static Status keyFileKey(QByteArrayView keyFile, KdbxCrypto::Digest32 &out);
};

// The format's parts, for the reader and the fuzz target.
namespace Kdbx {

using Status = KdbxReader::Status;

enum class Cipher { Aes256, ChaCha20 };
enum class Kdf { AesKdf, Argon2d, Argon2id };
enum class InnerStreamId : uint32_t { None = 0, Salsa20 = 2, ChaCha20 = 3 };

struct Header {
    uint16_t major = 0;
    uint16_t minor = 0;
    Cipher cipher = Cipher::Aes256;
    bool gzip = false;
    QByteArray masterSeed;
    QByteArray encryptionIv;
    Kdf kdf = Kdf::AesKdf;
    QByteArray kdfSalt;  // AES-KDF's seed or Argon2's salt
    uint64_t aesRounds = 0;
    uint64_t argon2Iterations = 0;
    uint64_t argon2MemoryKiB = 0;
    uint32_t argon2Parallelism = 0;
    uint32_t argon2Version = 0;
    // KDBX 3.1 only:
    QByteArray protectedStreamKey;
    QByteArray streamStartBytes;
    InnerStreamId innerStream = InnerStreamId::None;
    // Bytes up to and with the end field; KDBX 4 puts its hash and HMAC after them.
    qsizetype size = 0;
};

// The outer header: every field checked, bounds included, nothing derived.
Status parseHeader(QByteArrayView file, Header &out);

// KDBX 4's HMAC block stream (the blocks after the header's HMAC) joined.
// WrongKey is never answered here: a failing block is damage.
Status readHmacBlocks(QByteArrayView blocks, const KdbxCrypto::Digest64 &hmacBaseKey, KdbxCrypto::Buffer &out);
// KDBX 3.1's hashed block stream joined.
Status readHashedBlocks(QByteArrayView blocks, KdbxCrypto::Buffer &out);

// The keystream that hides protected values, in document order.
class InnerStream {
public:
    InnerStream() = default;
    ~InnerStream();
    InnerStream(const InnerStream &) = delete;
    InnerStream &operator=(const InnerStream &) = delete;
    Status init(InnerStreamId id, QByteArrayView key);
    bool apply(unsigned char *data, qsizetype size);

private:
    InnerStreamId m_id = InnerStreamId::None;
    SecretBytes m_key;  // 32 bytes of key, then the nonce
    uint64_t m_block = 0;
    unsigned char m_pad[64] = {};
    int m_used = 64;
};

// KDBX 4's inner header: the stream's id and key, binaries skipped. xmlStart
// is where the XML begins.
Status parseInnerHeader(QByteArrayView payload, InnerStreamId &id, KdbxCrypto::Buffer &key, qsizetype &xmlStart);

// The entries of the XML, the recycle bin's and every history left out.
Status parseXml(QByteArrayView xml, InnerStream &stream, QList<KdbxEntry> &entries);

}  // namespace Kdbx
