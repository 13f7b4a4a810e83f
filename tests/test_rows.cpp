// Data pages and rows: the walk over a table's data pages, row bounds of the slots, and the
// splitting of Jet 4 and Jet 3 rows into value cells, on hand-made pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "tests/support/TableImages.h"
#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "tests/support/TestData.h"

namespace {

ColumnSpec Col(const char16_t* name, uint8_t type, uint16_t number, bool fixed, uint16_t offsetOrIndex, uint16_t length)
{
    ColumnSpec c;
    c.name = name;
    c.type = type;
    c.number = number;
    c.fixed = fixed;
    if (fixed)
        c.fixedOffset = offsetOrIndex;
    else
        c.varIndex = offsetOrIndex;
    c.length = length;
    return c;
}

// Id (Long), Qty (Integer), Name and Note (Text).
TableSpec SampleTable()
{
    TableSpec t;
    t.columns = {Col(u"Id", COL_LONG, 0, true, 0, 4), Col(u"Qty", COL_INTEGER, 1, true, 4, 2),
                 Col(u"Name", COL_TEXT, 2, false, 0, 100), Col(u"Note", COL_TEXT, 3, false, 1, 100)};
    return t;
}

Bytes Fixed6(uint32_t id, uint16_t qty)
{
    Bytes b = Le32(id);
    b.push_back(static_cast<uint8_t>(qty));
    b.push_back(static_cast<uint8_t>(qty >> 8));
    return b;
}

Bytes Row(int gen, uint16_t rowCols, const Bytes& fixed, const std::vector<Bytes>& var, const std::vector<uint16_t>& present)
{
    return gen == 3 ? Jet3Row(static_cast<uint8_t>(rowCols), fixed, var, present) : Jet4Row(rowCols, fixed, var, present);
}

// The sample table on page 2, its data on pages 5 (five rows) and 7 (one row), page 6
// owned by another table.
CJetImage SampleImage(int gen)
{
    CJetImage image(gen, 9);
    image.PlaceDefinition(image.BuildDefinition(SampleTable()), {2});
    const std::vector<uint16_t> all = {0, 1, 2, 3};
    Bytes equalAndReversed = Row(gen, 4, Fixed6(5, 0), {{}, Ascii("zz")}, all);
    if (gen == 4) {
        // The end-of-data offset, just after the values, is made to lie below Note's start.
        equalAndReversed[2 + 6 + 2] = 7;
    }
    image.PlaceDataPage(5, 2,
                        {Row(gen, 4, Fixed6(1, 5), {Ascii("ab"), Ascii("xyz")}, all),
                         Row(gen, 4, Fixed6(2, 6), {Ascii("d"), Ascii("e")}, all),
                         Row(gen, 4, Fixed6(3, 7), {Ascii("f"), Ascii("g")}, all),
                         Row(gen, 2, Fixed6(4, 8), {}, {0, 1}),
                         equalAndReversed},
                        {0, 0xC000});
    image.PlaceDataPage(6, 9, {Row(gen, 4, Fixed6(99, 0), {Ascii("x"), Ascii("y")}, all)});
    image.PlaceDataPage(7, 2, {Row(gen, 4, Fixed6(6, 0), {Ascii("p"), Ascii("q")}, all)});
    return image;
}

uint32_t U32(const RowCell& c) { return c.data ? ReadU32(c.data.get()) : 0xFFFFFFFF; }

class RowTest : public ::testing::TestWithParam<int> {
protected:
    int Gen() const { return GetParam(); }
};

TEST_P(RowTest, WalkVisitsOnlyTheTablesDataPages)
{
    CJetImage image = SampleImage(Gen());
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    EXPECT_EQ(r->CountTableRows(2), 6u);
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    EXPECT_EQ(r->m_nCurrentPage, 5);
    EXPECT_EQ(r->m_nPageRows, 5);
    ASSERT_TRUE(r->GotoTablePage(2, 2));
    EXPECT_EQ(r->m_nCurrentPage, 7);
    EXPECT_EQ(r->m_nPageRows, 1);
    EXPECT_FALSE(r->GotoTablePage(2, 3));
    EXPECT_FALSE(r->GotoTablePage(4, 1));
    EXPECT_EQ(r->CountTableRows(4), 0u);

    // Restarting with ordinal 1 for another table moves the walk there.
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    ASSERT_TRUE(r->GotoTablePage(9, 1));
    EXPECT_EQ(r->m_nCurrentPage, 6);
    EXPECT_FALSE(r->GotoTablePage(2, 2));
}

TEST_P(RowTest, RowsAreSplitIntoCells)
{
    CJetImage image = SampleImage(Gen());
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    const int64_t S = image.RowStart(5, 0);
    const int lead = Gen() == 3 ? 1 : 2;  // bytes of the row's column count

    RowCells row = r->GetRow(0);
    ASSERT_EQ(row.size(), 4u);
    for (size_t j = 0; j < row.size(); ++j) {
        EXPECT_EQ(row[j].columnIndex, j);
        EXPECT_EQ(row[j].nullFlag, 0);
        EXPECT_EQ(row[j].fixedFlag, j < 2 ? 1 : 0);
    }
    EXPECT_EQ(row[0].rowDeleted, 0);
    EXPECT_EQ(U32(row[0]), 1u);
    EXPECT_EQ(row[0].length, 4);
    EXPECT_EQ(row[0].pageOffset, S);
    EXPECT_EQ(CellBytes(row[1]), (Bytes{5, 0}));
    EXPECT_EQ(row[1].pageOffset, S + 4);
    EXPECT_EQ(CellBytes(row[2]), Ascii("ab"));
    EXPECT_EQ(row[2].pageOffset, S + lead + 6);
    EXPECT_EQ(CellBytes(row[3]), Ascii("xyz"));
    // Two zero bytes follow a variable-length value.
    EXPECT_EQ(row[3].data[3], 0);
    EXPECT_EQ(row[3].data[4], 0);

    RowCells deleted = r->GetRow(1);
    ASSERT_EQ(deleted.size(), 4u);
    EXPECT_EQ(deleted[0].rowDeleted, 1);
    EXPECT_EQ(U32(deleted[0]), 2u);
    EXPECT_EQ(CellBytes(deleted[3]), Ascii("e"));

    // An entry without flags: an ordinary row.
    RowCells plain = r->GetRow(2);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plain[0].rowDeleted, 0);
    EXPECT_EQ(U32(plain[0]), 3u);
    EXPECT_EQ(CellBytes(plain[2]), Ascii("f"));

    // A row written before Name and Note (columns 2 and 3) were added: it stores two columns.
    RowCells older = r->GetRow(3);
    ASSERT_EQ(older.size(), 4u);
    EXPECT_EQ(U32(older[0]), 4u);
    EXPECT_EQ(CellBytes(older[1]), (Bytes{8, 0}));
    for (int j : {2, 3}) {
        EXPECT_EQ(older[j].nullFlag, 1) << j;
        EXPECT_EQ(older[j].length, 0) << j;
        EXPECT_EQ(older[j].pageOffset, 0) << j;
        EXPECT_FALSE(older[j].data) << j;
    }

    // Equal offsets: an empty value, present but without data.
    RowCells odd = r->GetRow(4);
    ASSERT_EQ(odd.size(), 4u);
    EXPECT_EQ(odd[2].nullFlag, 0);
    EXPECT_EQ(odd[2].length, 0);
    EXPECT_FALSE(odd[2].data);
    if (Gen() == 4) {
        // End offset below the start: no data.
        EXPECT_EQ(odd[3].length, 0);
        EXPECT_FALSE(odd[3].data);
    } else {
        EXPECT_EQ(CellBytes(odd[3]), Ascii("zz"));
    }

    EXPECT_TRUE(r->GetRow(-1).empty());
    EXPECT_TRUE(r->GetRow(Gen() == 3 ? 1019 : 2040).empty());
}

// A row that gives no cells says why (LastCrackRefusal); one split only in part is no refusal.
TEST_P(RowTest, RowsWithoutCellsNameTheReason)
{
    CJetImage image = SampleImage(Gen());
    auto r = image.Open();
    const int64_t S = image.RowStart(5, 0);
    const int64_t pageSize = image.PageSize();
    EXPECT_TRUE(r->CrackRow(S, pageSize - 1).empty());
    EXPECT_EQ(r->LastCrackRefusal(), CrackRefusal::NoColumns);  // no table parsed yet
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    struct Case {
        const char* what;
        int64_t start;
        int64_t end;
        CrackRefusal jet3;
        CrackRefusal jet4;
    };
    const std::vector<Case> cases = {
        {"a whole row", S, pageSize - 1, CrackRefusal::None, CrackRefusal::None},
        {"a negative start", -1, pageSize - 1, CrackRefusal::StartOffPage, CrackRefusal::StartOffPage},
        {"a start at the page end", pageSize, pageSize - 1, CrackRefusal::StartOffPage, CrackRefusal::StartOffPage},
        // Zero bytes of the free space: Jet 3 reads a column count of 0 there; Jet 4 reads a
        // row of null cells.
        {"a start in the free space", 100, 200, CrackRefusal::NoColumnCount, CrackRefusal::None},
        {"an end before the page", S, -5, CrackRefusal::MaskOffPage, CrackRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RowCells cells = r->CrackRow(c.start, c.end);
        const CrackRefusal expected = Gen() == 3 ? c.jet3 : c.jet4;
        EXPECT_EQ(r->LastCrackRefusal(), expected);
        EXPECT_EQ(cells.empty(), expected != CrackRefusal::None);
    }
}

TEST_P(RowTest, SlotZeroEndsAtThePageEnd)
{
    // The row-count word before slot 0's entry is not a row end: a page with 1000 slots
    // still has its first row end at the last byte.
    CJetImage image = SampleImage(Gen());
    uint8_t* page = image.Page(7);
    const size_t countAt = Gen() == 3 ? 8 : 12;
    page[countAt] = 0xE8;
    page[countAt + 1] = 0x03;
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    ASSERT_TRUE(r->GotoTablePage(2, 2));
    EXPECT_EQ(r->m_nPageRows, 1000);
    RowCells row = r->GetRow(0);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(U32(row[0]), 6u);
    EXPECT_EQ(CellBytes(row[3]), Ascii("q"));
}

// A row that grew and was moved leaves in its old slot (entry flag 4000h) a pointer: the
// row-number byte and the three-byte page of its new place, whose entry carries 8000h.
// Entries with both flags are deleted rows. Derived from the catalog pages of real files,
// where each such pointer leads to a row with 8000h on the page it names. The row is read
// once, in its new place; the pointer slot is no row.
TEST_P(RowTest, MovedRowsAreReadOnceInTheirNewPlace)
{
    const int gen = Gen();
    const std::vector<uint16_t> all = {0, 1, 2, 3};
    CJetImage image(gen, 9);
    image.PlaceDefinition(image.BuildDefinition(SampleTable()), {2});
    image.PlaceDataPage(5, 2,
                        {Row(gen, 4, Fixed6(1, 1), {Ascii("a"), Ascii("b")}, all),
                         Bytes{1, 7, 0, 0, 0xEE, 0xEE},  // to page 7, row 1; old bytes left after it
                         Bytes{5, 7, 0, 0},              // row 5 of page 7 does not exist
                         Bytes{0, 6, 0, 0},              // page 6 belongs to another table
                         Bytes{0, 7, 0},                 // too short for a pointer
                         Row(gen, 4, Fixed6(4, 4), {Ascii("d"), Ascii("e")}, all)},
                        {0, 0x4000, 0x4000, 0x4000, 0x4000, 0xC000});
    image.PlaceDataPage(6, 9, {Row(gen, 4, Fixed6(99, 0), {Ascii("x"), Ascii("y")}, all)});
    image.PlaceDataPage(7, 2,
                        {Row(gen, 4, Fixed6(3, 3), {Ascii("c"), Ascii("c")}, all),
                         Row(gen, 4, Fixed6(2, 2), {Ascii("moved"), Ascii("row")}, all)},
                        {0, 0x8000});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));

    struct Seen {
        uint32_t id;
        int32_t page;
        bool deleted;
        bool operator==(const Seen& o) const { return id == o.id && page == o.page && deleted == o.deleted; }
    };
    std::vector<Seen> seen;
    for (int64_t n = 1; r->GotoTablePage(2, n); ++n)
        for (int slot = 0; slot < r->m_nPageRows; ++slot) {
            RowCells cells = r->GetRow(slot);
            if (cells.empty())
                continue;
            ASSERT_EQ(cells.size(), 4u);
            seen.push_back({U32(cells[0]), r->m_nCurrentPage, cells[0].rowDeleted != 0});
            if (U32(cells[0]) == 2) {
                EXPECT_EQ(CellBytes(cells[2]), Ascii("moved"));
                EXPECT_EQ(CellBytes(cells[3]), Ascii("row"));
            }
        }
    // Row 2 once, live, where it lies; no row from any pointer slot.
    const std::vector<Seen> expected = {{1, 5, false}, {4, 5, true}, {3, 7, false}, {2, 7, false}};
    EXPECT_TRUE(seen == expected);
    EXPECT_EQ(seen.size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(Generations, RowTest, ::testing::Values(3, 4),
                         [](const auto& info) { return "Jet" + std::to_string(info.param); });

TEST(RowJet3, RowLongerThan256BytesGetsAbsoluteOffsets)
{
    CJetImage image(3, 6);
    image.PlaceDefinition(image.BuildDefinition(SampleTable()), {2});
    const Bytes name(200, 'N');
    Bytes note(100, 'o');
    note.back() = '!';
    const Bytes longRow = Jet3Row(4, Fixed6(8, 9), {name, note}, {0, 1, 2, 3});
    ASSERT_GT(longRow.size(), 300u);
    image.PlaceDataPage(4, 2, {Jet3Row(4, Fixed6(1, 1), {Ascii("a"), Ascii("b")}, {0, 1, 2, 3}), longRow});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    RowCells row = r->GetRow(1);
    ASSERT_EQ(row.size(), 4u);
    const int64_t S = image.RowStart(4, 1);
    EXPECT_EQ(U32(row[0]), 8u);
    EXPECT_EQ(CellBytes(row[2]), name);
    EXPECT_EQ(row[2].pageOffset, S + 7);
    EXPECT_EQ(CellBytes(row[3]), note);
    EXPECT_EQ(row[3].pageOffset, S + 207);
}

TEST(RowJet4, DamagedPositionsStayOnThePage)
{
    // Far: a fixed value whose offset reaches past the page end. High: a column whose
    // null-mask byte lies beyond the page.
    CJetImage image(4, 4);
    TableSpec t;
    t.columns = {Col(u"Far", COL_LONG, 0, true, 8, 4), Col(u"High", COL_INTEGER, 100, true, 0, 2)};
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    image.PlaceDataPage(3, 2, {Jet4Row(2, Bytes{0xAA, 0xBB, 0xCC, 0xDD}, {}, {0, 1})});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    RowCells row = r->GetRow(0);
    ASSERT_EQ(row.size(), 2u);
    // The row is 02 00 AA BB CC DD, the end offset 06 00, the count 00 00 and the mask 03,
    // at 4085..4095: Far starts at the last byte of the page.
    EXPECT_EQ(row[0].length, 4);
    EXPECT_EQ(row[0].pageOffset, 4085 + 8);
    EXPECT_EQ(CellBytes(row[0]), (Bytes{0x03, 0, 0, 0}));
    EXPECT_EQ(row[0].nullFlag, 0);
    // High's number lies beyond the row's two columns: the row does not store it.
    EXPECT_EQ(row[1].nullFlag, 1);
    EXPECT_EQ(row[1].length, 0);
    EXPECT_FALSE(row[1].data);
}

// A column whose null-mask bit and storage follow its column number, not its place in the
// definition: Flag, a Boolean inserted between A and B, is numbered 2 and listed second
// (Jet 4 lists columns by the key at entry offset 9, here the place in the definition;
// Jet 3 by number). Rows written before Flag was added store two columns, and the unused
// bits of their one mask byte may hold anything.
TEST_P(RowTest, NullMaskAndStorageFollowTheColumnNumber)
{
    CJetImage image(Gen(), 4);
    TableSpec t;
    t.columns = {Col(u"A", COL_LONG, 0, true, 0, 4), Col(u"Flag", COL_BOOLEAN, 2, true, 0, 0),
                 Col(u"B", COL_LONG, 1, true, 4, 4)};
    for (int i = 0; i < 3; ++i)
        t.columns[static_cast<size_t>(i)].sortKey = i;
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto ab = [](uint32_t a, uint32_t b) {
        Bytes f = Le32(a);
        const Bytes bb = Le32(b);
        f.insert(f.end(), bb.begin(), bb.end());
        return f;
    };
    image.PlaceDataPage(3, 2,
                        {Row(Gen(), 3, ab(1, 2), {}, {0, 1, 2}),     // Flag true
                         Row(Gen(), 3, ab(3, 4), {}, {0, 1}),        // Flag false
                         Row(Gen(), 2, ab(5, 6), {}, {0, 1, 2, 3}),  // before Flag: junk in bits 2, 3
                         Row(Gen(), 2, ab(7, 8), {}, {1})});         // before Flag, A null
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    int flag = -1;
    int b = -1;
    for (int j = 0; j < 3; ++j) {
        if (r->GetColumnName(j) == u"Flag")
            flag = j;
        if (r->GetColumnName(j) == u"B")
            b = j;
    }
    ASSERT_GE(flag, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(r->GetColumnName(0), u"A");

    struct Expected {
        uint32_t a;
        bool aNull;
        uint32_t b;
        bool flagSet;
    };
    const Expected expected[] = {{1, false, 2, true}, {3, false, 4, false}, {5, false, 6, false}, {7, true, 8, false}};
    for (int slot = 0; slot < 4; ++slot) {
        RowCells row = r->GetRow(slot);
        ASSERT_EQ(row.size(), 3u) << slot;
        const Expected& e = expected[slot];
        EXPECT_EQ(row[0].nullFlag, e.aNull ? 1 : 0) << slot;
        if (!e.aNull) {
            EXPECT_EQ(U32(row[0]), e.a) << slot;
        }
        EXPECT_EQ(row[static_cast<size_t>(b)].nullFlag, 0) << slot;
        EXPECT_EQ(U32(row[static_cast<size_t>(b)]), e.b) << slot;
        EXPECT_EQ(row[static_cast<size_t>(flag)].nullFlag, e.flagSet ? 0 : 1) << slot;
        EXPECT_EQ(r->FormatValue(flag, row, 3, FORMAT_DISPLAY), e.flagSet ? u"True" : u"False") << slot;
    }
}

// Jet 3 rows of a table without variable-length columns end with the last fixed value and
// the null mask: no count of variable-length columns lies between them. Discount is a
// Single; 0.05 is stored as 3D4CCCCDh and 50 as 42480000h (IEEE 754), little-endian, so
// the byte before the mask is 3Dh, 42h or, for 0, 00h.
TEST(RowJet3, RowsWithoutVariableLengthColumnsEndAtTheMask)
{
    CJetImage image(3, 4);
    TableSpec t;
    t.columns = {Col(u"Id", COL_LONG, 0, true, 0, 4), Col(u"Discount", COL_SINGLE, 1, true, 4, 4)};
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto row = [](uint8_t id, const Bytes& single) {
        Bytes r = {2, id, 0, 0, 0};
        r.insert(r.end(), single.begin(), single.end());
        r.push_back(0x03);  // mask: both columns have a value
        return r;
    };
    const Bytes kPoint05 = {0xCD, 0xCC, 0x4C, 0x3D};
    const Bytes kFifty = {0x00, 0x00, 0x48, 0x42};
    const Bytes kZero = {0, 0, 0, 0};
    image.PlaceDataPage(3, 2, {row(1, kPoint05), row(2, kZero), row(3, kFifty)});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_TRUE(r->GotoTablePage(2, 1));
    ASSERT_EQ(r->m_nPageRows, 3);
    const Bytes singles[] = {kPoint05, kZero, kFifty};
    for (int slot = 0; slot < 3; ++slot) {
        RowCells cells = r->GetRow(slot);
        ASSERT_EQ(cells.size(), 2u) << slot;
        EXPECT_EQ(cells[0].nullFlag, 0) << slot;
        EXPECT_EQ(U32(cells[0]), static_cast<uint32_t>(slot + 1)) << slot;
        EXPECT_EQ(cells[1].nullFlag, 0) << slot;
        EXPECT_EQ(CellBytes(cells[1]), singles[slot]) << slot;
    }
}

// One row as the reader gives it: its slot, its deleted mark and, per cell, the null flag
// and the value's bytes.
struct RowSnapshot {
    int slot = 0;
    uint8_t deleted = 0;
    std::vector<std::pair<uint8_t, Bytes>> cells;
    bool operator==(const RowSnapshot&) const = default;
};
// table-definition page -> data page -> its rows in slot order.
using TableRows = std::map<int32_t, std::map<int32_t, std::vector<RowSnapshot>>>;

// Walks every row of every table definition of the reader and reads every byte of every
// value block, padding included (a read past a block shows under the address sanitizer).
// Fails the test when a row does not have one cell per column.
TableRows WalkEverything(MdbParent& r, const std::vector<int32_t>& tables)
{
    TableRows all;
    for (int32_t table : tables) {
        if (!r.ParseTableDef(table))
            continue;
        const size_t columns = r.TdefColumnCount();
        const int padding = r.Generation() == 3 ? 1 : 2;
        for (int64_t n = 1; r.GotoTablePage(table, n); ++n) {
            auto& pageRows = all[table][r.m_nCurrentPage];
            for (int slot = 0; slot < r.m_nPageRows; ++slot) {
                RowCells cells = r.GetRow(slot);
                if (cells.empty())
                    continue;
                EXPECT_EQ(cells.size(), columns);
                RowSnapshot row{slot, cells[0].rowDeleted, {}};
                for (const RowCell& c : cells) {
                    Bytes block;
                    if (c.data)
                        block.assign(c.data.get(), c.data.get() + c.length + padding);
                    block.resize(c.data ? static_cast<size_t>(c.length) : 0);
                    row.cells.emplace_back(c.nullFlag, std::move(block));
                }
                pageRows.push_back(std::move(row));
            }
        }
    }
    return all;
}

size_t RowCount(const TableRows& rows)
{
    size_t count = 0;
    for (const auto& [table, pages] : rows)
        for (const auto& [page, list] : pages)
            count += list.size();
    return count;
}

// A fixed-seed generator, so that every run damages the same bytes.
struct Lcg {
    uint64_t state;
    uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
};

// Damage on one page leaves every other page's rows as they were: the table's definition
// (page 2) or one of its data pages (5, 7) takes all of a round's damage; when a data page
// was hit, the other one still yields exactly its clean rows.
TEST(DamagedInput, SyntheticPagesWithRandomBytes)
{
    for (int gen : {3, 4}) {
        SCOPED_TRACE(gen);
        CJetImage clean = SampleImage(gen);
        const TableRows cleanRows = WalkEverything(*clean.Open(), {2});
        // Worked out from SampleImage: five rows on page 5, one on page 7.
        ASSERT_EQ(cleanRows.at(2).at(5).size(), 5u);
        ASSERT_EQ(cleanRows.at(2).at(7).size(), 1u);
        Lcg rng{static_cast<uint64_t>(gen)};
        size_t rowsSeen = 0;
        size_t pagesCompared = 0;
        for (int round = 0; round < 150; ++round) {
            CJetImage image = clean;
            const uint32_t pageSize = image.PageSize();
            const uint32_t page = std::array<uint32_t, 3>{2, 5, 7}[round % 3];
            for (int k = 0; k < 6; ++k) {
                // Half of the damage goes to the slot table and the row ends, where the
                // positions are.
                uint32_t at = rng.Next() % pageSize;
                if (k % 2 == 0)
                    at = (rng.Next() % 2) ? rng.Next() % 64 : pageSize - 1 - rng.Next() % 64;
                image.Page(page)[at] = static_cast<uint8_t>(rng.Next());
            }
            auto r = image.Open();
            ASSERT_TRUE(r);
            const TableRows rows = WalkEverything(*r, {2});
            rowsSeen += RowCount(rows);
            if (page == 2)
                continue;
            SCOPED_TRACE("round " + std::to_string(round) + ", page " + std::to_string(page) + " damaged");
            const int32_t intact = page == 5 ? 7 : 5;
            ASSERT_TRUE(rows.count(2) && rows.at(2).count(intact)) << "page " << intact << " not walked";
            EXPECT_TRUE(rows.at(2).at(intact) == cleanRows.at(2).at(intact)) << "rows of page " << intact;
            ++pagesCompared;
        }
        EXPECT_EQ(pagesCompared, 100u);
        // At least the intact page's rows in every data-page round: 50 x 1 + 50 x 5.
        EXPECT_GE(rowsSeen, 300u);
    }
}

// The pages of a table's definition chain (first page and its continuation pages).
std::set<int32_t> DefinitionChain(const Bytes& file, size_t pageSize, int32_t first)
{
    std::set<int32_t> chain;
    for (uint32_t p = static_cast<uint32_t>(first); p != 0 && (p + 1) * pageSize <= file.size();) {
        if (!chain.insert(static_cast<int32_t>(p)).second)
            break;
        p = ReadU32(file.data() + p * pageSize + 4);
    }
    return chain;
}

// Random bytes on some pages of real files: every data page that no damage reached, of a
// table whose definition no damage reached, still yields exactly its clean rows.
TEST(DamagedInput, BundledFilesWithRandomBytes)
{
    for (const char* name : {"testV1997.mdb", "queryTestV2000.mdb"}) {
        SCOPED_TRACE(name);
        const Bytes clean = ReadWholeFile(TestDataPath(name));
        ASSERT_FALSE(clean.empty());
        const bool jet3 = clean[20] == 0;
        const size_t pageSize = jet3 ? 2048 : 4096;
        const size_t pages = clean.size() / pageSize;
        auto open = [&](const Bytes& bytes) {
            std::unique_ptr<MdbParent> r;
            if (jet3)
                r = std::make_unique<Mdb3_Info>();
            else
                r = std::make_unique<Mdb_Info>();
            EXPECT_TRUE(r->OpenFile(WriteTempFile(bytes)));
            return r;
        };
        auto cleanReader = open(clean);
        auto cleanTables = cleanReader->ScanAllPages();
        ASSERT_TRUE(cleanTables);
        const TableRows cleanRows = WalkEverything(*cleanReader, *cleanTables);
        ASSERT_GT(RowCount(cleanRows), 0u);

        Lcg rng{7};
        size_t pagesCompared = 0;
        for (int round = 0; round < 12; ++round) {
            Bytes bytes = clean;
            std::set<int32_t> damaged;
            // 200 bytes over eight pages, so that most pages of a round stay intact.
            std::vector<size_t> targets;
            for (int t = 0; t < 8; ++t)
                targets.push_back(1 + rng.Next() % (pages - 1));
            for (int k = 0; k < 200; ++k) {
                const size_t page = targets[static_cast<size_t>(k) % targets.size()];
                const size_t at = rng.Next() % pageSize;
                const uint8_t value = static_cast<uint8_t>(rng.Next());
                if (bytes[page * pageSize + at] != value)
                    damaged.insert(static_cast<int32_t>(page));
                bytes[page * pageSize + at] = value;
            }
            auto r = open(bytes);
            auto tables = r->ScanAllPages();
            ASSERT_TRUE(tables);
            r->m_bCollectIndexes = 1;
            const TableRows rows = WalkEverything(*r, *tables);
            EXPECT_LE(r->FindNameColumn(2), 255);

            for (const auto& [table, cleanPages] : cleanRows) {
                const std::set<int32_t> chain = DefinitionChain(clean, pageSize, table);
                if (std::any_of(chain.begin(), chain.end(), [&](int32_t p) { return damaged.count(p) != 0; }))
                    continue;
                for (const auto& [page, cleanList] : cleanPages) {
                    if (damaged.count(page) != 0)
                        continue;
                    SCOPED_TRACE("round " + std::to_string(round) + ", table " + std::to_string(table) + ", page " +
                                 std::to_string(page));
                    const bool walked = rows.count(table) != 0 && rows.at(table).count(page) != 0;
                    ASSERT_TRUE(walked) << "an undamaged data page is no longer walked";
                    EXPECT_TRUE(rows.at(table).at(page) == cleanList);
                    ++pagesCompared;
                }
            }
        }
        EXPECT_GE(pagesCompared, 12u);  // on average one intact page per round at least
    }
}

}  // namespace
