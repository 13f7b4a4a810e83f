// The saved queries of the object catalog: rows of type 5 that are not hidden (flags 3),
// one item each under the group root "QUERIES". Nameless queries are numbered Query_1, ...

#include <set>

#include "reader/CatalogColumns.h"
#include "catalog/FrameCore.h"
#include "catalog/ListingText.h"
#include "catalog/QuerySql.h"
#include "catalog/TableListRules.h"

void CFrameCore::ListQueries()
{
    if (!m_pReader)
        return;
    MdbParent& reader = *m_pReader;

    int namelessCount = 0;
    m_queriesRoot = 0;  // made when the first query of this run comes
    m_result.queries.clear();
    std::vector<ScannedQuery> listed;
    m_deletedQueryRows.clear();
    m_liveQueryIds.clear();
    int nameColumn = -1;
    int idColumn = -1;
    int typeColumn = -1;
    int flagsColumn = -1;
    WalkCatalogRows(
        kObjectCatalogPage, 1, true,
        [&] {
            nameColumn = reader.FindNameColumn(kObjectCatalogPage);
            idColumn = reader.FindIdColumn(kObjectCatalogPage);
            typeColumn = reader.FindTypeColumn(kObjectCatalogPage);
            flagsColumn = reader.FindFlagsColumn(kObjectCatalogPage);
            if (idColumn >= 0 && nameColumn >= 0)
                return true;
            // A Jet 3 catalog whose definition cannot be read is read with the fixed layout.
            if (m_nRunFileVersion != 3)
                return false;
            reader.LoadCatalogLayout();
            nameColumn = kObjectCatalogLayout3.name;
            idColumn = kObjectCatalogLayout3.id;
            typeColumn = kObjectCatalogLayout3.type;
            flagsColumn = kObjectCatalogLayout3.flags;
            return true;
        },
        [&](int slot) {
            m_ui.ProgressSetPos(slot + 1);
            RowCells cells = reader.GetRow(slot);
            if (cells.empty())
                return;
            const bool live = IsLiveRow(cells);
            CatalogEntry entry;
            entry.name = TrimAsciiSpace(CatalogCellText(nameColumn, cells));
            entry.type = TextToInt(CatalogCellText(typeColumn, cells));
            entry.id = TextToInt(CatalogCellText(idColumn, cells));
            entry.flags = TextToInt(CatalogCellText(flagsColumn, cells));
            ReleaseRow(cells);
            if (entry.type != kQueryObjectType || entry.flags == kHiddenQueryFlags)
                return;
            if (!live) {
                m_deletedQueryRows.push_back(std::move(entry));
                return;
            }
            if (entry.name.empty())
                entry.name = u"Query_" + DecimalText(++namelessCount);
            m_liveQueryIds.insert(entry.id);
            listed.push_back(ScannedQuery{entry.name, entry.name, entry.id, 0, false});
        });
    AddQueries(std::move(listed));
}

void CFrameCore::AddQueries(std::vector<ScannedQuery> listed)
{
    for (ScannedQuery& query : listed)
        query.type = QueryTypeOf(query.id);
    // The result shows them above the queries listed before, the last one first.
    m_result.queries.insert(m_result.queries.begin(), std::make_move_iterator(listed.rbegin()),
                            std::make_move_iterator(listed.rend()));
    DrawQueries(listed.size());
}

int32_t CFrameCore::QueryTypeOf(int32_t id) const
{
    // The flag of the query's type row; the last one counts when there are several.
    int32_t type = 0;
    if (const auto rows = m_result.queryDefinitions.find(id); rows != m_result.queryDefinitions.end())
        for (const QueryRow& row : rows->second)
            if (row.attribute == QUERY_ATTR_TYPE)
                type = row.flag;
    return type;
}

void CFrameCore::ListDeletedQueries()
{
    if (!m_pReader || m_options.showDeletedRecords == 0)
        return;
    std::set<int32_t> listed;
    std::vector<ScannedQuery> deleted;
    for (const CatalogEntry& entry : m_deletedQueryRows) {
        // A deleted row of a live query's id is an old name of that query; a query whose
        // definition rows are gone has nothing left to show.
        if (m_liveQueryIds.count(entry.id) != 0 || m_result.queryDefinitions.count(entry.id) == 0)
            continue;
        if (!IsCleanObjectName(entry.name) || !listed.insert(entry.id).second)
            continue;
        deleted.push_back(ScannedQuery{entry.name, entry.name + DELETED_OBJECT_SUFFIX, entry.id, 0, true});
    }
    AddQueries(std::move(deleted));
}
