// The object catalog and the user tables of real database files: the catalog's Name, Id
// and Type columns are found, and every user table has the columns and the number of live
// rows that independent readers see (tests/data/expected, and the shared fixture
// collection when it is present).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/CsvText.h"
#include "reader/SelectReader.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {


// One expected grid: the table's name and its CSV file.
struct ExpectedTable {
    std::string table;
    std::string csv;
};

// index.tsv of an expected-grid folder: file (relative to its collection) → its tables.
std::map<std::string, std::vector<ExpectedTable>> ReadIndex(const std::string& root)
{
    std::map<std::string, std::vector<ExpectedTable>> index;
    std::istringstream lines(ReadFileText(root + "/index.tsv"));
    std::string line;
    std::getline(lines, line);  // headings
    while (std::getline(lines, line)) {
        const size_t a = line.find('\t');
        const size_t b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        index[line.substr(0, a)].push_back({line.substr(a + 1, b - a - 1), root + "/" + line.substr(b + 1)});
    }
    return index;
}

// Catalog cells read straight from their bytes: Jet 3 text is one byte per character;
// Jet 4 text is UTF-16LE, or, after an FF FE mark, runs of one-byte characters and UTF-16
// characters switched by zero bytes.
std::u16string CellText(const MdbParent& r, const RowCell& cell)
{
    std::u16string text;
    if (!cell.data || cell.nullFlag)
        return text;
    const uint8_t* d = cell.data.get();
    const int n = cell.length;
    if (r.Generation() == 3) {
        text.assign(d, d + n);
        return text;
    }
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
        bool narrow = true;
        for (int i = 2; i < n;) {
            if (d[i] == 0) {
                narrow = !narrow;
                ++i;
            } else if (narrow) {
                text.push_back(d[i++]);
            } else {
                if (i + 1 < n)
                    text.push_back(static_cast<char16_t>(d[i] | (d[i + 1] << 8)));
                i += 2;
            }
        }
        return text;
    }
    for (int i = 0; i + 1 < n; i += 2)
        text.push_back(static_cast<char16_t>(d[i] | (d[i + 1] << 8)));
    return text;
}

int64_t CellNumber(const RowCell& cell)
{
    if (!cell.data || cell.nullFlag)
        return -1;
    if (cell.length == 2)
        return static_cast<int16_t>(ReadU16(cell.data.get()));
    if (cell.length == 4)
        return ReadI32(cell.data.get());
    return -1;
}

struct CatalogRow {
    std::string name;
    int64_t id = 0;
    int64_t type = 0;
    bool deleted = false;
};

struct TableSummary {
    std::vector<std::string> columns;
    size_t liveRows = 0;
};

TableSummary Summarise(MdbParent& r, int32_t page)
{
    TableSummary s;
    for (int i = 0; i < r.TdefColumnCount(); ++i)
        s.columns.push_back(U16ToUtf8(r.GetColumnName(i)));
    for (int64_t n = 1; r.GotoTablePage(page, n); ++n)
        for (int slot = 0; slot < r.m_nPageRows; ++slot) {
            RowCells cells = r.GetRow(slot);
            if (!cells.empty() && !cells[0].rowDeleted)
                ++s.liveRows;
        }
    return s;
}

// Checks one database file against its expected grids; `expected` may be empty (a file
// without user tables).
void CheckFile(const std::string& path, const std::vector<ExpectedTable>& expected)
{
    SCOPED_TRACE(path);
    CReadOnlyFile probe;
    ASSERT_EQ(probe.Open(path), CReadOnlyFile::OpenResult::Ok);
    SelectReaderResult selected = SelectReader(probe, VERSION_AUTO_DETECT);
    probe.Close();
    ASSERT_TRUE(selected.reader);
    MdbParent& r = *selected.reader;
    ASSERT_TRUE(r.OpenFile(path));
    ASSERT_TRUE(r.ScanAllPages());

    const int nameCol = r.FindNameColumn(2);
    const int idCol = r.FindIdColumn(2);
    const int typeCol = r.FindTypeColumn(2);
    ASSERT_GE(nameCol, 0);
    ASSERT_GE(idCol, 0);
    ASSERT_GE(typeCol, 0);
    EXPECT_EQ(r.Columns()[static_cast<size_t>(nameCol)].TypeCode(), COL_TEXT);

    std::vector<CatalogRow> catalog;
    for (int64_t n = 1; r.GotoTablePage(2, n); ++n)
        for (int slot = 0; slot < r.m_nPageRows; ++slot) {
            RowCells cells = r.GetRow(slot);
            if (cells.empty())
                continue;
            catalog.push_back({U16ToUtf8(CellText(r, cells[static_cast<size_t>(nameCol)])),
                               CellNumber(cells[static_cast<size_t>(idCol)]),
                               CellNumber(cells[static_cast<size_t>(typeCol)]), cells[0].rowDeleted != 0});
        }
    ASSERT_FALSE(catalog.empty());

    // Every live user table of the catalog has an expected grid.
    for (const CatalogRow& row : catalog) {
        if (row.type != 1 || row.deleted || row.name.rfind("MSys", 0) == 0)
            continue;
        const bool listed = std::any_of(expected.begin(), expected.end(),
                                        [&](const ExpectedTable& e) { return e.table == row.name; });
        EXPECT_TRUE(listed) << row.name;
    }

    for (const ExpectedTable& e : expected) {
        SCOPED_TRACE(e.table);
        // A live catalog row first; a Jet 3 row whose slot entry carries bit 8000h counts as
        // deleted, though independent readers list its table.
        const CatalogRow* row = nullptr;
        for (const CatalogRow& c : catalog)
            if (c.name == e.table && (row == nullptr || (row->deleted && !c.deleted)))
                row = &c;
        ASSERT_NE(row, nullptr);
        const int32_t page = static_cast<int32_t>(row->id);
        ASSERT_TRUE(r.ParseTableDef(page));
        const TableSummary got = Summarise(r, page);
        const CsvRows grid = ParseCsvText(ReadFileText(e.csv));
        ASSERT_FALSE(grid.empty());
        EXPECT_EQ(got.columns, grid[0]);
        EXPECT_EQ(got.liveRows, grid.size() - 1);
    }
}

std::string Basename(const std::string& path) { return std::filesystem::path(path).filename().string(); }

TEST(CatalogTables, BundledFiles)
{
    const auto index = ReadIndex(TestDataPath("expected"));
    std::map<std::string, std::vector<ExpectedTable>> byName;
    for (const auto& [file, tables] : index)
        byName[Basename(file)] = tables;

    size_t files = 0;
    for (const std::string& name : BundledDatabaseFiles()) {
        CheckFile(TestDataPath(name), byName.count(name) ? byName[name] : std::vector<ExpectedTable>{});
        ++files;
    }
    EXPECT_GE(files, 18u);
}

TEST(CatalogTables, SharedFixtures)
{
    const auto files = SharedFixtureFiles();
    if (files.empty())
        GTEST_SKIP() << "no shared fixture collection";
    const auto index = ReadIndex(SharedFixturePath("expected"));
    for (const std::string& file : files) {
        const auto it = index.find(file);
        CheckFile(SharedFixturePath(file), it != index.end() ? it->second : std::vector<ExpectedTable>{});
    }
}

}  // namespace
