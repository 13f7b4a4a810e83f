/*
 * Copies the grid selection to the clipboard as tab-separated text. CGridCopyFilter catches the
 * Copy key on a view and calls CopyGridCells. For a record grid, CopyGridCells first compares
 * EstimatedCopyBytes with LargeCopyLimit() and asks through LargeCopyQuestionHook() or a message
 * box, and it may run the save handler stored for that grid. It then builds the text with
 * SelectedLinesAsTsv behind a progress dialog. Other views use SelectedCellsAsTsv. The handler
 * map, the hook and the limit are function-local statics shared by every grid.
 */
#include "app/GridClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressDialog>
#include <QTableView>
#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "app/RecordGrid.h"
#include "app/RecordModel.h"

namespace {

// A field is quoted only when it holds a tab, a line break or a double quote. For example, a"b
// becomes "a""b", while any other text is returned unchanged.
QString TsvField(const QString& text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Marks [first, last] in `marks`.
void Mark(std::vector<bool>& marks, int first, int last)
{
    // Precondition: first and last lie inside marks. They come from selection ranges of the same
    // model, so they stay below its row or column count.
    for (int i = first; i <= last; ++i)
        marks[static_cast<size_t>(i)] = true;
}

}  // namespace

// The result is the grid of every marked row crossed with every marked column. With cells (0,0)
// and (2,3) selected, rows 0 and 2 and columns 0 and 3 are marked, so the output is two lines of
// two fields, and (0,3) and (2,0) are left empty.
QString SelectedCellsAsTsv(const QTableView& view, CopyHeadings headings)
{
    const QAbstractItemModel* model = view.model();
    const QItemSelectionModel* selection = view.selectionModel();
    if (model == nullptr || selection == nullptr || !selection->hasSelection())
        return {};

    // The selection is kept as ranges; a whole grid selected is one range, not a cell list.
    std::vector<bool> rows(static_cast<size_t>(model->rowCount()), false);
    // Each range marks its own rows and columns independently. The cross product is formed later,
    // in the output loops.
    std::vector<bool> columns(static_cast<size_t>(model->columnCount()), false);
    for (const QItemSelectionRange& range : selection->selection()) {
        Mark(rows, range.top(), range.bottom());
        Mark(columns, range.left(), range.right());
    }
    // When every range spans the same columns (whole rows, or one block), each cell of a marked
    // row and column is selected; otherwise each cell is asked.
    const QItemSelection ranges = selection->selection();
    // Checks every range against the first one. hasSelection() above guarantees that
    // ranges.first() exists.
    bool sameColumns = true;
    for (const QItemSelectionRange& range : ranges)
        sameColumns = sameColumns && range.left() == ranges.first().left() && range.right() == ranges.first().right();
    // The headings appear under WholeLines only when the shared columns run from column 0 to the
    // last column.
    const bool wholeLines = sameColumns && ranges.first().left() == 0 && ranges.first().right() == model->columnCount() - 1;

    QString text;
    QString line;
    // Every field is followed by a tab, so dropping the last character leaves the fields separated
    // and the line ending only in "\n".
    auto endLine = [&] {
        line.chop(1);  // the last tab
        text += line;
        text += QLatin1Char('\n');
        line.clear();
    };
    // The heading line uses the same marked columns as the cell lines below, so the headings stay
    // aligned with their fields.
    if (wholeLines || headings == CopyHeadings::Always) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (columns[static_cast<size_t>(c)])
                line += TsvField(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + QLatin1Char('\t');
        endLine();
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        if (!rows[static_cast<size_t>(r)])
            continue;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (!columns[static_cast<size_t>(c)])
                continue;
            const QModelIndex index = model->index(r, c);
            // A cell outside the selection but inside its rows and columns stays empty.
            if (sameColumns || selection->isSelected(index))
                line += TsvField(index.data(Qt::DisplayRole).toString());
            // The tab is written even for an empty or unselected cell, so each field keeps its
            // column position.
            line += QLatin1Char('\t');
        }
        endLine();
    }
    return text;
}

// Falls back to the view's cells unless the whole table is selected and the table has more lines
// than the grid's window rows. When the window holds every line, the view already shows them all.
QString SelectedLinesAsTsv(const CRecordGrid& grid, const std::function<bool(size_t done, size_t total)>& progress,
                           CopyHeadings headings)
{
    const CRecordModel* model = grid.RecordModel();
    if (!grid.WholeTableSelected() || model->LineCount() <= static_cast<size_t>(model->rowCount()))
        return SelectedCellsAsTsv(grid, headings);
    QString text;
    const int columns = model->columnCount();
    for (int c = 0; c < columns; ++c) {
        text += TsvField(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        text += QLatin1Char(c + 1 < columns ? '\t' : '\n');
    }
    // The lines there are now: a load that goes on adds lines the copy does not take.
    const size_t lines = model->LineCount();
    for (size_t line = 0; line < lines; ++line) {
        if (progress && line % 4096 == 0 && !progress(line, lines))
            return {};
        for (int c = 0; c < columns; ++c) {
            // Cells are read by table line, not by window row, so lines outside the window are
            // included.
            const std::u16string_view cell = model->Cell(line, c);
            text += TsvField(QString::fromUtf16(cell.data(), static_cast<qsizetype>(cell.size())));
            text += QLatin1Char(c + 1 < columns ? '\t' : '\n');
        }
    }
    return text;
}

CGridCopyFilter::CGridCopyFilter(QTableView* view) : QObject(view), m_pView(view)
{
    view->installEventFilter(this);
}

// For ShortcutOverride, accepting the event keeps any application shortcut from taking the Copy
// key, so the key press reaches the view. The KeyPress then copies and returns true, so the view's
// own copy handling does not run.
bool CGridCopyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pView || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Copy))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the key belongs to the grid, not to a shortcut
        return true;
    }
    CopyGridCells(*m_pView, CopyHeadings::WholeLines);
    return true;
}

namespace {

// The handlers are keyed by grid address. A function-local static is created on first use.
std::unordered_map<const CRecordGrid*, std::function<void()>>& SaveHandlers()
{
    static std::unordered_map<const CRecordGrid*, std::function<void()>> handlers;
    return handlers;
}

}  // namespace

std::function<LargeCopyAnswer(qint64 bytes)>& LargeCopyQuestionHook()
{
    static std::function<LargeCopyAnswer(qint64)> hook;
    return hook;
}

qint64& LargeCopyLimit()
{
    // The limit counts decimal megabytes, matching the bytes / 1000000 shown in the question.
    static qint64 limit = qint64{50} * 1000 * 1000;
    return limit;
}

void SetLargeCopyHandler(CRecordGrid* grid, std::function<void()> saveTable)
{
    SaveHandlers()[grid] = std::move(saveTable);
    // Erasing the entry on destroyed keeps a later grid that reuses the same address from
    // inheriting a stale handler.
    QObject::connect(grid, &QObject::destroyed, [grid] { SaveHandlers().erase(grid); });
}

// The per-line width is taken from up to 64 selected rows in total across all ranges. Each cell
// counts its code units plus one for its separator. For example, 64 sampled lines of three 9-unit
// cells give 1920 / 64 = 30 per line, and a million lines then give about 30,000,000.
qint64 EstimatedCopyBytes(const CRecordGrid& grid)
{
    const CRecordModel* model = grid.RecordModel();
    const QItemSelectionModel* selection = grid.selectionModel();
    if (selection == nullptr || !selection->hasSelection())
        return 0;
    // The selected lines, and their width measured on the first of them.
    qint64 lines = 0;
    qint64 sampled = 0;
    qint64 sampleBytes = 0;
    constexpr qint64 kSample = 64;
    const bool wholeTable = grid.WholeTableSelected();
    for (const QItemSelectionRange& range : selection->selection()) {
        lines += wholeTable ? 0 : range.height();
        // The sampled count is shared by every range, so once 64 rows are read, later ranges add
        // only their heights.
        for (int row = range.top(); row <= range.bottom() && sampled < kSample; ++row, ++sampled) {
            for (int c = range.left(); c <= range.right(); ++c)
                sampleBytes += static_cast<qint64>(model->Cell(model->WindowFirst() + static_cast<size_t>(row), c).size()) + 1;
        }
    }
    // When the whole table is selected, the ranges cover only the window, so the line count comes
    // from the model.
    if (wholeTable)
        lines = static_cast<qint64>(model->LineCount());
    // With no sample the estimate is 0, which stays under a positive limit.
    return sampled == 0 ? 0 : sampleBytes * lines / sampled;
}

void CopyGridCells(QTableView& view, CopyHeadings headings)
{
    auto* grid = qobject_cast<CRecordGrid*>(&view);
    QString text;
    if (grid == nullptr) {
        text = SelectedCellsAsTsv(view, headings);
    } else {
        // A clipboard is not made for hundreds of megabytes: a big copy asks first.
        if (const qint64 bytes = EstimatedCopyBytes(*grid); bytes > LargeCopyLimit()) {
            LargeCopyAnswer answer = LargeCopyAnswer::Cancel;
            // The handler is looked up before the question is asked. The save call below runs only
            // when a handler was registered and is non-empty.
            const auto handler = SaveHandlers().find(grid);
            if (LargeCopyQuestionHook()) {
                answer = LargeCopyQuestionHook()(bytes);
            } else {
                QMessageBox box(QMessageBox::Question, QStringLiteral("Copy"),
                                QStringLiteral("The selection holds about %1 MB of text. Copying that much to the clipboard "
                                               "takes a while and much memory. Save the table to a file instead?")
                                    .arg(bytes / 1000000),
                                QMessageBox::NoButton, &view);
                QPushButton* save = box.addButton(QStringLiteral("Save Table As..."), QMessageBox::AcceptRole);
                QPushButton* copy = box.addButton(QStringLiteral("Copy"), QMessageBox::DestructiveRole);
                box.addButton(QMessageBox::Cancel);
                box.setDefaultButton(save);
                box.exec();
                answer = box.clickedButton() == save ? LargeCopyAnswer::SaveInstead
                         : box.clickedButton() == copy ? LargeCopyAnswer::Copy
                                                       : LargeCopyAnswer::Cancel;
            }
            if (answer == LargeCopyAnswer::SaveInstead && handler != SaveHandlers().end() && handler->second)
                handler->second();
            // Save and Cancel both return before any text is built, so the clipboard keeps what it
            // had.
            if (answer != LargeCopyAnswer::Copy)
                return;
        }
        // A whole table of millions of lines takes a while: the window stays responsive, shows
        // how far the copy got and can cancel it, and the clipboard keeps what it had.
        QProgressDialog dialog(QStringLiteral("Copying the lines to the clipboard..."), QStringLiteral("Cancel"), 0, 1000, &view);
        dialog.setWindowModality(Qt::WindowModal);
        // The dialog appears only if the copy is still running after 500 ms.
        dialog.setMinimumDuration(500);
        dialog.setContextMenuPolicy(Qt::PreventContextMenu);
        try {
            text = SelectedLinesAsTsv(
                *grid,
                [&dialog](size_t done, size_t total) {
                    // Progress is scaled to the dialog's range of 0 to 1000. The max with 1 avoids
                    // dividing by zero for an empty table.
                    dialog.setValue(static_cast<int>(done * 1000 / std::max<size_t>(total, 1)));
                    return !dialog.wasCanceled();
                },
                headings);
        } catch (const std::bad_alloc&) {
            text.clear();  // more text than memory: nothing is copied
        }
    }
    // Empty text, whether from cancelling, running out of memory or having no selection, never
    // replaces the clipboard's contents.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}
