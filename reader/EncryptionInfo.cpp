/*
 * Reads and checks the encryption descriptor stored in an encrypted database's header page.
 * ReadEncryptionInfo reads a two-byte length and the block at kEncryptionInfoAt.
 * ParseEncryptionInfo picks a parser by version: 4.4 goes to the agile XML parser; 2.2, 3.2 and
 * 4.2 with the CryptoAPI flag go to the binary one. An overlong or truncated block, or any failed
 * check, gives kind Damaged with a problem text instead of an error, and other versions give
 * Unsupported. DescribeEncryption turns the result into a short phrase.
 */
#include "reader/EncryptionInfo.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "reader/ByteOrder.h"
#include "reader/XmlAttributes.h"

namespace {

// A headerLength below this could not hold the fields read at offsets 8, 12 and 16 of the header,
// so ParseCryptoApi refuses it.
constexpr size_t kCryptoApiHeaderFixed = 32;  // the EncryptionHeader before the provider name
// The encrypted verifier is one 16-byte block that comes right after the salt.
constexpr size_t kVerifierLength = 16;
// Bounds the salt in both forms: the agile saltValue and the CryptoAPI salt size field.
constexpr uint32_t kMaxSaltSize = 64;
// The largest spin count that the format allows.
constexpr uint32_t kMaxSpinCount = 10'000'000;
// Bounds every base64 attribute before decoding: 1024 characters give at most 768 bytes.
constexpr size_t kMaxBase64 = 1024;

// Takes the value whole, so the version and flags already read stay in the Damaged result.
EncryptionInfo Damaged(EncryptionInfo info, std::string problem)
{
    info.kind = EncryptionKind::Damaged;
    info.problem = std::move(problem);
    return info;
}

// The bytes of a base64 value; false for a value that is no base64 or is too long.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out)
{
    // Cleared first, so a false result always leaves `out` empty.
    out.clear();
    if (text.empty() || text.size() > kMaxBase64 || text.size() % 4 != 0)
        return false;
    std::vector<uint8_t> bytes(text.size() / 4 * 3 + 1);
    const int got = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<int>(text.size()));
    if (got < 0)
        return false;
    // EVP_DecodeBlock counts the bytes that the '=' padding stands for.
    size_t padding = 0;
    // At most two '=' are counted. For example, "QUJD" gives got 3 and padding 0, so 3 bytes;
    // "QUI=" gives got 3 and padding 1, so 2 bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i)
        ++padding;
    if (static_cast<size_t>(got) < padding)
        return false;
    bytes.resize(static_cast<size_t>(got) - padding);
    out = std::move(bytes);
    return true;
}

// True only when the whole text is a decimal number that fits in 32 bits; a sign, spaces, trailing
// text or overflow all give false.
bool ParseNumber(std::string_view text, uint32_t& value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// The hash size of the named hash; 0 for a name that is not one of the four.
uint32_t HashSizeOf(std::string_view name)
{
    if (name == "SHA1" || name == "SHA-1")
        return 20;
    if (name == "SHA256" || name == "SHA-256")
        return 32;
    if (name == "SHA384" || name == "SHA-384")
        return 48;
    if (name == "SHA512" || name == "SHA-512")
        return 64;
    return 0;
}

// Reads the parameters shared by keyData and the password's encryptedKey; an empty result
// names nothing wrong.
std::string ReadAgileParameters(const XmlStartTag& tag, AgileParameters& out, bool passwordKey)
{
    if (tag.Attribute("cipherAlgorithm") != "AES")
        return "cipher '" + std::string(tag.Attribute("cipherAlgorithm").substr(0, 16)) + "' is not AES";
    if (tag.Attribute("cipherChaining") != "ChainingModeCBC")
        return "cipher chaining is not CBC";
    const std::string_view hash = tag.Attribute("hashAlgorithm");
    const uint32_t hashSize = HashSizeOf(hash);
    if (hashSize == 0)
        return "hash '" + std::string(hash.substr(0, 16)) + "' is not SHA-1, SHA-256, SHA-384 or SHA-512";
    // Kept without the hyphen, so "SHA-256" and "SHA256" both become "SHA256"; HashName puts the
    // hyphen back for display.
    out.hashAlgorithm = std::string(hash);
    out.hashAlgorithm.erase(std::remove(out.hashAlgorithm.begin(), out.hashAlgorithm.end(), '-'),
                            out.hashAlgorithm.end());
    out.hashSize = hashSize;
    if (!ParseNumber(tag.Attribute("keyBits"), out.keyBits) ||
        (out.keyBits != 128 && out.keyBits != 192 && out.keyBits != 256))
        return "key size is not 128, 192 or 256 bits";
    if (!ParseNumber(tag.Attribute("blockSize"), out.blockSize) || out.blockSize != 16)
        return "block size is not 16";
    if (!DecodeBase64(tag.Attribute("saltValue"), out.salt) || out.salt.empty() || out.salt.size() > kMaxSaltSize)
        return "salt is missing or not base64";
    // keyData carries only the shared parameters; the password key also needs a spin count and
    // three encrypted values.
    if (!passwordKey)
        return {};
    if (!ParseNumber(tag.Attribute("spinCount"), out.spinCount) || out.spinCount > kMaxSpinCount)
        return "spin count is missing or too large";
    if (!DecodeBase64(tag.Attribute("encryptedVerifierHashInput"), out.encryptedVerifierHashInput) ||
        !DecodeBase64(tag.Attribute("encryptedVerifierHashValue"), out.encryptedVerifierHashValue) ||
        !DecodeBase64(tag.Attribute("encryptedKeyValue"), out.encryptedKeyValue))
        return "an encrypted value is missing or not base64";
    // Each encrypted value is CBC ciphertext, so its length must be a whole number of 16-byte
    // blocks and cover what it hides. For example, a SHA-1 verifier hash of 20 bytes needs a value
    // of at least 32 bytes.
    if (out.encryptedVerifierHashInput.size() < out.blockSize ||
        out.encryptedVerifierHashValue.size() < out.hashSize ||
        out.encryptedKeyValue.size() < out.keyBits / 8 || out.encryptedVerifierHashInput.size() % 16 != 0 ||
        out.encryptedVerifierHashValue.size() % 16 != 0 || out.encryptedKeyValue.size() % 16 != 0)
        return "an encrypted value has the wrong length";
    return {};
}

EncryptionInfo ParseAgile(EncryptionInfo info, const uint8_t* block, size_t size)
{
    if (size < 12)
        return Damaged(std::move(info), "the agile descriptor is missing");
    // The XML starts after the version and flags plus four more bytes, which are skipped.
    const std::string_view xml(reinterpret_cast<const char*>(block + 12), size - 12);
    const XmlStartTag* keyData = nullptr;
    const XmlStartTag* passwordKey = nullptr;
    const std::vector<XmlStartTag> tags = ReadXmlStartTags(xml);
    // Only the first keyData and the first encryptedKey with a spin count are taken; later
    // duplicates are ignored.
    for (const XmlStartTag& tag : tags) {
        if (tag.name == "keyData" && keyData == nullptr)
            keyData = &tag;
        // The password's encryptor is the encryptedKey with a spin count (a certificate's has none).
        else if (tag.name == "encryptedKey" && tag.Has("spinCount") && passwordKey == nullptr)
            passwordKey = &tag;
    }
    if (keyData == nullptr)
        return Damaged(std::move(info), "the agile descriptor has no keyData");
    if (passwordKey == nullptr)
        return Damaged(std::move(info), "the agile descriptor has no password key encryptor");
    if (std::string problem = ReadAgileParameters(*keyData, info.keyData, false); !problem.empty())
        return Damaged(std::move(info), "keyData: " + problem);
    if (std::string problem = ReadAgileParameters(*passwordKey, info.passwordKey, true); !problem.empty())
        return Damaged(std::move(info), "password key: " + problem);
    info.kind = EncryptionKind::Agile;
    return info;
}

EncryptionInfo ParseCryptoApi(EncryptionInfo info, const uint8_t* block, size_t size)
{
    if (size < 12)
        return Damaged(std::move(info), "the encryption header is missing");
    // The length counts from block + 12 and must fit in the size - 12 bytes left; the check above
    // keeps that subtraction from wrapping.
    const uint32_t headerLength = ReadU32(block + 8);
    if (headerLength < kCryptoApiHeaderFixed || headerLength > size - 12)
        return Damaged(std::move(info), "the encryption header length " + std::to_string(headerLength) +
                                            " does not fit the block");
    const uint8_t* header = block + 12;
    info.algId = ReadU32(header + 8);
    info.algIdHash = ReadU32(header + 12);
    info.keyBits = ReadU32(header + 16);
    const bool aesFlag = (info.flags & EncryptionInfo::kFlagAes) != 0;
    // A zero field takes a default: AES-128 when the AES flag is set, RC4 otherwise, and SHA-1 for
    // the hash.
    if (info.algId == 0)
        info.algId = aesFlag ? EncryptionInfo::kAlgAes128 : EncryptionInfo::kAlgRc4;
    if (info.algIdHash == 0)
        info.algIdHash = EncryptionInfo::kAlgSha1;
    if (info.algIdHash != EncryptionInfo::kAlgSha1)
        return Damaged(std::move(info), "the hash is not SHA-1");
    // For RC4, a key size of 0 means 40 bits. Sizes from 40 to 128 in steps of 8 pass: 56 is
    // accepted, 44 is refused.
    if (info.algId == EncryptionInfo::kAlgRc4 && !aesFlag) {
        if (info.keyBits == 0)
            info.keyBits = 40;
        if (info.keyBits < 40 || info.keyBits > 128 || info.keyBits % 8 != 0)
            return Damaged(std::move(info), "the RC4 key size " + std::to_string(info.keyBits) + " is not 40 to 128 bits");
    } else if (info.UsesAes()) {
        // The key size must match the AES variant named by algId; for example, kAlgAes192 expects
        // 192, and a stored 0 takes that value.
        const uint32_t expected = info.algId == EncryptionInfo::kAlgAes128   ? 128
                                  : info.algId == EncryptionInfo::kAlgAes192 ? 192
                                                                             : 256;
        if (info.keyBits == 0)
            info.keyBits = expected;
        if (info.keyBits != expected)
            return Damaged(std::move(info), "the AES key size does not match the cipher");
    } else {
        return Damaged(std::move(info), "the cipher is neither RC4 nor AES");
    }

    // The verifier follows the header, wherever the provider name made it end.
    const uint8_t* verifier = header + headerLength;
    // Bytes left after the header and its provider name; everything below is read from here.
    size_t left = size - 12 - headerLength;
    if (left < 4)
        return Damaged(std::move(info), "the password verifier is missing");
    const uint32_t saltSize = ReadU32(verifier);
    // `left` must hold the salt size field, the salt, the verifier and the hash size field. With a
    // 16-byte salt that is 4 + 16 + 16 + 4 = 40 bytes.
    if (saltSize == 0 || saltSize > kMaxSaltSize || left < 4 + saltSize + kVerifierLength + 4)
        return Damaged(std::move(info), "the password verifier's salt does not fit the block");
    info.salt.assign(verifier + 4, verifier + 4 + saltSize);
    info.encryptedVerifier.assign(verifier + 4 + saltSize, verifier + 4 + saltSize + kVerifierLength);
    info.verifierHashSize = ReadU32(verifier + 4 + saltSize + kVerifierLength);
    const size_t hashAt = 4 + saltSize + kVerifierLength + 4;
    // The SHA-1 verifier hash is 20 bytes, but under AES it is stored in two 16-byte blocks, 32
    // bytes; under RC4 it is stored as 20.
    const size_t hashStored = info.UsesAes() ? 32 : 20;
    if (info.verifierHashSize != 20 || left < hashAt + hashStored)
        return Damaged(std::move(info), "the password verifier's hash does not fit the block");
    info.encryptedVerifierHash.assign(verifier + hashAt, verifier + hashAt + hashStored);
    info.kind = EncryptionKind::CryptoApi;
    return info;
}

// For display, "SHA256" becomes "SHA-256". Names that already have the hyphen, or are only three
// characters long, stay as they are.
std::string HashName(std::string_view name)
{
    std::string text(name);
    if (text.size() > 3 && text.compare(0, 3, "SHA") == 0 && text[3] != '-')
        text.insert(3, "-");
    return text;
}

}  // namespace

EncryptionInfo ParseEncryptionInfo(const uint8_t* block, size_t size)
{
    EncryptionInfo info;
    if (size == 0)
        return info;
    if (size < 8)
        return Damaged(std::move(info), "the block is too short for its version");
    info.major = ReadU16(block);
    info.minor = ReadU16(block + 2);
    info.flags = ReadU32(block + 4);
    // Version 4.4 always goes to the agile parser, whatever the flags say.
    if (info.major == 4 && info.minor == 4)
        return ParseAgile(std::move(info), block, size);
    // Minor version 2 without the CryptoAPI flag falls through to Unsupported, like any other
    // version.
    const bool cryptoApiVersion = (info.major == 2 || info.major == 3 || info.major == 4) && info.minor == 2;
    if (cryptoApiVersion && (info.flags & EncryptionInfo::kFlagCryptoApi) != 0)
        return ParseCryptoApi(std::move(info), block, size);
    info.kind = EncryptionKind::Unsupported;
    return info;
}

EncryptionInfo ReadEncryptionInfo(const CReadOnlyFile& file)
{
    uint8_t length[2] = {};
    // A length that cannot be read gives the default EncryptionInfo, the same result as an empty
    // block.
    if (file.ReadAt(kEncryptionInfoAt, length, 2) != 2)
        return {};
    const size_t size = ReadU16(length);
    // Checked before allocating, so a stored length can never make the block reach past the header
    // page.
    if (size > kEncryptionInfoMax) {
        EncryptionInfo info;
        return Damaged(std::move(info), "its length " + std::to_string(size) + " runs past the header page");
    }
    std::vector<uint8_t> block(size);
    if (size > 0 && file.ReadAt(kEncryptionInfoAt + 2, block.data(), size) != static_cast<int64_t>(size)) {
        EncryptionInfo info;
        return Damaged(std::move(info), "the file ends inside it");
    }
    return ParseEncryptionInfo(block.data(), block.size());
}

std::string DescribeEncryption(const EncryptionInfo& info)
{
    const std::string version = std::to_string(info.major) + "." + std::to_string(info.minor);
    // None gives an empty text, so callers can test for the empty text to see that there is
    // nothing to describe.
    switch (info.kind) {
    case EncryptionKind::None:
        return {};
    case EncryptionKind::Agile:
        return "agile AES-" + std::to_string(info.keyData.keyBits) + " with " + HashName(info.keyData.hashAlgorithm);
    case EncryptionKind::CryptoApi:
        if (!info.UsesAes())
            return "RC4 CryptoAPI " + std::to_string(info.keyBits) + "-bit";
        // With the AES flag the wording is "standard"; AES named only through algId reads
        // "CryptoAPI".
        return std::string((info.flags & EncryptionInfo::kFlagAes) != 0 ? "standard" : "CryptoAPI") + " AES-" +
               std::to_string(info.keyBits) + " with SHA-1";
    case EncryptionKind::Unsupported:
        return "version " + version + " (not supported)";
    case EncryptionKind::Damaged:
        return "damaged encryption header (" + info.problem + ")";
    }
    return {};
}
