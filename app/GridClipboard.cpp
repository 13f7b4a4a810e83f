#include "app/GridClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTableView>
#include <algorithm>
#include <new>
#include <vector>

#include "app/RecordGrid.h"
#include "app/RecordModel.h"

namespace {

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
    for (int i = first; i <= last; ++i)
        marks[static_cast<size_t>(i)] = true;
}

}  // namespace

QString SelectedCellsAsTsv(const QTableView& view)
{
    const QAbstractItemModel* model = view.model();
    const QItemSelectionModel* selection = view.selectionModel();
    if (model == nullptr || selection == nullptr || !selection->hasSelection())
        return {};

    // The selection is kept as ranges; a whole grid selected is one range, not a cell list.
    std::vector<bool> rows(static_cast<size_t>(model->rowCount()), false);
    std::vector<bool> columns(static_cast<size_t>(model->columnCount()), false);
    for (const QItemSelectionRange& range : selection->selection()) {
        Mark(rows, range.top(), range.bottom());
        Mark(columns, range.left(), range.right());
    }
    // When every range spans the same columns (whole rows, or one block), each cell of a marked
    // row and column is selected; otherwise each cell is asked.
    const QItemSelection ranges = selection->selection();
    bool sameColumns = true;
    for (const QItemSelectionRange& range : ranges)
        sameColumns = sameColumns && range.left() == ranges.first().left() && range.right() == ranges.first().right();

    QString text;
    QString line;
    auto endLine = [&] {
        line.chop(1);  // the last tab
        text += line;
        text += QLatin1Char('\n');
        line.clear();
    };
    for (int c = 0; c < model->columnCount(); ++c)
        if (columns[static_cast<size_t>(c)])
            line += TsvField(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + QLatin1Char('\t');
    endLine();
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
            line += QLatin1Char('\t');
        }
        endLine();
    }
    return text;
}

QString SelectedLinesAsTsv(const CRecordGrid& grid, const std::function<bool(size_t done, size_t total)>& progress)
{
    const CRecordModel* model = grid.RecordModel();
    if (!grid.WholeTableSelected() || model->LineCount() <= static_cast<size_t>(model->rowCount()))
        return SelectedCellsAsTsv(grid);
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
    const auto* grid = qobject_cast<const CRecordGrid*>(m_pView);
    QString text;
    if (grid == nullptr) {
        text = SelectedCellsAsTsv(*m_pView);
    } else {
        // A whole table of millions of lines takes a while: the window stays responsive, shows
        // how far the copy got and can cancel it, and the clipboard keeps what it had.
        QProgressDialog dialog(QStringLiteral("Copying the lines to the clipboard..."), QStringLiteral("Cancel"), 0, 1000, m_pView);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(500);
        dialog.setContextMenuPolicy(Qt::PreventContextMenu);
        try {
            text = SelectedLinesAsTsv(*grid, [&dialog](size_t done, size_t total) {
                dialog.setValue(static_cast<int>(done * 1000 / std::max<size_t>(total, 1)));
                return !dialog.wasCanceled();
            });
        } catch (const std::bad_alloc&) {
            text.clear();  // more text than memory: nothing is copied
        }
    }
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
    return true;
}
