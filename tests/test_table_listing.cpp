// The table listings of both modes on small in-memory catalogs: which catalog rows become
// tables, their names, the "Tables" subtree with its INDEXES items, and the Advanced Mode items.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/ListingHarness.h"
#include "catalog/ListingText.h"
#include "tests/support/TableImages.h"

namespace {

using Harness = CListingHarness;

// Runs CListingHarness over fake catalogs to check both listing modes. In the standard mode,
// SearchTableCatalog looks for a catalog copy among definitions, and ListTables walks the page-2
// catalog into m_tableList and the "Tables" tree. In Advanced Mode, ListScannedTables makes one
// item per definition page. The tests check tree text, list contents and position, item tags and
// checks, INDEXES subtrees, log lines, stop requests and definitions spanning pages. Obj and
// Catalog are shorthands for the fake rows and tables the harness reads. Tree items appear in
// reverse order, so the last table accepted is on top.
FakeRow Obj(int id, std::u16string name) { return CatalogRow(id, std::move(name)); }

FakeTable Catalog(std::vector<std::optional<FakeRow>> rows) { return CatalogTable(std::move(rows)); }

TEST(TableListing, NamesCopiesRecoveredAndSystemTables)
{
    // The same catalog is listed once with system tables hidden and once with them shown.
    for (const bool showSystem : {false, true}) {
        Harness h;
        h.core.Options().showSystemTables = showSystem ? 1 : 0;
        // The blank name "   " gets RecoveredTable_3 because the nullopt row takes no position:
        // Orders 10, 11 and 12 take positions 0 to 2. The repeated Orders@10 row, the ids 0, 1,
        // 500 and 2000, and the empty name leave no entry.
        h.fake->tables[2] = Catalog({Obj(10, u"Orders"), Obj(11, u"Orders"), std::nullopt, Obj(12, u"Orders"),
                                     Obj(13, u"   "), Obj(14, u"MSysObjects"), Obj(15, u"msysLocal"),
                                     Obj(10, u"Orders"), Obj(0, u"Zero"), Obj(1, u"One"), Obj(500, u"DataPage"),
                                     Obj(2000, u"Beyond"), Obj(16, u"")});
        h.AddTables({10, 11, 12, 13, 14, 15, 16});
        h.ListStandard();
        const std::string system = showSystem ? "  MSysObjects\n" : "";
        EXPECT_EQ(h.Tree(), "Tables\n  msysLocal\n" + system +
                                "  RecoveredTable_3\n  Orders_Copy_Copy\n  Orders_Copy\n  Orders\n");
        ASSERT_EQ(h.core.m_tableList.size(), showSystem ? 6u : 5u);
        // The second entry is id 11, the first copy, so suffixes go to the later rows.
        EXPECT_EQ(h.core.m_tableList[1].id, 11);
        EXPECT_EQ(h.core.m_nListPosition, static_cast<int>(h.core.m_tableList.size()) - 1);
    }
}

// Items come out in reverse: the first child is the last row. Each table item carries a NodeTable
// tag with its page id and is checked; the Tables root carries no tag.
TEST(TableListing, TableItemsCarryTagAndCheckBox)
{
    Harness h;
    h.fake->tables[2] = Catalog({Obj(10, u"First"), Obj(11, u"Second"), Obj(12, u"Third")});
    h.AddTables({10, 11, 12});
    h.ListStandard();
    const std::vector<TreeItem> items = h.ui.TreeGetChildren(h.core.TablesRoot());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(h.ui.TreeGetText(items[0]), u"Third");
    const CHeadlessUi::Item* top = h.ui.FindItem(items[0]);
    ASSERT_TRUE(top->tag.has_value());
    EXPECT_EQ(top->tag->kind, NodeTable);
    EXPECT_EQ(top->tag->id, 12);
    EXPECT_TRUE(top->checked);
    EXPECT_FALSE(h.ui.FindItem(h.core.TablesRoot())->tag.has_value());
}

TEST(TableListing, CatalogCopyAmongDefinitionsIsMergedAndNotesQueryCatalog)
{
    Harness h;
    // Page 2 is the first definition and is not examined by the search; page 40 holds a
    // catalog-shaped copy with five columns, page 30 a definition of another shape.
    h.fake->tables[2] = Catalog({Obj(10, u"Orders"), Obj(11, u"Lines"), Obj(12, u"  ")});
    FakeTable copy;
    copy.columns = {u"ParentId", u"Id", u"Name", u"Type", u"Flags"};
    FakeRow queries;
    queries.cells = {u"1", u"4", u" MSysQueries ", u"1", u"0"};
    FakeRow blank;
    blank.cells = {u"1", u"12", u"  ", u"1", u"0"};
    FakeRow orders;
    orders.cells = {u"1", u"10", u"Orders", u"1", u"0"};
    copy.pages.push_back({orders, queries, blank});
    h.fake->tables[40] = copy;
    h.fake->tables[30].columns = {u"Id", u"Name", u"Type"};
    h.AddTables({4, 10, 11, 12});

    // The search finds the five-column copy on page 40. Its MSysQueries row, whose name is padded
    // with spaces, is recognized and its id 4 recorded as the query catalog page.
    EXPECT_TRUE(h.core.SearchTableCatalog(1));
    EXPECT_EQ(h.core.m_nQueryCatalogPage, 4);
    ASSERT_EQ(h.core.m_tableList.size(), 1u);  // MSysQueries hidden, the blank name rejected
    // The page-2 walk adds Lines and the blank row, while its Orders row repeats the entry already
    // found, so no copy appears.
    EXPECT_TRUE(h.core.ListTables(1));
    // The blank row met by the page-2 walk at list position 2 is kept and renamed.
    EXPECT_EQ(h.Tree(), "Tables\n  RecoveredTable_2\n  Lines\n  Orders\n");
}

// With only the first definition, the search finds nothing and leaves the list empty and the query
// catalog page at 0, but ListTables still lists from page 2.
TEST(TableListing, SearchSkipsTheFirstDefinition)
{
    Harness h;
    h.fake->tables[2] = Catalog({Obj(10, u"Orders")});
    h.AddTables({10});
    EXPECT_FALSE(h.core.SearchTableCatalog(1));
    EXPECT_TRUE(h.core.m_tableList.empty());
    EXPECT_EQ(h.core.m_nQueryCatalogPage, 0);
    EXPECT_TRUE(h.core.ListTables(1));
    EXPECT_EQ(h.Tree(), "Tables\n  Orders\n");
}

// Builds an IndexDef for a table page from its name, columns and primary, foreign-key and unique
// flags.
IndexDef Index(std::u16string name, int32_t page, std::vector<std::u16string> columns, bool primary, bool foreign, bool unique)
{
    IndexDef index;
    index.name = std::move(name);
    index.tablePage = page;
    index.columns = std::move(columns);
    index.isPrimary = primary;
    index.isForeignKey = foreign;
    index.isUnique = unique;
    return index;
}

// The foreign-key index "fk" gets no item. Lines, whose only index is a foreign key, gets an empty
// INDEXES item, and Plain, with no indexes, gets none. byDate is above PrimaryKey because items go
// in reverse. Column names are joined with " , " and end in a space. Afterwards the fake's
// index-collection flag is back to 0, and every listed table page is recorded as indexed.
TEST(TableListing, IndexesUnderEachTable)
{
    Harness h;
    h.fake->tables[2] = Catalog({Obj(10, u"Orders"), Obj(11, u"Lines"), Obj(12, u"Plain")});
    h.AddTables({10, 11, 12});
    h.fake->tables[10].indexes = {Index(u"PrimaryKey", 10, {u"id"}, true, false, true),
                                  Index(u"fk", 10, {u"cust"}, false, true, false),
                                  Index(u"byDate", 10, {u"date", u"id"}, false, false, false)};
    h.fake->tables[11].indexes = {Index(u"fkOnly", 11, {u"order"}, false, true, false)};
    h.ListStandard();
    EXPECT_EQ(h.Tree(),
              "Tables\n"
              "  Plain\n"
              "  Lines\n"
              "    INDEXES\n"
              "  Orders\n"
              "    INDEXES\n"
              "      byDate\n"
              "        IsUnique : FALSE\n"
              "        IsPrimary : FALSE\n"
              "        Column Names : date , id \n"
              "      PrimaryKey\n"
              "        IsUnique : TRUE\n"
              "        IsPrimary : TRUE\n"
              "        Column Names : id \n");
    EXPECT_EQ(h.fake->m_bCollectIndexes, 0);
    EXPECT_EQ(h.core.m_indexedTablePages, (std::set<int32_t>{10, 11, 12}));
}

// All 3001 tables are listed. The top item, T3000, is the 3001st table and has no index children,
// while the item below it still gets its one INDEXES child.
TEST(TableListing, IndexesOnlyForTheFirst3000Tables)
{
    Harness h;
    h.fake->pageCount = 10000;
    h.fake->firstDataPage = 5000;
    std::vector<std::optional<FakeRow>> rows;
    for (int i = 0; i < 3001; ++i) {
        const int32_t page = 10 + i;
        rows.push_back(Obj(page, u"T" + Utf8ToU16(std::to_string(i))));
        h.fake->tables[page].indexes = {Index(u"ix", page, {u"c"}, false, false, false)};
    }
    h.fake->tables[2] = Catalog(rows);
    h.ListStandard();
    ASSERT_EQ(h.core.m_tableList.size(), 3001u);
    const std::vector<TreeItem> items = h.ui.TreeGetChildren(h.core.TablesRoot());
    ASSERT_EQ(items.size(), 3001u);
    EXPECT_EQ(h.ui.TreeGetText(items[0]), u"T3000");
    EXPECT_TRUE(h.ui.TreeGetChildren(items[0]).empty());
    EXPECT_EQ(h.ui.TreeGetChildren(items[1]).size(), 1u);
}

// The catalog definition fails to parse. Generation 3 still finds Orders through a fixed column
// layout, while generation 4 lists no tables.
TEST(TableListing, Jet3CatalogWithoutReadableDefinitionUsesFixedLayout)
{
    for (const int generation : {3, 4}) {
        Harness h(generation);
        FakeTable catalog;
        catalog.columns = {u"Id", u"ParentId", u"Name", u"Type", u"DateCreate", u"DateUpdate", u"Owner", u"Flags"};
        catalog.parseFails = true;
        FakeRow row;
        row.cells = {u"10", u"1", u"Orders", u"1", u"", u"", u"", u"0"};
        catalog.pages.push_back({row});
        h.fake->tables[2] = catalog;
        h.AddTables({10});
        h.ListStandard();
        EXPECT_EQ(h.Tree(), generation == 3 ? "Tables\n  Orders\n" : "Tables\n") << generation;
    }
}

// A stop requested after the search makes ListTables return false without adding any table item.
TEST(TableListing, StopRequestEndsTheWalks)
{
    Harness h;
    h.fake->tables[2] = Catalog({Obj(10, u"Orders")});
    h.AddTables({10});
    h.core.SearchTableCatalog(1);
    h.core.RequestStop();
    EXPECT_FALSE(h.core.ListTables(1));
    EXPECT_EQ(h.Tree(), "Tables\n");
}

// Advanced Mode ignores catalog names and filtering: pages 2, 6 and 17 each become a "Table N"
// item, including the page behind a system name. Each item is tagged NodeTable with its page, is
// checked, and the page array holds all three definition pages.
TEST(ScannedTables, OneItemPerDefinitionPageLastOnTop)
{
    Harness h;
    h.AddTables({2, 6, 17});
    h.fake->tables[2] = Catalog({Obj(6, u"MSysSomething"), Obj(17, u"Orders")});
    EXPECT_TRUE(h.core.ListScannedTables(1));
    EXPECT_EQ(h.Tree(), "Tables\n  Table 17\n  Table 6\n  Table 2\n");
    const std::vector<TreeItem> items = h.ui.TreeGetChildren(h.core.TablesRoot());
    EXPECT_EQ(h.ui.FindItem(items[1])->tag->id, 6);
    EXPECT_EQ(h.ui.FindItem(items[1])->tag->kind, NodeTable);
    EXPECT_TRUE(h.ui.FindItem(items[1])->checked);
    ASSERT_TRUE(h.core.m_pTdefPageArray);
    EXPECT_EQ(h.core.m_pTdefPageArray->size(), 3u);
}

// An argument of 0 returns true but adds no items, and a harness with no definitions lists nothing
// either.
TEST(ScannedTables, WithoutBuildOrDefinitionsNoItems)
{
    Harness h;
    h.AddTables({2, 6});
    EXPECT_TRUE(h.core.ListScannedTables(0));
    EXPECT_EQ(h.Tree(), "Tables\n");
    Harness empty;
    EXPECT_TRUE(empty.core.ListScannedTables(1));
    EXPECT_EQ(empty.Tree(), "Tables\n");
}

// The standard listing logs the scanning line once and "Searching for Tables..." twice. Advanced
// Mode logs the scanning line and then "Listing tables...".
TEST(TableListing, LogLinesOfBothModes)
{
    auto lines = [](CListingHarness& h) {
        std::vector<std::string> texts;
        for (const std::u16string& line : h.ui.m_logLines)
            texts.push_back(U16ToUtf8(line));
        return texts;
    };
    Harness standard;
    standard.fake->tables[2] = Catalog({Obj(10, u"Orders")});
    standard.AddTables({10});
    standard.ListStandard();
    EXPECT_EQ(lines(standard), (std::vector<std::string>{"Currently scanning data definition pages...",
                                                         "Searching for Tables...", "Searching for Tables..."}));
    Harness advanced;
    advanced.AddTables({2, 10});
    advanced.core.ListScannedTables(1);
    EXPECT_EQ(lines(advanced),
              (std::vector<std::string>{"Currently scanning data definition pages...", "Listing tables..."}));
}

}  // namespace

namespace {

// Runs for both generations. Pages 3 and 4 hold only continuation of the definition begun on page
// 2, so only pages 2 and 6 become items.
TEST(ScannedTables, ContinuationPagesOfADefinitionAreNoTables)
{
    for (const int gen : {3, 4}) {
        SCOPED_TRACE(gen);
        // A definition of 200 columns spread over pages 2, 3 and 4 (each names the next), and
        // a small one on page 6.
        CJetImage image(gen, 9);
        TableSpec wide;
        for (uint16_t c = 0; c < 200; ++c) {
            ColumnSpec column;
            column.name = u"C" + DecimalText(c);
            column.number = c;
            column.fixedOffset = static_cast<uint16_t>(4 * c);
            wide.columns.push_back(column);
        }
        Bytes definition = image.BuildDefinition(wide);
        const size_t perPage = image.PageSize() - 8;
        // Longer than one page; zero bytes at its end make it reach a third page.
        ASSERT_GT(definition.size(), image.PageSize());
        // Padding to at least one page plus perPage plus one byte forces the definition onto a
        // third page.
        definition.resize(std::max<size_t>(definition.size(), image.PageSize() + perPage + 1));
        image.PlaceDefinition(definition, {2, 3, 4});
        TableSpec small;
        ColumnSpec id;
        id.name = u"Id";
        small.columns = {id};
        image.PlaceDefinition(image.BuildDefinition(small), {6});

        CListingHarness h;
        h.core.SetReader(image.Open());
        // The reader is pointed back at the harness core before listing.
        h.core.Reader()->m_pFrame = &h.core;
        EXPECT_TRUE(h.core.ListScannedTables(1));
        EXPECT_EQ(h.Tree(), "Tables\n  Table 6\n  Table 2\n");
    }
}

}  // namespace
