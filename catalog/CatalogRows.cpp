// Reading the rows of the system catalogs (objects, queries, relationships): the walk over a
// catalog table's data pages, the text of one column of a row, and the tree items that the
// listings insert.

#include "catalog/FrameCore.h"

void CFrameCore::WalkCatalogRows(int32_t table, int64_t firstOrdinal, bool pollStopPerSlot,
                                 const std::function<bool()>& beginPage, const std::function<void(int)>& visitSlot)
{
    MdbParent& reader = *m_pReader;
    for (int64_t ordinal = firstOrdinal; !m_bStopRequested; ++ordinal) {
        if (!reader.GotoTablePage(table, ordinal))
            break;
        if (reader.m_nCurrentPage < 0 || static_cast<uint64_t>(reader.m_nCurrentPage) > reader.m_nPageCount)
            break;
        // The page's own slot count: the column look-ups of beginPage parse the table again,
        // which leaves the table's row count in m_nPageRows, and that count (live rows only)
        // would skip the last slots of a page that holds deleted rows, or visit slots that a
        // page does not have.
        const int slots = reader.m_nPageRows;
        if (!beginPage())
            break;
        for (int slot = 0; slot < slots; ++slot) {
            if (pollStopPerSlot && m_bStopRequested)
                break;
            visitSlot(slot);
        }
    }
}

std::u16string CFrameCore::CatalogCellText(int column, RowCells& cells)
{
    if (column < 0 || static_cast<size_t>(column) >= cells.size())
        return {};
    return m_pReader->FormatValue(column, cells, m_pReader->m_nCurrentPage, FORMAT_DISPLAY);
}

bool CFrameCore::IsLiveRow(const RowCells& cells)
{
    return !cells.empty() && cells[0].rowDeleted == 0 && cells[0].rowOrphaned == 0;
}

void CFrameCore::ReleaseRow(RowCells& cells)
{
    for (RowCell& cell : cells)
        m_pReader->FreeBuffer(cell.data);
    cells.clear();
}

int32_t CFrameCore::CheckTableDefinitionPage(int32_t id)
{
    MdbParent& reader = *m_pReader;
    const bool definition = reader.IsTableDefinitionPage(id);
    reader.ReadPage(reader.m_nCurrentPage);
    return definition ? id : -1;
}
