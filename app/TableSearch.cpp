/*
 * Walks each table through CFrameCore::LoadTable with two callbacks: `begin` takes the column
 * headings and decides which cells are searched, and `place` renders each row's cell texts through
 * CRowTexts and tests them. Cells are ruled out on their UTF-8 bytes before any QString is built,
 * by a byte find for case-sensitive part matches and by CCellContains for case-insensitive ones. A
 * false answer from a listener sets `stopped`, which ends the cell loop, ends LoadTable through
 * the Stop verdict, and ends the search.
 */
#include "app/TableSearch.h"

#include <algorithm>

#include <optional>
#include <string>

#include "app/LineOrder.h"
#include "catalog/FrameCore.h"
#include "catalog/RecordRows.h"
#include "reader/RowTexts.h"

namespace {

QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool CellMatches(QStringView cell, const TableSearchOptions& options)
{
    const Qt::CaseSensitivity sensitivity = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (options.wholeCell)
        return cell.compare(options.text, sensitivity) == 0;
    return cell.contains(options.text, sensitivity);
}

bool SearchAllTables(CFrameCore& core, const TableSearchOptions& options,
                     const std::function<bool(const TableSearchHit&)>& onHit,
                     const std::function<bool(const TableSearchProgress&)>& onTable)
{
    // An empty text or a missing reader counts as a finished search: true is returned with no
    // hits.
    if (options.text.isEmpty() || core.Reader() == nullptr)
        return true;
    // The texts are matched as UTF-8 bytes first when that can decide: a case-sensitive search
    // for a part of the cell finds its bytes in the cell's bytes or nowhere, so only cells that
    // hold them are decoded.
    const std::string needle = options.text.toStdString();
    // Only a case-sensitive search can rule a cell out by a missing byte sequence, since folding
    // case changes the bytes. The lambda further limits this test to part-of-cell searches.
    const bool byteTest = options.matchCase;
    // A part of the cell in any case: compared on the UTF-8 bytes where both are ASCII.
    const std::optional<CCellContains> folded =
        !options.matchCase && !options.wholeCell ? std::optional<CCellContains>(options.text) : std::nullopt;
    MdbParent& reader = *core.Reader();
    const std::vector<ScannedTable> tables = core.Result().tables;
    // Deleted rows are walked only when the grid shows them, and showing them also adds the status
    // cell handled below.
    const bool includeDeleted = core.Options().showDeletedRecords == 1;
    TableSearchProgress progress;
    progress.tables = tables.size();
    for (const ScannedTable& table : tables) {
        if (core.IsRunning() == 0)
            return false;
        progress.current = Q(table.listedName);
        if (onTable && !onTable(progress))
            return false;
        // `table` is raised after the listener runs, so it counts the tables finished before the
        // one named in `current`: the first call sees 0 of N.
        ++progress.table;
        if (!table.definitionRead)
            continue;
        CFrameCore::TableLoad load;
        load.page = table.page;
        load.includeDeleted = includeDeleted;
        std::optional<CRowTexts> texts;
        std::vector<QString> headings;
        std::vector<bool> searched;  // per cell of a line: its column is searched
        size_t cells = 0;
        load.begin = [&](const CFrameCore::TableColumns& columns) {
            texts.emplace(reader);
            // One cell per table column, plus the status cell when present: 5 columns with status
            // give 6 cells.
            cells = static_cast<size_t>(columns.tableColumns) + (columns.statusColumn ? 1 : 0);
            for (const std::u16string& heading : columns.headings)
                headings.push_back(Q(heading));
            // Pads with empty headings or drops extras, so `headings` and `searched` hold exactly
            // one entry per cell.
            headings.resize(cells);
            for (const QString& heading : headings)
                searched.push_back(options.columnName.isEmpty() ||
                                   heading.compare(options.columnName, Qt::CaseInsensitive) == 0);
            // False when the column filter names no column of this table.
            return std::find(searched.begin(), searched.end(), true) != searched.end();
        };
        uint64_t line = 0;
        bool stopped = false;
        TableSearchHit hit;
        hit.tablePage = table.page;
        hit.table = progress.current;
        // Returns true to go on to the next cell, or onHit's answer on a match. `line` is read at
        // the call, so a hit carries the row being placed.
        const auto test = [&](std::string_view bytes, size_t column) {
            if (byteTest && !options.wholeCell && bytes.find(needle) == std::string_view::npos)
                return true;
            if (folded && !(*folded)(bytes))
                return true;
            const QString cell = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
            // With `folded` set, its byte test has already decided the match. Otherwise
            // CellMatches decides, which covers whole-cell searches and case-sensitive cells that
            // passed the byte find.
            if (!folded && !CellMatches(cell, options))
                return true;
            hit.line = line;
            hit.column = static_cast<int>(column);
            hit.columnName = headings[column];
            hit.text = cell;
            return onHit(hit);
        };
        load.place = [&](const RowPlace& place, int32_t page, int, RowStatus status) {
            // A row of blank cells takes no line in the record grid: it is not searched.
            if (!texts->Make(place, page) || texts->AllBlank())
                return CFrameCore::RowVerdict::Skipped;
            // With deleted rows shown, the last cell is the status, so it is left out here: 6
            // cells give at most 5, or fewer when the row has fewer texts.
            const size_t tableCells = std::min(texts->Count(), cells - (includeDeleted ? 1 : 0));
            for (size_t c = 0; c < tableCells && !stopped; ++c)
                if (searched[c])
                    stopped = !test(texts->Text(c), c);
            // The status text is tested as the last cell, under the heading and the searched flag
            // set in `begin`.
            if (includeDeleted && !stopped && searched[cells - 1]) {
                std::string status8;
                for (const char16_t unit : RowStatusText(status))
                    status8 += static_cast<char>(unit);  // the status texts are ASCII
                stopped = !test(status8, cells - 1);
            }
            // Only rows that reach this point are counted, so `line` stays equal to the grid's
            // line even when blank rows are skipped.
            ++line;
            return stopped ? CFrameCore::RowVerdict::Stop : CFrameCore::RowVerdict::Listed;
        };
        core.LoadTable(load);
        if (stopped)
            return false;
    }
    // A running flag cleared after the last table still reports the search as stopped.
    return core.IsRunning() != 0;
}
