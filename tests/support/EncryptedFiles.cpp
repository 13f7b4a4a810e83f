/*
 * Builds encrypted copies of a plain Access 2007 file and lists the bundled encrypted fixtures.
 * Both encryptors copy the input and write an EncryptionInfo block at a fixed offset of page 0.
 * They then derive a password hash by salting and spinning, and replace each whole page after page
 * 0 with its AES encryption, keyed or IV-seeded by the page number XORed with a page key from the
 * header. Salts and file key are fixed, so the same input always gives the same bytes.
 */
#include "tests/support/EncryptedFiles.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/TestData.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian writers; every multi-byte field of the EncryptionInfo blocks goes through them.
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
    // SHA-1's 20 bytes already cover the 16 key bytes, so only X1 is computed.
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
    // With padding off, the output is exactly `size` bytes, so `size` must be a multiple of 16, as
    // 4096, 16 and 32 are here.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, data, static_cast<int>(size));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

Bytes Sha512(const Bytes& data)
{
    Bytes out(SHA512_DIGEST_LENGTH);
    SHA512(data.data(), data.size(), out.data());
    return out;
}

Bytes AesCbcEncrypt(const Bytes& key, const Bytes& iv, const unsigned char* data, size_t size)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    Bytes out(size);
    int n = 0;
    int last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, data, static_cast<int>(size));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

std::string Base64(const Bytes& bytes)
{
    // EVP_EncodeBlock writes 4 characters per 3 input bytes plus a NUL; for 16 bytes the buffer
    // holds 25 and is cut to the 24 returned.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

uint32_t PageKeyOf(const Bytes& file)
{
    const uint32_t stored = static_cast<uint32_t>(file[62]) | static_cast<uint32_t>(file[63]) << 8 |
                            static_cast<uint32_t>(file[64]) << 16 | static_cast<uint32_t>(file[65]) << 24;
    // The page key is the u32 at bytes 62 to 65 of page 0, XORed with two fixed constants.
    return stored ^ 0xE15E01B9u ^ 0xAFE28B42u;
}

void PutEncryptionInfo(Bytes& file, const Bytes& block)
{
    Bytes length;
    PutU16(length, static_cast<uint16_t>(block.size()));
    // A u16 length at kEncryptionInfoLengthAt, then the block right after it, both inside page 0,
    // which the page loops leave unencrypted.
    std::memcpy(&file[kEncryptionInfoLengthAt], length.data(), 2);
    std::memcpy(&file[kEncryptionInfoLengthAt + 2], block.data(), block.size());
}

}  // namespace

std::vector<unsigned char> AgileEncrypted(const std::vector<unsigned char>& plain, const std::string& password,
                                          uint32_t spinCount)
{
    constexpr size_t kPage = 4096;
    // Input shorter than 12288 bytes (three pages) is refused with std::invalid_argument.
    if (plain.size() < 3 * kPage)
        throw std::invalid_argument("too short for an Access 2007 file");
    Bytes file = plain;
    const Bytes keySalt = {0x0F, 0x3C, 0x71, 0xA2, 0x5B, 0x66, 0x90, 0x1D, 0xE4, 0x28, 0x47, 0xBB, 0x02, 0x9E, 0xC5, 0x73};
    const Bytes dataSalt = {0x8A, 0x11, 0x6C, 0xF3, 0x27, 0xD0, 0x5E, 0x94, 0x3B, 0xA8, 0x0E, 0x61, 0xC9, 0x75, 0x12, 0xEF};
    // The file key comes from hashing a fixed string, so each run encrypts alike.
    const Bytes fileKey = Sha512(Bytes{'f', 'i', 'l', 'e', ' ', 'k', 'e', 'y'});  // 64 bytes; 32 used
    Bytes utf16;
    // Each byte of the password becomes one UTF-16LE code unit, which matches UTF-16 for ASCII
    // passwords.
    for (char c : password)
        PutU16(utf16, static_cast<unsigned char>(c));
    Bytes h = Sha512(Concat(keySalt, utf16));
    // H0 = SHA-512(key salt || password), then spin i hashes LE32(i) || H; a spinCount of 0 leaves
    // H0.
    for (uint32_t i = 0; i < spinCount; ++i)
        h = Sha512(Concat(Le32(i), h));
    // Each verifier part has its own 8-byte block key; the AES key is SHA-512(H || block key) cut
    // to the 32 bytes AES-256 needs.
    auto keyFor = [&](const Bytes& blockKey) {
        Bytes k = Sha512(Concat(h, blockKey));
        k.resize(32);
        return k;
    };
    const Bytes input = {'v', 'e', 'r', 'i', 'f', 'i', 'e', 'r', ' ', 'i', 'n', 'p', 'u', 't', '!', '!'};
    // The 16-byte verifier input, its 64-byte SHA-512 and the 32-byte file key are all whole AES
    // blocks, so no padding is needed; each is encrypted with the key salt as IV.
    const Bytes encInput = AesCbcEncrypt(keyFor({0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79}), keySalt,
                                         input.data(), input.size());
    const Bytes inputHash = Sha512(input);
    const Bytes encHash = AesCbcEncrypt(keyFor({0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E}), keySalt,
                                        inputHash.data(), inputHash.size());
    const Bytes encKey = AesCbcEncrypt(keyFor({0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6}), keySalt,
                                       fileKey.data(), 32);
    // The descriptor holds the data salt under keyData, and the key salt, spin count and the three
    // encrypted values under the password key encryptor, each in Base64.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption "
        "xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\"><keyData saltSize=\"16\" "
        "blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" "
        "cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\"" + Base64(dataSalt) +
        "\"/><keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"" + std::to_string(spinCount) + "\" saltSize=\"16\" blockSize=\"16\" "
        "keyBits=\"256\" hashSize=\"64\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
        "hashAlgorithm=\"SHA512\" saltValue=\"" + Base64(keySalt) + "\" encryptedVerifierHashInput=\"" +
        Base64(encInput) + "\" encryptedVerifierHashValue=\"" + Base64(encHash) + "\" encryptedKeyValue=\"" +
        Base64(encKey) + "\"/></keyEncryptor></keyEncryptors></encryption>";
    Bytes block;
    // The block: version 4.4 as two u16, two u32 fields of 0x40, then the XML text without a
    // terminator.
    PutU16(block, 4);
    PutU16(block, 4);
    PutU32(block, 0x40);
    PutU32(block, 0x40);
    block.insert(block.end(), xml.begin(), xml.end());
    PutEncryptionInfo(file, block);

    const Bytes key(fileKey.begin(), fileKey.begin() + 32);
    const uint32_t pageKey = PageKeyOf(plain);
    // Page 0 stays plain and a partial page at the end keeps its bytes; for 12288 bytes, pages 1
    // and 2 are encrypted.
    for (size_t p = 1; p < file.size() / kPage; ++p) {
        Bytes iv = Sha512(Concat(dataSalt, Le32(static_cast<uint32_t>(p) ^ pageKey)));
        iv.resize(16);
        const Bytes enc = AesCbcEncrypt(key, iv, &file[p * kPage], kPage);
        std::memcpy(&file[p * kPage], enc.data(), kPage);
    }
    return file;
}

const std::vector<EncryptedFixture>& EncryptedFixtures()
{
    // Built once on the first call; the returned reference stays valid for the rest of the
    // process.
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
    // H0 = SHA-1(salt || password), then 50000 spins of SHA-1(LE32(i) || H).
    Bytes h = Sha1(Concat(salt, utf16));
    for (uint32_t i = 0; i < 50000; ++i)
        h = Sha1(Concat(Le32(i), h));

    // The page key of the header: the second page coding's, (stored ^ E15E01B9 ^ AFE28B42).
    const uint32_t stored = static_cast<uint32_t>(plain[62]) | static_cast<uint32_t>(plain[63]) << 8 |
                            static_cast<uint32_t>(plain[64]) << 16 | static_cast<uint32_t>(plain[65]) << 24;
    const uint32_t encodingKey = stored ^ 0xE15E01B9u ^ 0xAFE28B42u;

    // The verifier is 16 bytes, and its 20-byte SHA-1 is zero-filled to 32, so both fit AES blocks
    // without padding; both are encrypted with the block 0 key.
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
    // The provider name ends with a UTF-16 NUL.
    PutU16(header, 0);

    Bytes block;
    // Version 4.2, flags 0x24 again, the header size and the header, then the verifier: salt size
    // and salt, the encrypted verifier, hash size 20 (the SHA-1 length, though 32 bytes are
    // stored) and the encrypted hash.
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
        // Each page gets its own key: page 1 with page key K uses BlockKey(H, 1 ^ K).
        const Bytes key = BlockKey(h, static_cast<uint32_t>(p) ^ encodingKey);
        const Bytes enc = AesEcbEncrypt(key, &file[p * kPage], kPage);
        std::memcpy(&file[p * kPage], enc.data(), kPage);
    }
    return file;
}
