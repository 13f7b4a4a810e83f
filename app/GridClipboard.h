#pragma once
// Copying from the record grid: Ctrl+C puts the selected cells on the clipboard as
// tab-separated text, in the shape spreadsheets paste, with a line of headings first when whole
// lines are selected (Ctrl+Shift+C: always). More than 50 MB of text asks first and offers to
// save the table to a file instead.

#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>

class CRecordGrid;
class QTableView;

// When the copied text starts with a line of headings.
enum class CopyHeadings { WholeLines, Always };

// The selected cells of `view`: the headings of the columns that hold a selected cell (when
// every range spans whole lines, or always), then one line per row that holds one, in the
// grid's order. A cell holding a tab, a line break or a
// double quote is put in double quotes with its quotes doubled; every line ends with "\n".
// The empty text when nothing is selected.
QString SelectedCellsAsTsv(const QTableView& view, CopyHeadings headings = CopyHeadings::WholeLines);

// The same text for a record grid: when its whole table is selected (Ctrl+A), every line of the
// table, also those outside the grid's window; otherwise the selected cells of the window.
// `progress` hears every few thousand lines of a whole table how many are done of how many;
// it answers false to stop, and the text is then empty.
QString SelectedLinesAsTsv(const CRecordGrid& grid, const std::function<bool(size_t done, size_t total)>& progress = {},
                           CopyHeadings headings = CopyHeadings::WholeLines);

// About how many bytes the copy of the selection takes (from a sample of its lines).
qint64 EstimatedCopyBytes(const CRecordGrid& grid);
// The question before a copy of more than LargeCopyLimit() bytes.
enum class LargeCopyAnswer { Copy, SaveInstead, Cancel };
std::function<LargeCopyAnswer(qint64 bytes)>& LargeCopyQuestionHook();  // replaces the message box (tests)
qint64& LargeCopyLimit();                                                // 50 MB
// What "Save Table As..." is in the question's answer, for one grid.
void SetLargeCopyHandler(CRecordGrid* grid, std::function<void()> saveTable);
// Copies the selection of `view` to the clipboard (a whole table of a record grid with a
// progress dialog that can cancel it, a large one after the question).
void CopyGridCells(QTableView& view, CopyHeadings headings);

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
