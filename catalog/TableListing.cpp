// Standard Mode table listing: the tables named by the object catalog, found both through a
// table definition shaped like the catalog among all definitions of the file and through the
// catalog on page 2, merged into one list; then the "Tables" subtree with the indexes of
// each table.

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "reader/CatalogColumns.h"
#include "catalog/ListingText.h"
#include "catalog/TableListRules.h"

namespace {

const char16_t* const kParentIdColumn = u"ParentId";

// One table row of an object catalog as read: its definition page (-1 when that page holds
// no table definition), its name and whether the row is live.
struct CatalogTableRow {
    int32_t id = -1;
    std::u16string name;
    bool live = true;
};
// Indexes are collected for the first tables of the list only.
constexpr size_t kIndexedTableLimit = 3000;

}  // namespace

bool CFrameCore::SearchTableCatalog(int)
{
    m_tableList.clear();
    m_deletedTableRows.clear();
    m_catalogNamedPages.clear();
    m_nListPosition = -1;
    m_pTdefPageArray.reset();
    if (!m_pReader)
        return false;
    MdbParent& reader = *m_pReader;

    AppendLog(u"Currently scanning data definition pages...");
    m_pTdefPageArray = reader.ScanAllPages();
    if (!m_pTdefPageArray)
        return false;
    AppendLog(u"Searching for Tables...");

    const std::vector<int32_t>& pages = *m_pTdefPageArray;
    const int count = std::min<int64_t>(std::max(reader.m_nTdefCount, 0), static_cast<int64_t>(pages.size()));
    if (count == 0)
        return false;

    CTableListBuilder builder(m_tableList, m_nListPosition);
    const bool showSystemTables = m_options.showSystemTables != 0;
    // From the last definition down; the first one is not examined.
    for (int i = count - 1; i >= 1 && !m_bStopRequested; --i) {
        const int32_t table = pages[i];
        if (!reader.ParseTableDef(table))
            continue;
        const size_t columns = reader.Columns().size();
        if (columns != 3 && columns != 5 && columns != 17)
            continue;

        m_ui.ProgressSetPos(0);
        m_ui.ProgressSetRange(0, reader.TdefRowCount());
        m_nListPosition = -1;

        bool shaped = false;
        int nameColumn = -1;
        int idColumn = -1;
        int rowsRead = 0;
        std::vector<CatalogTableRow> rows;
        WalkCatalogRows(
            table, 1, true,
            [&] {
                nameColumn = reader.FindNameColumn(table);
                idColumn = reader.FindIdColumn(table);
                const int typeColumn = reader.FindTypeColumn(table);
                // Other system tables have Name, Id and Type columns too (the resources
                // table, for one); the object catalog also names each object's parent.
                const int parentColumn = reader.FindColumn(table, kParentIdColumn);
                if (nameColumn < 0 || idColumn < 0 || typeColumn < 0 || parentColumn < 0)
                    return false;
                shaped = true;
                return true;
            },
            [&](int slot) {
                RowCells cells = reader.GetRow(slot);
                if (cells.empty())
                    return;
                m_ui.ProgressSetPos(++rowsRead);
                CatalogTableRow row;
                row.live = IsLiveRow(cells);
                row.id = TextToInt(CatalogCellText(idColumn, cells));
                row.name = TrimAsciiSpace(CatalogCellText(nameColumn, cells));
                ReleaseRow(cells);
                row.id = CheckTableDefinitionPage(row.id);
                m_catalogNamedPages.insert(row.id);
                rows.push_back(std::move(row));
            });
        if (!shaped)
            continue;
        for (CatalogTableRow& row : rows) {
            if (!row.live) {
                m_deletedTableRows.push_back(TableEntry{row.id, std::move(row.name), false, {}});
                continue;
            }
            ++m_nListPosition;
            if (row.name == u"MSysQueries")
                m_nQueryCatalogPage = row.id;
            builder.Accept(row.id, std::move(row.name), reader.m_nPageCount, showSystemTables);
        }
        break;
    }

    if (m_tableList.empty())
        return false;
    m_ui.ProgressSetPos(reader.TdefRowCount());
    return true;
}

bool CFrameCore::ListTables(int build)
{
    if (!m_pTdefPageArray || !m_pReader)
        return false;
    MdbParent& reader = *m_pReader;

    const uint32_t rowCount = reader.TdefRowCount();
    m_ui.ProgressSetPos(0);
    m_ui.ProgressSetRange(0, rowCount);
    AppendLog(u"Searching for Tables...");

    int nameColumn = reader.FindNameColumn(kObjectCatalogPage);
    int idColumn = reader.FindIdColumn(kObjectCatalogPage);
    reader.FindTypeColumn(kObjectCatalogPage);

    CTableListBuilder builder(m_tableList, m_nListPosition);
    const bool showSystemTables = m_options.showSystemTables != 0;
    bool catalogRowRead = false;
    WalkCatalogRows(
        kObjectCatalogPage, 1, true,
        [&] {
            if (idColumn >= 0 && nameColumn >= 0)
                return true;
            // A Jet 3 catalog whose definition cannot be read is read with the fixed layout.
            if (m_nRunFileVersion != 3)
                return false;
            reader.LoadCatalogLayout();
            nameColumn = kObjectCatalogLayout3.name;
            idColumn = kObjectCatalogLayout3.id;
            return true;
        },
        [&](int slot) {
            ++m_nListPosition;
            m_ui.ProgressSetPos(m_nListPosition + 1);
            RowCells cells = reader.GetRow(slot);
            if (cells.empty()) {
                --m_nListPosition;
                return;
            }
            catalogRowRead = true;
            const bool live = IsLiveRow(cells);
            int32_t id = TextToInt(CatalogCellText(idColumn, cells));
            std::u16string name = CatalogCellText(nameColumn, cells);
            ReleaseRow(cells);
            id = CheckTableDefinitionPage(id);
            m_catalogNamedPages.insert(id);
            if (!live) {
                --m_nListPosition;
                m_deletedTableRows.push_back(TableEntry{id, std::move(name), false, {}});
                return;
            }
            builder.Accept(id, std::move(name), reader.m_nPageCount, showSystemTables);
        });
    if (m_options.showDeletedRecords != 0)
        AppendDeletedTables(builder);
    // Tables whose catalog rows were lost: the page scan still finds their definitions.
    const bool stopped = m_bStopRequested;
    m_result.unlistedDefinitions = stopped ? 0 : CountUnlistedDefinitions();
    // No table, and not one row of the catalog could be read, or none of the rows read names
    // a table that the page scan finds: the file's tables can still be found by the page scan.
    m_result.catalogUnreadable =
        m_tableList.empty() && !stopped && (!catalogRowRead || m_result.unlistedDefinitions > 0);
    if (m_result.catalogUnreadable) {
        m_result.scannedDefinitions = ScannedTablePages().size();
        AppendLog(CatalogUnreadableMessage(m_result.scannedDefinitions));
    } else if (m_result.unlistedDefinitions > 0) {
        AppendLog(UnlistedDefinitionsMessage(m_result.unlistedDefinitions));
    }

    if (build != 0) {
        DefinitionsRead read;
        CollectIndexes(read);
        PublishTables(std::move(read));
        DrawTables();
    }
    m_ui.ProgressSetPos(rowCount);
    return !m_tableList.empty();
}

size_t CFrameCore::CountUnlistedDefinitions()
{
    MdbParent& reader = *m_pReader;
    std::unordered_set<int32_t> owners(reader.m_pageOwners.begin(), reader.m_pageOwners.end());
    size_t count = 0;
    for (const int32_t page : ScannedTablePages())
        if (page != kObjectCatalogPage && owners.count(page) != 0 && m_catalogNamedPages.count(page) == 0)
            ++count;
    return count;
}

void CFrameCore::AppendDeletedTables(CTableListBuilder& builder)
{
    MdbParent& reader = *m_pReader;
    std::set<int32_t> livePages;
    for (const TableEntry& entry : m_tableList)
        livePages.insert(entry.id);
    std::set<std::pair<int32_t, std::u16string>> listed;
    const bool showSystemTables = m_options.showSystemTables != 0;
    for (const TableEntry& row : m_deletedTableRows) {
        if (m_bStopRequested)
            break;
        const std::u16string name = TrimAsciiSpace(row.name);
        // A deleted row that names the definition of a live table is an old name of that
        // table, not an object of its own.
        if (row.id < 2 || static_cast<uint64_t>(row.id) > reader.m_nPageCount || livePages.count(row.id) != 0)
            continue;
        if (!IsCleanObjectName(name) || (IsSystemObjectName(name) && !showSystemTables))
            continue;
        if (!listed.insert({row.id, name}).second || !reader.ParseTableDef(row.id))
            continue;
        ++m_nListPosition;
        if (builder.Accept(row.id, name + DELETED_OBJECT_SUFFIX, reader.m_nPageCount, showSystemTables)) {
            m_tableList.back().deleted = true;
            m_tableList.back().catalogName = name;
        }
    }
}

void CFrameCore::CollectIndexes(DefinitionsRead& read)
{
    MdbParent& reader = *m_pReader;
    reader.m_indexes.clear();
    reader.m_bCollectIndexes = 1;
    const size_t limit = std::min(m_tableList.size(), kIndexedTableLimit);
    for (size_t i = 0; i < limit; ++i)
        if (m_tableList[i].id > 0)
            m_indexedTablePages.insert(m_tableList[i].id);
    // The columns of each definition read here go into the result too, so that it is read once.
    for (const int32_t page : m_indexedTablePages) {
        const bool parsed = reader.ParseTableDef(page);
        read[page] = {parsed, parsed ? CurrentColumns() : std::vector<ScannedColumn>()};
    }
    reader.m_bCollectIndexes = 0;
}

std::vector<ScannedColumn> CFrameCore::CurrentColumns()
{
    MdbParent& reader = *m_pReader;
    std::vector<ScannedColumn> columns;
    const int n = std::min<int>(reader.TdefColumnCount(), static_cast<int>(reader.Columns().size()));
    for (int i = 0; i < n && i < kMaxRecordColumns; ++i) {
        const ColumnDef& def = reader.Columns()[static_cast<size_t>(i)];
        ScannedColumn column;
        column.name = reader.GetColumnName(i);
        column.type = def.TypeCode();
        column.textLength = def.TextLength();
        column.precision = def.Precision();
        column.scale = def.Scale();
        column.autoIncrement = def.IsAutoIncrement();
        columns.push_back(std::move(column));
    }
    return columns;
}

void CFrameCore::PublishTables(DefinitionsRead definitions)
{
    MdbParent& reader = *m_pReader;
    // The indexes of each table page, in the order the definitions hold them.
    std::unordered_map<int32_t, std::vector<const IndexDef*>> indexesByTable;
    for (const IndexDef& index : reader.m_indexes)
        indexesByTable[index.tablePage].push_back(&index);

    // Each definition is read once, however many entries name its page.
    std::vector<ScannedTable> tables;
    tables.reserve(m_tableList.size());
    for (size_t m = 0; m < m_tableList.size(); ++m) {
        TableEntry& entry = m_tableList[m];
        if (TrimAsciiSpace(entry.name).empty())
            entry.name = entry.catalogName = u"RecoveredTable_" + DecimalText(static_cast<long long>(m));
        ScannedTable table;
        table.name = entry.catalogName.empty() ? entry.name : entry.catalogName;
        table.listedName = entry.name;
        table.page = entry.id;
        table.deleted = entry.deleted;
        auto [definition, added] = definitions.try_emplace(entry.id);
        if (added && !m_bStopRequested && entry.id >= 0 && static_cast<uint64_t>(entry.id) <= reader.m_nPageCount &&
            reader.ParseTableDef(entry.id))
            definition->second = {true, CurrentColumns()};
        table.definitionRead = definition->second.first;
        table.columns = definition->second.second;
        if (const auto indexes = indexesByTable.find(entry.id); indexes != indexesByTable.end() && entry.id != 0)
            for (const IndexDef* index : indexes->second)
                table.indexes.push_back(ScannedIndex{index->name, index->columns, index->isPrimary != 0,
                                                     index->isUnique != 0, index->isForeignKey != 0});
        tables.push_back(std::move(table));
    }
    // The flat tables of complex columns whose owners are known go out of the list (their
    // values show through the owning columns); reading the links here also logs, once a scan,
    // the complex columns of a kind that is not read.
    if (!m_bStopRequested)
        MarkInternalTables(tables, FileComplexColumns(), m_catalogNamedPages, m_options.showSystemTables != 0);
    // The tree shows the list from its last entry to its first.
    m_result.tables.assign(std::make_move_iterator(tables.rbegin()), std::make_move_iterator(tables.rend()));
}
