#pragma once
// The few OpenSSL libcrypto operations that password encryption takes: hashes of several
// parts, the key derivations built on them, and AES decryption without padding. Every
// buffer that holds key material is a CSecretString.

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <array>
#include <initializer_list>
#include <string>
#include <memory>
#include <utility>

#include "reader/SecretString.h"

// One part of a hashed message.
struct HashPart {
    const uint8_t* data;
    size_t size;
};

// A hash algorithm with a context kept for repeated use (the spin loops hash up to millions
// of times, the page ciphers once per page): the algorithm is fetched once.
class CHasher {
public:
    explicit CHasher(const char* name);
    ~CHasher();
    CHasher(const CHasher&) = delete;
    CHasher& operator=(const CHasher&) = delete;
    bool Ok() const { return m_pCtx != nullptr && m_pMd != nullptr; }
    size_t Size() const { return m_nSize; }
    // Hashes the parts into `out`, which holds Size() bytes.
    bool Hash(std::initializer_list<HashPart> parts, uint8_t* out);

private:
    EVP_MD* m_pMd;
    EVP_MD_CTX* m_pCtx;
    size_t m_nSize = 0;
};

// The libcrypto name of "SHA1", "SHA256", "SHA384", "SHA512"; null for any other name.
const char* HashNamed(const std::string& name);

// The 4 little-endian bytes of a value, as the key derivations append block numbers.
inline std::array<uint8_t, 4> Le32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// `bytes` cut to `size`, or padded to it with `pad`.
void FitTo(CSecretString& bytes, size_t size, uint8_t pad);

// An AES decryption without padding: CBC with an IV, or ECB without one. The cipher is
// fetched once per key size and mode, and a key once set serves every following block run.
class CAesDecryptor {
public:
    CAesDecryptor();
    ~CAesDecryptor();
    CAesDecryptor(const CAesDecryptor&) = delete;
    CAesDecryptor& operator=(const CAesDecryptor&) = delete;
    // False when the key size is not 16, 24 or 32 bytes or libcrypto fails.
    bool SetKey(const uint8_t* key, size_t keySize, bool cbc);
    // With the key set: `length` is a multiple of 16; in and out may be the same buffer; `iv`
    // is null for ECB.
    bool Decrypt(const uint8_t* iv, const uint8_t* in, size_t length, uint8_t* out);
    bool Decrypt(const uint8_t* key, size_t keySize, const uint8_t* iv, const uint8_t* in, size_t length, uint8_t* out)
    {
        return SetKey(key, keySize, iv != nullptr) && Decrypt(iv, in, length, out);
    }

private:
    EVP_CIPHER_CTX* m_pCtx;
    EVP_CIPHER* m_pCipher = nullptr;
    size_t m_nKeySize = 0;
    bool m_bCbc = false;
    bool m_bKeySet = false;
};
