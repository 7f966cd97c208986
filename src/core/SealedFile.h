#pragma once
// The sealed account file: the account file's bytes encrypted with a key
// derived from the startup password (libsodium: Argon2id, XChaCha20-Poly1305).
//
// Layout, all of the header authenticated as additional data:
//   offset  size
//        0     8  magic "VORPENC\x1a"
//        8     1  format version (2; 1 has no length field)
//        9     1  key derivation (1: Argon2id 1.3)
//       10     4  opslimit, uint32 little-endian
//       14     4  memlimit in KiB, uint32 little-endian
//       18    16  salt
//       34    24  nonce
//       58     8  n, the text's length, uint64 little-endian (version 2)
//       66     n  ciphertext (as long as the text)
//     66+n    16  tag
// The length tells a cut or extended file from a wrong password before any
// key is derived; version 1 files (58 bytes of header) still open.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// A move-only buffer in libsodium's guarded memory: locked against swapping,
// fenced by guard pages, wiped and freed when it goes.
class SecretBytes {
public:
    SecretBytes() = default;
    // size zero bytes; empty (and isValid() false) when memory ran out.
    explicit SecretBytes(qsizetype size);
    static SecretBytes fromBytes(QByteArrayView bytes);
    // The text as UTF-8; the temporary encoding is wiped.
    static SecretBytes fromUtf8(QStringView text);
    ~SecretBytes();

    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // false when the allocation of a non-empty buffer failed.
    bool isValid() const { return m_valid; }
    // Read access without a copy; valid while this buffer lives.
    QByteArrayView view() const { return QByteArrayView(reinterpret_cast<const char *>(m_data), m_size); }
    // Wipes and frees now.
    void clear();

private:
    unsigned char *m_data = nullptr;
    qsizetype m_size = 0;
    bool m_valid = true;
};

// Argon2id's cost: passes over memory and the memory used.
struct KdfParams {
    uint32_t opsLimit = 0;
    uint32_t memLimitKiB = 0;

    // About 0.5 s on a 2-core desktop of 2024 (libsodium's "moderate" level).
    static KdfParams defaults() { return {3, 256 * 1024}; }
    // The least libsodium allows: for tests only.
    static KdfParams minimal();
    // Within what a file may ask for (see SealedFile::MaxOpsLimit and on).
    bool inBounds() const;
    friend bool operator==(const KdfParams &, const KdfParams &) = default;
};

// A derived key with the salt and cost it came from. Sealing with it again
// costs no key derivation: each seal draws a fresh nonce.
struct SealKey {
    SecretBytes key;
    std::array<unsigned char, 16> salt{};
    KdfParams params;
    bool isValid() const { return key.isValid() && key.size() == 32; }
};

class SealedFile {
public:
    static constexpr char Magic[8] = {'V', 'O', 'R', 'P', 'E', 'N', 'C', '\x1a'};
    static constexpr uint8_t FormatVersion = 2;
    static constexpr uint8_t FirstFormatVersion = 1;
    static constexpr uint8_t KdfArgon2id13 = 1;
    static constexpr qsizetype SaltSize = 16;
    static constexpr qsizetype NonceSize = 24;
    static constexpr qsizetype KeySize = 32;
    static constexpr qsizetype TagSize = 16;
    static constexpr qsizetype HeaderSizeV1 = 8 + 1 + 1 + 4 + 4 + SaltSize + NonceSize;
    static constexpr qsizetype HeaderSize = HeaderSizeV1 + 8;  // of the version written

    // A file's cost is checked before anything is derived: a hostile header
    // must not make the program allocate gigabytes or compute for minutes.
    // Up to 4 times the memory and about 4 times the work of the defaults.
    static constexpr uint32_t MaxOpsLimit = 12;
    static constexpr uint32_t MaxMemLimitKiB = 1024 * 1024;
    static constexpr uint64_t MaxWork = 4ull * 3 * 256 * 1024;  // opsLimit * memLimitKiB

    enum class Status {
        Ok,              // opened (or, for readHeader, a header that can be tried)
        Empty,           // a zero-length file
        NotSealed,       // no magic: some other file
        UnknownVersion,  // a format this program does not know (a newer one)
        BadHeader,       // an unknown key derivation or a cost out of bounds
        Truncated,       // shorter than its header and tag (or than the length its header records)
        Extended,        // longer than the length its header records
        // Wrong password, or header, ciphertext or tag changed: authenticated
        // encryption cannot tell these apart. The login shows the usual
        // 「パスワードが一致しません。」 for it.
        WrongPasswordOrDamaged,
        Failed,  // libsodium unusable or out of memory: nothing was decided
    };

    struct Header {
        uint8_t version = 0;
        uint8_t kdf = 0;
        KdfParams params;
        std::array<unsigned char, SaltSize> salt{};
        std::array<unsigned char, NonceSize> nonce{};
        uint64_t textLength = 0;  // as recorded (version 2)
        qsizetype size() const { return version == FirstFormatVersion ? HeaderSizeV1 : HeaderSize; }
    };

    struct HeaderResult {
        Status status = Status::Failed;
        Header header;
    };

    struct OpenResult {
        Status status = Status::Failed;
        // The text when Ok; read it into the store, then let it go (wiped).
        SecretBytes text;
        // The key it opened with, to seal the next saves without deriving again.
        SealKey key;
    };

    // sodium_init once, from any thread; false when libsodium cannot work.
    static bool init();

    // Everything up to the key derivation: what can be said without the password.
    static HeaderResult readHeader(QByteArrayView file);

    static OpenResult open(QByteArrayView file, const SecretBytes &password);
    // With a key already derived: WrongPasswordOrDamaged also when the file's
    // salt or cost is not the key's. The result carries no key.
    static OpenResult openWithKey(QByteArrayView file, const SealKey &key);

    // The library the program loads for the sealing, as the user would look for it.
    static QString libraryName();

    // A key with a fresh random salt; invalid when params are out of bounds
    // or memory ran out.
    static SealKey newKey(const SecretBytes &password, KdfParams params = KdfParams::defaults());
    static SealKey deriveKey(const SecretBytes &password, KdfParams params,
                             const std::array<unsigned char, SaltSize> &salt);

    // The file's bytes, with a fresh nonce; empty on failure (a sealed file
    // is never empty).
    static QByteArray seal(QByteArrayView text, const SealKey &key);
    // With a fresh salt and key derivation.
    static QByteArray seal(QByteArrayView text, const SecretBytes &password, KdfParams params = KdfParams::defaults());

    // Wipes bytes the caller holds (detached first: other copies are theirs)
    // and empties them.
    static void wipe(QByteArray &bytes);
};
