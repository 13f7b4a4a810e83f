// Standard Mode table listing: the tables named by the object catalog, found both through a
// table definition shaped like the catalog among all definitions of the file and through the
// catalog on page 2, merged into one list; then the "Tables" subtree with the indexes of
// each table.

#include <algorithm>
#include <set>
#include <unordered_map>

#include "CatalogColumns.h"
#include "ListingText.h"
#include "TableListRules.h"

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
                row.name = TrimText(CatalogCellText(nameColumn, cells));
                ReleaseRow(cells);
                row.id = CheckTableDefinitionPage(row.id);
                rows.push_back(std::move(row));
            });
        if (!shaped)
            continue;
        for (CatalogTableRow& row : rows) {
            if (!row.live) {
                m_deletedTableRows.push_back(TableEntry{row.id, std::move(row.name)});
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
            if (!live) {
                --m_nListPosition;
                m_deletedTableRows.push_back(TableEntry{id, std::move(name)});
                return;
            }
            builder.Accept(id, std::move(name), reader.m_nPageCount, showSystemTables);
        });
    if (m_options.showDeletedRecords != 0)
        AppendDeletedTables(builder);
    // No table, and not one row of the catalog could be read: the file's tables can still be
    // found by the page scan.
    m_bCatalogUnreadable = m_tableList.empty() && !catalogRowRead && !m_bStopRequested;
    if (m_bCatalogUnreadable)
        AppendLog(MSG_CATALOG_UNREADABLE);

    if (build != 0) {
        CollectIndexes();
        FillTableTree();
    }
    m_ui.ProgressSetPos(rowCount);
    return !m_tableList.empty();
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
        const std::u16string name = TrimText(row.name);
        // A deleted row that names the definition of a live table is an old name of that
        // table, not an object of its own.
        if (row.id < 2 || static_cast<uint64_t>(row.id) > reader.m_nPageCount || livePages.count(row.id) != 0)
            continue;
        if (!IsCleanObjectName(name) || (IsSystemObjectName(name) && !showSystemTables))
            continue;
        if (!listed.insert({row.id, name}).second || !reader.ParseTableDef(row.id))
            continue;
        ++m_nListPosition;
        builder.Accept(row.id, name + DELETED_OBJECT_SUFFIX, reader.m_nPageCount, showSystemTables);
    }
}

void CFrameCore::CollectIndexes()
{
    MdbParent& reader = *m_pReader;
    reader.m_indexes.clear();
    reader.m_bCollectIndexes = 1;
    const size_t limit = std::min(m_tableList.size(), kIndexedTableLimit);
    for (size_t i = 0; i < limit; ++i)
        if (m_tableList[i].id > 0)
            m_indexedTablePages.insert(m_tableList[i].id);
    for (const int32_t page : m_indexedTablePages)
        reader.ParseTableDef(page);
    reader.m_bCollectIndexes = 0;
}

void CFrameCore::FillTableTree()
{
    // The indexes of each table page, in the order they were collected.
    std::unordered_map<int32_t, std::vector<const IndexDef*>> indexesByTable;
    for (const IndexDef& index : m_pReader->m_indexes)
        indexesByTable[index.tablePage].push_back(&index);

    for (size_t m = 0; m < m_tableList.size(); ++m) {
        TableEntry& entry = m_tableList[m];
        if (TrimText(entry.name).empty())
            entry.name = u"RecoveredTable_" + DecimalText(static_cast<long long>(m));
        TreeNodeData tag;
        tag.kind = NodeTable;
        tag.id = entry.id;
        const TreeItem tableItem = InsertCheckedItem(m_tablesRoot, entry.name, tag);

        const auto indexes = indexesByTable.find(entry.id);
        if (indexes == indexesByTable.end())
            continue;
        const TreeItem group = m_ui.TreeInsertFirst(tableItem, u"INDEXES");
        for (const IndexDef* index : indexes->second) {
            if (index->isForeignKey)
                continue;
            const TreeItem indexItem = m_ui.TreeInsertFirst(group, index->name);
            m_ui.TreeInsertFirst(indexItem, u"Column Names : " + index->columnList);
            m_ui.TreeInsertFirst(indexItem, index->isPrimary ? u"IsPrimary : TRUE" : u"IsPrimary : FALSE");
            m_ui.TreeInsertFirst(indexItem, index->isUnique ? u"IsUnique : TRUE" : u"IsUnique : FALSE");
        }
    }
}
