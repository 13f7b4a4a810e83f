#pragma once
// Small database images built in memory for the page-access tests, an encoded copy of a
// real Jet 4 file, and a reader opened on a file the way the scan driver opens one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/MdbParent.h"
#include "reader/PageCoding.h"

using Image = std::vector<unsigned char>;

// The header mask that a plain file stores at offset 62.
constexpr uint32_t PLAIN_KEY_MASK = 0x4EBC8AFBu;

// `pages` whole pages of `pageSize` bytes and `extra` bytes after them. Page 0 carries a
// database header ("Standard Jet DB", the version byte at 20, the plain-file mask at 62);
// every other byte is zero.
Image BlankImage(uint32_t pageSize, uint64_t pages, uint8_t version, size_t extra = 0);
// Gives page `page` (at offset base + page * pageSize) a type byte and, for a data page,
// the owning table-definition page at offset 4.
void SetPage(Image& image, uint32_t pageSize, uint64_t page, uint8_t type, uint32_t owner = 0,
             size_t base = 0);
void SetU32(Image& image, size_t offset, uint32_t value);

// A copy of a plain Jet 4 image with `key` stored at offset 62 and every page but the
// header encoded with RC4, keyed with (page number XOR key XOR PLAIN_KEY_MASK).
Image EncodedJet4Copy(const Image& plain, uint32_t key);

// A copy of a plain image of either generation (told by its version byte) with every whole
// page but the header RC4-encoded, keyed with (page number XOR k); the header stores k
// masked for `coding`: k XOR PLAIN_KEY_MASK for the second key, k XOR the first page-key
// mask for the first.
Image EncodedCopy(const Image& plain, uint32_t k, PageCoding coding = PageCoding::SecondKey);

// SelectReader on the file's header, then OpenFile; null when either fails.
std::unique_ptr<MdbParent> OpenReader(const std::string& path, int versionChoice = 0);
