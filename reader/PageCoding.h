#pragma once
// Encoded pages. An encoded file stores every page but the header RC4-encoded, keyed with
// the four bytes of (page number XOR K), little-endian. The header keeps K masked at offset
// 62; the two page-key masks turn the stored value into K, and a file keeps its pages in
// one of two forms, one per mask.

#include <cstdint>

// Key masks of encoded pages.
constexpr uint32_t PAGE_KEY_MASK_1 = 0xE15E01B9u;
constexpr uint32_t PAGE_KEY_MASK_2 = 0xAFE28B42u;

// How the pages of a file are stored: plain, or encoded with the key that the first or the
// second mask gives.
enum class PageCoding : uint8_t { Plain, FirstKey, SecondKey };

// The RC4 key of the pages under `coding` (0 for Plain). A file encrypted with a password
// keys its pages' encryption with the second coding's key.
uint32_t PageCodingKey(PageCoding coding, uint32_t storedKey);

// Turns page `page` as read from the file into the page it encodes (or the other way
// round: RC4 is its own inverse). `storedKey` is the value at header offset 62.
void ApplyPageCoding(PageCoding coding, uint32_t storedKey, int64_t page, uint8_t* buffer, uint32_t size);
