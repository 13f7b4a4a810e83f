#pragma once
// Browsing the record grid's table: the sort by a heading (a click sorts ascending, a second
// descending, a third restores the stored order), the filter that keeps the lines holding a
// text, and finding the next cell that holds a text. Sorts and filters of big tables run on
// the frame's worker with the progress bar and Stop; the grid stays usable meanwhile. A new
// order keeps the current line and the selected cells on their records, wherever the window
// of the grid has to move for them.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/LineOrder.h"

class CFrameCore;
class CRecordGrid;

class CGridBrowser : public QObject {
    Q_OBJECT
public:
    // `core` may be null: every order is then computed at once on this thread.
    CGridBrowser(CRecordGrid* grid, CFrameCore* core, QObject* parent = nullptr);

    // ---- sort ----
    enum class Direction { Stored, Ascending, Descending };
    // Sorts by `column` (Stored: the stored order again). False when work runs and the sort
    // could not start.
    bool SortBy(int column, Direction direction);
    // A click on a heading: the next step of ascending, descending, stored.
    void OnHeadingClicked(int column);
    int SortColumn() const { return m_nSortColumn; }
    Direction SortDirection() const { return m_direction; }

    // ---- filter ----
    // Keeps the lines with a cell that contains `text` (case-insensitive), in every column or in
    // `column` alone (-1: every column); the empty text shows every line again.
    bool SetFilter(const QString& text, int column = -1);
    bool Filtered() const { return !m_matches.empty(); }
    const QString& FilterText() const { return m_strFilter; }

    // ---- find ----
    // Moves to and selects the next cell (the previous with `backwards`) after the current one
    // that contains `text`, case-insensitive; past the table's end it goes on from its start
    // (WrappedLastFind then holds). False when no cell holds it.
    bool FindNext(const QString& text, bool backwards = false);
    bool WrappedLastFind() const { return m_bWrapped; }

    // Forgets sort and filter (a new table was loaded or the lines were deleted).
    void Reset();
    // Tables of at least this many lines are sorted and filtered on the worker.
    void SetWorkerThreshold(size_t lines) { m_nWorkerThreshold = lines; }
    // True while a sort or a filter of this browser runs on the worker.
    bool Working() const { return m_bWorking; }

signals:
    // A new order is shown (sorted, filtered, or back to stored order).
    void OrderChanged();
    // Something the status bar should say.
    void Note(const QString& text);

private:
    using Compute = std::function<bool(CStoredLineReader& reader, const OrderProgress& progress)>;
    // Runs `compute` here or on the worker, then `done` on this thread when it was not stopped.
    bool Run(Compute compute, std::function<void()> done);
    // Shows the order of m_sorted and m_matches, keeping the current line and the selection.
    void ApplyOrder();
    void ShowHeadingMark();
    void RememberCurrent();

    CRecordGrid* m_pGrid;
    CFrameCore* m_pCore;
    size_t m_nWorkerThreshold = 50000;
    bool m_bWorking = false;
    bool m_bApplying = false;

    int m_nSortColumn = -1;
    Direction m_direction = Direction::Stored;
    std::vector<uint32_t> m_sorted;  // stored lines in sorted order; empty: stored order
    QString m_strFilter;
    int m_nFilterColumn = -1;
    std::vector<bool> m_matches;  // per stored line; empty: every line
    bool m_bWrapped = false;

    // The record of the current cell, kept while a filter hides it.
    size_t m_nCurrentLine = SIZE_MAX;
    int m_nCurrentColumn = 0;
};
