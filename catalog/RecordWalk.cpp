// The walk over the rows of one table as the record list takes them: page by page, slot by
// slot, with the progress bar and the status text of each row.

#include <algorithm>
#include <bitset>

#include "FrameCore.h"
#include "ListingText.h"
#include "RecordRows.h"

namespace {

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

void CFrameCore::WalkTableSlots(int32_t table, const std::function<void(int slot, int32_t page)>& visitSlot,
                                const std::function<void()>& firstPageDone)
{
    if (IsRunning() == 0 || !m_pReader)
        return;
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
    for (int64_t b = 1; IsRunning() == 1; ++b) {
        if (!counted && b > 1) {
            firstPageDone();
            // The count walks the table's pages itself; the walk then goes on after the page
            // it was at.
            const int32_t at = reader.m_nCurrentPage;
            countRows();
            reader.m_nCurrentPage = at;
        }
        if (!reader.GotoTablePage(table, b))
            break;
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
            visitSlot(i, page);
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

void CFrameCore::WalkRecordRows(int32_t table, const RecordRowVisitor& visit)
{
    WalkRecordPlaces(table, [&](RowCells& cells, int32_t page, int, RowStatus status) {
        visit(cells, page, RowStatusText(status));
    });
}

void CFrameCore::WalkRecordPlaces(int32_t table, const RecordPlaceVisitor& visit, const std::function<void()>& firstPageDone)
{
    const bool showDeleted = m_options.showDeletedRecords == 1;
    auto visitSlot = [&](int slot, int32_t page) {
        RowCells cells = m_pReader->GetRow(slot);
        if (cells.empty())
            return;
        const bool deleted = cells[0].rowDeleted != 0;
        // A row on a page that the table's usage map does not count: shown as recovered
        // data, hidden with the deleted rows.
        const bool orphaned = cells[0].rowOrphaned != 0;
        if ((deleted || orphaned) && !showDeleted)
            return;  // the cells go with the array
        visit(cells, page, slot, deleted ? RowStatus::Deleted : orphaned ? RowStatus::Orphaned : RowStatus::Live);
    };
    WalkTableSlots(table, visitSlot, firstPageDone);
}

void CFrameCore::WalkRowPlaces(int32_t table, const RowPlaceVisitor& visit)
{
    const bool showDeleted = m_options.showDeletedRecords == 1;
    WalkTableSlots(table, [&](int slot, int32_t page) {
        RowPlace place;
        if (!m_pReader->FindRowPlace(slot, place))
            return;
        if ((place.deleted || place.orphaned) && !showDeleted)
            return;
        const RowStatus status = place.deleted ? RowStatus::Deleted : place.orphaned ? RowStatus::Orphaned : RowStatus::Live;
        visit(place, page, RowStatusText(status));
    });
}
