// The usage map of a table: reading the map row that a table definition names.

#include "UsageMap.h"

#include "MdbParent.h"

void CUsageMap::MarkBits(const uint8_t* bits, int64_t byteCount, uint64_t firstPage, uint64_t pageCount)
{
    for (int64_t i = 0; i < byteCount; ++i) {
        if (bits[i] == 0)
            continue;
        for (int b = 0; b < 8; ++b) {
            const uint64_t page = firstPage + static_cast<uint64_t>(i) * 8 + static_cast<uint64_t>(b);
            if (page >= pageCount)
                return;
            if ((bits[i] >> b) & 1)
                m_owned[static_cast<size_t>(page)] = true;
        }
    }
}

UsageMapLocation UsageMapLocationOf(const uint8_t* definitionPage, int generation)
{
    const size_t at = generation == 3 ? 35 : 55;
    UsageMapLocation location;
    location.row = definitionPage[at];
    location.page = definitionPage[at + 1] | (definitionPage[at + 2] << 8) |
                    (static_cast<uint32_t>(definitionPage[at + 3]) << 16);
    return location;
}

const CUsageMap& MdbParent::UsageMapOf(int32_t table)
{
    if (table == m_nUsageMapTable)
        return m_usageMap;
    m_nUsageMapTable = table;
    m_usageMap = CUsageMap();
    if (table < 1 || static_cast<uint64_t>(table) >= m_nPageCount || !ReadPage(table) || m_pPageBuffer[0] != 2)
        return m_usageMap;
    const UsageMapLocation location = UsageMapLocationOf(m_pPageBuffer.get(), m_nGeneration);
    if (location.page < 1 || location.page >= m_nPageCount || !ReadPage(location.page) || m_pPageBuffer[0] != 1)
        return m_usageMap;
    const uint8_t* mapPage = m_pPageBuffer.get();
    int64_t start = 0;
    int64_t end = 0;
    uint16_t entry = 0;
    const uint16_t rows = ReadU16(mapPage + (m_nGeneration == 3 ? 8 : 12));
    if (location.row >= rows || !SlotPlace(mapPage, location.row, start, end, entry) || (entry & 0xC000) != 0)
        return m_usageMap;
    if (start < 0 || end >= static_cast<int64_t>(m_nPageSize) || end < start)
        return m_usageMap;
    // The row is copied: reading the bitmap pages of a reference map reuses the page buffer.
    const std::vector<uint8_t> row(mapPage + start, mapPage + end + 1);
    m_usageMap = CUsageMap::FromRow(row.data(), static_cast<int64_t>(row.size()), m_nPageSize, m_nPageCount,
                                    [this](uint32_t page) -> const uint8_t* {
                                        return ReadPage(page) ? m_pPageBuffer.get() : nullptr;
                                    });
    return m_usageMap;
}
