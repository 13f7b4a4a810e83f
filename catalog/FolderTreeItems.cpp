// The "Folder List" tree drawn from the scan result: the tables with their indexes under
// "Tables", the saved queries under "QUERIES", the relationships under "RELATIONSHIPS".
// Every item goes in as the first child of its parent, so each list is drawn from its last
// object to its first and the tree shows it top down.

#include <algorithm>
#include <functional>

#include "catalog/FrameCore.h"
#include "catalog/ScanOutline.h"
#include "catalog/TableListRules.h"

// Every item made here goes in ticked, as the first child of `parent`, with its tag attached.
TreeItem CFrameCore::InsertCheckedItem(TreeItem parent, const std::u16string& text, const TreeNodeData& tag)
{
    const TreeItem item = m_ui.TreeInsertFirst(parent, text);
    m_ui.TreeSetCheck(item, true);
    m_ui.TreeSetTag(item, tag);
    return item;
}

// `root` is the member itself: the group item is created and tagged NodeGroup on the first call
// only, and later calls return the same item.
TreeItem CFrameCore::GroupRoot(TreeItem& root, const char16_t* text)
{
    if (root == 0) {
        root = m_ui.TreeInsertFirst(TREE_ROOT, text);
        TreeNodeData group;
        group.kind = NodeGroup;
        m_ui.TreeSetTag(root, group);
    }
    return root;
}

void CFrameCore::DrawTables()
{
    // Reverse order, because each table goes in as the first child: the result's first table ends
    // on top. Tables that IsListedTable rejects get no item.
    for (auto table = m_result.tables.rbegin(); table != m_result.tables.rend(); ++table) {
        if (!IsListedTable(*table))
            continue;
        TreeNodeData tag;
        tag.kind = NodeTable;
        tag.id = table->page;
        const TreeItem tableItem = InsertCheckedItem(m_tablesRoot, table->listedName, tag);
        if (table->indexes.empty())
            continue;
        // The INDEXES group is added whenever the table has indexes, even when all of them are
        // foreign keys and it stays empty.
        const TreeItem group = m_ui.TreeInsertFirst(tableItem, u"INDEXES");
        for (const ScannedIndex& index : table->indexes) {
            if (index.foreignKey)
                continue;
            const TreeItem indexItem = m_ui.TreeInsertFirst(group, index.name);
            for (const std::u16string& text : IndexItemTexts(index))
                m_ui.TreeInsertFirst(indexItem, text);
        }
    }
}

void CFrameCore::DrawQueries(size_t count)
{
    // Counts down from the smaller of `count` and the list size: count 3 draws queries 2, 1, then
    // 0, so query 0 ends on top; count 0 draws nothing.
    for (size_t i = std::min(count, m_result.queries.size()); i-- > 0;) {
        const ScannedQuery* query = &m_result.queries[i];
        TreeNodeData tag;
        tag.kind = NodeQuery;
        tag.id = query->id;
        tag.text = query->listedName;
        InsertCheckedItem(GroupRoot(m_queriesRoot, u"QUERIES"), query->listedName, tag);
    }
}

ScanSelection CFrameCore::TickedSelection()
{
    ScanSelection selection;
    // Tables and queries are always present, possibly empty; relationships stay absent unless the
    // tree matches the result.
    selection.tables.emplace();
    selection.queries.emplace();
    // Only direct children of `root` with the wanted tag kind are read; a zero root contributes
    // nothing.
    auto ticked = [&](TreeItem root, uint8_t kind, const std::function<void(TreeItem, const TreeNodeData&)>& take) {
        if (root == 0)
            return;
        for (TreeItem item : m_ui.TreeGetChildren(root))
            if (const auto tag = m_ui.TreeGetTag(item); tag && tag->kind == kind && m_ui.TreeGetCheck(item))
                take(item, *tag);
    };
    ticked(m_tablesRoot, NodeTable,
           [&](TreeItem item, const TreeNodeData&) { selection.tables->push_back(m_ui.TreeGetText(item)); });
    ticked(m_queriesRoot, NodeQuery, [&](TreeItem, const TreeNodeData& tag) { selection.queries->push_back(tag.text); });

    // The relationship items are the result's rows from the top down, one per column pair.
    if (m_relationshipsRoot == 0)
        return selection;
    const std::vector<TreeItem> items = m_ui.TreeGetChildren(m_relationshipsRoot);
    if (items.size() != m_result.relationships.size())
        return selection;  // not the tree of this result: every relationship goes
    // A name with any unticked item is dropped for all its column pairs: a relationship with two
    // pairs, one unticked, is not selected. The others are taken once each, in result order.
    std::vector<std::u16string> untickedNames;
    for (size_t i = 0; i < items.size(); ++i)
        if (!m_ui.TreeGetCheck(items[i]))
            untickedNames.push_back(m_result.relationships[i].name);
    selection.relationships.emplace();
    for (const ScannedRelationship& rel : m_result.relationships)
        if (std::find(untickedNames.begin(), untickedNames.end(), rel.name) == untickedNames.end() &&
            std::find(selection.relationships->begin(), selection.relationships->end(), rel.name) ==
                selection.relationships->end())
            selection.relationships->push_back(rel.name);
    return selection;
}

void CFrameCore::DrawRelationships()
{
    for (auto rel = m_result.relationships.rbegin(); rel != m_result.relationships.rend(); ++rel) {
        const TreeItem item =
            m_ui.TreeInsertFirst(GroupRoot(m_relationshipsRoot, u"RELATIONSHIPS"), RelationshipLine(*rel) + u" \n");
        TreeNodeData tag;
        tag.kind = NodeRelationship;
        tag.extra = rel->flags;
        // Tags are appended in reverse result order, matching the drawing order.
        m_relationshipTags.push_back(tag);
        m_ui.TreeSetTag(item, tag);
        m_ui.TreeSetCheck(item, true);
    }
}
