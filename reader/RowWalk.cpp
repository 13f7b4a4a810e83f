// The data-page walk over one table's pages and the row bounds of a slot.

#include "reader/MdbParent.h"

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
    // The pages that a walk of the table visits (GotoTablePage), their row counts taken from
    // the page scan where it read them: a table of a million rows is counted without reading
    // its pages a second time. A page that the scan did not read is read for its count.
    m_nPageCount = m_file.Length() / m_nPageSize;
    m_nWalkTable = static_cast<uint32_t>(table);
    uint64_t total = 0;
    int32_t page = 0;
    for (int64_t n = 1;; ++n) {
        page = FindNextTablePage(table, static_cast<int>(n == 1 ? 1 : 2), page);
        if (page < 0 || static_cast<uint64_t>(page) > m_nPageCount)
            break;
        const auto at = static_cast<size_t>(page);
        if (at < m_pageRowCounts.size() && at < m_pageOwners.size() && m_pageOwners[at] == table) {
            total += m_pageRowCounts[at];
        } else {
            m_nPageRows = GetPageRowCount(page);
            total += m_nPageRows;
        }
    }
    m_nCurrentPage = page;
    if (m_nGeneration == 3)
        m_nPageRows = 0;
    return total;
}

RowRefusal MdbParent::LocateSlot(int slot, RowLocation& row)
{
    if (slot < 0 || !ReadPage(m_nCurrentPage))
        return RowRefusal::NoSuchSlot;
    return LocateRow(m_format, m_pPageBuffer.get(), slot, row);
}

namespace {

// The first and last byte of a located row. A row runs from its start up to the start of the
// row of the slot before it (the page end for slot 0), a deleted one too: a deleted row whose
// bytes were given back keeps its entry at that place (D000h, C800h at the page end) and holds
// no byte.
void WalkBounds(const RowLocation& row, int64_t& start, int64_t& end)
{
    start = row.start;
    end = static_cast<int64_t>(row.end) - 1;
}

// A deleted row whose bytes were given back: its slot holds no row.
bool HoldsNoRow(const RowLocation& row)
{
    return row.Deleted() && row.Length() == 0;
}

}  // namespace

bool MdbParent::SlotBounds(int slot, int64_t& start, int64_t& end, bool& deleted)
{
    RowLocation row;
    if (LocateSlot(slot, row) != RowRefusal::None || HoldsNoRow(row))
        return false;
    WalkBounds(row, start, end);
    deleted = row.Deleted();
    return true;
}

bool MdbParent::FindRowPlace(int slot, RowPlace& place)
{
    RowLocation row;
    if (LocateSlot(slot, row) != RowRefusal::None || row.MovedAway())
        return false;  // no row here; a moved row is read in its new place
    if (HoldsNoRow(row))
        return false;
    WalkBounds(row, place.start, place.end);
    place.deleted = row.Deleted();
    // The table that the page names as its owner: a page that its table's usage map does not
    // count holds rows left behind. The map is kept for the table asked last, so this costs
    // one look-up per row; reading it may leave another page in the buffer.
    const int32_t owner = ReadI32(m_pPageBuffer.get() + kPageOwnerAt);
    const CUsageMap& map = UsageMapOf(owner);
    place.orphaned = map.IsKnown() && !map.Owns(m_nCurrentPage);
    return true;
}

RowCells MdbParent::GetRow(int slot)
{
    RowCells cells;
    GetRowInto(slot, cells);
    return cells;
}

bool MdbParent::GetRowInto(int slot, RowCells& cells)
{
    RowPlace place;
    if (!FindRowPlace(slot, place)) {
        cells.clear();
        return false;
    }
    if (!CrackRowInto(place.start, place.end, cells))
        return false;
    if (place.deleted)
        cells[0].rowDeleted = 1;
    if (place.orphaned)
        cells[0].rowOrphaned = 1;
    return true;
}

bool MdbParent::CrackRowInto(int64_t start, int64_t end, RowCells& cells)
{
    // A reader that cracks only into new arrays.
    cells = CrackRow(start, end);
    return !cells.empty();
}
