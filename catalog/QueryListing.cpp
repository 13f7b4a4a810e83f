// The saved queries of the object catalog: rows of type 5 that are not hidden (flags 3),
// one item each under the group root "QUERIES". Nameless queries are numbered Query_1, ...

#include <set>

#include "CatalogColumns.h"
#include "FrameCore.h"
#include "ListingText.h"
#include "TableListRules.h"

void CFrameCore::ListQueries()
{
    if (!m_pReader)
        return;
    MdbParent& reader = *m_pReader;

    int namelessCount = 0;
    m_queriesRoot = 0;  // made when the first query of this run comes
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
            entry.name = TrimText(CatalogCellText(nameColumn, cells));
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
            InsertQueryItem(entry.id, entry.name);
        });
}

void CFrameCore::InsertQueryItem(int32_t id, const std::u16string& name)
{
    if (m_queriesRoot == 0) {
        m_queriesRoot = m_ui.TreeInsertFirst(TREE_ROOT, u"QUERIES");
        TreeNodeData group;
        group.kind = NodeGroup;
        m_ui.TreeSetTag(m_queriesRoot, group);
    }
    TreeNodeData tag;
    tag.kind = NodeQuery;
    tag.id = id;
    tag.text = name;
    InsertCheckedItem(m_queriesRoot, name, tag);
}

void CFrameCore::ListDeletedQueries()
{
    if (!m_pReader || m_options.showDeletedRecords == 0)
        return;
    std::set<int32_t> listed;
    for (const CatalogEntry& entry : m_deletedQueryRows) {
        // A deleted row of a live query's id is an old name of that query; a query whose
        // definition rows are gone has nothing left to show.
        if (m_liveQueryIds.count(entry.id) != 0 || m_queryMap.count(entry.id) == 0)
            continue;
        if (!IsCleanObjectName(entry.name) || !listed.insert(entry.id).second)
            continue;
        InsertQueryItem(entry.id, entry.name + DELETED_OBJECT_SUFFIX);
    }
}
