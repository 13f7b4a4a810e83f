#include "app/RecordGrid.h"

#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <vector>

#include "app/RecordModel.h"

namespace {

// A selected block of the grid in table lines, so that it can follow its lines when the window
// moves.
struct LineRange {
    size_t top;
    size_t bottom;
    int left;
    int right;
};

}  // namespace

CRecordGrid::CRecordGrid(CRecordModel* model, QWidget* parent)
    : QTableView(parent), m_pModel(model), m_pLineBar(new QScrollBar(Qt::Vertical, this))
{
    setModel(model);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // the view's bar counts rows
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pLineBar->setObjectName(QStringLiteral("recordLineBar"));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CRecordGrid::OnViewScrolled);
    connect(model, &CRecordModel::LineCountChanged, this, &CRecordGrid::SyncLineBar);
    connect(model, &QAbstractItemModel::modelReset, this, &CRecordGrid::SyncLineBar);
    connect(m_pLineBar, &QScrollBar::valueChanged, this, &CRecordGrid::OnLineBarMoved);
    SyncLineBar();
}

size_t CRecordGrid::TopLine() const
{
    return m_pModel->WindowFirst() + static_cast<size_t>(std::max(0, verticalScrollBar()->value()));
}

void CRecordGrid::ScrollToLine(size_t line)
{
    const size_t first = m_pModel->WindowFirst();
    const size_t rows = static_cast<size_t>(m_pModel->rowCount());
    const size_t page = static_cast<size_t>(std::max(1, verticalScrollBar()->pageStep()));
    if (line >= first && line - first + std::min(page, rows) <= rows) {
        verticalScrollBar()->setValue(static_cast<int>(line - first));  // moves the window if near an edge
        SyncLineBar();
        return;
    }
    CenterWindowOn(line);
}

bool CRecordGrid::WholeTableSelected() const
{
    if (!m_bWholeTable || selectionModel() == nullptr || m_pModel->rowCount() == 0)
        return false;
    const QItemSelection ranges = selectionModel()->selection();
    return ranges.size() == 1 && ranges.first().top() == 0 && ranges.first().bottom() == m_pModel->rowCount() - 1;
}

void CRecordGrid::selectAll()
{
    QTableView::selectAll();
    m_bWholeTable = true;
}

QModelIndex CRecordGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Home and Ctrl+End go to the first and the last cell of the table, not of the window;
    // without a current line, a key goes to the table's first line.
    const bool tableEdge = (modifiers & Qt::ControlModifier) != 0 && (cursorAction == MoveHome || cursorAction == MoveEnd);
    if (tableEdge && m_pModel->LineCount() > 0 && m_pModel->columnCount() > 0) {
        const bool end = cursorAction == MoveEnd;
        CenterWindowOn(end ? m_pModel->LineCount() - 1 : 0);
        return m_pModel->index(end ? m_pModel->rowCount() - 1 : 0, end ? m_pModel->columnCount() - 1 : 0);
    }
    if (!currentIndex().isValid())
        CenterWindowOn(0);
    return QTableView::moveCursor(cursorAction, modifiers);
}

void CRecordGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (!m_bMovingWindow)
        m_bWholeTable = false;
}

void CRecordGrid::updateGeometries()
{
    QTableView::updateGeometries();  // sets the range and page of the view's own bar
    SyncLineBar();
}

void CRecordGrid::CenterWindowOn(size_t top)
{
    const size_t rows = static_cast<size_t>(m_pModel->rowCount());
    const size_t page = std::min(rows, static_cast<size_t>(std::max(1, verticalScrollBar()->pageStep())));
    const size_t oldFirst = m_pModel->WindowFirst();
    const size_t first = top - std::min(top, (rows - page) / 2);

    // The selection is kept as ranges of lines and put back over the moved window; the current
    // index follows its line through the model.
    QItemSelectionModel* selection = selectionModel();
    std::vector<LineRange> kept;
    const bool wholeTable = m_bWholeTable;
    m_bMovingWindow = true;
    if (selection != nullptr && selection->hasSelection()) {
        for (const QItemSelectionRange& range : selection->selection())
            kept.push_back({oldFirst + static_cast<size_t>(range.top()), oldFirst + static_cast<size_t>(range.bottom()),
                            range.left(), range.right()});
        selection->clearSelection();
    }
    m_pModel->MoveWindow(first);
    const size_t newFirst = m_pModel->WindowFirst();
    const size_t newRows = static_cast<size_t>(m_pModel->rowCount());
    if (selection != nullptr && !kept.empty() && newRows > 0) {
        QItemSelection moved;
        if (wholeTable) {
            moved.select(m_pModel->index(0, 0), m_pModel->index(static_cast<int>(newRows - 1), m_pModel->columnCount() - 1));
        } else {
            for (const LineRange& range : kept) {
                if (range.bottom < newFirst || range.top >= newFirst + newRows)
                    continue;
                const size_t from = std::max(range.top, newFirst) - newFirst;
                const size_t to = std::min(range.bottom, newFirst + newRows - 1) - newFirst;
                moved.select(m_pModel->index(static_cast<int>(from), range.left),
                             m_pModel->index(static_cast<int>(to), range.right));
            }
        }
        selection->select(moved, QItemSelectionModel::Select);
    }
    verticalScrollBar()->setValue(static_cast<int>(std::min(top - std::min(top, newFirst), newRows)));
    m_bMovingWindow = false;
    m_bWholeTable = wholeTable;
    SyncLineBar();
}

void CRecordGrid::SyncLineBar()
{
    const QScrollBar* own = verticalScrollBar();
    const size_t lines = m_pModel->LineCount();
    const size_t rows = static_cast<size_t>(m_pModel->rowCount());
    // The view's bar ends where the window's last rows fill the page; the lines outside the
    // window lengthen it by their number.
    const size_t maximum = static_cast<size_t>(std::max(0, own->maximum())) + (lines - std::min(lines, rows));
    m_bSyncing = true;
    m_pLineBar->setRange(0, static_cast<int>(std::min<size_t>(maximum, INT_MAX)));
    m_pLineBar->setPageStep(own->pageStep());
    m_pLineBar->setSingleStep(own->singleStep());
    m_pLineBar->setValue(static_cast<int>(std::min<size_t>(TopLine(), INT_MAX)));
    m_bSyncing = false;
}

void CRecordGrid::OnViewScrolled(int value)
{
    if (m_bMovingWindow)
        return;
    // A mouse drag that selects keeps its start as a point of the window: the window stays
    // until the button is released, so the drag cannot go past the window's edge.
    if (state() == DragSelectingState) {
        SyncLineBar();
        return;
    }
    const size_t rows = static_cast<size_t>(m_pModel->rowCount());
    const size_t first = m_pModel->WindowFirst();
    const size_t page = static_cast<size_t>(std::max(1, verticalScrollBar()->pageStep()));
    // The window moves before the view reaches its edge: by then a page or an eighth of the
    // window, whichever is more, still lies ahead.
    const size_t margin = std::max(rows / 8, page);
    const size_t top = static_cast<size_t>(std::max(0, value));
    const bool nearStart = first > 0 && top < margin;
    const bool nearEnd = first + rows < m_pModel->LineCount() && top + page + margin > rows;
    if (nearStart || nearEnd)
        CenterWindowOn(first + top);
    else
        SyncLineBar();
}

void CRecordGrid::OnLineBarMoved(int value)
{
    if (!m_bSyncing)
        ScrollToLine(static_cast<size_t>(std::max(0, value)));
}
