// Cells that keep their byte blocks from row to row: a block filled again holds exactly the
// new value and zeroed padding, a long value's block is given back, and a walk that reuses
// one array of cells reads every value of real files as new cells do.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "reader/CellBytes.h"
#include "reader/DataValue.h"
#include "reader/TextUtil.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

TEST(CellReuse, RefilledBlockHoldsTheValueAndZeroedPadding)
{
    CCellBytes bytes;
    EXPECT_FALSE(bytes);
    EXPECT_EQ(bytes.get(), nullptr);

    const std::vector<uint8_t> wide(40, 0xAB);
    bytes.Assign(wide.data(), 40, 2);
    const uint8_t* block = bytes.get();
    bytes.reset();
    EXPECT_FALSE(bytes);
    EXPECT_EQ(bytes.get(), nullptr);

    // A shorter value in the same block: the bytes after it were 0xAB, now padding.
    const uint8_t narrow[3] = {1, 2, 3};
    bytes.Assign(narrow, 3, 2);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.get(), block) << "the block is reused";
    const std::vector<uint8_t> held(bytes.get(), bytes.get() + 5);
    EXPECT_EQ(held, (std::vector<uint8_t>{1, 2, 3, 0, 0}));

    // No bytes at all is still a held value, with its padding.
    bytes.Assign(nullptr, 0, 2);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
}

TEST(CellReuse, MovedFromBlockTakesNewBytes)
{
    CCellBytes bytes;
    const uint8_t value[4] = {9, 8, 7, 6};
    bytes.Assign(value, 4, 2);
    CCellBytes taken(std::move(bytes));
    EXPECT_EQ(taken[0], 9);
    EXPECT_FALSE(bytes);
    EXPECT_EQ(bytes.Room(), 0u);
    bytes.Assign(value + 1, 3, 2);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(bytes[3], 0);
}

TEST(CellReuse, LongValueBlockIsGivenBack)
{
    const std::vector<uint8_t> object(3 * CCellBytes::kKeptRoom, 0x5A);
    CCellBytes bytes;
    bytes.Assign(object.data(), static_cast<int32_t>(object.size()), 2);
    EXPECT_GE(bytes.Room(), object.size() + 2);
    EXPECT_EQ(bytes[object.size() - 1], 0x5A);
    EXPECT_EQ(bytes[object.size() + 1], 0);
    bytes.reset();
    EXPECT_LE(bytes.Room(), CCellBytes::kKeptRoom);
}

bool SameValue(const DataValue& a, const DataValue& b)
{
    return a.kind == b.kind && a.integer == b.integer &&
           std::bit_cast<uint64_t>(a.real) == std::bit_cast<uint64_t>(b.real) && a.text == b.text &&
           a.bytes == b.bytes && a.blankInGrid == b.blankInGrid;
}

// Every row of every table of the file: the values read from new cells per row (GetRow) and
// those read from one reused array (GetRowInto) with reused values, as the export reads them.
void CompareWalks(const std::string& file)
{
    ScanSessionOptions options;
    options.showSystemTables = true;
    CScanSession session(TestDataPath(file), options);
    MdbParent& reader = *session.core.Reader();
    size_t compared = 0;
    for (const TableEntry& entry : session.core.m_tableList) {
        SCOPED_TRACE(U16ToUtf8(entry.name));
        std::vector<std::vector<DataValue>> fresh;
        reader.ParseTableDef(entry.id);
        for (int64_t b = 1; reader.GotoTablePage(entry.id, b); ++b) {
            const int32_t page = reader.m_nCurrentPage;
            for (int i = 0; i < reader.m_nPageRows; ++i) {
                RowCells cells = reader.GetRow(i);
                std::vector<DataValue>& row = fresh.emplace_back();
                for (int c = 0; c < static_cast<int>(cells.size()); ++c)
                    row.push_back(ReadDataValue(reader, c, cells, page));
            }
        }
        reader.ParseTableDef(entry.id);
        RowCells cells;
        std::vector<DataValue> values;
        size_t r = 0;
        for (int64_t b = 1; reader.GotoTablePage(entry.id, b); ++b) {
            const int32_t page = reader.m_nCurrentPage;
            for (int i = 0; i < reader.m_nPageRows; ++i, ++r) {
                ASSERT_LT(r, fresh.size());
                const bool read = reader.GetRowInto(i, cells);
                EXPECT_EQ(read, !fresh[r].empty());
                ASSERT_EQ(cells.size(), fresh[r].size());
                values.resize(cells.size());
                for (size_t c = 0; c < cells.size(); ++c) {
                    ReadDataValueInto(reader, static_cast<int>(c), cells, page, values[c]);
                    EXPECT_TRUE(SameValue(values[c], fresh[r][c])) << "row " << r << ", column " << c;
                    ++compared;
                }
            }
        }
        EXPECT_EQ(r, fresh.size());
    }
    EXPECT_GT(compared, 500u);
}

TEST(CellReuse, ReusedCellsReadAsNewCells)
{
    // Jet 3 and Jet 4 files whose tables (the system tables too) hold memos, rows that moved
    // to other pages and a long OLE object among short values.
    for (const char* file : {"test2V1997.mdb", "test2V2000.mdb", "overflowTestV1997.mdb", "overflowTestV2000.mdb",
                             "testV2007.accdb", "DateTestDatabase.mdb"}) {
        SCOPED_TRACE(file);
        CompareWalks(file);
    }
}

}  // namespace
