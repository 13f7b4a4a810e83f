#pragma once
// The record grid: a table view over the record model's window, with a scroll bar of its own
// that spans every line of the table. The view's own bar only covers the window and stays
// hidden; scrolling near an edge of the window (wheel, keys, the line bar) moves the window
// along, keeping the lines under the cursor, the current line and the selected lines.

#include <QTableView>

class CRecordModel;
class QScrollBar;

class CRecordGrid : public QTableView {
    Q_OBJECT
public:
    explicit CRecordGrid(CRecordModel* model, QWidget* parent = nullptr);

    // The bar over all lines; the caller places it beside the grid.
    QScrollBar* LineBar() const { return m_pLineBar; }
    CRecordModel* RecordModel() const { return m_pModel; }
    // The table line shown at the top.
    size_t TopLine() const;
    // Shows `line` at the top (as far as the table's end allows).
    void ScrollToLine(size_t line);
    // Ctrl+A (select all) was the last change of the selection, and every line of the window is
    // still selected: every line of the table counts as selected, also those outside the window.
    bool WholeTableSelected() const;

    void selectAll() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void updateGeometries() override;

private:
    // Moves the window so that `top` lies well inside it, keeping the selection with its lines.
    void CenterWindowOn(size_t top);
    // Takes the range and position of the line bar from the model and the view's own bar.
    void SyncLineBar();
    void OnViewScrolled(int value);
    void OnLineBarMoved(int value);

    CRecordModel* m_pModel;
    QScrollBar* m_pLineBar;
    bool m_bSyncing = false;
    bool m_bMovingWindow = false;
    bool m_bWholeTable = false;
};
