// Standard Mode lists the live objects of the object catalog: deleted catalog rows (and rows
// on pages the catalog no longer uses) are no live objects; with deleted records shown, the
// deleted ones whose definition remains come after the live ones, marked " (deleted)".

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/ListingHarness.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

FakeRow Deleted(int id, std::u16string name, int type = 1) { return CatalogRow(id, std::move(name), type, 0, true); }

TEST(LiveCatalog, DeletedTablesFollowTheLiveOnesWhenShown)
{
    for (const int showDeleted : {0, 1}) {
        SCOPED_TRACE(showDeleted);
        CListingHarness h;
        h.core.Options().showDeletedRecords = showDeleted;
        h.fake->tables[2] = CatalogTable({
            Deleted(11, u"Orders"),        // an older definition of a live table's name
            CatalogRow(10, u"Orders"),
            Deleted(10, u"OldOrders"),     // the live table's former name: same definition
            Deleted(12, u"Tmp\x01\x02"),   // not clean text
            Deleted(13, u"Gone"),          // page 13 holds no table definition
            CatalogRow(14, u"Lines"),
            Deleted(15, u"MSysOld"),       // a system table, hidden with them
            Deleted(16, u"Archive"),
            Deleted(16, u"Archive"),       // the same row again adds nothing
        });
        h.AddTables({10, 11, 12, 14, 15, 16});
        h.ListStandard();
        if (showDeleted == 0)
            EXPECT_EQ(h.Tree(), "Tables\n  Lines\n  Orders\n");
        else
            EXPECT_EQ(h.Tree(), "Tables\n  Archive (deleted)\n  Orders (deleted)\n  Lines\n  Orders\n");
        // A click on the live Orders loads the live definition.
        EXPECT_EQ(h.core.m_tableList[0].name, u"Orders");
        EXPECT_EQ(h.core.m_tableList[0].id, 10);
        // The result keeps the name apart from the mark, and the mark as a flag.
        const std::vector<ScannedTable>& tables = h.core.Result().tables;
        ASSERT_EQ(tables.size(), showDeleted == 0 ? 2u : 4u);
        if (showDeleted == 1) {
            EXPECT_EQ(tables[0].name, u"Archive");
            EXPECT_EQ(tables[0].listedName, u"Archive (deleted)");
            EXPECT_EQ(tables[0].page, 16);
            EXPECT_TRUE(tables[0].deleted);
            EXPECT_EQ(tables[1].name, u"Orders");
            EXPECT_EQ(tables[1].page, 11);
            EXPECT_TRUE(tables[1].deleted);
        }
        EXPECT_EQ(tables.back().listedName, u"Orders");
        EXPECT_EQ(tables.back().page, 10);
        EXPECT_FALSE(tables.back().deleted);
    }
}

TEST(LiveCatalog, DeletedQueriesFollowTheLiveOnesWhenShown)
{
    for (const int showDeleted : {0, 1}) {
        SCOPED_TRACE(showDeleted);
        CListingHarness h;
        h.core.Options().showDeletedRecords = showDeleted;
        h.fake->tables[2] = CatalogTable({
            Deleted(-5, u"MakeTableQuer", 5),  // the live query's name before it was finished
            CatalogRow(-5, u"MakeTableQuery", 5),
            Deleted(-6, u"Dropped", 5),        // its definition rows remain
            Deleted(-7, u"NoRows", 5),         // its definition rows are gone
            Deleted(-8, u"", 5),               // no name
        });
        h.fake->ScanAllPages();
        h.core.ListQueries();
        h.core.EditResult().queryDefinitions[-5].push_back(QueryRow{});
        h.core.EditResult().queryDefinitions[-6].push_back(QueryRow{});
        h.core.EditResult().queryDefinitions[-8].push_back(QueryRow{});
        h.core.ListDeletedQueries();
        if (showDeleted == 0)
            EXPECT_EQ(h.Tree(), "QUERIES\n  MakeTableQuery\nTables\n");
        else
            EXPECT_EQ(h.Tree(), "QUERIES\n  Dropped (deleted)\n  MakeTableQuery\nTables\n");
        const std::vector<ScannedQuery>& queries = h.core.Result().queries;
        ASSERT_EQ(queries.size(), showDeleted == 0 ? 1u : 2u);
        EXPECT_EQ(queries.front().name, showDeleted == 0 ? u"MakeTableQuery" : u"Dropped");
        EXPECT_EQ(queries.front().id, showDeleted == 0 ? -5 : -6);
        EXPECT_EQ(queries.front().deleted, showDeleted == 1);
    }
}

TEST(LiveCatalog, ResourcesTableIsNoObjectCatalog)
{
    // A system table of five columns with Name, Id and Type but no ParentId (the resources
    // table of newer files, whose Ids are small numbers) is not taken for a catalog copy.
    CListingHarness h;
    h.fake->tables[2] = CatalogTable({CatalogRow(10, u"Orders")});
    FakeTable resources;
    resources.columns = {u"Data", u"Extension", u"Id", u"Name", u"Type"};
    FakeRow theme;
    theme.cells = {u"", u"thmx", u"10", u"Theme1", u"thmx"};
    resources.pages.push_back({theme});
    h.fake->tables[40] = resources;
    h.AddTables({10});
    EXPECT_FALSE(h.core.SearchTableCatalog(1));
    h.core.ListTables(1);
    EXPECT_EQ(h.Tree(), "Tables\n  Orders\n");
}

// file -> tables, from the expected listings of the bundled files.
std::map<std::string, std::set<std::string>> ExpectedTables()
{
    std::map<std::string, std::set<std::string>> tables;
    std::ifstream in(TestDataPath("expected/index.tsv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, table;
        if (std::getline(fields, file, '\t') && std::getline(fields, table, '\t'))
            tables[file.substr(file.rfind('/') + 1)].insert(table);
    }
    return tables;
}

// Access names the hidden table of a complex column's values "f_", 32 hex digits of a GUID,
// "_" and the column's name.
bool IsFlatTableName(const std::string& name)
{
    return name.size() > 35 && name.compare(0, 2, "f_") == 0 && name[34] == '_' &&
           name.find_first_not_of("0123456789ABCDEF", 2) == 34;
}

TEST(LiveCatalog, BundledFilesListExactlyTheirTables)
{
    const auto expected = ExpectedTables();
    ASSERT_FALSE(expected.empty());
    size_t flatTables = 0;
    for (const auto& [file, tables] : expected) {
        SCOPED_TRACE(file);
        const std::string copy = WriteTempFile(ReadWholeFile(TestDataPath(file)), ".mdb");
        CListingHarness h(copy);
        ASSERT_TRUE(h.ok());
        h.core.Options().showDeletedRecords = 0;
        h.ListStandard();
        // The flat tables of complex columns are internal while their owners are known.
        // DateTestDatabase.mdb keeps one without MSysComplexColumns, which would name its
        // owner: it stays a table of its own.
        const bool owned = file != "DateTestDatabase.mdb";
        std::set<std::string> listed;
        for (const std::string& table : tables)
            if (!owned || !IsFlatTableName(table))
                listed.insert(table);
        flatTables += tables.size() - listed.size();
        const std::vector<std::string> items = h.ChildTexts(h.core.TablesRoot());
        EXPECT_EQ(std::set<std::string>(items.begin(), items.end()), listed);
        EXPECT_EQ(items.size(), listed.size());
    }
    EXPECT_EQ(flatTables, 5u);
}

// The viewer opens one file after another: the second file's flat tables are told by its own
// complex columns, not by the first file's.
TEST(LiveCatalog, FlatTablesOfTheSecondFileOpened)
{
    CScanSession session;
    for (const char* file : {"complexDataTestV2007.accdb", "odbcLinkerTestV2007.accdb"}) {
        ASSERT_TRUE(session.Run(TestDataPath(file))) << file;
        for (const auto& [name, item] : session.TableItems())
            EXPECT_FALSE(IsFlatTableName(U16ToUtf8(name))) << file << ": " << U16ToUtf8(name);
    }
    EXPECT_NE(session.FindTable(u"Ordrar"), TREE_ROOT);
}

TEST(LiveCatalog, BundledQueryFilesListTheirSavedQueries)
{
    const std::vector<std::string> saved = {"AppendQuery", "CrosstabQuery", "DataDefinitionQuery",
                                            "DeleteQuery", "MakeTableQuery", "PassthroughQuery",
                                            "SelectQuery", "UnionQuery", "UpdateQuery"};
    for (const char* file : {"queryTestV1997.mdb", "queryTestV2000.mdb", "queryTestV2007.accdb"}) {
        SCOPED_TRACE(file);
        CListingHarness h(WriteTempFile(ReadWholeFile(TestDataPath(file)), ".mdb"));
        ASSERT_TRUE(h.ok());
        h.ListStandard();
        h.core.ListQueries();
        std::vector<std::string> names = h.ChildTexts(h.core.QueriesRoot());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, saved);
    }
}

}  // namespace
