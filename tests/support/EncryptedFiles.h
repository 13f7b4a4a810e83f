#pragma once
// The bundled files encrypted with a password (tests/data/encrypted) and a file encrypted by
// the test itself with standard AES encryption, which no bundled file has.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EncryptedFixture {
    const char* file;         // under tests/data/encrypted/
    const char* password;
    const char* encryption;   // how `info` names it
    const char* table;        // a user table it holds
    const char* firstRow;     // that table's first row as `records` prints it (CSV)
};

// The four bundled files, with their passwords (tests/data/encrypted/SOURCES.md).
const std::vector<EncryptedFixture>& EncryptedFixtures();

// Path of this process's copy of a bundled encrypted file.
std::string EncryptedFixturePath(const EncryptedFixture& fixture);

// `plain` (a plain Access 2007 file, whose header stays) with every page after the header
// encrypted with standard encryption under `password`: version 4.2, flags fCryptoAPI | fAES,
// AES-128 with SHA-1, 50 000 spins, page p keyed by block p XOR the page key of the header.
std::vector<unsigned char> StandardAesEncrypted(const std::vector<unsigned char>& plain, const std::string& password);

// `plain` with every page after the header encrypted with agile encryption under `password`:
// version 4.4, AES-256, SHA-512, the given spin count, a random file key; page p is AES-CBC
// with IV = SHA-512(keyData salt || LE32(p XOR the page key)) cut to 16 bytes.
std::vector<unsigned char> AgileEncrypted(const std::vector<unsigned char>& plain, const std::string& password,
                                          uint32_t spinCount = 100000);

// Where the EncryptionInfo lies in page 0 (its u16 length, then the block).
constexpr size_t kEncryptionInfoLengthAt = 0x299;
