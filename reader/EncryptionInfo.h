#pragma once
// The EncryptionInfo of a file encrypted with a password (Access 2007 and later). Page 0 is
// never encrypted and carries it:
//
//   0x299   u16   length of the block that follows
//   0x29B   u16 major version, u16 minor version, u32 flags
//   4.4 (agile):       u32 reserved (0x40), then the XML descriptor (UTF-8) to the end
//   2.2, 3.2, 4.2 with flag 0x04 (CryptoAPI): u32 header length, the EncryptionHeader
//                      (u32 flags, u32 size extra, u32 cipher id, u32 hash id, u32 key bits,
//                      u32 provider type, 2 x u32 reserved, provider name in UTF-16), then the
//                      EncryptionVerifier (u32 salt size, salt, 16-byte encrypted verifier,
//                      u32 verifier hash size, encrypted verifier hash to the end)
//
// The agile descriptor names, for the password's key encryptor, the salt, spin count, key
// bits, block size, hash (SHA-1, SHA-256, SHA-384, SHA-512), cipher (AES, CBC) and, in
// base64, the encrypted verifier input, verifier hash and file key; its keyData the salt,
// block size and hash with which the pages are encrypted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/ReadOnlyFile.h"

enum class EncryptionKind : uint8_t {
    None,         // no EncryptionInfo (length 0)
    Agile,        // version 4.4
    CryptoApi,    // 2.2, 3.2, 4.2 with the CryptoAPI flag: RC4 or AES as the cipher id says
    Unsupported,  // any other version (extensible encryption 3.3 and 4.3, unknown ones)
    Damaged,      // a known version whose fields do not hold together
};

// One set of agile parameters: the password key encryptor's, or keyData's.
struct AgileParameters {
    std::vector<uint8_t> salt;
    uint32_t spinCount = 0;
    uint32_t keyBits = 0;
    uint32_t blockSize = 0;
    uint32_t hashSize = 0;
    std::string hashAlgorithm;  // "SHA1", "SHA256", "SHA384" or "SHA512"
    std::vector<uint8_t> encryptedVerifierHashInput;
    std::vector<uint8_t> encryptedVerifierHashValue;
    std::vector<uint8_t> encryptedKeyValue;
};

struct EncryptionInfo {
    EncryptionKind kind = EncryptionKind::None;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint32_t flags = 0;
    // Damaged: what does not hold together, in words.
    std::string problem;

    // ---- CryptoAPI ----
    static constexpr uint32_t kFlagCryptoApi = 0x04;
    static constexpr uint32_t kFlagAes = 0x20;
    static constexpr uint32_t kAlgRc4 = 0x6801;
    static constexpr uint32_t kAlgAes128 = 0x660E;
    static constexpr uint32_t kAlgAes192 = 0x660F;
    static constexpr uint32_t kAlgAes256 = 0x6610;
    static constexpr uint32_t kAlgSha1 = 0x8004;
    uint32_t algId = 0;      // the cipher id as used: 0 in the file is read as RC4, or AES-128 with fAES
    uint32_t algIdHash = 0;
    uint32_t keyBits = 0;    // 0 in the file means 40
    std::vector<uint8_t> salt;
    std::vector<uint8_t> encryptedVerifier;      // 16 bytes
    uint32_t verifierHashSize = 0;               // 20 (SHA-1)
    std::vector<uint8_t> encryptedVerifierHash;  // 20 bytes (RC4) or 32 (AES)

    // ---- agile ----
    AgileParameters passwordKey;  // the key encryptor of the password
    AgileParameters keyData;      // how the pages are encrypted

    bool Usable() const { return kind == EncryptionKind::Agile || kind == EncryptionKind::CryptoApi; }
    bool UsesAes() const { return algId == kAlgAes128 || algId == kAlgAes192 || algId == kAlgAes256; }
};

// Where page 0 keeps the block, and its largest length (the rest of a 4096-byte page).
constexpr size_t kEncryptionInfoAt = 0x299;
constexpr size_t kEncryptionInfoMax = 4096 - kEncryptionInfoAt - 2;

// Parses the block that follows the u16 length (`size` bytes of it). Never reads past them.
EncryptionInfo ParseEncryptionInfo(const uint8_t* block, size_t size);

// Reads the length at 0x299 and the block after it from page 0 of `file`; a length that runs
// past the page is damage.
EncryptionInfo ReadEncryptionInfo(const CReadOnlyFile& file);

// How the file is encrypted, in words: "agile AES-256 with SHA-512", "RC4 CryptoAPI 128-bit",
// "CryptoAPI AES-256 with SHA-1", "standard AES-128 with SHA-1", "version 4.3 (not supported)",
// "damaged encryption header (...)"; empty for None.
std::string DescribeEncryption(const EncryptionInfo& info);
