// The data-page walk over one table's pages and the row bounds of a slot.

#include "MdbParent.h"

bool MdbParent::GotoTablePage(int32_t table, int64_t ordinal)
{
    // The file's length is taken once per walk, not once per page.
    if (ordinal == 1)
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

namespace {

// Flags of a row-offset entry (both generations). 4000h alone: the row grew and was moved;
// the slot keeps only where it went (a row-number byte and a three-byte page number) and is
// no row. 8000h alone: a moved row in its new place, a live row like any other, read where
// it lies. Both together: a deleted row.
constexpr uint16_t kSlotFlags = 0xC000;
constexpr uint16_t kSlotMovedAway = 0x4000;
constexpr uint16_t kSlotMovedHere = 0x8000;
constexpr uint16_t kSlotDeleted = 0xC000;

}  // namespace

bool MdbParent::SlotPlace(const uint8_t* page, int slot, int64_t& start, int64_t& end, uint16_t& entry) const
{
    if (slot < 0)
        return false;
    if (m_nGeneration == 3) {
        // The slot's two-byte entry must lie wholly on the page.
        if (2 * static_cast<int64_t>(slot) + 12 > 2048)
            return false;
        entry = ReadU16(page + 10 + 2 * slot);
        const uint16_t before = ReadU16(page + 8 + 2 * slot);
        start = entry & 0x7FF;
        if (slot == 0) {
            end = 2047;
        } else {
            // Taken as a 16-bit number, so an entry of 0 gives FFFFh and then 7FFh.
            end = static_cast<uint16_t>((before & 0x1FFF) - 1);
            if (end > 0x7FF)
                end &= 0x7FF;
        }
        return true;
    }
    if (2 * static_cast<int64_t>(slot) + 16 >= 4096)
        return false;
    entry = ReadU16(page + 14 + 2 * slot);
    const uint16_t before = ReadU16(page + 12 + 2 * slot);
    start = ((entry & kSlotFlags) != 0 || entry > 4096) ? (entry & 0xFFF) : entry;
    if (slot == 0) {
        end = 4095;
    } else {
        end = static_cast<int64_t>(before) - 1;
        if ((end & 0x4000) != 0 || end > 4096)
            end &= 0xFFF;
    }
    return true;
}

bool MdbParent::SlotBounds(int slot, int64_t& start, int64_t& end, bool& deleted)
{
    uint16_t entry = 0;
    if (slot < 0 || !ReadPage(m_nCurrentPage) || !SlotPlace(m_pPageBuffer.get(), slot, start, end, entry))
        return false;
    const uint16_t kind = entry & kSlotFlags;
    deleted = kind == kSlotDeleted || (m_nGeneration == 3 && kind != kSlotMovedHere && entry > 0x7FF);
    return true;
}

bool MdbParent::FindRowPlace(int slot, RowPlace& place)
{
    if (slot < 0 || !ReadPage(m_nCurrentPage))
        return false;
    uint16_t entry = 0;
    if (!SlotPlace(m_pPageBuffer.get(), slot, place.start, place.end, entry))
        return false;
    const uint16_t kind = entry & kSlotFlags;
    if (kind == kSlotMovedAway)
        return false;  // the row is read in its new place
    // A Jet 3 entry with a high bit other than the moved-row flag counts as deleted.
    place.deleted = kind == kSlotDeleted || (m_nGeneration == 3 && kind != kSlotMovedHere && entry > 0x7FF);
    // The table that the page names as its owner: a page that its table's usage map does not
    // count holds rows left behind. The map is kept for the table asked last, so this costs
    // one look-up per row; reading it may leave another page in the buffer.
    const int32_t owner = ReadI32(m_pPageBuffer.get() + 4);
    const CUsageMap& map = UsageMapOf(owner);
    place.orphaned = map.IsKnown() && !map.Owns(m_nCurrentPage);
    return true;
}

RowCells MdbParent::GetRow(int slot)
{
    RowPlace place;
    if (!FindRowPlace(slot, place))
        return {};
    RowCells cells = CrackRow(place.start, place.end);
    if (!cells.empty() && place.deleted)
        cells[0].rowDeleted = 1;
    if (!cells.empty() && place.orphaned)
        cells[0].rowOrphaned = 1;
    return cells;
}
