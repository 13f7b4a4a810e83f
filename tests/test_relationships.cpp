// The RELATIONSHIPS group: one item per row of the relationship catalog, on an in-memory
// catalog and on bundled files.

#include <gtest/gtest.h>

#include "tests/support/ListingHarness.h"
#include "tests/support/TestData.h"

namespace {

// Lays the cells out in the column order of RelationshipCatalog: `grbit` is passed last but stored
// second, and the column count and column index are fixed at "1" and "0".
FakeRow Relation(std::u16string name, std::u16string object, std::u16string column, std::u16string referenced,
                 std::u16string referencedColumn, std::u16string grbit, bool deleted = false)
{
    FakeRow row;
    row.cells = {std::move(name), std::move(grbit), u"1", u"0", std::move(object), std::move(column),
                 std::move(referenced), std::move(referencedColumn)};
    row.deleted = deleted;
    return row;
}

// One page of the given slots; a nullopt slot holds no row.
FakeTable RelationshipCatalog(std::vector<std::optional<FakeRow>> rows)
{
    FakeTable table;
    table.columns = {u"szRelationship", u"grbit", u"ccolumn", u"icolumn",
                     u"szObject", u"szColumn", u"szReferencedObject", u"szReferencedColumn"};
    table.pages.push_back(std::move(rows));
    return table;
}

// Traced: the empty slot and Lines_Orders, whose column is empty, give no item; " Orders_Customers
// " is listed with its spaces trimmed; the deleted Old_Rel shows with "(deleted)" ahead of the
// live items, and the live items come in reverse catalog order.
TEST(Relationships, OneItemPerColumnPair)
{
    CListingHarness h;
    // An object catalog with the one query "Q", which ListQueries puts under QUERIES.
    h.fake->tables[2] = CatalogTable({CatalogRow(-1, u"Q", 5, 0)});
    h.fake->tables[5] = RelationshipCatalog({
        Relation(u"Orders_Customers", u"Orders", u"CustID", u"Customers", u"ID", u"4096"),
        std::nullopt,
        Relation(u" Orders_Customers ", u"Orders", u"Region", u"Customers", u"Region", u"4096"),
        Relation(u"Lines_Orders", u"Lines", u"", u"Orders", u"ID", u"0"),
        Relation(u"Lines_Products", u"Lines", u"ProductID", u"Products", u"ID", u""),
        Relation(u"Old_Rel", u"A", u"x", u"B", u"y", u"256", true),
    });
    h.core.Options().showDeletedRecords = 1;
    h.fake->ScanAllPages();
    h.core.ListQueries();
    h.core.ListRelationships();
    EXPECT_EQ(h.Tree(),
              "RELATIONSHIPS\n"
              "  RELATION : Old_Rel (deleted) ||TABLES : A->B ||FIELDS : x->y\n"
              "  RELATION : Lines_Products ||TABLES : Lines->Products ||FIELDS : ProductID->ID\n"
              "  RELATION : Orders_Customers ||TABLES : Orders->Customers ||FIELDS : Region->Region\n"
              "  RELATION : Orders_Customers ||TABLES : Orders->Customers ||FIELDS : CustID->ID\n"
              "QUERIES\n"
              "  Q\n"
              "Tables\n");

    // Tree order, so items[3] is the catalog's first row (CustID->ID) and items[1] is
    // Lines_Products.
    const std::vector<TreeItem> items = h.ui.TreeGetChildren(h.core.RelationshipsRoot());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(h.ui.TreeGetText(items[3]),
              u"RELATION : Orders_Customers ||TABLES : Orders->Customers ||FIELDS : CustID->ID \n");
    const CHeadlessUi::Item* first = h.ui.FindItem(items[3]);
    ASSERT_TRUE(first->tag.has_value());
    EXPECT_EQ(first->tag->kind, NodeRelationship);
    EXPECT_EQ(first->tag->id, 0);
    // `extra` holds the grbit cell as a number: u"4096" gives 4096.
    EXPECT_EQ(first->tag->extra, 4096);
    EXPECT_TRUE(first->checked);
    // An empty grbit cell gives 0.
    EXPECT_EQ(h.ui.FindItem(items[1])->tag->extra, 0);  // empty grbit
    EXPECT_EQ(h.ui.FindItem(h.core.RelationshipsRoot())->tag->kind, NodeGroup);
    ASSERT_EQ(h.core.m_relationshipTags.size(), 4u);
    // The tag list follows catalog order, not tree order, so entry 0 belongs to the first row.
    EXPECT_EQ(h.core.m_relationshipTags[0].extra, 4096);
}

// Over all four option pairs: the deleted "Gone" shows only with deleted records on, ahead of the
// live rows; the deleted copy of the live pair AB and the deleted row whose name holds a control
// character never show; the pair between two system tables shows only with system tables on; a
// pair with just one system table always shows.
TEST(Relationships, DeletedRowsAfterLiveOnesAndSystemPairsWithSystemTables)
{
    for (const int showDeleted : {0, 1})
        for (const int showSystem : {0, 1}) {
            SCOPED_TRACE(std::to_string(showDeleted) + "/" + std::to_string(showSystem));
            CListingHarness h;
            h.core.Options().showDeletedRecords = showDeleted;
            h.core.Options().showSystemTables = showSystem;
            h.fake->tables[5] = RelationshipCatalog({
                Relation(u"Gone", u"A", u"x", u"B", u"y", u"0", true),
                Relation(u"AB", u"A", u"x", u"B", u"y", u"0"),
                Relation(u"AB", u"A", u"x", u"B", u"y", u"0", true),  // repeats a live pair
                Relation(u"Bad\x01", u"A", u"x", u"B", u"y", u"0", true),  // not clean text
                Relation(u"Nav", u"MSysNavPaneGroups", u"GroupCategoryID", u"MSysNavPaneGroupCategories", u"Id", u"0"),
                Relation(u"ToSys", u"A", u"s", u"MSysObjects", u"Id", u"0"),
            });
            h.fake->ScanAllPages();
            h.core.ListRelationships();
            std::string expected = "RELATIONSHIPS\n";
            if (showDeleted)
                expected += "  RELATION : Gone (deleted) ||TABLES : A->B ||FIELDS : x->y\n";
            expected += "  RELATION : ToSys ||TABLES : A->MSysObjects ||FIELDS : s->Id\n";
            if (showSystem)
                expected += "  RELATION : Nav ||TABLES : MSysNavPaneGroups->MSysNavPaneGroupCategories ||FIELDS : "
                            "GroupCategoryID->Id\n";
            // No QUERIES group appears, since ListQueries is not called in this test.
            expected += "  RELATION : AB ||TABLES : A->B ||FIELDS : x->y\nTables\n";
            EXPECT_EQ(h.Tree(), expected);
        }
}

// A row whose referenced object is empty is incomplete, so no group root is made and no tag is
// kept.
TEST(Relationships, NoCompleteRowNoGroup)
{
    CListingHarness h;
    h.fake->tables[5] = RelationshipCatalog({Relation(u"R", u"A", u"x", u"", u"y", u"1")});
    h.fake->ScanAllPages();
    h.core.ListRelationships();
    EXPECT_EQ(h.Tree(), "Tables\n");
    EXPECT_EQ(h.core.RelationshipsRoot(), TREE_ROOT);
    EXPECT_TRUE(h.core.m_relationshipTags.empty());
}

// queryTestV2000.mdb has no relationships and must produce no group, while the other two files
// list their catalog pairs with the exact item texts.
TEST(Relationships, BundledFiles)
{
    struct Case {
        const char* file;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"indexTestV1997.mdb",
         {"RELATION : Table2Table1 ||TABLES : Table1->Table2 ||FIELDS : otherfk1->id \n",
          "RELATION : Table3Table1 ||TABLES : Table1->Table3 ||FIELDS : otherfk2->id \n"}},
        {"indexTestV2000.mdb",
         {"RELATION : Table3Table1 ||TABLES : Table1->Table3 ||FIELDS : otherfk2->id \n",
          "RELATION : Table2Table1 ||TABLES : Table1->Table2 ||FIELDS : otherfk1->id \n",
          "RELATION : MSysNavPaneGroupsMSysNavPaneGroupToObjects ||TABLES : MSysNavPaneGroupToObjects->"
          "MSysNavPaneGroups ||FIELDS : GroupID->Id \n",
          "RELATION : MSysNavPaneGroupCategoriesMSysNavPaneGroups ||TABLES : MSysNavPaneGroups->"
          "MSysNavPaneGroupCategories ||FIELDS : GroupCategoryID->Id \n"}},
        {"queryTestV2000.mdb", {}},
    };
    for (const Case& c : cases) {
        CListingHarness h(TestDataPath(c.file));
        ASSERT_TRUE(h.ok()) << c.file;
        // The relationships among system tables show with the system tables.
        h.core.Options().showSystemTables = 1;
        h.ListStandard();
        h.core.ListQueries();
        h.core.ListRelationships();
        if (c.items.empty()) {
            EXPECT_EQ(h.core.RelationshipsRoot(), TREE_ROOT) << c.file;
            continue;
        }
        // The RELATIONSHIPS group comes first among the root's children.
        EXPECT_EQ(h.ChildTexts(TREE_ROOT).front(), "RELATIONSHIPS") << c.file;
        EXPECT_EQ(h.ChildTexts(h.core.RelationshipsRoot()), c.items) << c.file;
    }
}

}  // namespace
