// The complex columns of the scanned file, from MSysComplexColumns, and the rows of their flat
// tables. Both go through the one row loader; a link whose flat table cannot be read keeps an
// empty column list and the kind Unknown, so that its column shows as a plain cell.

#include <algorithm>

#include "catalog/FrameCore.h"
#include "reader/CatalogColumns.h"
#include "reader/DataValue.h"
#include "reader/TextUtil.h"
#include "catalog/ListingText.h"

namespace {

// The position of the first heading equal to `name`, or -1 when none is; the begin callbacks below
// refuse the load when any wanted heading is -1.
int Heading(const std::vector<std::u16string>& headings, std::u16string_view name)
{
    for (size_t i = 0; i < headings.size(); ++i)
        if (headings[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Yields 0 both for a column the row does not have and for a value that is not an Integer (a Null,
// say), so callers cannot tell a missing value from a stored 0.
int64_t IntegerAt(MdbParent& reader, int col, RowCells& cells, int32_t page)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return 0;
    const DataValue value = ReadDataValue(reader, col, cells, page);
    return value.kind == DataKind::Integer ? value.integer : 0;
}

// Empty text for a column outside the row; otherwise the value's display text, whatever its kind.
std::u16string TextAt(MdbParent& reader, int col, RowCells& cells, int32_t page)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return {};
    return DataValueText(ReadDataValue(reader, col, cells, page));
}

}  // namespace

// With no entry of m_tableList whose id is the owner page, the owner reads "Table <page>": owner
// page 42 and column Files give "Table 42.Files: complex column of an unknown kind ...". A
// matching entry gives its catalog name, or its listed name when the catalog name is empty.
std::u16string CFrameCore::UnknownComplexKindLine(const ComplexColumnLink& link) const
{
    std::u16string owner = u"Table " + DecimalText(link.ownerPage);
    for (const TableEntry& entry : m_tableList)
        if (entry.id == link.ownerPage) {
            owner = entry.catalogName.empty() ? entry.name : entry.catalogName;
            break;
        }
    // The template's columns: the flat table's, but for the owning row's key and its counter.
    std::u16string columns;
    for (const FlatColumn& column : link.flatColumns)
        if (!IsFlatKeyColumn(column.name, link.column) && !IsFlatCounterColumn(column.name, link.column))
            columns += (columns.empty() ? u"" : u", ") + column.name;
    return owner + u"." + link.column + u": complex column of an unknown kind (template columns: " + columns +
           u"); its values are not read.";
}

// Walks the object catalog from ordinal 1, polling the stop request per slot. After a hit the slot
// visitor does nothing, and the next page's begin returns false, so the first matching row wins.
// The name is compared after trimming ASCII spaces. Returns 0 when no live table row matches or a
// needed catalog column is missing.
int32_t CFrameCore::CatalogTablePage(std::u16string_view name)
{
    MdbParent& reader = *m_pReader;
    // Object type 1 in the catalog's Type column: a table.
    constexpr int32_t kTableType = 1;
    int nameColumn = -1, idColumn = -1, typeColumn = -1;
    int32_t found = 0;
    WalkCatalogRows(
        kObjectCatalogPage, 1, true,
        [&] {
            nameColumn = reader.FindNameColumn(kObjectCatalogPage);
            idColumn = reader.FindIdColumn(kObjectCatalogPage);
            typeColumn = reader.FindTypeColumn(kObjectCatalogPage);
            return found == 0 && nameColumn >= 0 && idColumn >= 0 && typeColumn >= 0;
        },
        [&](int slot) {
            if (found != 0)
                return;
            RowCells cells = reader.GetRow(slot);
            // An empty row is not passed to ReleaseRow; every other row is released after it is
            // checked.
            if (cells.empty())
                return;
            if (IsLiveRow(cells) && TrimAsciiSpace(CatalogCellText(nameColumn, cells)) == name &&
                TextToInt(CatalogCellText(typeColumn, cells)) == kTableType)
                found = TextToInt(CatalogCellText(idColumn, cells));
            ReleaseRow(cells);
        });
    return found;
}

// Pointers into `links`; they stay valid only while that vector is not resized or replaced.
std::vector<const ComplexColumnLink*> ComplexColumnsOf(const std::vector<ComplexColumnLink>& links, int32_t page)
{
    std::vector<const ComplexColumnLink*> owned;
    for (const ComplexColumnLink& link : links)
        if (link.ownerPage == page)
            owned.push_back(&link);
    return owned;
}

// The first link with that flat page wins when several share it.
const ComplexColumnLink* FlatTableLink(const std::vector<ComplexColumnLink>& links, int32_t page)
{
    for (const ComplexColumnLink& link : links)
        if (link.flatPage == page)
            return &link;
    return nullptr;
}

int FlatColumnIndex(const ComplexColumnLink& link, std::u16string_view name)
{
    for (size_t i = 0; i < link.flatColumns.size(); ++i)
        if (link.flatColumns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const std::vector<ComplexColumnLink>& CFrameCore::FileComplexColumns()
{
    // The list is created before anything can fail, so a call without a reader or without
    // MSysComplexColumns caches an empty list, and later calls return it without reading again.
    if (m_pComplexColumns)
        return *m_pComplexColumns;
    m_pComplexColumns = std::make_unique<std::vector<ComplexColumnLink>>();
    std::vector<ComplexColumnLink>& links = *m_pComplexColumns;
    if (!m_pReader)
        return links;
    // The table listing asks before the objects are listed, which is where the page is noted.
    if (m_nComplexColumnsPage <= 0)
        m_nComplexColumnsPage = CatalogTablePage(u"MSysComplexColumns");
    if (m_nComplexColumnsPage <= 0)
        return links;
    MdbParent& reader = *m_pReader;
    // Each LoadTable makes its table the reader's current one; the page saved here is made current
    // again once all loads are done.
    const int32_t current = m_nCurrentTablePage;
    // The rows are walked as a table load walks them, which runs while the running flag is set.
    const int wasRunning = IsRunning();
    SetRunning(1);

    int nameCol = -1, idCol = -1, ownerCol = -1, flatCol = -1;
    TableLoad load;
    load.page = m_nComplexColumnsPage;
    load.begin = [&](const TableColumns& columns) {
        nameCol = Heading(columns.headings, u"ColumnName");
        idCol = Heading(columns.headings, u"ComplexID");
        ownerCol = Heading(columns.headings, u"ConceptualTableID");
        flatCol = Heading(columns.headings, u"FlatTableID");
        return columns.definitionRead && nameCol >= 0 && idCol >= 0 && ownerCol >= 0 && flatCol >= 0;
    };
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus) {
        ComplexColumnLink link;
        link.column = TextAt(reader, nameCol, cells, page);
        link.complexId = static_cast<int32_t>(IntegerAt(reader, idCol, cells, page));
        link.ownerPage = static_cast<int32_t>(IntegerAt(reader, ownerCol, cells, page));
        link.flatPage = static_cast<int32_t>(IntegerAt(reader, flatCol, cells, page));
        // A row whose FlatTableID or ConceptualTableID is Null, not an integer or not positive
        // reads as 0 here and is left out.
        if (link.flatPage <= 0 || link.ownerPage <= 0)
            return RowVerdict::Skipped;
        links.push_back(std::move(link));
        return RowVerdict::Listed;
    };
    LoadTable(load);

    // Each flat table's columns tell the kind.
    for (ComplexColumnLink& link : links) {
        TableLoad flat;
        flat.page = link.flatPage;
        // Returns false in every case: only the parsed definition is wanted and no flat row is
        // read. The loop stops at tableColumns, so the trailing "Status" heading is not taken.
        flat.begin = [&](const TableColumns& columns) {
            if (!columns.definitionRead)
                return false;
            for (int i = 0; i < columns.tableColumns; ++i)
                link.flatColumns.push_back({columns.headings[static_cast<size_t>(i)], columns.types[static_cast<size_t>(i)]});
            return false;
        };
        LoadTable(flat);
        link.kind = ComplexKindOf(link.flatColumns, link.column);
        // Should several columns match, the last one becomes the key column.
        for (size_t i = 0; i < link.flatColumns.size(); ++i)
            if (IsFlatKeyColumn(link.flatColumns[i].name, link.column))
                link.keyColumn = static_cast<int>(i);
        // An unreadable flat definition leaves the kind Unknown without a log line; only a
        // readable one of no known kind is logged.
        if (link.kind == ComplexKind::Unknown && !link.flatColumns.empty())
            AppendLog(UnknownComplexKindLine(link));
    }
    RestoreCurrentTable(current);
    SetRunning(wasRunning);
    return links;
}

int64_t CFrameCore::WalkFlatRows(const ComplexColumnLink& link,
                                 const std::function<bool(int32_t key, std::vector<DataValue>& values)>& visit)
{
    // Without a reader or a key column nothing is loaded and 0 is returned.
    if (!m_pReader || link.keyColumn < 0)
        return 0;
    MdbParent& reader = *m_pReader;
    const size_t count = link.flatColumns.size();
    // One value vector serves every row: each row overwrites it in place, so a visitor that keeps
    // values past its call must copy them.
    std::vector<DataValue> values(count);
    TableLoad load;
    load.page = link.flatPage;
    // The values of a cell are the live rows: a deleted row is a value the user removed.
    load.includeDeleted = false;
    load.begin = [&](const TableColumns& columns) {
        // The column count must still equal the one FileComplexColumns recorded; otherwise the
        // load reads no row.
        return columns.definitionRead && static_cast<size_t>(columns.tableColumns) == count;
    };
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus) {
        for (size_t i = 0; i < count && i < cells.size(); ++i)
            ReadDataValueInto(reader, static_cast<int>(i), cells, page, values[i]);
        const DataValue& key = values[static_cast<size_t>(link.keyColumn)];
        // A row whose key is Null or not an integer is skipped without reaching `visit`.
        if (key.kind != DataKind::Integer)
            return RowVerdict::Skipped;
        return visit(static_cast<int32_t>(key.integer), values) ? RowVerdict::Listed : RowVerdict::Stop;
    };
    // The count of Listed rows, or LoadTable's -1 for a missing reader or a page outside the file.
    return LoadTable(load);
}
