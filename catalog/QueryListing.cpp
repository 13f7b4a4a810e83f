// The saved queries of the object catalog: rows of type 5 that are not hidden (flags 3),
// one item each under the group root "QUERIES". Nameless queries are numbered Query_1, ...

#include "FrameCore.h"
#include "ListingText.h"

namespace {

constexpr int32_t kObjectCatalogPage = 2;
constexpr int32_t kQueryObjectType = 5;
constexpr int32_t kHiddenQueryFlags = 3;

}  // namespace

void CFrameCore::ListQueries()
{
    if (!m_pReader)
        return;
    MdbParent& reader = *m_pReader;

    int namelessCount = 0;
    TreeItem root = 0;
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
            nameColumn = 2;
            idColumn = 0;
            typeColumn = 3;
            flagsColumn = 7;
            return true;
        },
        [&](int slot) {
            m_ui.ProgressSetPos(slot + 1);
            RowCells cells = reader.GetRow(slot);
            if (cells.empty())
                return;
            CatalogEntry entry;
            entry.name = TrimText(CatalogCellText(nameColumn, cells));
            entry.type = TextToInt(CatalogCellText(typeColumn, cells));
            entry.id = TextToInt(CatalogCellText(idColumn, cells));
            entry.flags = TextToInt(CatalogCellText(flagsColumn, cells));
            ReleaseRow(cells);
            if (entry.type != kQueryObjectType || entry.flags == kHiddenQueryFlags)
                return;
            if (root == 0) {
                root = m_ui.TreeInsertFirst(TREE_ROOT, u"QUERIES");
                TreeNodeData group;
                group.kind = NodeGroup;
                m_ui.TreeSetTag(root, group);
                m_queriesRoot = root;
            }
            if (entry.name.empty())
                entry.name = u"Query_" + DecimalText(++namelessCount);
            TreeNodeData tag;
            tag.kind = NodeQuery;
            tag.id = entry.id;
            tag.text = entry.name;
            InsertCheckedItem(root, entry.name, tag);
        });
}
