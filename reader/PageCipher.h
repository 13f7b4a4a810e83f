#pragma once
// The password encryption of a file's pages (Access 2007 and later). Page 0 is never
// encrypted; page p > 0 is encrypted on its own, keyed by the block number (p XOR the page
// key of the Jet 4 page coding, the "encoding key"):
//   agile:       AES-CBC of the whole page with the file key; IV = H(keyData salt ||
//                LE32(block)), cut or padded with 0x36 to the block size
//   CryptoAPI:   the block's key is SHA-1(base hash || LE32(block)), made into a cipher key
//                as the verifier's (CryptoApiCipher.cpp); RC4 over the page, or AES-ECB
// The password is checked against the file's verifier before any page is read; the keys
// derived from it live in the cipher and are wiped when it goes.

#include <cstdint>
#include <memory>

#include "reader/EncryptionInfo.h"
#include "reader/SecretString.h"

class CPageCipher {
public:
    virtual ~CPageCipher() = default;
    // Decrypts page `page` of `size` bytes in place (size a multiple of 16).
    virtual void DecryptPage(int64_t page, uint8_t* buffer, uint32_t size) = 0;
    // A cipher of its own for a second reader of the same file.
    virtual std::unique_ptr<CPageCipher> Clone() const = 0;
};

enum class PasswordCheck : uint8_t {
    Right,     // the cipher is made
    Wrong,     // the verifier refused the password
    Unusable,  // the EncryptionInfo is of no kind that a cipher is made for
};

// Checks `password` against the verifier of `info` and on success makes the cipher.
// `encodingKey` is the page key of the file's Jet 4 page coding.
PasswordCheck OpenPageCipher(const EncryptionInfo& info, uint32_t encodingKey, const CSecretString& password,
                             std::unique_ptr<CPageCipher>& cipher);

// The two kinds, for OpenPageCipher.
PasswordCheck OpenAgileCipher(const EncryptionInfo& info, uint32_t encodingKey, const CSecretString& password,
                              std::unique_ptr<CPageCipher>& cipher);
PasswordCheck OpenCryptoApiCipher(const EncryptionInfo& info, uint32_t encodingKey, const CSecretString& password,
                                  std::unique_ptr<CPageCipher>& cipher);
