#include "tests/support/EncryptedFiles.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/TestData.h"

namespace {

using Bytes = std::vector<unsigned char>;

void PutU16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

Bytes Sha1(const Bytes& data)
{
    Bytes out(SHA_DIGEST_LENGTH);
    SHA1(data.data(), data.size(), out.data());
    return out;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Le32(uint32_t v)
{
    Bytes out;
    PutU32(out, v);
    return out;
}

// The standard encryption key of one block: Hb = SHA-1(base || LE32(block)), X1 = SHA-1 of
// 64 bytes of 0x36 XOR Hb, the AES-128 key is the first 16 bytes of X1 (|| X2).
Bytes BlockKey(const Bytes& base, uint32_t block)
{
    const Bytes hb = Sha1(Concat(base, Le32(block)));
    Bytes pad(64, 0x36);
    for (size_t i = 0; i < hb.size(); ++i)
        pad[i] ^= hb[i];
    Bytes x1 = Sha1(pad);
    x1.resize(16);
    return x1;
}

Bytes AesEcbEncrypt(const Bytes& key, const unsigned char* data, size_t size)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(size);
    int n = 0;
    int last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, data, static_cast<int>(size));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

}  // namespace

const std::vector<EncryptedFixture>& EncryptedFixtures()
{
    static const std::vector<EncryptedFixture> kFixtures = {
        {"db2013-enc.accdb", "1234", "agile AES-256 with SHA-512", "Customers", "\"1\",\"Test\",\"\""},
        {"db2007-enc.accdb", "Test123", "agile AES-128 with SHA-1", "Table1", "\"1\",\"foo\",\"\""},
        {"db2007-oldenc.accdb", "Test123", "RC4 CryptoAPI 40-bit", "Table1", "\"1\",\"foo\",\"\""},
        {"db-nonstandard.accdb", "password", "CryptoAPI AES-256 with SHA-1", "Table_One", "\"1\",\"test\",\"\""},
    };
    return kFixtures;
}

std::string EncryptedFixturePath(const EncryptedFixture& fixture)
{
    return TestDataPath(std::string("encrypted/") + fixture.file);
}

std::vector<unsigned char> StandardAesEncrypted(const std::vector<unsigned char>& plain, const std::string& password)
{
    constexpr size_t kPage = 4096;
    if (plain.size() < 3 * kPage)
        throw std::invalid_argument("too short for an Access 2007 file");
    Bytes file = plain;
    const Bytes salt = {0x51, 0x2E, 0x07, 0xC3, 0x9A, 0x44, 0x18, 0xF0, 0x6B, 0x23, 0xD5, 0x8E, 0x71, 0x0C, 0xB9, 0x36};
    Bytes utf16;
    for (char c : password)
        PutU16(utf16, static_cast<unsigned char>(c));
    Bytes h = Sha1(Concat(salt, utf16));
    for (uint32_t i = 0; i < 50000; ++i)
        h = Sha1(Concat(Le32(i), h));

    // The page key of the header: the second page coding's, (stored ^ E15E01B9 ^ AFE28B42).
    const uint32_t stored = static_cast<uint32_t>(plain[62]) | static_cast<uint32_t>(plain[63]) << 8 |
                            static_cast<uint32_t>(plain[64]) << 16 | static_cast<uint32_t>(plain[65]) << 24;
    const uint32_t encodingKey = stored ^ 0xE15E01B9u ^ 0xAFE28B42u;

    const Bytes verifier = {'a', 'n', ' ', 'a', 'r', 'b', 'i', 't', 'r', 'a', 'r', 'y', ' ', 'v', 'e', 'r'};
    Bytes verifierHash = Sha1(verifier);
    verifierHash.resize(32, 0);
    const Bytes key0 = BlockKey(h, 0);
    const Bytes encVerifier = AesEcbEncrypt(key0, verifier.data(), verifier.size());
    const Bytes encHash = AesEcbEncrypt(key0, verifierHash.data(), verifierHash.size());

    const char* provider = "Microsoft Enhanced RSA and AES Cryptographic Provider";
    Bytes header;
    PutU32(header, 0x24);    // flags: fCryptoAPI | fAES
    PutU32(header, 0);       // size extra
    PutU32(header, 0x660E);  // AES-128
    PutU32(header, 0x8004);  // SHA-1
    PutU32(header, 128);
    PutU32(header, 0x18);    // PROV_RSA_AES
    PutU32(header, 0);
    PutU32(header, 0);
    for (const char* p = provider; *p != '\0'; ++p)
        PutU16(header, static_cast<unsigned char>(*p));
    PutU16(header, 0);

    Bytes block;
    PutU16(block, 4);
    PutU16(block, 2);
    PutU32(block, 0x24);
    PutU32(block, static_cast<uint32_t>(header.size()));
    block.insert(block.end(), header.begin(), header.end());
    PutU32(block, static_cast<uint32_t>(salt.size()));
    block.insert(block.end(), salt.begin(), salt.end());
    block.insert(block.end(), encVerifier.begin(), encVerifier.end());
    PutU32(block, 20);
    block.insert(block.end(), encHash.begin(), encHash.end());

    Bytes length;
    PutU16(length, static_cast<uint16_t>(block.size()));
    std::memcpy(&file[kEncryptionInfoLengthAt], length.data(), 2);
    std::memcpy(&file[kEncryptionInfoLengthAt + 2], block.data(), block.size());

    for (size_t p = 1; p < file.size() / kPage; ++p) {
        const Bytes key = BlockKey(h, static_cast<uint32_t>(p) ^ encodingKey);
        const Bytes enc = AesEcbEncrypt(key, &file[p * kPage], kPage);
        std::memcpy(&file[p * kPage], enc.data(), kPage);
    }
    return file;
}
