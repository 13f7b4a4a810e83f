// The QUERIES group: which object catalog rows are saved queries, their names and tags, on an
// in-memory catalog and on the bundled query test files.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/ListingHarness.h"
#include "tests/support/TestData.h"

namespace {

// Builds an in-memory catalog (table 2) where type 5 rows are saved queries, the type 1 row Orders
// is a table, and std::nullopt is an empty row slot. Names are trimmed, and empty or blank ones
// get Query_N in row order: -99 becomes Query_1 and -98 Query_2. The ~sq_c row with flags 3 is
// left out, while MSysHelper stays. The expected tree lists the live queries from the last row
// back to the first.
TEST(QueryListing, SavedQueriesNamedAndNumbered)
{
    CListingHarness h;
    h.fake->tables[2] = CatalogTable({
        CatalogRow(-100, u" Totals ", 5, 0),
        CatalogRow(-99, u"", 5, 0),
        CatalogRow(10, u"Orders", 1, 0),
        std::nullopt,
        CatalogRow(-98, u"  ", 5, 16),
        CatalogRow(-97, u"~sq_cForm", 5, 3),
        CatalogRow(-96, u"MSysHelper", 5, 0),
        CatalogRow(-95, u"Dropped", 5, 0, true),
    });
    h.AddTables({10});
    // The deleted query, its definition rows still there, follows the live ones.
    h.core.Options().showDeletedRecords = 1;
    h.fake->ScanAllPages();
    h.core.ListQueries();
    // Gives the deleted query -95 a definition row before ListDeletedQueries runs.
    h.core.EditResult().queryDefinitions[-95].push_back(QueryRow{});
    h.core.ListDeletedQueries();
    EXPECT_EQ(h.Tree(), "QUERIES\n  Dropped (deleted)\n  MSysHelper\n  Query_2\n  Query_1\n  Totals\nTables\n");

    ASSERT_NE(h.core.QueriesRoot(), TREE_ROOT);
    const CHeadlessUi::Item* root = h.ui.FindItem(h.core.QueriesRoot());
    ASSERT_TRUE(root->tag.has_value());
    EXPECT_EQ(root->tag->kind, NodeGroup);
    EXPECT_FALSE(root->checked);
    const std::vector<TreeItem> items = h.ui.TreeGetChildren(h.core.QueriesRoot());
    // The third child, after Dropped and MSysHelper, is row -98. Its tag keeps the catalog id and
    // the generated name Query_2, and unlike the group item it is checked.
    const CHeadlessUi::Item* query = h.ui.FindItem(items[2]);
    ASSERT_TRUE(query->tag.has_value());
    EXPECT_EQ(query->tag->kind, NodeQuery);
    EXPECT_EQ(query->tag->id, -98);
    EXPECT_EQ(query->tag->text, u"Query_2");
    EXPECT_TRUE(query->checked);
}

// A catalog whose only type 5 row has flags 3 makes no QUERIES group, and QueriesRoot stays
// TREE_ROOT.
TEST(QueryListing, NoSavedQueryNoGroup)
{
    CListingHarness h;
    h.fake->tables[2] = CatalogTable({CatalogRow(10, u"Orders", 1, 0), CatalogRow(-97, u"~sq_c", 5, 3)});
    h.fake->ScanAllPages();
    h.core.ListQueries();
    EXPECT_EQ(h.Tree(), "Tables\n");
    EXPECT_EQ(h.core.QueriesRoot(), TREE_ROOT);
}

TEST(QueryListing, Jet3CatalogWithoutReadableDefinitionUsesFixedLayout)
{
    for (const int generation : {3, 4}) {
        CListingHarness h(generation);
        FakeTable catalog;
        catalog.columns = {u"Id", u"ParentId", u"Name", u"Type", u"DateCreate", u"DateUpdate", u"Owner", u"Flags"};
        // parseFails makes the fake table unreadable. The expected tree shows that generation 3
        // still lists the flags-0 row from the fixed column layout and leaves out the flags-3 row,
        // while generation 4 lists no query.
        catalog.parseFails = true;
        FakeRow shown;
        shown.cells = {u"-5", u"1", u"Shown", u"5", u"", u"", u"", u"0"};
        FakeRow hidden;
        hidden.cells = {u"-6", u"1", u"Hidden", u"5", u"", u"", u"", u"3"};
        catalog.pages.push_back({shown, hidden});
        h.fake->tables[2] = catalog;
        h.fake->ScanAllPages();
        h.core.ListQueries();
        EXPECT_EQ(h.Tree(), generation == 3 ? "QUERIES\n  Shown\nTables\n" : "Tables\n") << generation;
    }
}

TEST(QueryListing, BundledQueryFilesListTheirQueries)
{
    const std::vector<std::string> saved = {"AppendQuery", "CrosstabQuery", "DataDefinitionQuery",
                                            "DeleteQuery", "MakeTableQuery", "PassthroughQuery",
                                            "SelectQuery", "UnionQuery", "UpdateQuery"};
    for (const char* file : {"queryTestV1997.mdb", "queryTestV2000.mdb", "queryTestV2007.accdb"}) {
        CListingHarness h(TestDataPath(file));
        ASSERT_TRUE(h.ok()) << file;
        h.ListStandard();
        h.core.ListQueries();
        const std::vector<std::string> top = h.ChildTexts(TREE_ROOT);
        ASSERT_EQ(top, (std::vector<std::string>{"QUERIES", "Tables"})) << file;
        std::vector<std::string> names = h.ChildTexts(h.core.QueriesRoot());
        std::sort(names.begin(), names.end());
        // Deleted catalog rows count like live ones: the earlier row of a renamed query shows too.
        EXPECT_TRUE(std::includes(names.begin(), names.end(), saved.begin(), saved.end())) << file;
        // One name above the nine allows for that earlier name; std::includes needs both vectors
        // sorted.
        EXPECT_LE(names.size(), saved.size() + 1) << file;
        std::vector<std::string> tables = h.ChildTexts(h.core.TablesRoot());
        std::sort(tables.begin(), tables.end());
        EXPECT_EQ(tables, (std::vector<std::string>{"Table1", "Table2", "Table3"})) << file;
    }
}

}  // namespace
