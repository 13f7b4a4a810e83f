#include "reader/CipherKit.h"

#include <cstring>

CHasher::CHasher(const EVP_MD* md) : m_pMd(md), m_pCtx(EVP_MD_CTX_new())
{
    if (m_pMd != nullptr)
        m_nSize = static_cast<size_t>(EVP_MD_get_size(m_pMd));
}

CHasher::~CHasher()
{
    EVP_MD_CTX_free(m_pCtx);
}

bool CHasher::Hash(std::initializer_list<HashPart> parts, uint8_t* out)
{
    if (!Ok() || EVP_DigestInit_ex(m_pCtx, m_pMd, nullptr) != 1)
        return false;
    for (const HashPart& part : parts)
        if (part.size > 0 && EVP_DigestUpdate(m_pCtx, part.data, part.size) != 1)
            return false;
    unsigned int size = 0;
    return EVP_DigestFinal_ex(m_pCtx, out, &size) == 1 && size == m_nSize;
}

const EVP_MD* HashNamed(const std::string& name)
{
    if (name == "SHA1")
        return EVP_sha1();
    if (name == "SHA256")
        return EVP_sha256();
    if (name == "SHA384")
        return EVP_sha384();
    if (name == "SHA512")
        return EVP_sha512();
    return nullptr;
}

void FitTo(CSecretString& bytes, size_t size, uint8_t pad)
{
    bytes.Truncate(size);
    while (bytes.Size() < size)
        bytes.Append(static_cast<char>(pad));
}

CAesDecryptor::CAesDecryptor() : m_pCtx(EVP_CIPHER_CTX_new()) {}

CAesDecryptor::~CAesDecryptor()
{
    // Freeing the context wipes the key schedule it holds.
    EVP_CIPHER_CTX_free(m_pCtx);
}

bool CAesDecryptor::Decrypt(const uint8_t* key, size_t keySize, const uint8_t* iv, const uint8_t* in, size_t length,
                            uint8_t* out)
{
    if (m_pCtx == nullptr || length % 16 != 0 || length > static_cast<size_t>(INT32_MAX))
        return false;
    const EVP_CIPHER* cipher = nullptr;
    switch (keySize) {
    case 16: cipher = iv != nullptr ? EVP_aes_128_cbc() : EVP_aes_128_ecb(); break;
    case 24: cipher = iv != nullptr ? EVP_aes_192_cbc() : EVP_aes_192_ecb(); break;
    case 32: cipher = iv != nullptr ? EVP_aes_256_cbc() : EVP_aes_256_ecb(); break;
    default: return false;
    }
    if (EVP_DecryptInit_ex(m_pCtx, cipher, nullptr, key, iv) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(m_pCtx, 0);
    int written = 0;
    if (EVP_DecryptUpdate(m_pCtx, out, &written, in, static_cast<int>(length)) != 1)
        return false;
    int last = 0;
    return EVP_DecryptFinal_ex(m_pCtx, out + written, &last) == 1 && static_cast<size_t>(written + last) == length;
}
