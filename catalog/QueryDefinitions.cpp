// Loading the query catalog ("MSysQueries") at scan time: its rows are loaded as the record
// list would take them and, grouped by the query's object Id, go into the scan result, where
// the SQL reconstruction reads them when a query is shown or saved.

#include "ByteOrder.h"
#include "FrameCore.h"
#include "RecordFormatter.h"

namespace {

// Page of the query catalog when the object catalog named none.
constexpr int32_t kDefaultQueryCatalogPage = 4;

struct FixedColumn {
    const char16_t* name;
    uint8_t type;
    uint16_t number;
    uint16_t varIndex;
    uint8_t flags;
    uint16_t fixedOffset;
    uint16_t length;
    uint16_t nameLength;  // in bytes
};

// The query catalog's Jet 4 columns, in the order in which the record list receives them.
constexpr FixedColumn kQueryCatalog4[] = {
    {u"Attribute", COL_BYTE, 1, 0, 0x13, 4, 1, 18},
    {u"Expression", COL_MEMO, 5, 3, 0x12, 1024, 0, 20},
    {u"Flag", COL_INTEGER, 6, 4, 0x13, 5, 2, 8},
    {u"LvExtra", COL_LONG, 7, 4, 0x13, 7, 4, 14},
    {u"Name1", COL_TEXT, 3, 1, 0x12, 0xFE00, 510, 10},
    {u"Name2", COL_TEXT, 4, 2, 0x12, 0xFE00, 510, 10},
    {u"ObjectId", COL_LONG, 0, 0, 0x13, 0, 4, 16},
    {u"Order", COL_BINARY, 2, 0, 0x12, 0xFE00, 510, 10},
};

std::vector<ColumnDef> QueryCatalogColumns4()
{
    std::vector<ColumnDef> columns;
    for (const FixedColumn& c : kQueryCatalog4) {
        ColumnDef column;
        column.entry[0] = c.type;
        WriteU16(&column.entry[5], c.number);
        WriteU16(&column.entry[7], c.varIndex);
        column.entry[15] = c.flags;
        WriteU16(&column.entry[21], c.fixedOffset);
        WriteU16(&column.entry[23], c.length);
        column.nameLength = c.nameLength;
        column.name = c.name;
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace

void CFrameCore::LoadQueryDefinitions()
{
    m_result.queryDefinitions.clear();
    if (m_bStopRequested || !m_pReader)
        return;
    MdbParent& reader = *m_pReader;
    const bool jet4 = m_nRunFileVersion != 3;

    // The catalog's rows as the record list would list them: their texts, cell by cell.
    TableLoad load;
    load.page = m_nQueryCatalogPage < 1 ? kDefaultQueryCatalogPage : m_nQueryCatalogPage;
    load.includeDeleted = m_options.showDeletedRecords == 1;
    load.adjustDefinition = [&] {
        if (jet4 && reader.Generation() == 4 && reader.m_columns4.size() != 8) {
            reader.SetTdefColumnCount(8);
            reader.m_columns4 = QueryCatalogColumns4();
        }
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
        if (jet4) {
            row.objectId = number(6);
            row.attribute = number(0);
            if (row.attribute == 255)
                continue;
            row.expression = text(1);
            row.flag = number(2);
            row.extra = number(3);
            row.name1 = text(4);
            row.name2 = text(5);
            row.order = number(7) & 0xFF;
        } else {
            row.objectId = number(0);
            row.attribute = number(1);
            if (row.attribute == 255)
                continue;
            row.order = number(2) & 0xFF;
            row.name1 = text(3);
            row.name2 = text(4);
            row.expression = text(5);
            row.flag = number(6);
        }
        m_result.queryDefinitions[row.objectId].push_back(std::move(row));
    }
    for (ScannedQuery& query : m_result.queries)
        query.type = QueryTypeOf(query.id);
}
