/*
 * Keeps the grid's sort and filter state, applies it to the record model as a line order, and
 * searches shown cells for the find bar. SortBy and SetFilter compute a sorted list or a match
 * mask through Run. Run works inline for small tables and otherwise on the core's worker, then
 * commits the result on the object's thread and calls ApplyOrder. ApplyOrder hands the model the
 * combined order and restores the selection, the current cell and the scroll position by stored
 * line, since a row shows a different record once the order changes. The current cell is
 * remembered by stored line whenever it moves outside ApplyOrder.
 */
#include "app/GridBrowser.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "catalog/FrameCore.h"

namespace {

// Selected cells kept across an order change: at most this many lines of them.
constexpr size_t kKeptSelectionLines = 1'000'000;

// One kept selection row: its record's stored line, plus the first and last column of its range.
struct KeptCells {
    size_t line;  // stored line
    int left;
    int right;
};

}  // namespace

CGridBrowser::CGridBrowser(CRecordGrid* grid, CFrameCore* core, QObject* parent)
    : QObject(parent), m_pGrid(grid), m_pCore(core)
{
    QHeaderView* heading = grid->horizontalHeader();
    heading->setSectionsClickable(true);
    heading->setSortIndicatorShown(false);
    connect(heading, &QHeaderView::sectionClicked, this, &CGridBrowser::OnHeadingClicked);
    // Current-cell moves made by ApplyOrder are skipped, so the remembered record stays the one
    // from before the reorder.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_bApplying)
            RememberCurrent();
    });
    // A table loaded anew, or its lines deleted: the order of the last one is gone.
    connect(grid->RecordModel(), &CRecordModel::LineCountChanged, this, [this] {
        // A stored line count of zero drops the sort and filter, but not when the count change
        // comes from inside ApplyOrder.
        if (m_pGrid->RecordModel()->StoredLineCount() == 0 && !m_bApplying)
            Reset();
    });
}

void CGridBrowser::Reset()
{
    m_nSortColumn = -1;
    m_direction = Direction::Stored;
    m_sorted.clear();
    // shrink_to_fit gives back the memory of a large order list and match list.
    m_sorted.shrink_to_fit();
    m_strFilter.clear();
    m_nFilterColumn = -1;
    m_matches.clear();
    m_matches.shrink_to_fit();
    // SIZE_MAX means that no current record is remembered.
    m_nCurrentLine = SIZE_MAX;
    m_nCurrentColumn = 0;
    ShowHeadingMark();
}

void CGridBrowser::RememberCurrent()
{
    const QModelIndex current = m_pGrid->currentIndex();
    if (!current.isValid())
        return;
    const CRecordModel* model = m_pGrid->RecordModel();
    const size_t line = model->WindowFirst() + static_cast<size_t>(current.row());
    if (line >= model->LineCount())
        return;
    m_nCurrentLine = model->StoredLine(line);
    m_nCurrentColumn = current.column();
}

void CGridBrowser::ShowHeadingMark()
{
    QHeaderView* heading = m_pGrid->horizontalHeader();
    if (m_direction == Direction::Stored || m_nSortColumn < 0) {
        heading->setSortIndicatorShown(false);
        return;
    }
    heading->setSortIndicatorShown(true);
    heading->setSortIndicator(m_nSortColumn, m_direction == Direction::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CGridBrowser::OnHeadingClicked(int column)
{
    Direction next = Direction::Ascending;
    // Clicking the same heading cycles Ascending, Descending, Stored; clicking another heading
    // starts at Ascending.
    if (column == m_nSortColumn)
        next = m_direction == Direction::Ascending ? Direction::Descending
               : m_direction == Direction::Descending ? Direction::Stored
                                                      : Direction::Ascending;
    if (!SortBy(column, next))
        ShowHeadingMark();  // the header view turned its mark on its own
}

bool CGridBrowser::SortBy(int column, Direction direction)
{
    CRecordModel* model = m_pGrid->RecordModel();
    if (column < 0 || column >= model->columnCount())
        return false;
    // Going back to stored order needs no worker. It is still refused while work runs, like the
    // other changes, because the model's order is replaced.
    if (direction == Direction::Stored) {
        if (m_bWorking || (m_pCore != nullptr && m_pCore->IsBusy()))
            return false;
        m_nSortColumn = -1;
        m_direction = Direction::Stored;
        m_sorted.clear();
        m_sorted.shrink_to_fit();
        ApplyOrder();
        return true;
    }
    // The column's type picks the sort kind passed to SortedLines.
    const SortKind kind = SortKindOf(model->ColumnType(column));
    const bool descending = direction == Direction::Descending;
    // The result lives in a shared block so the compute step, possibly on the worker, can hand it
    // to the done step on this thread.
    auto result = std::make_shared<std::vector<uint32_t>>();
    return Run(
        [=](CStoredLineReader& reader, const OrderProgress& progress) {
            std::optional<std::vector<uint32_t>> sorted = SortedLines(reader, column, kind, descending, progress);
            if (!sorted)
                return false;
            *result = std::move(*sorted);
            return true;
        },
        [=, this] {
            m_nSortColumn = column;
            m_direction = direction;
            m_sorted = std::move(*result);
            ApplyOrder();
        });
}

bool CGridBrowser::SetFilter(const QString& text, int column)
{
    // An empty text clears the filter at once, with the same busy check as Run; the order is
    // reapplied only if a filter was set.
    if (text.isEmpty()) {
        if (m_bWorking || (m_pCore != nullptr && m_pCore->IsBusy()))
            return false;
        const bool was = Filtered();
        m_strFilter.clear();
        m_nFilterColumn = -1;
        m_matches.clear();
        m_matches.shrink_to_fit();
        if (was)
            ApplyOrder();
        return true;
    }
    auto result = std::make_shared<std::vector<bool>>();
    return Run(
        [=](CStoredLineReader& reader, const OrderProgress& progress) {
            std::optional<std::vector<bool>> matches = MatchingLines(reader, text, column, progress);
            if (!matches)
                return false;
            *result = std::move(*matches);
            return true;
        },
        [=, this] {
            // Filter and sort are kept side by side, and ApplyOrder combines both.
            m_strFilter = text;
            m_nFilterColumn = column;
            m_matches = std::move(*result);
            ApplyOrder();
        });
}

bool CGridBrowser::Run(Compute compute, std::function<void()> done)
{
    if (m_bWorking || (m_pCore != nullptr && m_pCore->IsBusy()))
        return false;
    CRecordModel* model = m_pGrid->RecordModel();
    auto reader = std::make_shared<CStoredLineReader>(*model);
    // Without a core, or with fewer than m_nWorkerThreshold lines, compute runs here with no
    // progress callback. Run then returns true even if compute returns false.
    if (m_pCore == nullptr || reader->LineCount() < m_nWorkerThreshold) {
        if (compute(*reader, {}))
            done();
        return true;
    }
    // The worker reads the lines through its own formatters; the model takes no line meanwhile,
    // as no load can start while the running flag is set.
    CFrameCore* core = m_pCore;
    IFrameUi& ui = core->Ui();
    m_bWorking = true;
    core->ClearStopRequest();
    core->SetRunning(1);
    ui.ProgressShow(true);
    // Progress runs over lines, from 0 to the line count.
    ui.ProgressSetRange(0, static_cast<int64_t>(reader->LineCount()));
    ui.ProgressSetPos(0);
    core->StartWorkerTask([this, core, &ui, reader, compute = std::move(compute), done = std::move(done)] {
        const bool finished = compute(*reader, [core, &ui](size_t doneLines, size_t) {
            ui.ProgressSetPos(static_cast<int64_t>(doneLines));
            // Returning false tells compute to stop, once the running flag is cleared or a stop is
            // requested.
            return core->IsRunning() != 0 && !core->IsStopRequested();
        });
        core->SetRunning(0);
        ui.ProgressShow(false);
        // BlockingQueuedConnection makes the worker wait until the closure has run on this
        // object's thread. So m_bWorking and the results change only there, and done, captured by
        // reference, is still alive while it runs.
        QMetaObject::invokeMethod(
            this,
            [this, finished, &done] {
                m_bWorking = false;
                if (finished)
                    done();
            },
            Qt::BlockingQueuedConnection);
    });
    return true;
}

void CGridBrowser::ApplyOrder()
{
    CRecordModel* model = m_pGrid->RecordModel();
    QItemSelectionModel* selection = m_pGrid->selectionModel();
    // Guards the current-cell and line-count handlers while the model's order is replaced.
    m_bApplying = true;

    // The selection as stored lines with their columns, and the current cell's record.
    const bool wholeTable = m_pGrid->WholeTableSelected();
    // Selected rows are saved as stored lines before the order changes, since the same row then
    // shows another record. At most kKeptSelectionLines rows are kept in total across all ranges.
    std::vector<KeptCells> kept;
    if (!wholeTable) {
        for (const QItemSelectionRange& range : selection->selection()) {
            for (int row = range.top(); row <= range.bottom() && kept.size() < kKeptSelectionLines; ++row) {
                const size_t line = model->WindowFirst() + static_cast<size_t>(row);
                if (line < model->LineCount())
                    kept.push_back({model->StoredLine(line), range.left(), range.right()});
            }
        }
    }
    const size_t currentLine = m_nCurrentLine;
    const int currentColumn = m_nCurrentColumn;

    // With no sort and no filter, the model goes back to stored order.
    if (m_sorted.empty() && m_matches.empty())
        model->ClearLineOrder();
    else
        model->SetLineOrder(ShownOrder(model->StoredLineCount(), m_sorted, m_matches));

    // Where the kept records are shown now.
    std::unordered_map<size_t, size_t> shownAt;
    for (const KeptCells& cells : kept)
        shownAt.emplace(cells.line, SIZE_MAX);
    if (currentLine != SIZE_MAX)
        shownAt.emplace(currentLine, SIZE_MAX);
    if (!shownAt.empty()) {
        // One pass over the shown lines finds each kept record's new position. Records hidden by
        // the filter keep SIZE_MAX and are dropped.
        for (size_t line = 0; line < model->LineCount(); ++line)
            if (const auto it = shownAt.find(model->StoredLine(line)); it != shownAt.end())
                it->second = line;
    }

    const size_t currentShown = currentLine == SIZE_MAX ? SIZE_MAX : shownAt[currentLine];
    const size_t page = static_cast<size_t>(std::max(1, m_pGrid->verticalScrollBar()->pageStep()));
    if (currentShown != SIZE_MAX)
        m_pGrid->ScrollToLine(currentShown - std::min(currentShown, page / 2));
    else
        m_pGrid->ScrollToLine(0);

    const size_t first = model->WindowFirst();
    const size_t rows = static_cast<size_t>(model->rowCount());
    // Written as shown - first < rows so the bound cannot overflow; only rows inside the model's
    // window can be selected.
    const auto inWindow = [&](size_t shown) { return shown != SIZE_MAX && shown >= first && shown - first < rows; };
    if (wholeTable) {
        m_pGrid->selectAll();
    } else {
        QItemSelection restored;
        for (const KeptCells& cells : kept) {
            const size_t shown = shownAt[cells.line];
            if (!inWindow(shown))
                continue;
            const int row = static_cast<int>(shown - first);
            restored.select(model->index(row, cells.left), model->index(row, cells.right));
        }
        selection->select(restored, QItemSelectionModel::Select);
    }
    if (inWindow(currentShown)) {
        const QModelIndex index = model->index(static_cast<int>(currentShown - first), currentColumn);
        // NoUpdate moves the current cell without touching the restored selection.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    m_bApplying = false;
    ShowHeadingMark();
    emit OrderChanged();
}

bool CGridBrowser::FindNext(const QString& text, bool backwards)
{
    m_bWrapped = false;
    CRecordModel* model = m_pGrid->RecordModel();
    const size_t lines = model->LineCount();
    const int columns = model->columnCount();
    if (text.isEmpty() || lines == 0 || columns <= 0)
        return false;
    const QModelIndex current = m_pGrid->currentIndex();
    // The cell to start after; without a current cell, the search starts at the first (last) cell.
    size_t line = backwards ? 0 : lines - 1;
    int column = backwards ? 0 : columns - 1;
    if (current.isValid()) {
        line = model->WindowFirst() + static_cast<size_t>(current.row());
        column = current.column();
    }
    const bool startsAtEdge = !current.isValid();
    const uint64_t cells = static_cast<uint64_t>(lines) * static_cast<uint64_t>(columns);
    for (uint64_t step = 0; step < cells; ++step) {
        if (!backwards) {
            if (++column == columns) {
                column = 0;
                if (++line == lines) {
                    line = 0;
                    m_bWrapped = !startsAtEdge;
                }
            }
        } else {
            if (column-- == 0) {
                column = columns - 1;
                if (line-- == 0) {
                    line = lines - 1;
                    m_bWrapped = !startsAtEdge;
                }
            }
        }
        const std::u16string_view cell = model->Cell(line, column);
        // The match is a case-insensitive substring test on the shown line's cell.
        if (!QStringView(cell.data(), static_cast<qsizetype>(cell.size())).contains(text, Qt::CaseInsensitive))
            continue;
        const size_t page = static_cast<size_t>(std::max(1, m_pGrid->verticalScrollBar()->pageStep()));
        // Scrolls only when the hit lies outside the page shown from TopLine, then places it half
        // a page down as ApplyOrder does.
        if (line < m_pGrid->TopLine() || line >= m_pGrid->TopLine() + page)
            m_pGrid->ScrollToLine(line - std::min(line, page / 2));
        const QModelIndex found = model->index(static_cast<int>(line - model->WindowFirst()), column);
        m_pGrid->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
        m_pGrid->scrollTo(found);
        if (m_bWrapped)
            emit Note(backwards ? QStringLiteral("Find passed the first line and went on from the last.")
                                : QStringLiteral("Find passed the last line and went on from the first."));
        return true;
    }
    // No cell matched, so no wrap is reported.
    m_bWrapped = false;
    emit Note(QStringLiteral("No cell holds \"%1\".").arg(text));
    return false;
}
