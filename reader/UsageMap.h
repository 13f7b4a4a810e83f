#pragma once
// The usage map of a table: the set of data pages that the table's own bookkeeping counts
// as its pages. A data page stamped with the table's definition page but missing from the
// map is a page the table no longer uses (left behind by earlier edits).
//
// The table definition names the map at definition-page offset 55 (Jet 4) or 35 (Jet 3): a
// row-number byte and a three-byte page number of the data page that holds the map as a
// row. The map row begins with its kind:
//   0  inline map: u32 first page, then a bitmap; bit i (low bit first) stands for page
//      first page + i.
//   1  reference map: u32 page numbers of bitmap pages; bitmap page k (page type 5) holds
//      its bits from byte 4 to the page end and stands for the pages from
//      k * (page size - 4) * 8 on; a page number of 0 stands for no bitmap page.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/JetFormat.h"

// Why a table's usage map could not be read.
enum class UsageMapRefusal : uint8_t {
    None,
    NotRead,            // not asked for yet
    NoDefinition,       // the table's page is no table-definition page of the file
    NoMapPage,          // the page that the definition names is no data page of the file
    NoMapRow,           // that page's row-offset table gives no row there
    MapRowNotLive,      // the row there is deleted or moved
    ShortRow,           // the row is too short for a map
    UnknownKind,        // the row's first byte is neither kind
    NoBitmapPage,       // a reference map names a page that is no bitmap page of the file
};

class CUsageMap {
public:
    // A map that could not be read: it owns nothing and decides nothing.
    CUsageMap() = default;
    explicit CUsageMap(UsageMapRefusal refusal) : m_refusal(refusal) {}

    // Builds the map from the bytes of its row. `readBitmapPage` gives the bytes of a bitmap
    // page of a reference map (page size bytes), or null when the page cannot be read or is
    // no bitmap page. An unknown kind or a short row gives an unreadable map.
    template <typename PageReader>
    static CUsageMap FromRow(const uint8_t* row, int64_t length, uint32_t pageSize, uint64_t pageCount,
                             PageReader&& readBitmapPage);

    // False when the map could not be read, and why.
    bool IsKnown() const { return m_bKnown; }
    UsageMapRefusal Refusal() const { return m_refusal; }
    // True when the map counts `page` as a page of the table.
    bool Owns(int64_t page) const
    {
        return page >= 0 && static_cast<uint64_t>(page) < m_owned.size() && m_owned[static_cast<size_t>(page)];
    }

private:
    void MarkBits(const uint8_t* bits, int64_t byteCount, uint64_t firstPage, uint64_t pageCount);

    bool m_bKnown = false;
    UsageMapRefusal m_refusal = UsageMapRefusal::NotRead;
    std::vector<bool> m_owned;  // indexed by page number
};

// Where the usage map row of a table lies, read from its first definition page.
struct UsageMapLocation {
    uint8_t row = 0;
    uint32_t page = 0;
};
// The usage map's location on a definition page of the given generation.
UsageMapLocation UsageMapLocationOf(const uint8_t* definitionPage, int generation);

constexpr uint8_t USAGE_MAP_INLINE = 0;
constexpr uint8_t USAGE_MAP_REFERENCE = 1;

template <typename PageReader>
CUsageMap CUsageMap::FromRow(const uint8_t* row, int64_t length, uint32_t pageSize, uint64_t pageCount,
                             PageReader&& readBitmapPage)
{
    if (row == nullptr || length < 5 || pageSize <= 4)
        return CUsageMap(UsageMapRefusal::ShortRow);
    CUsageMap map(UsageMapRefusal::None);
    map.m_owned.assign(static_cast<size_t>(pageCount), false);
    const auto u32 = [](const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    };
    if (row[0] == USAGE_MAP_INLINE) {
        map.MarkBits(row + 5, length - 5, u32(row + 1), pageCount);
        map.m_bKnown = true;
        return map;
    }
    if (row[0] != USAGE_MAP_REFERENCE)
        return CUsageMap(UsageMapRefusal::UnknownKind);
    const uint64_t pagesPerBitmap = static_cast<uint64_t>(pageSize - 4) * 8;
    for (int64_t k = 0; 1 + 4 * k + 4 <= length; ++k) {
        const uint32_t bitmapPage = u32(row + 1 + 4 * k);
        if (bitmapPage == 0)
            continue;
        if (bitmapPage >= pageCount)
            return CUsageMap(UsageMapRefusal::NoBitmapPage);
        const uint8_t* bits = readBitmapPage(bitmapPage);
        if (bits == nullptr || PageTypeOf(bits) != PageType::UsageBitmap)
            return CUsageMap(UsageMapRefusal::NoBitmapPage);
        map.MarkBits(bits + 4, pageSize - 4, static_cast<uint64_t>(k) * pagesPerBitmap, pageCount);
    }
    map.m_bKnown = true;
    return map;
}
