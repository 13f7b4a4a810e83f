// Loading one table: its definition, then the walk over its rows as the record list takes
// them, page by page and slot by slot, with the progress bar and the status of each row.

#include <algorithm>
#include <bitset>

#include "catalog/FrameCore.h"
#include "catalog/ListingText.h"
#include "catalog/RecordRows.h"
#include "catalog/RowFitFilter.h"

namespace {

const char16_t* const kStatusHeading = u"Status";

// Row offsets lie below the largest page size.
constexpr int kMaxPageBytes = static_cast<int>(kMaxPageSize);

// The places (first and last byte) of the rows read from one data page.
class CPageRowPlaces {
public:
    // True when the row of `slot` lies at the place of a row read before from this page.
    bool Repeats(MdbParent& reader, int slot)
    {
        int64_t start = 0;
        int64_t end = 0;
        bool deleted = false;
        if (!reader.SlotBounds(slot, start, end, deleted) || start < 0 || start >= kMaxPageBytes)
            return false;
        const uint32_t place = static_cast<uint32_t>(start) << 16 | static_cast<uint16_t>(end);
        if (m_starts.test(static_cast<size_t>(start))) {
            // Rare on sound pages (a deleted row may share its start with another row).
            if (std::find(m_places.begin(), m_places.end(), place) != m_places.end())
                return true;
        }
        m_starts.set(static_cast<size_t>(start));
        m_places.push_back(place);
        return false;
    }

    void Clear()
    {
        m_starts.reset();
        m_places.clear();
    }

private:
    std::bitset<kMaxPageBytes> m_starts;
    std::vector<uint32_t> m_places;
};

}  // namespace

int64_t CFrameCore::LoadTable(const TableLoad& load)
{
    m_bWalkStopped = false;
    if (!m_pReader || load.page < 0 || static_cast<uint64_t>(load.page) > m_pReader->m_nPageCount)
        return -1;
    MdbParent& reader = *m_pReader;
    TableColumns columns;
    columns.definitionRead = reader.ParseTableDef(load.page);
    m_nCurrentTablePage = load.page;
    if (load.adjustDefinition)
        load.adjustDefinition();
    columns.columnCount = CurrentColumnCount();
    columns.tableColumns = std::clamp(columns.columnCount, 0, kMaxRecordColumns);
    for (int i = 0; i < columns.tableColumns; ++i)
        columns.headings.push_back(reader.GetColumnName(i));
    for (size_t c = 0; c < static_cast<size_t>(columns.tableColumns) && c < reader.Columns().size(); ++c)
        columns.types.push_back(reader.Columns()[c].TypeCode());
    columns.statusColumn = load.includeDeleted;
    if (columns.statusColumn)
        columns.headings.push_back(kStatusHeading);
    if (load.begin && !load.begin(columns))
        return 0;

    int64_t listed = 0;
    bool stopped = false;
    const auto take = [&](RowVerdict verdict) {
        if (verdict == RowVerdict::Listed)
            ++listed;
        stopped = verdict == RowVerdict::Stop;
        return !stopped;
    };
    const auto statusOf = [](bool deleted, bool orphaned) {
        return deleted ? RowStatus::Deleted : orphaned ? RowStatus::Orphaned : RowStatus::Live;
    };
    // Rows that the database does not count as the table's live rows are listed only when
    // they have the shape of the table's rows.
    CRowFitFilter filter(reader, load.page);
    if (load.place) {
        WalkTableSlots(load.page, [&](int slot, int32_t page) {
            RowPlace place;
            if (!reader.FindRowPlace(slot, place) ||
                !filter.Admit(page, slot, place.deleted, place.orphaned, load.includeDeleted))
                return true;
            return take(load.place(place, page, slot, statusOf(place.deleted, place.orphaned)));
        }, load.firstPageDone);
    } else if (load.cells) {
        // One array of cells for every row: its cells keep their blocks from row to row.
        RowCells cells;
        WalkTableSlots(load.page, [&](int slot, int32_t page) {
            if (!reader.GetRowInto(slot, cells))
                return true;
            const bool deleted = cells[0].rowDeleted != 0;
            bool orphaned = cells[0].rowOrphaned != 0;
            if (!filter.Admit(page, slot, deleted, orphaned, load.includeDeleted))
                return true;
            cells[0].rowOrphaned = orphaned ? 1 : 0;
            return take(load.cells(cells, page, slot, statusOf(deleted, orphaned)));
        }, load.firstPageDone);
    }
    if (!load.name.empty()) {
        if (const std::u16string line = filter.LogLine(load.name); !line.empty())
            SendLogLine(line);
    }
    return listed;
}

void CFrameCore::WalkTableSlots(int32_t table, const std::function<bool(int slot, int32_t page)>& visitSlot,
                                const std::function<void()>& firstPageDone)
{
    m_bWalkStopped = false;
    if (IsRunning() == 0 || !m_pReader) {
        m_bWalkStopped = m_bStopRequested.load();
        return;
    }
    MdbParent& reader = *m_pReader;

    // The row total reads every data page of the table once more; with firstPageDone it is
    // taken after the first page, so that the first lines need not wait for it.
    uint64_t total = 0;
    bool counted = false;
    uint64_t processed = 0;
    // The bar moves in steps of about a thousandth of the table: a position per data page
    // would wake the window's thread hundreds of thousands of times on a big table.
    uint64_t positionStep = 1;
    uint64_t nextPosition = 0;
    auto countRows = [&] {
        total = reader.CountTableRows(table);
        positionStep = std::max<uint64_t>(1, total / 1024);
        counted = true;
        m_ui.ProgressSetRange(0, static_cast<int64_t>(total) + 1);
        m_ui.ProgressSetPos(static_cast<int64_t>(processed));
    };
    if (!firstPageDone)
        countRows();

    CPageRowPlaces places;
    bool visiting = true;
    for (int64_t b = 1; visiting; ++b) {
        if (IsRunning() != 1) {
            m_bWalkStopped = true;
            break;
        }
        if (!counted && b > 1) {
            firstPageDone();
            // The count walks the table's pages itself; the walk then goes on after the page
            // it was at.
            const int32_t at = reader.m_nCurrentPage;
            countRows();
            reader.m_nCurrentPage = at;
        }
        if (!reader.GotoTablePage(table, b)) {
            // The search for the next page gives up on a stop request too.
            m_bWalkStopped = m_bStopRequested.load();
            break;
        }
        if (counted && processed >= nextPosition) {
            m_ui.ProgressSetPos(static_cast<int64_t>(processed));
            nextPosition = processed + positionStep;
        }
        const int rows = reader.m_nPageRows;
        const int32_t page = reader.m_nCurrentPage;
        // A damaged slot table can point many slots at the same bytes; such a row is read
        // once, so the lines of a page are bounded by what the page holds.
        places.Clear();
        int repeated = 0;
        for (int i = 0; i < rows; ++i) {
            ++processed;
            if (places.Repeats(reader, i)) {
                ++repeated;
                continue;
            }
            if (!visitSlot(i, page)) {
                visiting = false;
                break;
            }
        }
        if (repeated > 0)
            SendLogLine(u"Page " + DecimalText(page) + u": " + DecimalText(repeated) +
                        u" row slots point at a row already read; the row is listed once.");
    }
    if (!counted) {
        if (firstPageDone)
            firstPageDone();
        countRows();
    }
    m_ui.ProgressSetPos(static_cast<int64_t>(total) + 1);
}
