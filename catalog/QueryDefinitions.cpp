// Loading the query catalog ("MSysQueries") at scan time: its rows are loaded as the record
// list would take them and, grouped by the query's object Id, go into the scan result, where
// the SQL reconstruction reads them when a query is shown or saved.

#include "reader/CatalogColumns.h"
#include "catalog/FrameCore.h"
#include "catalog/RecordFormatter.h"

void CFrameCore::LoadQueryDefinitions()
{
    m_result.queryDefinitions.clear();
    if (m_bStopRequested || !m_pReader)
        return;
    MdbParent& reader = *m_pReader;
    const bool jet4 = m_nRunFileVersion != 3;
    const QueryCatalogColumns& at = jet4 ? kQueryCatalogColumns4 : kQueryCatalogColumns3;

    // The catalog's rows as the record list would list them: their texts, cell by cell.
    TableLoad load;
    load.page = m_nQueryCatalogPage < 1 ? kQueryCatalogPage : m_nQueryCatalogPage;
    load.includeDeleted = m_options.showDeletedRecords == 1;
    load.adjustDefinition = [&] {
        if (jet4 && reader.Columns().size() != kQueryCatalogColumnCount4)
            reader.LoadQueryCatalogLayout();
    };
    size_t shownColumns = 0;
    load.begin = [&](const TableColumns& columns) {
        shownColumns = columns.headings.size();
        return true;
    };
    CRecordLines lines;
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus status) {
        return AppendRowLine(reader, cells, page, RowStatusText(status), load.includeDeleted, lines) ? RowVerdict::Listed
                                                                                                     : RowVerdict::Skipped;
    };
    LoadTable(load);

    for (size_t line = 0; line < lines.LineCount() && !m_bStopRequested; ++line) {
        auto text = [&](int column) {
            return static_cast<size_t>(column) < shownColumns ? std::u16string(lines.Cell(line, column)) : std::u16string();
        };
        auto number = [&](int column) { return TextToInt(text(column)); };
        QueryRow row;
        row.objectId = number(at.objectId);
        row.attribute = number(at.attribute);
        if (row.attribute == 255)
            continue;
        row.expression = text(at.expression);
        row.flag = number(at.flag);
        if (at.lvExtra >= 0)
            row.extra = number(at.lvExtra);
        row.name1 = text(at.name1);
        row.name2 = text(at.name2);
        row.order = number(at.order) & 0xFF;
        m_result.queryDefinitions[row.objectId].push_back(std::move(row));
    }
    for (ScannedQuery& query : m_result.queries)
        query.type = QueryTypeOf(query.id);
}
