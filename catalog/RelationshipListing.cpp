// The relationships of the relationship catalog (the system table defined on page 5): one
// item per row, that is per column pair of a relationship, under the group root
// "RELATIONSHIPS".

#include <algorithm>
#include <array>

#include "CatalogColumns.h"
#include "FrameCore.h"
#include "ListingText.h"
#include "TableListRules.h"

namespace {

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

    m_relationshipsRoot = 0;  // made when the first relationship of this run comes
    m_relationshipRows.clear();
    const bool showSystemTables = m_options.showSystemTables != 0;
    std::vector<std::array<std::u16string, REL_FIELDS>> liveRows;
    std::vector<std::array<std::u16string, REL_FIELDS>> deletedRows;
    int columns[REL_FIELDS] = {};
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
            const bool live = IsLiveRow(cells);
            std::array<std::u16string, REL_FIELDS> texts;
            for (int i = 0; i < REL_FIELDS; ++i)
                texts[i] = TrimText(CatalogCellText(columns[i], cells));
            ReleaseRow(cells);
            for (int i = 0; i < REL_GRBIT; ++i)
                if (texts[i].empty())
                    return;
            // Relationships among the system tables are hidden with those tables.
            if (!showSystemTables && IsSystemObjectName(texts[REL_OBJECT]) &&
                IsSystemObjectName(texts[REL_REFERENCED_OBJECT]))
                return;
            if (!live) {
                deletedRows.push_back(std::move(texts));
                return;
            }
            InsertRelationshipItem(texts.data(), u"");
            liveRows.push_back(std::move(texts));
        });

    if (m_options.showDeletedRecords == 0)
        return;
    const auto sameColumns = [](const std::array<std::u16string, REL_FIELDS>& a,
                                const std::array<std::u16string, REL_FIELDS>& b) {
        return std::equal(a.begin(), a.begin() + REL_GRBIT, b.begin());
    };
    std::vector<std::array<std::u16string, REL_FIELDS>> listed;
    for (const auto& texts : deletedRows) {
        bool clean = true;
        for (int i = 0; i < REL_GRBIT; ++i)
            clean = clean && IsCleanObjectName(texts[i]);
        if (!clean)
            continue;
        const auto repeats = [&](const std::array<std::u16string, REL_FIELDS>& other) { return sameColumns(other, texts); };
        // A deleted row that repeats a live column pair adds nothing.
        if (std::any_of(liveRows.begin(), liveRows.end(), repeats) || std::any_of(listed.begin(), listed.end(), repeats))
            continue;
        InsertRelationshipItem(texts.data(), DELETED_OBJECT_SUFFIX);
        listed.push_back(texts);
    }
}

void CFrameCore::InsertRelationshipItem(const std::u16string* texts, const std::u16string& nameSuffix)
{
    if (m_relationshipsRoot == 0) {
        m_relationshipsRoot = m_ui.TreeInsertFirst(TREE_ROOT, u"RELATIONSHIPS");
        TreeNodeData group;
        group.kind = NodeGroup;
        m_ui.TreeSetTag(m_relationshipsRoot, group);
    }
    const std::u16string text = u"RELATION : " + texts[REL_NAME] + nameSuffix + u" ||" + u"TABLES : " +
                                texts[REL_OBJECT] + u"->" + texts[REL_REFERENCED_OBJECT] + u" ||" + u"FIELDS : " +
                                texts[REL_COLUMN] + u"->" + texts[REL_REFERENCED_COLUMN] + u" \n";
    const TreeItem item = m_ui.TreeInsertFirst(m_relationshipsRoot, text);
    TreeNodeData tag;
    tag.kind = NodeRelationship;
    tag.extra = TextToInt(texts[REL_GRBIT]);
    m_relationshipTags.push_back(tag);
    m_relationshipRows.push_back(RelationshipRow{texts[REL_NAME] + nameSuffix, texts[REL_OBJECT], texts[REL_COLUMN],
                                                 texts[REL_REFERENCED_OBJECT], texts[REL_REFERENCED_COLUMN],
                                                 tag.extra});
    m_ui.TreeSetTag(item, tag);
    m_ui.TreeSetCheck(item, true);
}
