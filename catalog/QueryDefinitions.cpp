// Loading the query catalog ("MSysQueries") at scan time: its rows go through the record
// loader into the record list and from there, grouped by the query's object Id, into the
// query map that the SQL reconstruction reads when a query item is clicked.

#include "CatalogColumns.h"
#include "FrameCore.h"

void CFrameCore::LoadQueryDefinitions()
{
    m_queryMap.clear();
    if (m_bStopRequested || !m_pReader)
        return;
    MdbParent& reader = *m_pReader;

    m_nCurrentTablePage = m_nQueryCatalogPage < 1 ? kQueryCatalogPage : m_nQueryCatalogPage;
    reader.ParseTableDef(m_nCurrentTablePage);
    const bool jet4 = m_nRunFileVersion != 3;
    if (jet4 && reader.Columns().size() != kQueryCatalogColumnCount4)
        reader.LoadQueryCatalogLayout();
    const QueryCatalogColumns& at = jet4 ? kQueryCatalogColumns4 : kQueryCatalogColumns3;

    SetupRecordColumns();
    FillRecordRows();

    const size_t lines = m_ui.RecordLineCount();
    for (size_t line = 0; line < lines && !m_bStopRequested; ++line) {
        auto text = [&](int column) { return m_ui.RecordGetCell(line, column); };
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
        m_queryMap[row.objectId].push_back(std::move(row));
    }

    ClearRecordList(CurrentColumnCount() + 1);
}
