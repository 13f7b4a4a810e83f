// The relationships of the relationship catalog (the system table defined on page 5): one
// item per row, that is per column pair of a relationship, under the group root
// "RELATIONSHIPS".

#include "FrameCore.h"
#include "ListingText.h"

namespace {

constexpr int32_t kRelationshipCatalogPage = 5;

enum { REL_NAME, REL_OBJECT, REL_COLUMN, REL_REFERENCED_OBJECT, REL_REFERENCED_COLUMN, REL_GRBIT, REL_FIELDS };

const char16_t* const kRelationshipColumns[REL_FIELDS] = {
    u"szRelationship", u"szObject", u"szColumn", u"szReferencedObject", u"szReferencedColumn", u"grbit",
};

}  // namespace

void CFrameCore::ListRelationships()
{
    if (!m_pReader)
        return;
    MdbParent& reader = *m_pReader;

    TreeItem root = 0;
    int columns[REL_FIELDS] = {};
    m_relationshipRows.clear();
    // The walk goes on with table 5 after the reader's current page (ordinals from 2).
    reader.m_nWalkTable = kRelationshipCatalogPage;
    WalkCatalogRows(
        kRelationshipCatalogPage, 2, false,
        [&] {
            for (int i = 0; i < REL_FIELDS; ++i)
                columns[i] = reader.FindColumn(kRelationshipCatalogPage, kRelationshipColumns[i]);
            return true;
        },
        [&](int slot) {
            m_ui.ProgressSetPos(slot + 1);
            RowCells cells = reader.GetRow(slot);
            if (cells.empty())
                return;
            std::u16string texts[REL_FIELDS];
            for (int i = 0; i < REL_FIELDS; ++i)
                texts[i] = TrimText(CatalogCellText(columns[i], cells));
            ReleaseRow(cells);
            for (int i = 0; i < REL_GRBIT; ++i)
                if (texts[i].empty())
                    return;

            if (root == 0) {
                root = m_ui.TreeInsertFirst(TREE_ROOT, u"RELATIONSHIPS");
                TreeNodeData group;
                group.kind = NodeGroup;
                m_ui.TreeSetTag(root, group);
                m_relationshipsRoot = root;
            }
            const std::u16string text = u"RELATION : " + texts[REL_NAME] + u" ||" + u"TABLES : " + texts[REL_OBJECT] +
                                        u"->" + texts[REL_REFERENCED_OBJECT] + u" ||" + u"FIELDS : " +
                                        texts[REL_COLUMN] + u"->" + texts[REL_REFERENCED_COLUMN] + u" \n";
            const TreeItem item = m_ui.TreeInsertFirst(root, text);
            TreeNodeData tag;
            tag.kind = NodeRelationship;
            tag.extra = TextToInt(texts[REL_GRBIT]);
            m_relationshipTags.push_back(tag);
            m_relationshipRows.push_back(RelationshipRow{texts[REL_NAME], texts[REL_OBJECT], texts[REL_COLUMN],
                                                         texts[REL_REFERENCED_OBJECT], texts[REL_REFERENCED_COLUMN],
                                                         tag.extra});
            m_ui.TreeSetTag(item, tag);
            m_ui.TreeSetCheck(item, true);
        });
}
