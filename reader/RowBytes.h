#pragma once
// Page reads of the row crackers: every position that a row gives is checked against the
// page before it is read.

#include <algorithm>
#include <cstdint>

#include "reader/ReaderTypes.h"

// The byte at `pos`, or 0 outside the page.
inline uint8_t PageU8(const uint8_t* page, int64_t pageSize, int64_t pos)
{
    return pos >= 0 && pos < pageSize ? page[pos] : 0;
}

// The u16 at `pos`; a byte outside the page counts as 0.
inline uint16_t PageU16(const uint8_t* page, int64_t pageSize, int64_t pos)
{
    return static_cast<uint16_t>(PageU8(page, pageSize, pos) | (PageU8(page, pageSize, pos + 1) << 8));
}

// Gives the cell a block of length + padding zero bytes holding the bytes of the value at
// page offset `src` that lie on the page; the rest of the value stays zero.
inline void TakeValueBytes(RowCell& cell, const uint8_t* page, int64_t pageSize, int64_t src, int32_t length,
                           int32_t padding)
{
    int64_t onPage = 0;
    if (src >= 0 && src < pageSize)
        onPage = std::min<int64_t>(length, pageSize - src);
    const int32_t count = static_cast<int32_t>(onPage);
    cell.TakeBytes(count > 0 ? page + src : page, count, length - count + padding);
}

// A column that the row does not store (added to the table after the row was written):
// null, without data, length or position.
inline void NotStored(RowCell& cell)
{
    cell.data.reset();
    cell.pageOffset = 0;
    cell.length = 0;
    cell.nullFlag = 1;
}
