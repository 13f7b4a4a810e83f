// The usage map of a table: reading the map row that a table definition names.

#include "reader/UsageMap.h"

#include "reader/MdbParent.h"

void CUsageMap::MarkBits(const uint8_t* bits, int64_t byteCount, uint64_t firstPage, uint64_t pageCount)
{
    // Bits are low bit first: with firstPage 100, bit 3 of byte 2 stands for page 100 + 16 + 3 =
    // 119.
    for (int64_t i = 0; i < byteCount; ++i) {
        if (bits[i] == 0)
            continue;
        for (int b = 0; b < 8; ++b) {
            const uint64_t page = firstPage + static_cast<uint64_t>(i) * 8 + static_cast<uint64_t>(b);
            // Page numbers only grow along the bitmap, so the first one past the file ends the
            // whole scan.
            if (page >= pageCount)
                return;
            if ((bits[i] >> b) & 1)
                m_owned[static_cast<size_t>(page)] = true;
        }
    }
}

UsageMapLocation UsageMapLocationOf(const uint8_t* definitionPage, int generation)
{
    const size_t at = JetFormatOf(generation).tdefUsageMapAt;
    UsageMapLocation location;
    location.row = definitionPage[at];
    location.page = definitionPage[at + 1] | (definitionPage[at + 2] << 8) |
                    (static_cast<uint32_t>(definitionPage[at + 3]) << 16);
    return location;
}

const CUsageMap& MdbParent::UsageMapOf(int32_t table)
{
    // Only the most recent table's map is kept; asking for another table overwrites the map that
    // an earlier returned reference points to.
    if (table == m_nUsageMapTable)
        return m_usageMap;
    m_nUsageMapTable = table;
    // The refusal is set before each step, so each early return reports the step that failed.
    m_usageMap = CUsageMap(UsageMapRefusal::NoDefinition);
    // ReadPage loads into the shared m_pPageBuffer, so the definition page must be parsed before
    // the next read replaces it.
    if (table < 1 || static_cast<uint64_t>(table) >= m_nPageCount || !ReadPage(table) ||
        PageTypeOf(m_pPageBuffer.get()) != PageType::TableDefinition)
        return m_usageMap;
    const UsageMapLocation location = UsageMapLocationOf(m_pPageBuffer.get(), m_nGeneration);
    m_usageMap = CUsageMap(UsageMapRefusal::NoMapPage);
    if (location.page < 1 || location.page >= m_nPageCount || !ReadPage(location.page) ||
        PageTypeOf(m_pPageBuffer.get()) != PageType::Data)
        return m_usageMap;
    const uint8_t* mapPage = m_pPageBuffer.get();
    RowLocation at;
    if (LocateRow(m_format, mapPage, location.row, at) != RowRefusal::None) {
        m_usageMap = CUsageMap(UsageMapRefusal::NoMapRow);
        return m_usageMap;
    }
    // A nonzero flag means the row is deleted or moved.
    if (at.Flags() != 0) {
        m_usageMap = CUsageMap(UsageMapRefusal::MapRowNotLive);
        return m_usageMap;
    }
    // The row is copied: reading the bitmap pages of a reference map reuses the page buffer.
    const std::vector<uint8_t> row(mapPage + at.start, mapPage + at.end);
    m_usageMap = CUsageMap::FromRow(row.data(), static_cast<int64_t>(row.size()), m_nPageSize, m_nPageCount,
                                    [this](uint32_t page) -> const uint8_t* {
                                        return ReadPage(page) ? m_pPageBuffer.get() : nullptr;
                                    });
    return m_usageMap;
}
