#pragma once
// The reference that a row holds for a long value (memo or OLE), 12 bytes at the value's
// place in the row:
//
//   0..2   the value's length in bytes (u24)
//   3      its kind: 80h the value follows the reference in the row; 40h it fills one row of
//          another page; any other value: it is a chain of rows, each piece a row that begins
//          with the 4-byte link to the next piece (LongValueLink)
//   4      the row slot of the value, or of its first piece
//   5..7   the page of that row (u24)
//   8..11  not read
//
// The length takes the three bytes below the kind: an OLE object passes 64 KiB, and in every
// reference of the fixtures byte 3 alone holds the kind (80h, 40h or 0) whatever bytes 0-2 say.
// A reference read as a u16 length and u16 flags agrees for every value under 64 KiB.

#include <cstdint>

constexpr int LONG_VALUE_REF_SIZE = 12;
constexpr uint8_t LVAL_INLINE = 0x80;
constexpr uint8_t LVAL_SINGLE_PAGE = 0x40;

struct LongValueRef {
    uint32_t length = 0;
    uint8_t kind = 0;
    uint8_t row = 0;
    uint32_t page = 0;
};

// Why no reference could be read.
enum class LongValueRefusal : uint8_t {
    None,
    ReferenceOffPage,  // the reference's 12 bytes do not lie wholly on the page
};

// Reads the reference at `at` of a page of `pageSize` bytes.
inline LongValueRefusal ReadLongValueRef(const uint8_t* page, uint32_t pageSize, int64_t at, LongValueRef& ref)
{
    if (at < 0 || at + LONG_VALUE_REF_SIZE > static_cast<int64_t>(pageSize))
        return LongValueRefusal::ReferenceOffPage;
    const uint8_t* p = page + at;
    ref.length = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
    ref.kind = p[3];
    ref.row = p[4];
    ref.page = p[5] | (p[6] << 8) | (static_cast<uint32_t>(p[7]) << 16);
    return LongValueRefusal::None;
}

// The 4 bytes that begin every piece of a chained long value: where the next piece lies.
//
//   0      its row slot
//   1..3   its page (u24); 0 ends the chain
//
// A piece that fills its page begins at page offset 12 (Jet 3) or 20 (Jet 4), as in every
// chain of the fixtures, so the page's u16 at offset 13 or 21 (JetFormat::pageWordAt) holds
// the low 16 bits of the next page's number.
struct LongValueLink {
    uint8_t row = 0;
    uint32_t page = 0;
};
constexpr uint32_t LONG_VALUE_LINK_SIZE = 4;

// The link at the start of a piece; the caller has checked that its 4 bytes lie in the row.
inline LongValueLink ReadLongValueLink(const uint8_t* piece)
{
    LongValueLink link;
    link.row = piece[0];
    link.page = piece[1] | (piece[2] << 8) | (static_cast<uint32_t>(piece[3]) << 16);
    return link;
}
