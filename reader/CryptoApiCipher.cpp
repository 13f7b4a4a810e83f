// CryptoAPI encryption (versions 2.2, 3.2 and 4.2 with the CryptoAPI flag). All keys grow
// from one base hash:
//   base = SHA-1(salt || UTF-16LE password), spun 50 000 times (Hi = SHA-1(LE32(i-1) || Hi-1))
//          when the AES flag is set (standard encryption), not spun otherwise
//   Hb   = SHA-1(base || LE32(block))
// RC4 takes the first keyBits / 8 bytes of Hb as its key (a 40-bit key as 16 bytes, the
// last 11 zero). AES takes its key from the CryptoAPI derivation: X1 = SHA-1(64 bytes of 0x36
// XOR Hb), X2 = SHA-1(64 bytes of 0x5C XOR Hb), the key is X1 || X2 cut to keyBits / 8; pages
// and verifier are AES-ECB.
// The verifier is decrypted with block 0's key: RC4 runs one stream over the 16-byte
// verifier and then its 20-byte hash; AES decrypts both. The password is right when
// SHA-1(verifier) equals that hash.

#include <openssl/crypto.h>

#include "reader/CipherKit.h"
#include "reader/PageCipher.h"
#include "reader/Rc4.h"

namespace {

constexpr uint32_t kStandardSpinCount = 50'000;
constexpr size_t kSha1Size = 20;

class CCryptoApiKeys {
public:
    CCryptoApiKeys(CSecretString base, uint32_t keyBits, bool aes)
        : m_base(std::move(base)), m_nKeyBits(keyBits), m_bAes(aes), m_pSha1(std::make_unique<CHasher>("SHA1"))
    {
    }

    // The cipher key of block `block`.
    bool KeyOf(uint32_t block, CSecretString& key)
    {
        const auto b = Le32(block);
        uint8_t h[kSha1Size];
        if (!m_pSha1->Hash({{m_base.Bytes(), m_base.Size()}, {b.data(), b.size()}}, h))
            return false;
        key.Clear();
        if (!m_bAes) {
            key.Append(h, m_nKeyBits / 8);
            if (m_nKeyBits == 40)
                FitTo(key, 16, 0);
            OPENSSL_cleanse(h, sizeof h);
            return true;
        }
        uint8_t pad[64];
        uint8_t x[kSha1Size];
        bool ok = true;
        for (uint8_t fill : {uint8_t{0x36}, uint8_t{0x5C}}) {
            for (size_t i = 0; i < sizeof pad; ++i)
                pad[i] = static_cast<uint8_t>(fill ^ (i < kSha1Size ? h[i] : 0));
            ok = ok && m_pSha1->Hash({{pad, sizeof pad}}, x);
            key.Append(x, sizeof x);
        }
        OPENSSL_cleanse(h, sizeof h);
        OPENSSL_cleanse(pad, sizeof pad);
        OPENSSL_cleanse(x, sizeof x);
        key.Truncate(m_nKeyBits / 8);
        return ok;
    }

    CCryptoApiKeys Copy() const { return CCryptoApiKeys(m_base.Copy(), m_nKeyBits, m_bAes); }
    bool Aes() const { return m_bAes; }

private:
    CSecretString m_base;
    uint32_t m_nKeyBits;
    bool m_bAes;
    std::unique_ptr<CHasher> m_pSha1;  // held apart so that the keys can move
};

class CCryptoApiCipher : public CPageCipher {
public:
    CCryptoApiCipher(CCryptoApiKeys keys, uint32_t encodingKey) : m_keys(std::move(keys)), m_nEncodingKey(encodingKey) {}

    void DecryptPage(int64_t page, uint8_t* buffer, uint32_t size) override
    {
        if (!m_keys.KeyOf(static_cast<uint32_t>(page) ^ m_nEncodingKey, m_key))
            return;
        if (m_keys.Aes()) {
            m_aes.Decrypt(m_key.Bytes(), m_key.Size(), nullptr, buffer, size - size % 16, buffer);
        } else {
            CRc4Stream stream(m_key.Bytes(), m_key.Size());
            stream.Apply(buffer, size);
        }
    }

    std::unique_ptr<CPageCipher> Clone() const override
    {
        return std::make_unique<CCryptoApiCipher>(m_keys.Copy(), m_nEncodingKey);
    }

private:
    CCryptoApiKeys m_keys;
    uint32_t m_nEncodingKey;
    CSecretString m_key;  // the current page's key
    CAesDecryptor m_aes;
};

bool BaseHash(const EncryptionInfo& info, const CSecretString& password, CSecretString& out)
{
    CHasher sha1("SHA1");
    const CSecretString utf16 = password.Utf16Le();
    uint8_t h[kSha1Size];
    bool ok = sha1.Hash({{info.salt.data(), info.salt.size()}, {utf16.Bytes(), utf16.Size()}}, h);
    const uint32_t spins = (info.flags & EncryptionInfo::kFlagAes) != 0 ? kStandardSpinCount : 0;
    for (uint32_t i = 0; ok && i < spins; ++i) {
        const auto counter = Le32(i);
        ok = sha1.Hash({{counter.data(), counter.size()}, {h, sizeof h}}, h);
    }
    if (ok)
        out.Assign(h, sizeof h);
    OPENSSL_cleanse(h, sizeof h);
    return ok;
}

}  // namespace

PasswordCheck OpenCryptoApiCipher(const EncryptionInfo& info, uint32_t encodingKey, const CSecretString& password,
                                  std::unique_ptr<CPageCipher>& cipher)
{
    CSecretString base;
    if (!BaseHash(info, password, base))
        return PasswordCheck::Unusable;
    CCryptoApiKeys keys(std::move(base), info.keyBits, info.UsesAes());
    CSecretString key;
    if (!keys.KeyOf(0, key))
        return PasswordCheck::Unusable;

    // The verifier, then its hash, decrypted into one buffer.
    CSecretString plain(info.encryptedVerifier.data(), info.encryptedVerifier.size());
    plain.Append(info.encryptedVerifierHash.data(), info.encryptedVerifierHash.size());
    if (info.UsesAes()) {
        CAesDecryptor aes;
        if (!aes.Decrypt(key.Bytes(), key.Size(), nullptr, plain.Bytes(), plain.Size() - plain.Size() % 16,
                         plain.MutableBytes()))
            return PasswordCheck::Unusable;
    } else {
        CRc4Stream stream(key.Bytes(), key.Size());
        stream.Apply(plain.MutableBytes(), plain.Size());
    }
    const size_t verifierSize = info.encryptedVerifier.size();
    if (plain.Size() < verifierSize + kSha1Size)
        return PasswordCheck::Unusable;
    uint8_t digest[kSha1Size];
    CHasher sha1("SHA1");
    if (!sha1.Hash({{plain.Bytes(), verifierSize}}, digest))
        return PasswordCheck::Unusable;
    const bool right = CRYPTO_memcmp(digest, plain.Bytes() + verifierSize, kSha1Size) == 0;
    OPENSSL_cleanse(digest, sizeof digest);
    if (!right)
        return PasswordCheck::Wrong;
    cipher = std::make_unique<CCryptoApiCipher>(std::move(keys), encodingKey);
    return PasswordCheck::Right;
}
