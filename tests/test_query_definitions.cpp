// The query catalog loaded at scan time and the SQL rebuilt when a query item is clicked, on
// the bundled query test files (Jet 3, Jet 4 and ACE) and on the shared fixtures when present.

#include <gtest/gtest.h>

#include <map>

#include "FrameCore.h"
#include "HeadlessUi.h"
#include "TestData.h"
#include "TextUtil.h"

namespace {

// One scan run of a file with the given options, through the Open command.
struct ScanRun {
    ScanRun(const std::string& path, int modeIndex, bool showDeleted)
    {
        ui.m_scanOptionsDialog = [&] {
            return core.AcceptScanOptions(path, modeIndex, 0, false, showDeleted) ==
                   CFrameCore::AcceptResult::Accepted;
        };
        core.OnOpen();
    }
    // Clicks every query item; its text and rebuilt SQL.
    std::map<std::string, std::string> QueryTexts()
    {
        std::map<std::string, std::string> texts;
        if (core.m_queriesRoot == TREE_ROOT)
            return texts;
        for (TreeItem item : ui.TreeGetChildren(core.m_queriesRoot)) {
            ui.m_strQueryText.clear();
            core.OnTreeItemClicked(item);
            texts[U16ToUtf8(ui.TreeGetText(item))] = U16ToUtf8(ui.m_strQueryText);
        }
        return texts;
    }

    CHeadlessUi ui;
    CFrameCore core{ui};
};

const std::map<std::string, std::string> kQueryTestSql = {
    {"SelectQuery",
     " SELECT Table1.*, Table2.col1, Table2.col2, Table3.col3  FROM (Table1 LEFT JOIN Table3 ON Table1.col1 = "
     "Table3.col1 ) INNER JOIN Table2 ON (Table3.col1 = Table2.col1) AND (Table3.col1 = Table2.col2)  WHERE "
     "(((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\"))) ORDER BY Table2.col1;"},
    {"UpdateQuery",
     " UPDATE Table1 SET Table1.col1=\"foo\", Table1.col2=[Table2].[col3], [Table2].[col1]=[User Name] WHERE "
     "((([Table2].[col1]) Is Not Null));"},
    {"DeleteQuery", " DELETE Table1.col1, Table1.col2, Table1.col3  FROM Table1 WHERE (((Table1.col1)>\"blah\"));"},
    {"MakeTableQuery",
     " SELECT  Max(Table2.col1) AS MaxOfcol1, Table2.col2, Table3.col2  FROM (Table2 INNER JOIN Table1 ON "
     "Table2.col1 = Table1.col2 )  RIGHT JOIN Table3 ON Table1.col2 = Table3.col3  ;"},
    {"CrosstabQuery",
     "Count([Table2].[col2]) AS CountOfcol2, Table2_1.col1, [Table2].[col3], Avg(Table2_1.col2) AS AvgOfcol2, "
     "[Table1].[col1]  FROM (Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1] )  INNER JOIN Table2 AS "
     "Table2_1 ON [Table2].[col1]=Table2_1.col3  WHERE ((([Table1].[col1])>\"10\") And ((Table2_1.col1) Is Not "
     "Null) And ((Avg(Table2_1.col2))>\"10\")) ORDER BY [Table2].[col3];"},
    {"AppendQuery",
     " INSERT INTO [Table1].[col2], [Table2].[col2], [Table2].[col3]  FROM Table3 INNER JOIN Table2 ON "
     "[Table1].[col1]=[Table2].[col1]  ;"},
    {"UnionQuery",
     " SELECT *Select Table1.col1, Table1.col2\r\nwhere Table1.col1 = \"foo\"\r\nUNION\r\nSelect Table2.col1, "
     "Table2.col2\r\n UNION Select Table3.col1, Table3.col2\r\nwhere Table3.col3 > \"blah\"  ;"},
    {"PassthroughQuery", " SELECT * ;"},
    {"DataDefinitionQuery", " SELECT * ;"},
};

TEST(QueryDefinitions, BundledQueryFilesRebuildTheirSql)
{
    for (const char* file : {"queryTestV1997.mdb", "queryTestV2000.mdb", "queryTestV2007.accdb"}) {
        for (const bool showDeleted : {false, true}) {
            ScanRun run(TestDataPath(file), 0, showDeleted);
            EXPECT_FALSE(run.core.m_queryMap.empty()) << file;
            EXPECT_EQ(run.ui.RecordLineCount(), 0u) << file;
            const std::map<std::string, std::string> texts = run.QueryTexts();
            for (const auto& [name, sql] : kQueryTestSql) {
                const auto it = texts.find(name);
                ASSERT_NE(it, texts.end()) << file << " " << name;
                EXPECT_EQ(it->second, sql) << file << " " << name << " deleted shown: " << showDeleted;
            }
        }
    }
}

TEST(QueryDefinitions, AdvancedModeReadsPageFourAsQueryCatalog)
{
    ScanRun run(TestDataPath("queryTestV2000.mdb"), 1, false);
    EXPECT_EQ(run.core.m_nQueryCatalogPage, 0);
    const std::map<std::string, std::string> texts = run.QueryTexts();
    ASSERT_EQ(texts.count("DeleteQuery"), 1u);
    EXPECT_EQ(texts.at("DeleteQuery"), kQueryTestSql.at("DeleteQuery"));
}

TEST(QueryDefinitions, SharedFixturesGiveATextForEveryQuery)
{
    const std::vector<std::string> files = SharedFixtureFiles();
    if (files.empty())
        GTEST_SKIP() << "shared fixtures not present";
    for (const std::string& file : files) {
        ScanRun run(SharedFixturePath(file), 0, false);
        for (const auto& [name, sql] : run.QueryTexts()) {
            ASSERT_FALSE(sql.empty()) << file << " " << name;
            EXPECT_EQ(sql.back(), ';') << file << " " << name;
        }
        if (run.core.m_relationshipsRoot != TREE_ROOT) {
            for (TreeItem item : run.ui.TreeGetChildren(run.core.m_relationshipsRoot))
                EXPECT_EQ(U16ToUtf8(run.ui.TreeGetText(item)).rfind("RELATION : ", 0), 0u) << file;
        }
    }
}

}  // namespace
