// Agile encryption (version 4.4). The password's key:
//   H0 = H(salt || UTF-16LE password), Hi = H(LE32(i-1) || Hi-1) for spinCount rounds,
//   key(block key) = H(Hn || block key) cut or padded with 0x36 to keyBits / 8
// with three fixed block keys, for the verifier input, the verifier hash and the file key.
// Each of the three values is AES-CBC-decrypted with its key and the encryptor's salt as IV.
// The password is right when H(verifier input) equals the verifier hash (over the hash's
// length: the decrypted values are padded to the block size). The file key then decrypts
// the pages.

#include <openssl/crypto.h>

#include <algorithm>
#include <vector>

#include "reader/CipherKit.h"
#include "reader/PageCipher.h"

namespace {

constexpr uint8_t kVerifierInputBlock[8] = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
constexpr uint8_t kVerifierHashBlock[8] = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
constexpr uint8_t kKeyValueBlock[8] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};

class CAgileCipher : public CPageCipher {
public:
    CAgileCipher(const AgileParameters& keyData, CSecretString fileKey, uint32_t encodingKey)
        : m_keyData(keyData), m_fileKey(std::move(fileKey)), m_nEncodingKey(encodingKey),
          m_hasher(HashNamed(keyData.hashAlgorithm))
    {
        m_bKeyed = m_aes.SetKey(m_fileKey.Bytes(), m_fileKey.Size(), true);
    }

    void DecryptPage(int64_t page, uint8_t* buffer, uint32_t size) override
    {
        const auto block = Le32(static_cast<uint32_t>(page) ^ m_nEncodingKey);
        uint8_t digest[EVP_MAX_MD_SIZE];
        if (!m_hasher.Hash({{m_keyData.salt.data(), m_keyData.salt.size()}, {block.data(), block.size()}}, digest))
            return;
        uint8_t iv[16];
        for (size_t i = 0; i < sizeof iv; ++i)
            iv[i] = i < m_hasher.Size() ? digest[i] : 0x36;
        if (m_bKeyed)
            m_aes.Decrypt(iv, buffer, size - size % 16, buffer);
    }

    std::unique_ptr<CPageCipher> Clone() const override
    {
        return std::make_unique<CAgileCipher>(m_keyData, m_fileKey.Copy(), m_nEncodingKey);
    }

private:
    AgileParameters m_keyData;
    CSecretString m_fileKey;
    uint32_t m_nEncodingKey;
    CHasher m_hasher;
    CAesDecryptor m_aes;
    bool m_bKeyed = false;  // the file key is set in m_aes
};

// Hn of the password: the spun hash that every key of the password's encryptor grows from.
bool SpunHash(CHasher& hasher, const AgileParameters& p, const CSecretString& password, CSecretString& out)
{
    const CSecretString utf16 = password.Utf16Le();
    uint8_t h[EVP_MAX_MD_SIZE];
    bool ok = hasher.Hash({{p.salt.data(), p.salt.size()}, {utf16.Bytes(), utf16.Size()}}, h);
    for (uint32_t i = 0; ok && i < p.spinCount; ++i) {
        const auto counter = Le32(i);
        ok = hasher.Hash({{counter.data(), counter.size()}, {h, hasher.Size()}}, h);
    }
    if (ok)
        out.Assign(h, hasher.Size());
    OPENSSL_cleanse(h, sizeof h);
    return ok;
}

// Decrypts one of the encryptor's values with the key that `blockKey` gives.
bool DecryptValue(CHasher& hasher, const AgileParameters& p, const CSecretString& spun, const uint8_t* blockKey,
                  const std::vector<uint8_t>& value, CSecretString& out)
{
    uint8_t k[EVP_MAX_MD_SIZE];
    if (!hasher.Hash({{spun.Bytes(), spun.Size()}, {blockKey, 8}}, k))
        return false;
    CSecretString key(k, hasher.Size());
    OPENSSL_cleanse(k, sizeof k);
    FitTo(key, p.keyBits / 8, 0x36);
    std::vector<uint8_t> iv(p.salt);
    iv.resize(p.blockSize, 0x36);
    out.Assign(value.data(), value.size());
    CAesDecryptor aes;
    return aes.Decrypt(key.Bytes(), key.Size(), iv.data(), out.Bytes(), out.Size() - out.Size() % 16,
                       out.MutableBytes());
}

}  // namespace

PasswordCheck OpenAgileCipher(const EncryptionInfo& info, uint32_t encodingKey, const CSecretString& password,
                              std::unique_ptr<CPageCipher>& cipher)
{
    const AgileParameters& p = info.passwordKey;
    CHasher hasher(HashNamed(p.hashAlgorithm));
    if (!hasher.Ok() || HashNamed(info.keyData.hashAlgorithm) == nullptr)
        return PasswordCheck::Unusable;
    CSecretString spun;
    CSecretString input;
    CSecretString expected;
    CSecretString fileKey;
    if (!SpunHash(hasher, p, password, spun) ||
        !DecryptValue(hasher, p, spun, kVerifierInputBlock, p.encryptedVerifierHashInput, input) ||
        !DecryptValue(hasher, p, spun, kVerifierHashBlock, p.encryptedVerifierHashValue, expected))
        return PasswordCheck::Unusable;
    uint8_t digest[EVP_MAX_MD_SIZE];
    // The verifier input is the salt's size, the rest of its decrypted block is padding.
    const size_t inputSize = std::min(input.Size(), p.salt.size());
    if (!hasher.Hash({{input.Bytes(), inputSize}}, digest) || expected.Size() < hasher.Size())
        return PasswordCheck::Unusable;
    const bool right = CRYPTO_memcmp(digest, expected.Bytes(), hasher.Size()) == 0;
    OPENSSL_cleanse(digest, sizeof digest);
    if (!right)
        return PasswordCheck::Wrong;
    if (!DecryptValue(hasher, p, spun, kKeyValueBlock, p.encryptedKeyValue, fileKey))
        return PasswordCheck::Unusable;
    fileKey.Truncate(info.keyData.keyBits / 8);
    if (fileKey.Size() != info.keyData.keyBits / 8)
        return PasswordCheck::Unusable;
    cipher = std::make_unique<CAgileCipher>(info.keyData, std::move(fileKey), encodingKey);
    return PasswordCheck::Right;
}
