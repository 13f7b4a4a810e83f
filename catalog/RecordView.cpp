// The record view: a click on a tree item, the record loader and the record list's columns
// and lines.

#include <algorithm>
#include <string_view>

#include "catalog/FrameCore.h"
#include "catalog/ListingText.h"
#include "catalog/RecordFormatter.h"

namespace {

// The list shows at most this many table columns.
constexpr int kMaxListColumns = CFrameCore::kMaxRecordColumns;
constexpr int kColumnWidth = 200;
// Lines go to the list in blocks of this many.
constexpr size_t kLinesPerBatch = 4096;

std::u16string CountedCaption(const std::u16string& table, size_t lines)
{
    return table + u" [" + DecimalText(lines) + u"]";
}

// What a load that the user stopped had listed: "stopped after N records".
std::u16string StoppedCount(size_t lines)
{
    return u"stopped after " + DecimalText(lines) + (lines == 1 ? u" record" : u" records");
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
        LogTableLoadStart(m_strCurrentTable);
        StartCoreWorker(&CFrameCore::RecordLoadWorker);
        return 1;
    case NodeQuery: {
        auto it = m_result.queryDefinitions.find(tag->id);
        if (it != m_result.queryDefinitions.end())
            ShowQuerySql(it->second, tag->id);
        SetRunning(0);
        return 1;
    }
    case NodeObject: {
        SetRunning(0);
        return ShowObjectSource(*tag);
    }
    default:
        SetRunning(0);
        return 0;
    }
}

int CFrameCore::RecordLoadWorker()
{
    const bool includeDeleted = m_options.showDeletedRecords == 1;
    TableLoad load;
    load.page = m_nCurrentTablePage;
    load.includeDeleted = includeDeleted;
    load.name = m_strCurrentTable;
    load.begin = [&](const TableColumns& columns) { return SetupRecordColumns(columns); };
    // The record list takes the rows itself (as texts or as places) through the walk below.
    if (LoadRecordList(load) < 0) {
        SetRunning(0);
        m_ui.ProgressShow(false);
        return 1;
    }
    SetRunning(0);
    m_ui.ProgressShow(false);

    const size_t lines = m_ui.RecordLineCount();
    // A stopped load holds only part of the table: its caption and log line say so rather
    // than give the count as the table's.
    if (m_bWalkStopped) {
        ShowCaption(m_strCurrentTable + u" [" + StoppedCount(lines) + u"]");
        SendLogLine(m_strCurrentTable + u"[" + StoppedCount(lines) + u"].");
        return 1;
    }
    if (lines > 0)
        ShowCaption(CountedCaption(m_strCurrentTable, lines));
    LogRecordsFound(m_strCurrentTable, lines);
    return 1;
}

void CFrameCore::LogTableLoadStart(const std::u16string& name)
{
    SendLogLine(u"Please wait while " + name + u" Table is scanning....");
}

void CFrameCore::LogRecordsFound(const std::u16string& name, uint64_t count)
{
    SendLogLine(name + u"[" + DecimalText(count) + u"] records found.");
}

void CFrameCore::RestoreCurrentTable(int32_t page)
{
    m_nCurrentTablePage = page;
    if (m_pReader && page > 0 && static_cast<uint64_t>(page) <= m_pReader->m_nPageCount)
        m_pReader->ParseTableDef(page);
}

bool CFrameCore::SetupRecordColumns(const TableColumns& columns)
{
    int i = 0;
    for (; i < columns.tableColumns && !m_bStopRequested.load(); ++i)
        m_ui.RecordInsertColumn(i, columns.headings[static_cast<size_t>(i)], kColumnWidth);
    // Deleted rows, when they are listed, carry their mark in a column after the table's.
    if (columns.statusColumn && !m_bStopRequested.load()) {
        m_ui.RecordInsertColumn(i, columns.headings.back(), kColumnWidth);
        m_nStatusColumn = i;
    }
    return true;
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

int64_t CFrameCore::LoadRecordList(TableLoad& load)
{
    if (!m_pReader)
        return -1;
    if (m_ui.RecordTakesRowPlaces())
        return LoadRecordPlaces(load);
    MdbParent& reader = *m_pReader;
    CRecordLines batch;
    size_t linesShown = m_ui.RecordLineCount();
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus status) {
        // A row of blank cells takes no line.
        if (!AppendRowLine(reader, cells, page, RowStatusText(status), load.includeDeleted, batch))
            return RowVerdict::Skipped;
        if (batch.LineCount() >= kLinesPerBatch)
            HandOverLines(batch, linesShown);
        return RowVerdict::Listed;
    };
    const int64_t listed = LoadTable(load);
    HandOverLines(batch, linesShown);
    return listed;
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
