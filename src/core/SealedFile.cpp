/*
 * Turns bytes into an encrypted file image and back, calling libsodium through one table of
 * function pointers. Sealing takes a key with its salt and cost, draws a nonce, writes the header
 * and encrypts the text with that header as additional data. Opening parses and checks the header
 * first, then derives or compares the key, and decrypts the body last into guarded memory. The
 * table comes from sodium(), which is null when the library cannot work, so init() or a buffer
 * already allocated has to vouch for it before a call.
 */
#include "SealedFile.h"

#include <sodium.h>

#include <cstring>
#include <utility>

#ifdef VORPASS_SODIUM_LIBRARY
#include <QLibrary>
#endif

// The header states these sizes as plain numbers so that its users need no sodium.h; here they are
// held to the library's own. A mismatch would shift the file layout or make libsodium read and
// write past the arrays.
static_assert(SealedFile::SaltSize == crypto_pwhash_SALTBYTES);
static_assert(SealedFile::NonceSize == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(SealedFile::KeySize == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(SealedFile::TagSize == crypto_aead_xchacha20poly1305_ietf_ABYTES);
// 8 + 1 + 1 + 4 + 4 + 16 + 24 = 58, and the 8 bytes of text length make 66. Files on disk depend
// on both numbers.
static_assert(SealedFile::HeaderSizeV1 == 58 && SealedFile::HeaderSize == 66);

namespace {

// The part of libsodium this file uses.
struct Sodium {
    // Each pointer takes its type from libsodium's own declaration, so the calls are checked
    // against the real signatures even when the address is looked up by name at run time.
    decltype(&::sodium_init) init;
    decltype(&::sodium_malloc) malloc;
    decltype(&::sodium_free) free;
    decltype(&::randombytes_buf) randomBytes;
    decltype(&::crypto_pwhash) pwhash;
    decltype(&::crypto_aead_xchacha20poly1305_ietf_encrypt) encrypt;
    decltype(&::crypto_aead_xchacha20poly1305_ietf_decrypt) decrypt;
};

#ifdef VORPASS_SODIUM_LIBRARY
// The shared library is loaded on first use: a start that opens no sealed
// file neither maps it nor runs its initialisers. Kept loaded to the end.
template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

const Sodium *loadSodium()
{
    // Static, because the pointers in the table lead into this library and must stay good for as
    // long as the table is used.
    static QLibrary library(QStringLiteral(VORPASS_SODIUM_LIBRARY));
    static Sodium sodium;
    if (!library.load()) {
        qWarning("vorpass: %s cannot be loaded: %s", VORPASS_SODIUM_LIBRARY, qPrintable(library.errorString()));
        return nullptr;
    }
    // The && chain stops at the first name that is not found, so the error text printed below
    // belongs to that function. One missing function makes the whole table unusable.
    const bool complete = resolve(library, "sodium_init", sodium.init) && resolve(library, "sodium_malloc", sodium.malloc)
        && resolve(library, "sodium_free", sodium.free) && resolve(library, "randombytes_buf", sodium.randomBytes)
        && resolve(library, "crypto_pwhash", sodium.pwhash)
        && resolve(library, "crypto_aead_xchacha20poly1305_ietf_encrypt", sodium.encrypt)
        && resolve(library, "crypto_aead_xchacha20poly1305_ietf_decrypt", sodium.decrypt);
    if (!complete) {
        qWarning("vorpass: %s lacks a function: %s", VORPASS_SODIUM_LIBRARY, qPrintable(library.errorString()));
        return nullptr;
    }
    return &sodium;
}
#else
const Sodium *loadSodium()
{
    // The order must follow the fields of Sodium, since the values are assigned by position.
    static const Sodium sodium = {::sodium_init, ::sodium_malloc, ::sodium_free, ::randombytes_buf,
                                  ::crypto_pwhash, ::crypto_aead_xchacha20poly1305_ietf_encrypt,
                                  ::crypto_aead_xchacha20poly1305_ietf_decrypt};
    return &sodium;
}
#endif

// Loaded and initialised, once, from any thread; nullptr when libsodium cannot work.
const Sodium *sodium()
{
    // The initialiser of a local static runs once even when several threads arrive together, and a
    // failure is remembered as well: later calls get nullptr without another try. sodium_init
    // returns 0 the first time, 1 when it was already done and -1 on failure, hence >= 0.
    static const Sodium *const ready = [] {
        const Sodium *loaded = loadSodium();
        return loaded && loaded->init() >= 0 ? loaded : nullptr;
    }();
    return ready;
}

// Zeros that the compiler may not leave out, with or without libsodium.
void zero(void *bytes, size_t size)
{
    volatile unsigned char *out = static_cast<volatile unsigned char *>(bytes);
    for (size_t i = 0; i < size; ++i)
        out[i] = 0;
}

}  // namespace

SecretBytes::SecretBytes(qsizetype size)
{
    // Two cases leave without a buffer: a size of zero or less is a valid empty value, while a
    // wanted buffer without a working libsodium is marked invalid.
    if (size <= 0 || !SealedFile::init()) {
        m_valid = size <= 0;
        return;
    }
    m_data = static_cast<unsigned char *>(sodium()->malloc(size_t(size)));
    if (!m_data) {
        m_valid = false;
        return;
    }
    // sodium_malloc fills with a marker byte; a new buffer reads as zeros.
    zero(m_data, size_t(size));
    // Set only once the memory exists, so a size above zero always means that m_data can be used.
    m_size = size;
}

SecretBytes SecretBytes::fromBytes(QByteArrayView bytes)
{
    SecretBytes secret(bytes.size());
    if (secret.m_size > 0)
        std::memcpy(secret.m_data, bytes.data(), size_t(bytes.size()));
    return secret;
}

SecretBytes SecretBytes::fromUtf8(QStringView text)
{
    QByteArray utf8 = text.toUtf8();
    SecretBytes secret = fromBytes(utf8);
    SealedFile::wipe(utf8);
    return secret;
}

SecretBytes::~SecretBytes()
{
    clear();
}

// The source is left empty and valid, as if newly made, so its destructor frees nothing and the
// memory has one owner.
SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_valid(std::exchange(other.m_valid, true))
{
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    // Without this test a self-move would free the very buffer it is meant to keep.
    if (this != &other) {
        clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_valid = std::exchange(other.m_valid, true);
    }
    return *this;
}

// sodium() needs no null check here: a non-null m_data can only have come from its allocator. The
// object can be used again afterwards as a valid empty buffer.
void SecretBytes::clear()
{
    // sodium_free wipes before it frees.
    if (m_data)
        sodium()->free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_valid = true;
}

KdfParams KdfParams::minimal()
{
    return {uint32_t(crypto_pwhash_OPSLIMIT_MIN), uint32_t(crypto_pwhash_MEMLIMIT_MIN / 1024)};
}

bool KdfParams::inBounds() const
{
    // The product is taken in 64 bits because two 32-bit factors could wrap round to a small
    // number. MaxWork is 3145728, so 3 passes over 1048576 KiB just fit, while 4 passes over the
    // same memory are refused although each value is within its own limit.
    const KdfParams least = minimal();
    return opsLimit >= least.opsLimit && opsLimit <= SealedFile::MaxOpsLimit && memLimitKiB >= least.memLimitKiB
        && memLimitKiB <= SealedFile::MaxMemLimitKiB && uint64_t(opsLimit) * memLimitKiB <= SealedFile::MaxWork;
}

bool SealedFile::init()
{
    return sodium() != nullptr;
}

namespace {
void putUint32(unsigned char *out, uint32_t value)
{
    // Shifting gives the same little-endian bytes on any machine: 262144 (0x40000) is written as
    // 0, 0, 4, 0.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t getUint32(const unsigned char *in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

// libsodium declares its buffers never null, even when empty.
unsigned char emptyBuffer[1];

const unsigned char *bytesOf(QByteArrayView view)
{
    return view.isEmpty() ? emptyBuffer : reinterpret_cast<const unsigned char *>(view.data());
}

void writeHeader(unsigned char *out, const SealedFile::Header &header)
{
    // The offsets are those of the layout in the class's header and must match readHeader. out
    // needs room for HeaderSize bytes, as the length field is written whatever header.version
    // says.
    std::memcpy(out, SealedFile::Magic, sizeof SealedFile::Magic);
    out[8] = header.version;
    out[9] = header.kdf;
    putUint32(out + 10, header.params.opsLimit);
    putUint32(out + 14, header.params.memLimitKiB);
    std::memcpy(out + 18, header.salt.data(), header.salt.size());
    std::memcpy(out + 18 + SealedFile::SaltSize, header.nonce.data(), header.nonce.size());
    for (int i = 0; i < 8; ++i)
        out[SealedFile::HeaderSizeV1 + i] = static_cast<unsigned char>(header.textLength >> (8 * i));
}

uint64_t getUint64(const unsigned char *in)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= uint64_t(in[i]) << (8 * i);
    return value;
}
}  // namespace

// The checks run from the cheapest and most general to the most specific, and each one makes sure
// that the bytes read by the next are there.
SealedFile::HeaderResult SealedFile::readHeader(QByteArrayView file)
{
    HeaderResult result;
    const qsizetype magicSize = sizeof Magic;
    if (file.isEmpty()) {
        result.status = Status::Empty;
        return result;
    }
    // A start of the magic that ends early is a cut sealed file, not another file.
    const qsizetype compared = qMin(file.size(), magicSize);
    // Only the bytes present are compared: a file of just "VOR" passes here and is reported as
    // Truncated below, while "VOX" is NotSealed.
    if (std::memcmp(file.data(), Magic, size_t(compared)) != 0) {
        result.status = Status::NotSealed;
        return result;
    }
    // With exactly 8 bytes the magic is whole but the version byte at offset 8 is missing, hence
    // <= and not <.
    if (file.size() <= magicSize) {
        result.status = Status::Truncated;
        return result;
    }
    const unsigned char *in = bytesOf(file);
    Header &header = result.header;
    header.version = in[8];
    // A later format may lay out the rest otherwise: nothing more is read.
    if (header.version != FormatVersion && header.version != FirstFormatVersion) {
        result.status = Status::UnknownVersion;
        return result;
    }
    // Depends on the version stored just above: 58 bytes for version 1, 66 for version 2.
    const qsizetype headerSize = header.size();
    if (file.size() < headerSize) {
        result.status = Status::Truncated;
        return result;
    }
    header.kdf = in[9];
    header.params = {getUint32(in + 10), getUint32(in + 14)};
    std::memcpy(header.salt.data(), in + 18, header.salt.size());
    std::memcpy(header.nonce.data(), in + 18 + SaltSize, header.nonce.size());
    // Refused here so that no caller goes on to derive a key at a cost the file chose freely.
    if (header.kdf != KdfArgon2id13 || !header.params.inBounds()) {
        result.status = Status::BadHeader;
        return result;
    }
    if (file.size() < headerSize + TagSize) {
        result.status = Status::Truncated;
        return result;
    }
    result.status = Status::Ok;
    if (header.version == FormatVersion) {
        // Compared before anything is derived; the header's authentication
        // at the opening stands behind the recorded length.
        header.textLength = getUint64(in + HeaderSizeV1);
        // Cannot be negative after the size check above. A version 2 file of 100 bytes has a body
        // of 100 - 66 - 16 = 18: a recorded length of 20 makes it Truncated, one of 10 Extended.
        const uint64_t body = uint64_t(file.size() - headerSize - TagSize);
        if (body < header.textLength)
            result.status = Status::Truncated;
        else if (body > header.textLength)
            result.status = Status::Extended;
    }
    return result;
}

// On failure the salt and cost are still filled in but the key stays empty, and isValid() is false
// because its size is not 32.
SealKey SealedFile::deriveKey(const SecretBytes &password, KdfParams params,
                              const std::array<unsigned char, SaltSize> &salt)
{
    SealKey result;
    result.salt = salt;
    result.params = params;
    if (!params.inBounds() || !init()) {
        result.key = SecretBytes();
        return result;
    }
    SecretBytes key(KeySize);
    if (!key.isValid())
        return result;
    const unsigned char *secret = password.isEmpty() ? emptyBuffer : password.data();
    if (sodium()->pwhash(key.data(), KeySize, reinterpret_cast<const char *>(secret),
                         static_cast<unsigned long long>(password.size()), salt.data(), params.opsLimit,
                         size_t(params.memLimitKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        return result;  // out of memory
    }
    result.key = std::move(key);
    return result;
}

SealKey SealedFile::newKey(const SecretBytes &password, KdfParams params)
{
    std::array<unsigned char, SaltSize> salt{};
    if (init())
        sodium()->randomBytes(salt.data(), salt.size());
    else
        return SealKey{};
    return deriveKey(password, params, salt);
}

QByteArray SealedFile::seal(QByteArrayView text, const SealKey &key)
{
    if (!key.isValid() || !key.params.inBounds() || !init())
        return QByteArray();
    Header header;
    header.version = FormatVersion;
    header.kdf = KdfArgon2id13;
    header.params = key.params;
    header.salt = key.salt;
    header.textLength = uint64_t(text.size());
    // Drawn anew for each seal because one key seals many times: two texts under the same key and
    // nonce would reveal how they differ and undo the authentication.
    sodium()->randomBytes(header.nonce.data(), header.nonce.size());

    QByteArray file(HeaderSize + text.size() + TagSize, Qt::Uninitialized);
    unsigned char *out = reinterpret_cast<unsigned char *>(file.data());
    // Must come before the encryption, which reads these same bytes as additional data; a header
    // changed afterwards would no longer open.
    writeHeader(out, header);
    unsigned long long written = 0;
    if (sodium()->encrypt(out + HeaderSize, &written, bytesOf(text), static_cast<unsigned long long>(text.size()),
                          out, HeaderSize, nullptr, header.nonce.data(), key.key.data())
            != 0
        || written != static_cast<unsigned long long>(text.size() + TagSize)) {
        return QByteArray();
    }
    return file;
}

QByteArray SealedFile::seal(QByteArrayView text, const SecretBytes &password, KdfParams params)
{
    // A failed derivation needs no check here: it yields an invalid key, for which the other seal
    // returns an empty array.
    return seal(text, newKey(password, params));
}

namespace {
// Decrypts the body of a file whose header read Ok.
SealedFile::OpenResult openBody(QByteArrayView file, const SealedFile::Header &header, const SealKey &key)
{
    SealedFile::OpenResult result;
    result.status = SealedFile::Status::Failed;
    const qsizetype headerSize = header.size();
    const qsizetype textSize = file.size() - headerSize - SealedFile::TagSize;
    SecretBytes text(textSize);
    if (!text.isValid())
        return result;
    const unsigned char *in = bytesOf(file);
    unsigned long long opened = 0;
    // The header is authenticated as it stands in the file, not rebuilt from the parsed fields, so
    // both header sizes work here. The ciphertext length passed includes the tag.
    if (sodium()->decrypt(textSize > 0 ? text.data() : emptyBuffer, &opened, nullptr, in + headerSize,
                          static_cast<unsigned long long>(file.size() - headerSize), in,
                          static_cast<unsigned long long>(headerSize), header.nonce.data(), key.key.data())
        != 0) {
        result.status = SealedFile::Status::WrongPasswordOrDamaged;
        return result;
    }
    result.status = SealedFile::Status::Ok;
    result.text = std::move(text);
    return result;
}
}  // namespace

SealedFile::OpenResult SealedFile::open(QByteArrayView file, const SecretBytes &password)
{
    OpenResult result;
    const HeaderResult header = readHeader(file);
    if (header.status != Status::Ok) {
        result.status = header.status;
        return result;
    }
    // The status to report if the derivation fails; openBody replaces the whole result otherwise.
    result.status = Status::Failed;
    SealKey key = deriveKey(password, header.header.params, header.header.salt);
    if (!key.isValid())
        return result;
    result = openBody(file, header.header, key);
    // Handed over only after the tag has matched, so a key from a wrong password never reaches
    // later saves.
    if (result.status == Status::Ok)
        result.key = std::move(key);
    return result;
}

SealedFile::OpenResult SealedFile::openWithKey(QByteArrayView file, const SealKey &key)
{
    OpenResult result;
    const HeaderResult header = readHeader(file);
    if (header.status != Status::Ok) {
        result.status = header.status;
        return result;
    }
    if (!key.isValid() || !init()) {
        result.status = Status::Failed;
        return result;
    }
    // Another salt or cost means the file was sealed with a different key, so decryption is not
    // tried. A caller holding the password can still use open(), which derives from the file's own
    // salt.
    if (header.header.salt != key.salt || !(header.header.params == key.params)) {
        result.status = Status::WrongPasswordOrDamaged;
        return result;
    }
    return openBody(file, header.header, key);
}

QString SealedFile::libraryName()
{
#ifdef VORPASS_SODIUM_LIBRARY
    return QStringLiteral(VORPASS_SODIUM_LIBRARY);
#else
    return QStringLiteral("libsodium");
#endif
}

void SealedFile::wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        zero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}
