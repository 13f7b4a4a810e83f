// The record view: a click on a tree item, the record loader and the record list's columns
// and lines.

#include <algorithm>
#include <bitset>
#include <string_view>

#include "FrameCore.h"
#include "ListingText.h"

namespace {

// The list shows at most this many table columns.
constexpr int kMaxListColumns = CFrameCore::kMaxRecordColumns;
constexpr int kColumnWidth = 200;
// Lines go to the list in blocks of this many.
constexpr size_t kLinesPerBatch = 4096;
// Row offsets lie below the largest page size.
constexpr int kMaxPageBytes = 4096;

const char16_t* const kStatusHeading = u"Status";

// Empty, one blank and "False" count as blank cells; a line of blank cells only is dropped.
bool IsBlankCell(std::u16string_view text)
{
    return text.empty() || text == u" " || text == u"False";
}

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

private:
    std::bitset<kMaxPageBytes> m_starts;
    std::vector<uint32_t> m_places;
};

std::u16string CountedCaption(const std::u16string& table, size_t lines)
{
    const std::string count = std::to_string(lines);
    return table + u" [" + std::u16string(count.begin(), count.end()) + u"]";
}

}  // namespace

int CFrameCore::CurrentColumnCount() const
{
    // The run's file version and the reader's generation agree: both come from the same
    // reader selection.
    return m_pReader ? m_pReader->TdefColumnCount() : 0;
}

int CFrameCore::OnTreeItemClicked(TreeItem item)
{
    m_clickedItem = item;
    if (IsBusy()) {
        m_ui.TreeSelect(item);
        m_ui.MessageBox(MSG_STOP_RUNNING_FIRST, MsgButtons::Ok, MsgIcon::Information);
        return 0;
    }
    // Without a reader (a reader selection failed after the previous one was retired) the
    // items of the tree point into a file that is no longer read: nothing happens.
    if (!m_pReader)
        return 0;

    m_strCurrentTable = m_ui.TreeGetText(item);
    ShowCaption(m_strCurrentTable);
    m_ui.ShowRecordList(true);
    m_ui.SetQueryText(u"");

    if (m_ui.TreeGetParent(item) == TREE_ROOT)
        return 0;
    const std::optional<TreeNodeData> tag = m_ui.TreeGetTag(item);
    if (!tag)
        return 0;

    m_bStopRequested.store(false);
    ClearRecordList(CurrentColumnCount() + 1);
    SetRunning(1);
    switch (tag->kind) {
    case NodeTable:
        m_nCurrentTablePage = tag->id;
        m_ui.ProgressShow(true);
        SendLogLine(u"Please wait while " + m_strCurrentTable + u" Table is scanning....");
        StartCoreWorker(&CFrameCore::RecordLoadWorker);
        return 1;
    case NodeQuery: {
        auto it = m_queryMap.find(tag->id);
        if (it != m_queryMap.end())
            ShowQuerySql(it->second, tag->id);
        SetRunning(0);
        return 1;
    }
    default:
        SetRunning(0);
        return 0;
    }
}

int CFrameCore::RecordLoadWorker()
{
    const int32_t page = m_nCurrentTablePage;
    if (!m_pReader || page < 0 || static_cast<uint64_t>(page) > m_pReader->m_nPageCount) {
        SetRunning(0);
        m_ui.ProgressShow(false);
        return 1;
    }
    m_pReader->ParseTableDef(page);
    SetupRecordColumns();
    FillRecordRows();
    SetRunning(0);
    m_ui.ProgressShow(false);

    const size_t lines = m_ui.RecordLineCount();
    if (lines > 0)
        ShowCaption(CountedCaption(m_strCurrentTable, lines));
    const std::string count = std::to_string(lines);
    SendLogLine(m_strCurrentTable + u"[" + std::u16string(count.begin(), count.end()) + u"] records found.");
    return 1;
}

void CFrameCore::SetupRecordColumns()
{
    if (!m_pReader)
        return;
    const int n = CurrentColumnCount();
    int i = 0;
    for (; i < n && i < kMaxListColumns && !m_bStopRequested.load(); ++i)
        m_ui.RecordInsertColumn(i, m_pReader->GetColumnName(i), kColumnWidth);
    // Deleted rows, when they are listed, carry their mark in a column after the table's.
    if (m_options.showDeletedRecords == 1 && !m_bStopRequested.load()) {
        m_ui.RecordInsertColumn(i, kStatusHeading, kColumnWidth);
        m_nStatusColumn = i;
    }
}

void CFrameCore::HandOverLines(CRecordLines& batch, size_t& linesShown)
{
    if (batch.Empty())
        return;
    linesShown += batch.LineCount();
    // The next block will be much like this one: give it the room at once.
    const size_t cells = batch.CellTotal() + batch.CellTotal() / 8;
    const size_t text = batch.TextUnits() + batch.TextUnits() / 8;
    m_ui.RecordAppendLines(std::move(batch));
    batch.Clear();
    batch.Reserve(kLinesPerBatch + 1, cells, text);
    ShowLoadingCaption(linesShown);
}

void CFrameCore::ShowLoadingCaption(size_t linesShown)
{
    // The caption counts up while the table loads, one step per block of lines.
    if (!m_strCurrentTable.empty())
        ShowCaption(CountedCaption(m_strCurrentTable, linesShown));
}

void CFrameCore::WalkRecordRows(int32_t table, const RecordRowVisitor& visit)
{
    WalkRecordPlaces(table, [&](RowCells& cells, int32_t page, int, RowStatus status) {
        visit(cells, page, RowStatusText(status));
    });
}

void CFrameCore::WalkRecordPlaces(int32_t table, const RecordPlaceVisitor& visit, const std::function<void()>& firstPageDone)
{
    if (IsRunning() == 0 || !m_pReader)
        return;
    MdbParent& reader = *m_pReader;
    const bool showDeleted = m_options.showDeletedRecords == 1;

    // The row total reads every data page of the table once more; with firstPageDone it is
    // taken after the first page, so that the first lines need not wait for it.
    uint64_t total = 0;
    bool counted = false;
    uint64_t processed = 0;
    auto countRows = [&] {
        total = reader.CountTableRows(table);
        counted = true;
        m_ui.ProgressSetRange(0, static_cast<int64_t>(total) + 1);
        m_ui.ProgressSetPos(static_cast<int64_t>(processed));
    };
    if (!firstPageDone)
        countRows();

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
        if (counted)
            m_ui.ProgressSetPos(static_cast<int64_t>(processed));
        const int rows = reader.m_nPageRows;
        const int32_t page = reader.m_nCurrentPage;
        // A damaged slot table can point many slots at the same bytes; such a row is read
        // once, so the lines of a page are bounded by what the page holds.
        CPageRowPlaces places;
        int repeated = 0;
        for (int i = 0; i < rows; ++i) {
            ++processed;
            if (places.Repeats(reader, i)) {
                ++repeated;
                continue;
            }
            RowCells cells = reader.GetRow(i);
            if (cells.empty())
                continue;
            const bool deleted = cells[0].rowDeleted != 0;
            // A row on a page that the table's usage map does not count: shown as recovered
            // data, hidden with the deleted rows.
            const bool orphaned = cells[0].rowOrphaned != 0;
            if ((deleted || orphaned) && !showDeleted)
                continue;  // the cells go with the array
            visit(cells, page, i, deleted ? RowStatus::Deleted : orphaned ? RowStatus::Orphaned : RowStatus::Live);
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

void CFrameCore::FillRecordRows()
{
    if (!m_pReader)
        return;
    if (m_ui.RecordTakesRowPlaces()) {
        FillRecordPlaces();
        return;
    }
    MdbParent& reader = *m_pReader;
    const bool showDeleted = m_options.showDeletedRecords == 1;

    CRecordLines batch;
    size_t linesShown = m_ui.RecordLineCount();
    WalkRecordRows(m_nCurrentTablePage, [&](RowCells& cells, int32_t page, std::u16string_view status) {
        const int n = CurrentColumnCount();
        batch.BeginLine();
        int blank = 0;
        for (int j = 0; j < n; ++j) {
            const std::u16string text = reader.FormatValue(j, cells, page, FORMAT_DISPLAY);
            // The list has no column for cells beyond its last one.
            if (j < kMaxListColumns)
                batch.AppendCell(text);
            if (IsBlankCell(text))
                ++blank;
            if (static_cast<size_t>(j) < cells.size())
                reader.FreeBuffer(cells[static_cast<size_t>(j)].data);
        }
        if (blank == n) {
            batch.RemoveLastLine();
            return;
        }
        if (showDeleted)
            batch.AppendCell(status);
        if (batch.LineCount() >= kLinesPerBatch)
            HandOverLines(batch, linesShown);
    });
    HandOverLines(batch, linesShown);
}

void CFrameCore::ClearRecordList(int count)
{
    if (count <= 0)
        return;
    m_ui.RecordDeleteAllLines();
    // The deleted-row mark column counts as one of the columns to delete.
    if (m_nStatusColumn >= 0) {
        m_ui.RecordDeleteColumn(m_nStatusColumn);
        m_nStatusColumn = -1;
        --count;
    }
    for (int i = 0; i < count && m_ui.RecordColumnCount() > 0; ++i)
        m_ui.RecordDeleteColumn(0);
}
