// The query catalog loaded at scan time and the SQL rebuilt when a query item is clicked, on
// the bundled query test files (Jet 3, Jet 4 and ACE) and on the shared fixtures when present;
// with them, how many queries and relationships each file lists.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "catalog/QuerySql.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

struct QueryItem {
    int32_t id = 0;
    std::string display;  // the text the query box shows
    std::string access;   // the same query in Access's layout
};

// One scan run of a file with the given options, through the Open command.
struct ScanRun : CScanSession {
    ScanRun(const std::string& path, int modeIndex, bool showDeleted)
        : CScanSession(path, ScanSessionOptions{modeIndex, 0, false, showDeleted})
    {
    }
    // Clicks every query item: its text, object id and rebuilt SQL.
    std::multimap<std::string, QueryItem> Queries()
    {
        std::multimap<std::string, QueryItem> queries;
        if (core.QueriesRoot() == TREE_ROOT)
            return queries;
        for (TreeItem item : ui.TreeGetChildren(core.QueriesRoot())) {
            ui.m_strQueryText.clear();
            core.OnTreeItemClicked(item);
            QueryItem query;
            query.id = ui.TreeGetTag(item)->id;
            query.display = U16ToUtf8(ui.m_strQueryText);
            const auto rows = core.Result().queryDefinitions.find(query.id);
            if (rows != core.Result().queryDefinitions.end())
                query.access = U16ToUtf8(AccessQuerySql(rows->second, query.id));
            queries.emplace(U16ToUtf8(ui.TreeGetText(item)), query);
        }
        return queries;
    }
    // The relationship items between user tables (those of the MSys tables depend on the
    // system-table option and are not counted here).
    std::set<std::string> UserRelationships()
    {
        std::set<std::string> texts;
        if (core.RelationshipsRoot() == TREE_ROOT)
            return texts;
        for (TreeItem item : ui.TreeGetChildren(core.RelationshipsRoot())) {
            const std::string text = U16ToUtf8(ui.TreeGetText(item));
            EXPECT_EQ(text.rfind("RELATION : ", 0), 0u) << text;
            if (text.find("TABLES : MSys") == std::string::npos && text.find("->MSys") == std::string::npos)
                texts.insert(text);
        }
        return texts;
    }
};

// The texts without layout: a run of blanks becomes one blank between two letters or digits
// and goes elsewhere. The query box's layout (a blank before the statement, two before FROM,
// " )" closing a bracketed join, "a=b" in SET) differs from Access's only in such blanks.
std::string WithoutLayout(const std::string& text)
{
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != ' ') {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] == ' ')
            ++end;
        if (!out.empty() && end < text.size() && wordChar(out.back()) && wordChar(text[end]))
            out += ' ';
        i = end;
    }
    return out;
}

// The nine queries of the queryTest files (the same in the Access 97, 2000 and 2007 files), as
// Access's SQL view shows them, on one line.
//  - MakeTableQuery, AppendQuery: Access's own SQL view.
//  - UnionQuery: the two stored member texts joined by UNION ALL (modifier flag 1), which
//    restores the query's text: the first member keeps its own line break before the keyword.
//  - PassthroughQuery, DataDefinitionQuery: the stored text (type row expression), as Access
//    shows it.
//  - The others derived from their rows as the two above are: SelectQuery has modifier flag 2
//    (DISTINCT), a LEFT join Table1-Table3 (flag 2) and two INNER join rows Table3-Table2, one
//    join with both conditions ANDed in row order; UpdateQuery has the parameter row "User
//    Name" of DAO type 10 (Text, 255 characters) and three assignments (name2 = expression);
//    DeleteQuery lists its three columns; CrosstabQuery has the value column (flag 0) as
//    TRANSFORM, the row headings (flag 2) as SELECT and GROUP BY, and the column heading
//    (flag 1) as PIVOT.
const std::map<std::string, std::string> kQueryTestAccessSql = {
    {"SelectQuery",
     "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3 FROM (Table1 LEFT JOIN Table3 ON "
     "Table1.col1 = Table3.col1) INNER JOIN Table2 ON (Table3.col1 = Table2.col1) AND (Table3.col1 = Table2.col2) "
     "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\"))) ORDER BY Table2.col1;"},
    {"UpdateQuery",
     "PARAMETERS [User Name] Text ( 255 ); UPDATE Table1 SET Table1.col1 = \"foo\", Table1.col2 = [Table2].[col3], "
     "[Table2].[col1] = [User Name] WHERE ((([Table2].[col1]) Is Not Null));"},
    {"DeleteQuery", "DELETE Table1.col1, Table1.col2, Table1.col3 FROM Table1 WHERE (((Table1.col1)>\"blah\"));"},
    {"MakeTableQuery",
     "SELECT Max(Table2.col1) AS MaxOfcol1, Table2.col2, Table3.col2 INTO Table4 FROM (Table2 INNER JOIN Table1 ON "
     "Table2.col1 = Table1.col2) RIGHT JOIN Table3 ON Table1.col2 = Table3.col3 GROUP BY Table2.col2, Table3.col2 "
     "HAVING (((Max(Table2.col1))=\"buzz\") AND ((Table2.col2)<>\"blah\"));"},
    {"CrosstabQuery",
     "TRANSFORM Count([Table2].[col2]) AS CountOfcol2 SELECT Table2_1.col1, [Table2].[col3], Avg(Table2_1.col2) AS "
     "AvgOfcol2 FROM (Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1]) INNER JOIN Table2 AS Table2_1 ON "
     "[Table2].[col1]=Table2_1.col3 WHERE ((([Table1].[col1])>\"10\") And ((Table2_1.col1) Is Not Null) And "
     "((Avg(Table2_1.col2))>\"10\")) GROUP BY Table2_1.col1, [Table2].[col3] ORDER BY [Table2].[col3] PIVOT "
     "[Table1].[col1];"},
    {"AppendQuery",
     "INSERT INTO Table3 (col2, col2, col3) SELECT [Table1].[col2], [Table2].[col2], [Table2].[col3] FROM Table3, "
     "Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1];"},
    {"UnionQuery",
     "Select Table1.col1, Table1.col2\r\nwhere Table1.col1 = \"foo\"\r\nUNION\r\nSelect Table2.col1, "
     "Table2.col2\r\nUNION ALL Select Table3.col1, Table3.col2\r\nwhere Table3.col3 > \"blah\";"},
    {"PassthroughQuery", "ALTER TABLE Table4 DROP COLUMN col5;"},
    {"DataDefinitionQuery", "CREATE TABLE Table5 (col1 CHAR, col2 CHAR);"},
};

// Checks the query items of a queryTest file: the nine queries, each once by object id, with
// Access's text. A catalog row left behind by an earlier save of a query carries that query's
// object id; such a stale row may add an item but never a tenth query.
void ExpectTheNineQueries(ScanRun& run, const std::string& what)
{
    const std::multimap<std::string, QueryItem> queries = run.Queries();
    std::set<int32_t> ids;
    for (const auto& [name, sql] : kQueryTestAccessSql) {
        ASSERT_EQ(queries.count(name), 1u) << what << " " << name;
        const QueryItem& item = queries.find(name)->second;
        ids.insert(item.id);
        EXPECT_EQ(item.access, sql) << what << " " << name;
        EXPECT_EQ(WithoutLayout(item.display), WithoutLayout(sql)) << what << " " << name;
    }
    EXPECT_EQ(ids.size(), 9u) << what;
    for (const auto& [name, item] : queries)
        EXPECT_EQ(ids.count(item.id), 1u) << what << " " << name << " is a tenth query";
    EXPECT_TRUE(run.UserRelationships().empty()) << what;
}

TEST(QueryDefinitions, BundledQueryFilesRebuildTheirSql)
{
    for (const char* file : {"queryTestV1997.mdb", "queryTestV2000.mdb", "queryTestV2007.accdb"}) {
        for (const bool showDeleted : {false, true}) {
            ScanRun run(TestDataPath(file), 0, showDeleted);
            const std::string what = std::string(file) + (showDeleted ? " deleted shown" : "");
            EXPECT_FALSE(run.core.Result().queryDefinitions.empty()) << what;
            EXPECT_EQ(run.ui.RecordLineCount(), 0u) << what;
            ExpectTheNineQueries(run, what);
            // Every live row of these queries takes part: a click logs nothing about skipped
            // rows. With deleted rows shown, the deleted query rows of the Access 2000 file
            // (blank tables and conditions left by earlier saves) are logged as skipped and
            // leave the texts as they are.
            size_t skipLines = 0;
            for (const std::u16string& line : run.ui.LogLines())
                skipLines += U16ToUtf8(line).rfind("Query ", 0) == 0 ? 1 : 0;
            if (!showDeleted) {
                EXPECT_EQ(skipLines, 0u) << what;
            }
        }
    }
}

// The display text of the worked-through queries keeps the query box's layout exactly.
TEST(QueryDefinitions, QueryBoxShowsTheDisplayLayout)
{
    ScanRun run(TestDataPath("queryTestV2000.mdb"), 0, false);
    const std::multimap<std::string, QueryItem> queries = run.Queries();
    ASSERT_EQ(queries.count("MakeTableQuery"), 1u);
    // Access's text of MakeTableQuery with the display layout: a blank in front, two blanks
    // before FROM, " )" and a blank closing the bracketed join, a blank after the join and the
    // blank that stands for the missing WHERE.
    EXPECT_EQ(queries.find("MakeTableQuery")->second.display,
              " SELECT Max(Table2.col1) AS MaxOfcol1, Table2.col2, Table3.col2 INTO Table4  FROM (Table2 INNER JOIN "
              "Table1 ON Table2.col1 = Table1.col2 )  RIGHT JOIN Table3 ON Table1.col2 = Table3.col3   GROUP BY "
              "Table2.col2, Table3.col2 HAVING (((Max(Table2.col1))=\"buzz\") AND ((Table2.col2)<>\"blah\"));");
}

TEST(QueryDefinitions, AdvancedModeReadsPageFourAsQueryCatalog)
{
    ScanRun run(TestDataPath("queryTestV2000.mdb"), 1, false);
    EXPECT_EQ(run.core.m_nQueryCatalogPage, 0);
    const std::multimap<std::string, QueryItem> queries = run.Queries();
    ASSERT_EQ(queries.count("DeleteQuery"), 1u);
    EXPECT_EQ(queries.find("DeleteQuery")->second.access, kQueryTestAccessSql.at("DeleteQuery"));
}

// What each file must list: its saved queries and its relationships between user tables.
// Sources: the query names are those of the catalog's type-5 rows; the relationships are the
// rows of MSysRelationships, whose names Access forms from the two tables' names
// ("Table2Table1": Table1.otherfk1 refers to Table2.id).
struct FileListing {
    const char* file;
    size_t queries;
    std::set<std::string> relationships;
};

const std::set<std::string> kIndexTestRelationships = {
    "RELATION : Table2Table1 ||TABLES : Table1->Table2 ||FIELDS : otherfk1->id \n",
    "RELATION : Table3Table1 ||TABLES : Table1->Table3 ||FIELDS : otherfk2->id \n",
};

void ExpectListing(ScanRun& run, const FileListing& expected)
{
    if (expected.queries == 9) {
        ExpectTheNineQueries(run, expected.file);
    } else {
        EXPECT_EQ(run.Queries().size(), expected.queries) << expected.file;
    }
    EXPECT_EQ(run.UserRelationships(), expected.relationships) << expected.file;
}

TEST(QueryDefinitions, BundledFilesListTheirQueriesAndRelationships)
{
    const FileListing listings[] = {
        {"queryTestV1997.mdb", 9, {}},
        {"indexTestV1997.mdb", 0, kIndexTestRelationships},
        {"indexTestV2000.mdb", 0, kIndexTestRelationships},
        {"complexDataTestV2007.accdb", 0, {}},
        {"DateTestDatabase.mdb", 0, {}},
        {"testV1997.mdb", 0, {}},
    };
    for (const FileListing& listing : listings) {
        ScanRun run(TestDataPath(listing.file), 0, false);
        ExpectListing(run, listing);
    }
}

TEST(QueryDefinitions, SharedFixturesListTheirQueriesAndRelationships)
{
    const std::vector<std::string> files = SharedFixtureFiles();
    if (files.empty())
        GTEST_SKIP() << "shared fixtures not present";
    // Every other shared fixture has neither saved queries nor relationships between user tables.
    const std::map<std::string, FileListing> listings = {
        {"queryTestV1997.mdb", {"queryTestV1997.mdb", 9, {}}},
        {"queryTestV2000.mdb", {"queryTestV2000.mdb", 9, {}}},
        {"queryTestV2007.accdb", {"queryTestV2007.accdb", 9, {}}},
        {"indexTestV1997.mdb", {"indexTestV1997.mdb", 0, kIndexTestRelationships}},
        {"indexTestV2000.mdb", {"indexTestV2000.mdb", 0, kIndexTestRelationships}},
        {"indexTestV2007.accdb", {"indexTestV2007.accdb", 0, kIndexTestRelationships}},
        {"linkerTestV2007.accdb",
         {"linkerTestV2007.accdb", 0, {"RELATION : Table1Table2 ||TABLES : Table2->Table1 ||FIELDS : Field1->Field1 \n"}}},
    };
    for (const std::string& file : files) {
        const std::string name = file.substr(file.rfind('/') + 1);
        const auto it = listings.find(name);
        const FileListing none{name.c_str(), 0, {}};
        ScanRun run(SharedFixturePath(file), 0, false);
        ExpectListing(run, it != listings.end() ? it->second : none);
        for (const auto& [query, item] : run.Queries()) {
            ASSERT_FALSE(item.display.empty()) << file << " " << query;
            EXPECT_EQ(item.display.back(), ';') << file << " " << query;
        }
    }
}

}  // namespace
