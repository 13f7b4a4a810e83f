#pragma once
// Copying from the record grid: Ctrl+C puts the selected cells on the clipboard as
// tab-separated text, a line of headings first, in the shape spreadsheets paste.

#include <QObject>
#include <QString>
#include <functional>

class CRecordGrid;
class QTableView;

// The selected cells of `view`: the headings of the columns that hold a selected cell, then one
// line per row that holds one, in the grid's order. A cell holding a tab, a line break or a
// double quote is put in double quotes with its quotes doubled; every line ends with "\n".
// The empty text when nothing is selected.
QString SelectedCellsAsTsv(const QTableView& view);

// The same text for a record grid: when its whole table is selected (Ctrl+A), every line of the
// table, also those outside the grid's window; otherwise the selected cells of the window.
// `progress` hears every few thousand lines of a whole table how many are done of how many;
// it answers false to stop, and the text is then empty.
QString SelectedLinesAsTsv(const CRecordGrid& grid, const std::function<bool(size_t done, size_t total)>& progress = {});

// Serves the copy key of one grid view (installed on it, lives as long as it); a record grid
// copies as SelectedLinesAsTsv.
class CGridCopyFilter : public QObject {
    Q_OBJECT
public:
    explicit CGridCopyFilter(QTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* m_pView;
};
