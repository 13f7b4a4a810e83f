// Recovery: data survives damage. With the object catalog's rows gone, Advanced Mode still
// lists every user table with all its rows; with one data page of a table gone, every row of
// the table's other pages still shows. Expected grids come from tests/data/expected
// (independent readers); page facts are read from the files' bytes as the page format lays
// them out (data page: type byte 1 at offset 0, owning definition page as u32 at offset 4,
// row count as u16 at offset 12 in Jet 4 and 8 in Jet 3, then one u16 slot entry per row,
// bits 8000h and 4000h marking deleted and moved rows).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "reader/ByteOrder.h"
#include "tests/support/ExpectedGrids.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Layout {
    size_t pageSize = 0;
    size_t rowCountAt = 0;
};

Layout LayoutOf(const Bytes& file)
{
    const bool jet3 = file.size() > 20 && file[20] == 0;
    return jet3 ? Layout{2048, 8} : Layout{4096, 12};
}

// The data pages owned by the definition on `owner`, in file order.
std::vector<size_t> DataPagesOf(const Bytes& file, uint32_t owner)
{
    const Layout layout = LayoutOf(file);
    std::vector<size_t> pages;
    for (size_t p = 1; (p + 1) * layout.pageSize <= file.size(); ++p) {
        const unsigned char* page = file.data() + p * layout.pageSize;
        if (page[0] == 1 && ReadU32(page + 4) == owner)
            pages.push_back(p);
    }
    return pages;
}

void ZeroPage(Bytes& file, size_t page)
{
    const size_t size = LayoutOf(file).pageSize;
    std::fill(file.begin() + static_cast<std::ptrdiff_t>(page * size),
              file.begin() + static_cast<std::ptrdiff_t>((page + 1) * size), 0);
}

bool GridMatches(const RecordGrid& actual, const Grid& expected)
{
    if (expected.empty() || actual.headings != expected[0] || actual.rows.size() + 1 != expected.size())
        return false;
    for (size_t i = 0; i < actual.rows.size(); ++i)
        if (!RowMatches(actual.rows[i], expected[i + 1]))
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

}  // namespace

// Every bundled file with user tables: the catalog's data pages (those owned by page 2) are
// zeroed, so Standard Mode has no table names to go by. Advanced Mode lists the definitions
// it finds by page; each expected table must be one of them with every heading and row.
TEST(Recovery, ZeroedCatalogAdvancedModeListsEveryUserTableWithAllRows)
{
    const ExpectedIndex index = ReadIndex(TestDataPath("expected"));
    size_t files = 0;
    size_t tablesFound = 0;
    for (const std::string& name : BundledDatabaseFiles()) {
        const auto expected = ExpectedTablesOf(index, name);
        if (expected.empty())
            continue;
        SCOPED_TRACE(name);
        Bytes bytes = ReadWholeFile(TestDataPath(name));
        const std::vector<size_t> catalogPages = DataPagesOf(bytes, 2);
        ASSERT_FALSE(catalogPages.empty());
        for (size_t page : catalogPages)
            ZeroPage(bytes, page);
        ++files;

        CScanSession session;
        ASSERT_TRUE(session.Run(WriteTempFile(bytes, std::filesystem::path(name).extension().string()), ScanSessionOptions{1, 0, false, false}));
        std::map<TreeItem, RecordGrid> grids;
        for (const auto& [text, item] : session.TableItems())
            grids[item] = session.LoadTable(item);

        // Each expected table is a different listed table (two tables may hold equal grids).
        std::set<TreeItem> used;
        for (const auto& [table, csv] : expected) {
            SCOPED_TRACE(U16ToUtf8(table));
            const Grid want = ReadCsv(csv);
            ASSERT_FALSE(want.empty());
            TreeItem match = TREE_ROOT;
            for (const auto& [item, grid] : grids)
                if (!used.count(item) && GridMatches(grid, want)) {
                    match = item;
                    break;
                }
            if (match == TREE_ROOT) {
                ADD_FAILURE() << "no listed table shows " << want.size() - 1 << " rows under "
                              << Describe(want[0]);
                continue;
            }
            used.insert(match);
            ++tablesFound;
        }
    }
    EXPECT_GE(files, 15u);
    EXPECT_GE(tablesFound, 30u);
}

// A table of 512 rows over several data pages: its second data page is zeroed. Every row of
// the other pages still shows, in order, and only the rows of the zeroed page are missing.
TEST(Recovery, ZeroedDataPageLosesOnlyItsOwnRows)
{
    const ExpectedIndex index = ReadIndex(TestDataPath("expected"));
    for (const char* name : {"compIndexTestV1997.mdb", "compIndexTestV2000.mdb"}) {
        SCOPED_TRACE(name);
        const Grid want = ReadCsv(ExpectedTablesOf(index, name).at(u"Table1"));
        ASSERT_EQ(want.size(), 513u);
        const std::string path = TestDataPath(name);

        // The table's definition page, as the listing tags its item.
        int32_t definition = 0;
        {
            CScanSession clean;
            ASSERT_TRUE(clean.Run(path));
            const TreeItem item = clean.FindTable(u"Table1");
            ASSERT_NE(item, TREE_ROOT);
            definition = clean.ui.TreeGetTag(item)->id;
        }

        Bytes bytes = ReadWholeFile(path);
        const Layout layout = LayoutOf(bytes);
        const std::vector<size_t> pages = DataPagesOf(bytes, static_cast<uint32_t>(definition));
        ASSERT_GE(pages.size(), 3u);
        const size_t zeroed = pages[1];
        const unsigned char* page = bytes.data() + zeroed * layout.pageSize;
        const size_t rowsOnPage = ReadU16(page + layout.rowCountAt);
        ASSERT_GT(rowsOnPage, 0u);
        for (size_t slot = 0; slot < rowsOnPage; ++slot)
            ASSERT_EQ(ReadU16(page + layout.rowCountAt + 2 + 2 * slot) & 0xC000, 0) << "slot " << slot;
        ZeroPage(bytes, zeroed);

        CScanSession session;
        ASSERT_TRUE(session.Run(WriteTempFile(bytes, std::filesystem::path(name).extension().string())));
        const TreeItem item = session.FindTable(u"Table1");
        ASSERT_NE(item, TREE_ROOT);
        const RecordGrid grid = session.LoadTable(item);
        EXPECT_EQ(grid.headings, want[0]);
        ASSERT_EQ(grid.rows.size(), want.size() - 1 - rowsOnPage);
        // The rows shown are the expected rows in their order, those of the zeroed page left out.
        size_t next = 1;
        for (const Row& row : grid.rows) {
            while (next < want.size() && !RowMatches(row, want[next]))
                ++next;
            ASSERT_LT(next, want.size()) << "row not expected or out of order: " << Describe(row);
            ++next;
        }
    }
}
