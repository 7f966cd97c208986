/*
 * Provides hashes, ciphers, key derivation and gunzip for KDBX files, on top of shared libraries
 * loaded at run time. For each library one accessor loads it and fills a static table of function
 * pointers on first use, returning null unless every function was found. The public functions ask
 * their accessor first and report a missing library as false or as Result::Unavailable, so where a
 * Result is returned, bad data and a missing library stay apart. Hash states and inflate memory
 * are wiped after use, and decrypted or unpacked output goes into SecretBytes buffers.
 */
#include "KdbxCrypto.h"

#include <QLibrary>
#include <argon2.h>
#include <openssl/evp.h>
#include <sodium.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace KdbxCrypto {
namespace {

// Each library stays loaded to the end once a database was opened.
template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    // The cast is unchecked: Function comes from the table member, so a name paired with the wrong
    // member compiles and goes wrong only when called.
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        qWarning("vorpass: %s lacks %s", qPrintable(library.fileName()), name);
    return function != nullptr;
}

bool load(QLibrary &library)
{
    if (library.isLoaded() || library.load())
        return true;
    qWarning("vorpass: %s cannot be loaded: %s", qPrintable(library.fileName()), qPrintable(library.errorString()));
    return false;
}

struct Sodium {
    decltype(&::crypto_hash_sha256_init) sha256Init;
    decltype(&::crypto_hash_sha256_update) sha256Update;
    decltype(&::crypto_hash_sha256_final) sha256Final;
    decltype(&::crypto_hash_sha512_init) sha512Init;
    decltype(&::crypto_hash_sha512_update) sha512Update;
    decltype(&::crypto_hash_sha512_final) sha512Final;
    decltype(&::crypto_auth_hmacsha256_init) hmacInit;
    decltype(&::crypto_auth_hmacsha256_update) hmacUpdate;
    decltype(&::crypto_auth_hmacsha256_final) hmacFinal;
    decltype(&::crypto_stream_chacha20_ietf_xor_ic) chacha20;
    decltype(&::crypto_stream_salsa20_xor_ic) salsa20;
    decltype(&::sodium_memcmp) memcmp;
    decltype(&::sodium_memzero) memzero;
};

const Sodium *sodium()
{
    // Runs once, on the first call, and C++ makes other threads wait for it. A failure is kept
    // too: no later call tries to load the library again.
    static const Sodium *const ready = []() -> const Sodium * {
        // SecretBytes initialises the library; these are the hashes and streams beside it.
        if (!SealedFile::init())
            return nullptr;
        static QLibrary library(QStringLiteral(VORPASS_KDBX_SODIUM));
        // Static, so that the pointer returned stays valid after the lambda ends.
        static Sodium s;
        if (!load(library))
            return nullptr;
        const bool ok = resolve(library, "crypto_hash_sha256_init", s.sha256Init)
            && resolve(library, "crypto_hash_sha256_update", s.sha256Update)
            && resolve(library, "crypto_hash_sha256_final", s.sha256Final)
            && resolve(library, "crypto_hash_sha512_init", s.sha512Init)
            && resolve(library, "crypto_hash_sha512_update", s.sha512Update)
            && resolve(library, "crypto_hash_sha512_final", s.sha512Final)
            && resolve(library, "crypto_auth_hmacsha256_init", s.hmacInit)
            && resolve(library, "crypto_auth_hmacsha256_update", s.hmacUpdate)
            && resolve(library, "crypto_auth_hmacsha256_final", s.hmacFinal)
            && resolve(library, "crypto_stream_chacha20_ietf_xor_ic", s.chacha20)
            && resolve(library, "crypto_stream_salsa20_xor_ic", s.salsa20)
            && resolve(library, "sodium_memcmp", s.memcmp) && resolve(library, "sodium_memzero", s.memzero);
        return ok ? &s : nullptr;
    }();
    return ready;
}

struct Crypto {
    decltype(&::EVP_CIPHER_CTX_new) ctxNew;
    decltype(&::EVP_CIPHER_CTX_free) ctxFree;
    decltype(&::EVP_CIPHER_CTX_set_padding) setPadding;
    decltype(&::EVP_aes_256_ecb) ecb;
    decltype(&::EVP_aes_256_cbc) cbc;
    decltype(&::EVP_EncryptInit_ex) encryptInit;
    decltype(&::EVP_EncryptUpdate) encryptUpdate;
    decltype(&::EVP_DecryptInit_ex) decryptInit;
    decltype(&::EVP_DecryptUpdate) decryptUpdate;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal;
};

const Crypto *crypto()
{
    static const Crypto *const ready = []() -> const Crypto * {
        static QLibrary library(QStringLiteral(VORPASS_KDBX_CRYPTO));
        static Crypto c;
        if (!load(library))
            return nullptr;
        const bool ok = resolve(library, "EVP_CIPHER_CTX_new", c.ctxNew) && resolve(library, "EVP_CIPHER_CTX_free", c.ctxFree)
            && resolve(library, "EVP_CIPHER_CTX_set_padding", c.setPadding) && resolve(library, "EVP_aes_256_ecb", c.ecb)
            && resolve(library, "EVP_aes_256_cbc", c.cbc) && resolve(library, "EVP_EncryptInit_ex", c.encryptInit)
            && resolve(library, "EVP_EncryptUpdate", c.encryptUpdate) && resolve(library, "EVP_DecryptInit_ex", c.decryptInit)
            && resolve(library, "EVP_DecryptUpdate", c.decryptUpdate) && resolve(library, "EVP_DecryptFinal_ex", c.decryptFinal);
        return ok ? &c : nullptr;
    }();
    return ready;
}

struct Argon2 {
    decltype(&::argon2_hash) hash;
};

const Argon2 *argon2Library()
{
    static const Argon2 *const ready = []() -> const Argon2 * {
        static QLibrary library(QStringLiteral(VORPASS_KDBX_ARGON2));
        static Argon2 a;
        return load(library) && resolve(library, "argon2_hash", a.hash) ? &a : nullptr;
    }();
    return ready;
}

// inflateInit2 is a macro over inflateInit2_, which also takes the zlib version and the size of
// z_stream; gunzip passes both itself.
struct Zlib {
    decltype(&::inflateInit2_) init;
    decltype(&::inflate) inflate;
    decltype(&::inflateEnd) end;
};

const Zlib *zlib()
{
    static const Zlib *const ready = []() -> const Zlib * {
        static QLibrary library(QStringLiteral(VORPASS_KDBX_ZLIB));
        static Zlib z;
        const bool ok = load(library) && resolve(library, "inflateInit2_", z.init) && resolve(library, "inflate", z.inflate)
            && resolve(library, "inflateEnd", z.end);
        return ok ? &z : nullptr;
    }();
    return ready;
}

// zlib's window holds the last 32 KiB of plain text: its memory is wiped when freed.
voidpf wipingAlloc(voidpf, uInt items, uInt size)
{
    const size_t total = size_t(items) * size;
    // The block starts with its own size, because zlib's free callback gets only the address; zlib
    // sees the memory behind that size.
    auto *block = static_cast<unsigned char *>(std::calloc(1, total + sizeof(size_t)));
    if (!block)
        return nullptr;
    std::memcpy(block, &total, sizeof total);
    return block + sizeof(size_t);
}

void wipingFree(voidpf, voidpf address)
{
    if (!address)
        return;
    auto *block = static_cast<unsigned char *>(address) - sizeof(size_t);
    size_t total = 0;
    std::memcpy(&total, block, sizeof total);
    // The size field is wiped with the rest; volatile keeps the compiler from dropping writes to
    // memory that is about to be freed.
    volatile unsigned char *out = block;
    for (size_t i = 0; i < total + sizeof(size_t); ++i)
        out[i] = 0;
    std::free(block);
}

const unsigned char *bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

}  // namespace

// Hashes the parts as one run of bytes with nothing between them: ab and c give the digest of abc.
// out is untouched when the library is missing.
bool sha256(std::initializer_list<QByteArrayView> parts, Digest32 &out)
{
    const Sodium *s = sodium();
    if (!s)
        return false;
    crypto_hash_sha256_state state;
    s->sha256Init(&state);
    for (QByteArrayView part : parts)
        s->sha256Update(&state, bytes(part), size_t(part.size()));
    s->sha256Final(&state, out.data());
    s->memzero(&state, sizeof state);
    return true;
}

bool sha512(std::initializer_list<QByteArrayView> parts, Digest64 &out)
{
    const Sodium *s = sodium();
    if (!s)
        return false;
    crypto_hash_sha512_state state;
    s->sha512Init(&state);
    for (QByteArrayView part : parts)
        s->sha512Update(&state, bytes(part), size_t(part.size()));
    s->sha512Final(&state, out.data());
    s->memzero(&state, sizeof state);
    return true;
}

bool hmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> parts, Digest32 &out)
{
    const Sodium *s = sodium();
    if (!s)
        return false;
    crypto_auth_hmacsha256_state state;
    s->hmacInit(&state, bytes(key), size_t(key.size()));
    for (QByteArrayView part : parts)
        s->hmacUpdate(&state, bytes(part), size_t(part.size()));
    s->hmacFinal(&state, out.data());
    s->memzero(&state, sizeof state);
    return true;
}

// A missing library counts as unequal, so a check cannot pass for want of it. sodium_memcmp takes
// the same time wherever the bytes differ.
bool equal(const unsigned char *a, const unsigned char *b, size_t size)
{
    const Sodium *s = sodium();
    return s && s->memcmp(a, b, size) == 0;
}

// Works in place, and as the keystream is XORed in, the same call encrypts and decrypts. block is
// the 64-byte block to start from: 65 bytes need (65 + 63) / 64 = 2 blocks, so from block 2^32 - 1
// they are refused, while 64 bytes still pass.
bool chacha20(unsigned char *data, size_t size, const unsigned char key[32], const unsigned char nonce[12], uint64_t block)
{
    const Sodium *s = sodium();
    // The IETF counter is 32 bits: a longer stream would repeat.
    if (!s || block + (size + 63) / 64 > (uint64_t(1) << 32))
        return false;
    return s->chacha20(data, data, size, nonce, uint32_t(block), key) == 0;
}

// The block counter has 64 bits here, so the limit tested in chacha20 has no counterpart.
bool salsa20(unsigned char *data, size_t size, const unsigned char key[32], const unsigned char nonce[8], uint64_t block)
{
    const Sodium *s = sodium();
    return s && s->salsa20(data, data, size, nonce, block, key) == 0;
}

// Each round encrypts the result of the round before, in place, so the rounds cannot run in
// parallel. Zero rounds leave the key as it was; after a false return it may be partly transformed
// and must not be used.
bool aesRounds(Digest32 &key, const unsigned char seed[32], uint64_t rounds)
{
    const Crypto *c = crypto();
    if (!c)
        return false;
    EVP_CIPHER_CTX *ctx = c->ctxNew();
    if (!ctx)
        return false;
    bool ok = c->encryptInit(ctx, c->ecb(), nullptr, seed, nullptr) == 1;
    c->setPadding(ctx, 0);
    // No final call is needed: 32 bytes are two whole AES blocks, so each update returns all it
    // was given, and length confirms it.
    int length = 0;
    // Both halves of the key are independent blocks: one call does both.
    for (uint64_t i = 0; ok && i < rounds; ++i)
        ok = c->encryptUpdate(ctx, key.data(), &length, key.data(), int(key.size())) == 1 && length == int(key.size());
    c->ctxFree(ctx);
    return ok;
}

Result aesCbcDecrypt(QByteArrayView in, const unsigned char key[32], const unsigned char iv[16], Buffer &out)
{
    const Crypto *c = crypto();
    if (!c)
        return Result::Unavailable;
    // Padded CBC data is one or more whole 16-byte blocks; the upper bound keeps the size within
    // the int that EVP takes.
    if (in.isEmpty() || in.size() % 16 != 0 || in.size() > INT_MAX - 32)
        return Result::Failed;
    out.bytes = SecretBytes(in.size() + 16);
    out.size = 0;
    if (!out.bytes.isValid())
        return Result::Unavailable;
    EVP_CIPHER_CTX *ctx = c->ctxNew();
    if (!ctx)
        return Result::Unavailable;
    int length = 0;
    int last = 0;
    // Padding stays on, so update holds back the last block until final has checked and removed
    // its padding: 32 bytes ending in 4 padding bytes give 16 and then 12, a size of 28. A wrong
    // key usually shows up here as bad padding.
    const bool ok = c->decryptInit(ctx, c->cbc(), nullptr, key, iv) == 1
        && c->decryptUpdate(ctx, out.bytes.data(), &length, bytes(in), int(in.size())) == 1
        && c->decryptFinal(ctx, out.bytes.data() + length, &last) == 1;
    c->ctxFree(ctx);
    if (!ok) {
        out.bytes.clear();
        return Result::Failed;
    }
    out.size = length + last;
    return Result::Ok;
}

bool argon2(Argon2Type type, QByteArrayView password, QByteArrayView salt, uint32_t iterations, uint32_t memoryKiB,
            uint32_t parallelism, uint32_t version, Digest32 &out)
{
    const Argon2 *a = argon2Library();
    if (!a)
        return false;
    // The null pointer and 0 turn off the encoded text form; only the 32 raw bytes are wanted.
    // Parameters that Argon2 rejects come back as an error code and so as false.
    const int result = a->hash(iterations, memoryKiB, parallelism, password.data(), size_t(password.size()), salt.data(),
                               size_t(salt.size()), out.data(), out.size(), nullptr, 0,
                               type == Argon2Type::D ? Argon2_d : Argon2_id, version);
    return result == ARGON2_OK;
}

Result gunzip(QByteArrayView in, qsizetype maxSize, Buffer &out)
{
    const Zlib *z = zlib();
    if (!z)
        return Result::Unavailable;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.zalloc = wipingAlloc;
    stream.zfree = wipingFree;
    // 16 + window bits: a gzip wrapper, as KeePass writes.
    if (z->init(&stream, 16 + MAX_WBITS, ZLIB_VERSION, int(sizeof stream)) != Z_OK)
        return Result::Unavailable;
    // 1000 bytes in start with 4096 out, 10000 with 40000, if maxSize allows; each time the buffer
    // fills up it doubles, up to maxSize.
    qsizetype capacity = qMin(maxSize, qMax<qsizetype>(4096, in.size() * 4));
    out.bytes = SecretBytes(capacity);
    out.size = 0;
    stream.next_in = const_cast<Bytef *>(bytes(in));
    stream.avail_in = uInt(in.size());
    Result result = Result::Failed;
    for (;;) {
        if (!out.bytes.isValid()) {
            result = Result::Unavailable;
            break;
        }
        // Set afresh on each pass, as the buffer may have been replaced; out.size is what earlier
        // passes wrote.
        stream.next_out = out.bytes.data() + out.size;
        stream.avail_out = uInt(capacity - out.size);
        const int status = z->inflate(&stream, Z_NO_FLUSH);
        out.size = capacity - qsizetype(stream.avail_out);
        if (status == Z_STREAM_END) {
            result = Result::Ok;
            break;
        }
        // Z_BUF_ERROR only says that no progress was possible; the tests below tell cut input from
        // a full buffer.
        if (status != Z_OK && status != Z_BUF_ERROR)
            break;
        if (stream.avail_out != 0)  // input ran out before the end: cut
            break;
        // Still no end of stream with maxSize bytes written: given up as Failed, which bounds the
        // memory that a small input can claim.
        if (capacity >= maxSize)
            break;
        // A larger guarded buffer; the old one is wiped as it goes.
        const qsizetype grown = qMin(maxSize, capacity * 2);
        SecretBytes bigger(grown);
        if (bigger.isValid())
            std::memcpy(bigger.data(), out.bytes.data(), size_t(out.size));
        out.bytes = std::move(bigger);
        capacity = grown;
    }
    z->end(&stream);
    if (result != Result::Ok) {
        out.bytes.clear();
        out.size = 0;
    }
    return result;
}

}  // namespace KdbxCrypto
