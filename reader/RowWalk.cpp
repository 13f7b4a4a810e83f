// The data-page walk over one table's pages and the row bounds of a slot.

#include "MdbParent.h"

bool MdbParent::GotoTablePage(int32_t table, int64_t ordinal)
{
    m_nPageCount = m_file.Length() / m_nPageSize;
    int32_t previous = m_nCurrentPage;
    if (m_nGeneration == 3 && previous < 1)
        previous = 0;
    m_nCurrentPage = 0;
    if (ordinal == 1)
        m_nWalkTable = static_cast<uint32_t>(table);
    const int32_t page = FindNextTablePage(static_cast<int32_t>(m_nWalkTable), static_cast<int32_t>(ordinal), previous);
    m_nCurrentPage = page;
    if (page < 0 || static_cast<uint64_t>(page) > m_nPageCount)
        return false;
    m_nPageRows = GetPageRowCount(page);
    return true;
}

uint64_t MdbParent::CountTableRows(int32_t table)
{
    uint64_t total = 0;
    for (int64_t n = 1; GotoTablePage(table, n); ++n)
        total += m_nPageRows;
    if (m_nGeneration == 3)
        m_nPageRows = 0;
    return total;
}

bool MdbParent::SlotBounds(int slot, int64_t& start, int64_t& end, bool& deleted)
{
    if (slot < 0 || !ReadPage(m_nCurrentPage))
        return false;
    const uint8_t* page = m_pPageBuffer.get();
    deleted = false;
    if (m_nGeneration == 3) {
        // The slot's two-byte entry must lie wholly on the page.
        if (2 * static_cast<int64_t>(slot) + 12 > 2048)
            return false;
        const uint16_t entry = ReadU16(page + 10 + 2 * slot);
        const uint16_t before = ReadU16(page + 8 + 2 * slot);
        // Any high bit marks a deleted row.
        deleted = entry > 0x7FF;
        start = entry & 0x7FF;
        if (slot == 0) {
            end = 2047;
        } else {
            // Taken as a 16-bit number, so an entry of 0 gives FFFFh and then 7FFh.
            end = static_cast<uint16_t>((before & 0x1FFF) - 1);
            if (end > 0x7FF)
                end &= 0x7FF;
        }
    } else {
        if (2 * static_cast<int64_t>(slot) + 16 >= 4096)
            return false;
        uint16_t entry = ReadU16(page + 14 + 2 * slot);
        const uint16_t before = ReadU16(page + 12 + 2 * slot);
        deleted = (entry & 0x4000) != 0;
        start = (deleted || entry > 4096) ? (entry & 0xFFF) : entry;
        if (slot == 0) {
            end = 4095;
        } else {
            end = static_cast<int64_t>(before) - 1;
            if ((end & 0x4000) != 0 || end > 4096)
                end &= 0xFFF;
        }
    }
    return true;
}

RowCells MdbParent::GetRow(int slot)
{
    int64_t start = 0;
    int64_t end = 0;
    bool deleted = false;
    if (!SlotBounds(slot, start, end, deleted))
        return {};
    RowCells cells = CrackRow(start, end);
    if (!cells.empty() && deleted)
        cells[0].rowDeleted = 1;
    return cells;
}
