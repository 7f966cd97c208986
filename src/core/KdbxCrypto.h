#pragma once
// The primitives a KeePass database needs, from the system's libraries, each
// loaded by its SONAME on first use (a start that imports nothing maps none):
// libsodium (SHA-2, HMAC-SHA-256, ChaCha20, Salsa20), libcrypto (AES-256),
// libargon2 (Argon2d, Argon2id) and zlib (gzip).
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "SealedFile.h"

namespace KdbxCrypto {

using Digest32 = std::array<unsigned char, 32>;
using Digest64 = std::array<unsigned char, 64>;

// Bytes in guarded memory with a used length that may be less than the buffer.
struct Buffer {
    SecretBytes bytes;
    qsizetype size = 0;
    QByteArrayView view() const { return bytes.view().first(size); }
};

enum class Result { Ok, Unavailable, Failed };

// Each answers false (or Unavailable) when its library cannot be loaded.
bool sha256(std::initializer_list<QByteArrayView> parts, Digest32 &out);
bool sha512(std::initializer_list<QByteArrayView> parts, Digest64 &out);
bool hmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> parts, Digest32 &out);
bool equal(const unsigned char *a, const unsigned char *b, size_t size);

// Keystream XORed into data in place, starting at 64-byte block `block`.
bool chacha20(unsigned char *data, size_t size, const unsigned char key[32], const unsigned char nonce[12], uint64_t block);
bool salsa20(unsigned char *data, size_t size, const unsigned char key[32], const unsigned char nonce[8], uint64_t block);

// AES-KDF: `key` encrypted `rounds` times with AES-256-ECB under seed.
bool aesRounds(Digest32 &key, const unsigned char seed[32], uint64_t rounds);
// AES-256-CBC with PKCS#7 padding: Failed when the padding is wrong.
Result aesCbcDecrypt(QByteArrayView in, const unsigned char key[32], const unsigned char iv[16], Buffer &out);

enum class Argon2Type { D, ID };
bool argon2(Argon2Type type, QByteArrayView password, QByteArrayView salt, uint32_t iterations, uint32_t memoryKiB,
            uint32_t parallelism, uint32_t version, Digest32 &out);

// A gzip stream inflated: Failed when damaged or larger than maxSize.
Result gunzip(QByteArrayView in, qsizetype maxSize, Buffer &out);

}  // namespace KdbxCrypto
