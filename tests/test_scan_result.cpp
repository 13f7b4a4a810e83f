// The scan result: what the listing steps found, as data. The tree is drawn from it and the
// command line prints its outline, so the two must agree on every file; the catalog's
// relationships, read back as rows of their own table, must be the result's column pairs.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "catalog/ScanOutline.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

TEST(ScanResult, OutlineIsTheTreeOnEveryBundledFile)
{
    for (const std::string& file : BundledDatabaseFiles()) {
        for (const int mode : {0, 1}) {
            for (const bool deleted : {false, true}) {
                SCOPED_TRACE(file + (mode == 0 ? " standard" : " advanced") + (deleted ? " deleted" : ""));
                CScanSession session;
                ASSERT_TRUE(session.Run(TestDataPath(file), {mode, 0, true, deleted}));
                EXPECT_EQ(U16ToUtf8(ScanOutline(session.core.Result())), U16ToUtf8(DumpTree(session.ui)));
                // Every table item of the tree is a table of the result, in the same order.
                const auto items = session.TableItems();
                const auto& tables = session.core.Result().tables;
                ASSERT_EQ(items.size(), tables.size());
                for (size_t i = 0; i < items.size(); ++i) {
                    EXPECT_EQ(items[i].first, tables[i].listedName);
                    EXPECT_EQ(session.ui.TreeGetTag(items[i].second)->id, tables[i].page);
                }
            }
        }
    }
}

TEST(ScanResult, RelationshipsAreTheCatalogsRows)
{
    CScanSession session;
    ASSERT_TRUE(session.Run(TestDataPath("indexTestV2000.mdb"), {0, 0, true, false}));
    // The relationship catalog's own rows, loaded as a table.
    const TreeItem catalog = session.FindTable(u"MSysRelationships");
    ASSERT_NE(catalog, TREE_ROOT);
    const RecordGrid grid = session.LoadTable(catalog);
    auto column = [&](const char16_t* name) {
        for (size_t c = 0; c < grid.headings.size(); ++c)
            if (grid.headings[c] == name)
                return c;
        return grid.headings.size();
    };
    using Pair = std::tuple<std::u16string, std::u16string, std::u16string, std::u16string, std::u16string>;
    std::multiset<Pair> rows;
    for (const auto& row : grid.rows)
        rows.insert({row.at(column(u"szRelationship")), row.at(column(u"szObject")), row.at(column(u"szColumn")),
                     row.at(column(u"szReferencedObject")), row.at(column(u"szReferencedColumn"))});
    std::multiset<Pair> listed;
    for (const ScannedRelationship& rel : session.core.Result().relationships) {
        EXPECT_FALSE(rel.deleted);
        listed.insert({rel.name, rel.table, rel.column, rel.referencedTable, rel.referencedColumn});
    }
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(listed, rows);
}

TEST(ScanResult, IndexColumnsAreNamesOfTheTablesColumns)
{
    CScanSession session;
    ASSERT_TRUE(session.Run(TestDataPath("compIndexTestV2000.mdb")));
    size_t indexes = 0;
    for (const ScannedTable& table : session.core.Result().tables) {
        ASSERT_TRUE(table.definitionRead);
        std::set<std::u16string> names;
        for (const ScannedColumn& column : table.columns)
            names.insert(column.name);
        for (const ScannedIndex& index : table.indexes) {
            ++indexes;
            EXPECT_FALSE(index.columns.empty()) << U16ToUtf8(index.name);
            for (const std::u16string& name : index.columns)
                EXPECT_EQ(names.count(name), 1u) << U16ToUtf8(index.name + u": " + name);
        }
    }
    EXPECT_GT(indexes, 0u);
}

// The load ends where a row visitor says Stop; a begin that refuses reads no row; a page
// outside the file loads nothing.
TEST(ScanResult, TableLoadStopsWhereTheVisitorSays)
{
    CScanSession session;
    ASSERT_TRUE(session.Run(TestDataPath("compIndexTestV2000.mdb")));
    ASSERT_FALSE(session.core.Result().tables.empty());
    const ScannedTable& table = session.core.Result().tables.front();
    CFrameCore& core = session.core;
    core.SetRunning(1);

    int visited = 0;
    CFrameCore::TableLoad load;
    load.page = table.page;
    load.cells = [&](RowCells&, int32_t, int, RowStatus) {
        return ++visited == 3 ? CFrameCore::RowVerdict::Stop : CFrameCore::RowVerdict::Listed;
    };
    EXPECT_EQ(core.LoadTable(load), 2);
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(core.IsRunning(), 1);  // the running flag is no stop signal

    visited = 0;
    load.begin = [](const CFrameCore::TableColumns& columns) {
        EXPECT_TRUE(columns.definitionRead);
        return false;
    };
    EXPECT_EQ(core.LoadTable(load), 0);
    EXPECT_EQ(visited, 0);

    load.page = -1;
    EXPECT_EQ(core.LoadTable(load), -1);
    core.SetRunning(0);
}

}  // namespace
