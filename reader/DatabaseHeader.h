#pragma once
// What the first page of a file says about it: which database format wrote it, the code
// page of its text, whether its pages are encrypted with a password, or that it is no
// Access database at all.

#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/EncryptionInfo.h"
#include "reader/ReadOnlyFile.h"

struct DatabaseHeader {
    // Bytes 4-19 hold "Standard Jet DB" or "Standard ACE DB" (with their zero byte), whatever
    // bytes 0-3 hold.
    bool formatNameStored = false;
    // The header begins with 00 01 00 00 and "Standard Jet DB" or "Standard ACE DB".
    bool accessMagic = false;
    // True for "Standard ACE DB" (Access 2007 and later).
    bool ace = false;
    // Byte 20; -1 when the file is shorter.
    int versionByte = -1;
    // 3 (2048-byte pages) or 4 (4096-byte pages) as the version byte names it; 0 for a
    // version byte that names neither.
    int generation = 0;
    // The format as Access names it: "Jet 3", "Jet 4", "ACE 12", "ACE 14", "ACE 15",
    // "ACE 16" or "ACE 17"; empty for an unknown version byte.
    std::string formatName;
    // Windows code page of the file's single-byte text (Jet 3); 0 when the header holds none.
    uint16_t codePage = 0;
    // The value at offset 62 (the masked page key), as stored.
    uint32_t storedKey = 0;
    // Encrypted with a password (Access 2007 and later): an Access header in front of pages
    // that are ciphertext under every page coding.
    bool encrypted = false;
    // For an encrypted file: its EncryptionInfo (kind None when page 0 holds none).
    EncryptionInfo encryption;
    // A database password (Jet 3 and Jet 4: a word kept masked in the header that Access asks
    // for; the pages are not encrypted with it) is set. It is never read out.
    bool databasePasswordSet = false;
    // No Access header, and no page of either size has the shape of a database page.
    bool notAccess = false;
    // For a file that is no Access database: what its first bytes are, in words, for
    // example: begins with "SQLite format 3", begins with bytes 25 50 44 46, empty file.
    std::string holds;
    // The file's first bytes as read, at most kLeadingBytes of them (none for an empty file).
    static constexpr size_t kLeadingBytes = 24;
    std::string leadingBytes;
};

// Reads the header and a few pages through `file`; reads nothing else and never fails:
// an unreadable file reads as an empty one.
DatabaseHeader ReadDatabaseHeader(const CReadOnlyFile& file);

// The version byte as Access names the format: "Jet 3" for 0, "Jet 4" for 1, "ACE 12" to
// "ACE 17" for 2 to 6; empty for any other value.
std::string FormatNameOfVersion(int versionByte);
