// Counting the objects that a table's attachment, multi-value, version-history and OLE columns
// hold. A flat table's rows are counted without reading their values; an OLE cell counts when
// its long-value reference names a length above zero, so no object is read either.

#include "catalog/StoredObjectCounts.h"

#include "reader/TextUtil.h"

namespace {

StoredObjectKind KindOf(ComplexKind kind)
{
    switch (kind) {
    case ComplexKind::Attachment: return StoredObjectKind::Attachment;
    case ComplexKind::MultiValue: return StoredObjectKind::MultiValue;
    default: return StoredObjectKind::VersionHistory;
    }
}

// The live rows of a flat table whose definition reads as the link's.
uint64_t CountFlatRows(CFrameCore& core, const ComplexColumnLink& link)
{
    CFrameCore::TableLoad load;
    load.page = link.flatPage;
    load.begin = [&](const CFrameCore::TableColumns& columns) {
        return columns.definitionRead && static_cast<size_t>(columns.tableColumns) == link.flatColumns.size();
    };
    load.cells = [](RowCells&, int32_t, int, RowStatus) { return CFrameCore::RowVerdict::Listed; };
    const int64_t rows = core.LoadTable(load);
    return rows > 0 ? static_cast<uint64_t>(rows) : 0;
}

// A long-value cell that names a value of at least one byte (the u24 length of its reference).
bool HoldsLongValue(const RowCell& cell)
{
    if (!cell.IsPresent() || cell.length < 3)
        return false;
    const uint8_t* p = cell.data.get();
    return (p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16)) != 0;
}

// The non-empty cells of the OLE columns (`oleColumns`, counted at `olePlaces` of `found`) in
// the live rows of the table at `page`.
void CountOleObjects(CFrameCore& core, int32_t page, const std::vector<size_t>& oleColumns,
                     const std::vector<size_t>& olePlaces, std::vector<StoredObjectColumn>& found)
{
    CFrameCore::TableLoad load;
    load.page = page;
    load.begin = [](const CFrameCore::TableColumns& columns) { return columns.definitionRead; };
    load.cells = [&](RowCells& cells, int32_t, int, RowStatus) {
        for (size_t o = 0; o < oleColumns.size(); ++o)
            if (oleColumns[o] < cells.size() && HoldsLongValue(cells[oleColumns[o]]))
                ++found[olePlaces[o]].count;
        return CFrameCore::RowVerdict::Listed;
    };
    core.LoadTable(load);
}

}  // namespace

std::vector<StoredObjectColumn> CountStoredObjects(CFrameCore& core, const ScannedTable& table)
{
    std::vector<StoredObjectColumn> found;
    if (!table.definitionRead || !core.Reader())
        return found;
    const std::vector<const ComplexColumnLink*> links = ComplexColumnsOf(core.FileComplexColumns(), table.page);
    // The loads run while the running flag is set; the current table is the caller's again after.
    const int wasRunning = core.IsRunning();
    const int32_t current = core.CurrentTablePage();
    core.SetRunning(1);
    std::vector<size_t> oleColumns;  // the OLE columns' indexes
    std::vector<size_t> olePlaces;   // and their places in `found`
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ScannedColumn& column = table.columns[i];
        if (column.type == COL_OLE) {
            oleColumns.push_back(i);
            olePlaces.push_back(found.size());
            found.push_back({column.name, StoredObjectKind::Ole, 0});
            continue;
        }
        for (const ComplexColumnLink* link : links)
            if (link->column == column.name && link->kind != ComplexKind::Unknown) {
                found.push_back({column.name, KindOf(link->kind), CountFlatRows(core, *link)});
                break;
            }
    }
    if (!oleColumns.empty())
        CountOleObjects(core, table.page, oleColumns, olePlaces, found);
    core.RestoreCurrentTable(current);
    core.SetRunning(wasRunning);
    return found;
}

const char* StoredObjectKindName(StoredObjectKind kind)
{
    switch (kind) {
    case StoredObjectKind::Attachment: return "attachment";
    case StoredObjectKind::MultiValue: return "multi-value";
    case StoredObjectKind::VersionHistory: return "version history";
    case StoredObjectKind::Ole: break;
    }
    return "OLE";
}

const char* StoredObjectUnit(StoredObjectKind kind, uint64_t count)
{
    const bool one = count == 1;
    switch (kind) {
    case StoredObjectKind::Attachment: return one ? "file" : "files";
    case StoredObjectKind::MultiValue: return one ? "value" : "values";
    case StoredObjectKind::VersionHistory: return one ? "entry" : "entries";
    case StoredObjectKind::Ole: break;
    }
    return one ? "object" : "objects";
}

std::u16string StoredObjectText(const StoredObjectColumn& column)
{
    return column.column + u" (" + Utf8ToU16(StoredObjectKindName(column.kind)) + u", " +
           DecimalText(static_cast<int64_t>(column.count)) + u" " +
           Utf8ToU16(StoredObjectUnit(column.kind, column.count)) + u")";
}
