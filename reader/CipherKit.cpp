/*
 * Wraps the few libcrypto calls that password decryption needs. CHasher fetches a digest by name
 * once and reuses one context, which each Hash call starts afresh. CAesDecryptor fetches a cipher
 * once per key size and mode, and keeps the key once set. Decrypt then only swaps the IV, so
 * SetKey must succeed before any Decrypt.
 */
#include "reader/CipherKit.h"

#include <cstring>
#include <string>

// A null name fetches nothing, so Ok() stays false and Size() stays 0.
CHasher::CHasher(const char* name)
    : m_pMd(name != nullptr ? EVP_MD_fetch(nullptr, name, nullptr) : nullptr), m_pCtx(EVP_MD_CTX_new())
{
    if (m_pMd != nullptr)
        m_nSize = static_cast<size_t>(EVP_MD_get_size(m_pMd));
}

CHasher::~CHasher()
{
    EVP_MD_CTX_free(m_pCtx);
    EVP_MD_free(m_pMd);
}

bool CHasher::Hash(std::initializer_list<HashPart> parts, uint8_t* out)
{
    // Starting the digest on every call drops any state left by an earlier or failed hash.
    if (!Ok() || EVP_DigestInit_ex(m_pCtx, m_pMd, nullptr) != 1)
        return false;
    for (const HashPart& part : parts)
        if (part.size > 0 && EVP_DigestUpdate(m_pCtx, part.data, part.size) != 1)
            return false;
    unsigned int size = 0;
    // A digest whose length differs from the fetched size counts as a failure.
    return EVP_DigestFinal_ex(m_pCtx, out, &size) == 1 && size == m_nSize;
}

const char* HashNamed(const std::string& name)
{
    if (name == "SHA1")
        return "SHA1";
    if (name == "SHA256")
        return "SHA256";
    if (name == "SHA384")
        return "SHA384";
    if (name == "SHA512")
        return "SHA512";
    return nullptr;
}

void FitTo(CSecretString& bytes, size_t size, uint8_t pad)
{
    // For example, 20 bytes fitted to 16 lose their last 4, and 20 bytes fitted to 32 gain 12
    // `pad` bytes.
    bytes.Truncate(size);
    while (bytes.Size() < size)
        bytes.Append(static_cast<char>(pad));
}

CAesDecryptor::CAesDecryptor() : m_pCtx(EVP_CIPHER_CTX_new()) {}

CAesDecryptor::~CAesDecryptor()
{
    // Freeing the context wipes the key schedule it holds.
    EVP_CIPHER_CTX_free(m_pCtx);
    EVP_CIPHER_free(m_pCipher);
}

bool CAesDecryptor::SetKey(const uint8_t* key, size_t keySize, bool cbc)
{
    // Cleared first, so that any failure below leaves Decrypt refusing to run.
    m_bKeySet = false;
    if (m_pCtx == nullptr || (keySize != 16 && keySize != 24 && keySize != 32))
        return false;
    if (m_pCipher == nullptr || keySize != m_nKeySize || cbc != m_bCbc) {
        EVP_CIPHER_free(m_pCipher);
        // For example, a 32-byte key with CBC asks for "AES-256-CBC".
        const std::string name = "AES-" + std::to_string(keySize * 8) + (cbc ? "-CBC" : "-ECB");
        m_pCipher = EVP_CIPHER_fetch(nullptr, name.c_str(), nullptr);
        m_nKeySize = keySize;
        m_bCbc = cbc;
        if (m_pCipher == nullptr)
            return false;
    }
    if (EVP_DecryptInit_ex(m_pCtx, m_pCipher, nullptr, key, nullptr) != 1)
        return false;
    // Without padding, the final step neither adds nor strips bytes, so the output length always
    // equals the input length.
    EVP_CIPHER_CTX_set_padding(m_pCtx, 0);
    m_bKeySet = true;
    return true;
}

bool CAesDecryptor::Decrypt(const uint8_t* iv, const uint8_t* in, size_t length, uint8_t* out)
{
    // The upper bound exists because EVP takes the length as an int.
    if (!m_bKeySet || length % 16 != 0 || length > static_cast<size_t>(INT32_MAX) || (m_bCbc && iv == nullptr))
        return false;
    // Starts a new run with the key kept (and, for CBC, the new IV).
    if (EVP_DecryptInit_ex(m_pCtx, nullptr, nullptr, nullptr, iv) != 1)
        return false;
    int written = 0;
    if (EVP_DecryptUpdate(m_pCtx, out, &written, in, static_cast<int>(length)) != 1)
        return false;
    int last = 0;
    return EVP_DecryptFinal_ex(m_pCtx, out + written, &last) == 1 && static_cast<size_t>(written + last) == length;
}
