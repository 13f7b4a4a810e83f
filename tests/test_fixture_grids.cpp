// Every user table of the real database files, as a Standard Mode scan lists it and a click
// on its item loads it into the record grid (deleted records hidden), against the grids in
// expected/ (computed independently). Cells "??" there are not compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/ExpectedGrids.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

std::string Describe(const Row& row)
{
    std::string out;
    for (const auto& cell : row)
        out += "[" + U16ToUtf8(cell) + "]";
    return out;
}

// Compares one table's grid with its expected CSV.
void CompareGrid(const std::string& file, const std::u16string& table, const RecordGrid& actual, const Grid& expected)
{
    SCOPED_TRACE(file + " / " + U16ToUtf8(table));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Describe(actual.headings), Describe(expected[0])) << "column names";
    const Grid theirs(expected.begin() + 1, expected.end());
    EXPECT_EQ(actual.rows.size(), theirs.size()) << "row count";
    const size_t rows = std::min(actual.rows.size(), theirs.size());
    int reported = 0;
    for (size_t i = 0; i < rows && reported < 5; ++i) {
        if (!RowMatches(actual.rows[i], theirs[i])) {
            ADD_FAILURE() << "row " << i << "\n  ours:     " << Describe(actual.rows[i])
                          << "\n  expected: " << Describe(theirs[i]);
            ++reported;
        }
    }
}

// Scans one database in Standard Mode with deleted records hidden, as a user would, and
// loads every table of the index for this file by a click on its item (the first from the
// top with its name, as `pagelens-cli records` picks it); each must be listed. The flat
// tables of complex columns are listed with the system tables only: a table that the first
// scan does not list is looked for in a second one that shows them. Returns the tables
// compared.
int CheckFile(const std::string& path, const std::string& indexName, const ExpectedIndex& index)
{
    SCOPED_TRACE(indexName);
    const auto found = index.find(indexName);
    std::vector<std::pair<std::u16string, std::string>> tables;
    if (found != index.end())
        tables.assign(found->second.begin(), found->second.end());
    int compared = 0;
    for (const bool systemTables : {false, true}) {
        // Each scan holds the file exclusively, as the viewer does: one at a time.
        CScanSession session;
        if (!session.Run(path, ScanSessionOptions{0, 0, systemTables, false})) {
            ADD_FAILURE() << "the scan did not run";
            return compared;
        }
        std::vector<std::pair<std::u16string, std::string>> unlisted;
        for (const auto& [table, csv] : tables) {
            const TreeItem item = session.FindTable(table);
            if (item == TREE_ROOT) {
                unlisted.emplace_back(table, csv);
                continue;
            }
            CompareGrid(indexName, table, session.LoadTable(item), ReadCsv(csv));
            ++compared;
        }
        tables = std::move(unlisted);
        if (tables.empty())
            break;
    }
    for (const auto& unlisted : tables)
        ADD_FAILURE() << "table not listed: " << U16ToUtf8(unlisted.first);
    return compared;
}

size_t TableCount(const ExpectedIndex& index)
{
    size_t count = 0;
    for (const auto& entry : index)
        count += entry.second.size();
    return count;
}

}  // namespace

TEST(FixtureGrids, BundledFiles)
{
    const std::string expectedDir = TestDataPath("expected");
    const ExpectedIndex index = ReadIndex(expectedDir);
    ASSERT_FALSE(index.empty());
    // The bundled files carry the base names of the files the index names.
    std::map<std::string, std::string> byBaseName;
    for (const auto& entry : index)
        byBaseName[std::filesystem::path(entry.first).filename().string()] = entry.first;
    int files = 0;
    size_t compared = 0;
    for (const std::string& base : BundledDatabaseFiles()) {
        const auto named = byBaseName.find(base);
        compared += static_cast<size_t>(CheckFile(TestDataPath(base), named != byBaseName.end() ? named->second : base, index));
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(compared, TableCount(index));
}

TEST(FixtureGrids, SharedFixtures)
{
    const std::vector<std::string> files = SharedFixtureFiles();
    if (files.empty())
        GTEST_SKIP() << "no shared fixture collection";
    const ExpectedIndex index = ReadIndex(SharedFixturePath("expected"));
    size_t compared = 0;
    for (const std::string& file : files)
        compared += static_cast<size_t>(CheckFile(SharedFixturePath(file), file, index));
    EXPECT_EQ(compared, TableCount(index));
}
