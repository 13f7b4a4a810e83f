// The relationships of the relationship catalog (the system table defined on page 5): one
// entry per row, that is per column pair of a relationship; the tree shows each under the
// group root "RELATIONSHIPS".

#include <algorithm>
#include <array>

#include "reader/CatalogColumns.h"
#include "catalog/FrameCore.h"
#include "catalog/ListingText.h"
#include "catalog/TableListRules.h"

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
    m_result.relationships.clear();
    std::vector<ScannedRelationship> listed;  // in catalog order
    const auto list = [&](const std::array<std::u16string, REL_FIELDS>& texts, bool deleted) {
        listed.push_back(ScannedRelationship{texts[REL_NAME] + (deleted ? DELETED_OBJECT_SUFFIX : u""),
                                             texts[REL_OBJECT], texts[REL_COLUMN], texts[REL_REFERENCED_OBJECT],
                                             texts[REL_REFERENCED_COLUMN], TextToInt(texts[REL_GRBIT]), deleted});
    };
    // The tree shows the last one first.
    const auto publish = [&] {
        m_result.relationships.assign(std::make_move_iterator(listed.rbegin()), std::make_move_iterator(listed.rend()));
        DrawRelationships();
    };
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
                texts[i] = TrimAsciiSpace(CatalogCellText(columns[i], cells));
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
            list(texts, false);
            liveRows.push_back(std::move(texts));
        });

    if (m_options.showDeletedRecords == 0) {
        publish();
        return;
    }
    const auto sameColumns = [](const std::array<std::u16string, REL_FIELDS>& a,
                                const std::array<std::u16string, REL_FIELDS>& b) {
        return std::equal(a.begin(), a.begin() + REL_GRBIT, b.begin());
    };
    std::vector<std::array<std::u16string, REL_FIELDS>> listedDeleted;
    for (const auto& texts : deletedRows) {
        bool clean = true;
        for (int i = 0; i < REL_GRBIT; ++i)
            clean = clean && IsCleanObjectName(texts[i]);
        if (!clean)
            continue;
        const auto repeats = [&](const std::array<std::u16string, REL_FIELDS>& other) { return sameColumns(other, texts); };
        // A deleted row that repeats a live column pair adds nothing.
        if (std::any_of(liveRows.begin(), liveRows.end(), repeats) || std::any_of(listedDeleted.begin(), listedDeleted.end(), repeats))
            continue;
        list(texts, true);
        listedDeleted.push_back(texts);
    }
    publish();
}
