// Every user table of the real database files, walked and formatted as the record grid
// shows it, against the grids in expected/ (computed independently). Cells "??" there are
// not compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "SelectReader.h"
#include "TestData.h"
#include "TextUtil.h"

namespace {

using Row = std::vector<std::u16string>;
using Grid = std::vector<Row>;

// A CSV of quoted fields with LF line ends; quoted fields may hold line breaks.
Grid ReadCsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Grid grid;
    Row row;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(Utf8ToU16(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(Utf8ToU16(field));
            grid.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else if (c != '\r') {
            field.push_back(c);
            any = true;
        }
    }
    if (any || !row.empty()) {
        row.push_back(Utf8ToU16(field));
        grid.push_back(row);
    }
    return grid;
}

// file (as named in the index) -> table -> CSV path
using ExpectedIndex = std::map<std::string, std::map<std::u16string, std::string>>;

ExpectedIndex ReadIndex(const std::string& expectedDir)
{
    ExpectedIndex index;
    std::ifstream in(expectedDir + "/index.tsv");
    std::string line;
    std::getline(in, line);  // headings
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, table, csv;
        if (std::getline(fields, file, '\t') && std::getline(fields, table, '\t') && std::getline(fields, csv))
            index[file][Utf8ToU16(table)] = expectedDir + "/" + csv;
    }
    return index;
}

struct TableRef {
    std::u16string name;
    int32_t page;
};

// The user tables of the object catalog as the table listing accepts them: rows whose Id
// names a table-definition page and whose name is not empty and does not start with "MSys"
// (a linked table with a local definition counts as well).
std::vector<TableRef> UserTables(MdbParent& reader)
{
    std::vector<TableRef> tables;
    const int nameCol = reader.FindNameColumn(2);
    const int idCol = reader.FindIdColumn(2);
    if (nameCol < 0 || idCol < 0 || !reader.ParseTableDef(2))
        return tables;
    for (int64_t n = 1; reader.GotoTablePage(2, n); ++n) {
        for (int slot = 0; slot < reader.m_nPageRows; ++slot) {
            RowCells cells = reader.GetRow(slot);
            if (cells.empty())
                continue;
            const int32_t page = reader.m_nCurrentPage;
            const std::u16string name = reader.FormatValue(nameCol, cells, page, FORMAT_DISPLAY);
            const int32_t id = TextToInt(reader.FormatValue(idCol, cells, page, FORMAT_DISPLAY));
            const bool definition = id >= 2 && reader.ReadPage(id) && reader.PageBuffer()[0] == 2;
            if (!definition || name.empty() || name.rfind(u"MSys", 0) == 0)
                continue;
            const bool seen = std::any_of(tables.begin(), tables.end(),
                                          [&](const TableRef& t) { return t.name == name && t.page == id; });
            if (!seen)
                tables.push_back({name, id});
        }
    }
    return tables;
}

// The grid of one table as the record view fills it: deleted rows hidden, rows whose cells
// are all blank (empty, " " or "False") dropped. The first row holds the column names.
Grid TableGrid(MdbParent& reader, int32_t table)
{
    Grid grid;
    if (!reader.ParseTableDef(table))
        return grid;
    const size_t columns = std::min<size_t>(reader.Columns().size(), 256);
    Row headings;
    for (size_t j = 0; j < columns; ++j)
        headings.push_back(reader.GetColumnName(static_cast<int>(j)));
    grid.push_back(headings);
    for (int64_t n = 1; reader.GotoTablePage(table, n); ++n) {
        for (int slot = 0; slot < reader.m_nPageRows; ++slot) {
            RowCells cells = reader.GetRow(slot);
            if (cells.empty() || cells[0].rowDeleted != 0)
                continue;
            Row row;
            size_t blanks = 0;
            for (size_t j = 0; j < columns; ++j) {
                row.push_back(reader.FormatValue(static_cast<int>(j), cells, reader.m_nCurrentPage, FORMAT_DISPLAY));
                if (row.back().empty() || row.back() == u" " || row.back() == u"False")
                    ++blanks;
            }
            if (blanks < columns)
                grid.push_back(std::move(row));
        }
    }
    return grid;
}

bool RowMatches(const Row& actual, const Row& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (size_t j = 0; j < actual.size(); ++j)
        if (expected[j] != u"??" && actual[j] != expected[j])
            return false;
    return true;
}

std::string Describe(const Row& row)
{
    std::string out;
    for (const auto& cell : row)
        out += "[" + U16ToUtf8(cell) + "]";
    return out;
}

// Compares one table's grid with its expected CSV.
void CompareGrid(const std::string& file, const std::u16string& table, const Grid& actual, const Grid& expected)
{
    SCOPED_TRACE(file + " / " + U16ToUtf8(table));
    ASSERT_FALSE(actual.empty());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Describe(actual[0]), Describe(expected[0])) << "column names";
    const Grid ours(actual.begin() + 1, actual.end());
    const Grid theirs(expected.begin() + 1, expected.end());
    EXPECT_EQ(ours.size(), theirs.size()) << "row count";
    const size_t rows = std::min(ours.size(), theirs.size());
    int reported = 0;
    for (size_t i = 0; i < rows && reported < 5; ++i) {
        if (!RowMatches(ours[i], theirs[i])) {
            ADD_FAILURE() << "row " << i << "\n  ours:     " << Describe(ours[i]) << "\n  expected: " << Describe(theirs[i]);
            ++reported;
        }
    }
}

// Opens one database, walks every user table and compares those that have an expected grid;
// every table of the index for this file must be listed. Returns the tables compared.
int CheckFile(const std::string& path, const std::string& indexName, const ExpectedIndex& index)
{
    int compared = 0;
    SCOPED_TRACE(indexName);
    CReadOnlyFile probe;
    EXPECT_EQ(probe.Open(path), CReadOnlyFile::OpenResult::Ok);
    SelectReaderResult selected = SelectReader(probe, VERSION_AUTO_DETECT);
    probe.Close();
    if (!selected.reader || !selected.reader->OpenFile(path)) {
        ADD_FAILURE() << "cannot open";
        return 0;
    }
    MdbParent& reader = *selected.reader;
    reader.ScanAllPages();

    const auto found = index.find(indexName);
    std::set<std::u16string> expectedTables;
    if (found != index.end())
        for (const auto& [table, csv] : found->second)
            expectedTables.insert(table);

    for (const TableRef& table : UserTables(reader)) {
        const Grid grid = TableGrid(reader, table.page);
        if (found == index.end())
            continue;
        const auto csv = found->second.find(table.name);
        if (csv == found->second.end())
            continue;
        expectedTables.erase(table.name);
        CompareGrid(indexName, table.name, grid, ReadCsv(csv->second));
        ++compared;
    }
    for (const auto& missing : expectedTables)
        ADD_FAILURE() << "table not listed: " << U16ToUtf8(missing);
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
    std::error_code ec;
    int files = 0;
    size_t compared = 0;
    for (const auto& item : std::filesystem::directory_iterator(TestDataPath(""), ec)) {
        const std::string ext = item.path().extension().string();
        if (ext != ".mdb" && ext != ".accdb")
            continue;
        const std::string base = item.path().filename().string();
        const auto named = byBaseName.find(base);
        compared += static_cast<size_t>(CheckFile(item.path().string(), named != byBaseName.end() ? named->second : base, index));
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
