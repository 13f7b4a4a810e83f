// Rows that the database does not count as a table's live rows (rows marked deleted, rows on
// pages that the table's usage map leaves out, rows of a page that carries the table's number
// when there is no map) are listed only when they have the shape of the table's rows: on
// hand-made rows, and on copies of real files changed the way the database engine and reused
// pages change them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "reader/ByteOrder.h"
#include "reader/TextUtil.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TableImages.h"
#include "tests/support/TestData.h"

namespace {

// ---- the shape test on hand-made rows ----

Bytes Text(int gen, const std::u16string& text)
{
    if (gen == 4)
        return Utf16(text);
    Bytes bytes;
    for (const char16_t c : text)
        bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

Bytes IdRow(int gen, uint16_t rowCols, const Bytes& fixed, const std::vector<Bytes>& var,
            const std::vector<uint16_t>& present)
{
    return gen == 3 ? Jet3Row(static_cast<uint8_t>(rowCols), fixed, var, present) : Jet4Row(rowCols, fixed, var, present);
}

// The byte of a row at `fromEnd` bytes before its last one.
void SetFromEnd(Bytes& row, size_t fromEnd, uint8_t value)
{
    row[row.size() - 1 - fromEnd] = value;
}

class RowShapeTest : public ::testing::TestWithParam<int> {};

TEST_P(RowShapeTest, RowsOfTheTableFitAndOthersNameWhatTheyLack)
{
    const int gen = GetParam();
    // The table: Id (Long, column 0) and Name (Text, column 1); the definition keeps a third
    // column number for a column that was dropped after some rows were written.
    const Bytes id = Le32(7);
    const Bytes good = IdRow(gen, 2, id, {Text(gen, u"seven")}, {0, 1});
    // Rows of this size have one mask byte; the variable count lies just below it (a u16 in
    // Jet 4), the end-of-data offset below the first offset.
    const size_t countAt = gen == 3 ? 1 : 2;
    const size_t offset0At = gen == 3 ? 2 : 4;
    const size_t eodAt = gen == 3 ? 3 : 6;
    struct Case {
        const char* what;
        Bytes row;
        RowFit expected;
    };
    std::vector<Case> cases = {
        {"a row of the table", good, RowFit::Fits},
        {"a row written before Name was added", IdRow(gen, 1, id, {}, {0}), RowFit::Fits},
        {"a row written before a column was dropped", IdRow(gen, 3, Bytes{7, 0, 0, 0, 9, 9}, {Text(gen, u"x")}, {0, 1, 2}),
         RowFit::Fits},
        {"a text that ends in a zero unit", IdRow(gen, 2, id, {Text(gen, std::u16string(u"ab\0", 3))}, {0, 1}),
         RowFit::Fits},
        {"tab, CR and LF", IdRow(gen, 2, id, {Text(gen, u"a\tb\r\nc")}, {0, 1}), RowFit::Fits},
        {"no column count", IdRow(gen, 0, id, {Text(gen, u"x")}, {}), RowFit::ColumnCount},
        {"more columns than the table ever had", IdRow(gen, 9, id, {Text(gen, u"x")}, {0, 1}), RowFit::ColumnCount},
        {"a row too short for its null mask", gen == 3 ? Bytes{2} : Bytes{2, 0}, RowFit::NullMask},
        {"more variable values than columns", good, RowFit::VariableCount},
        {"a variable value inside the fixed-length values", good, RowFit::FixedArea},
        {"offsets that fall", good, RowFit::VariableOffsets},
        {"control characters in a text", IdRow(gen, 2, id, {Text(gen, u"\x01\x02")}, {0, 1}), RowFit::Text},
        {"a DEL in a text", IdRow(gen, 2, id, {Text(gen, u"ab\x7F")}, {0, 1}), RowFit::Text},
    };
    SetFromEnd(cases[8].row, countAt, 5);
    SetFromEnd(cases[9].row, offset0At, 3);
    SetFromEnd(cases[10].row, eodAt, 1);
    if (gen == 4) {
        cases.push_back({"half a surrogate pair", IdRow(gen, 2, id, {Utf16(u"a\xD800")}, {0, 1}), RowFit::Text});
        cases.push_back({"a surrogate pair", IdRow(gen, 2, id, {Utf16(u"a\xD83D\xDE00")}, {0, 1}), RowFit::Fits});
        cases.push_back({"compressed text", IdRow(gen, 2, id, {Bytes{0xFF, 0xFE, 'a', 'b'}}, {0, 1}), RowFit::Fits});
        cases.push_back(
            {"compressed control characters", IdRow(gen, 2, id, {Bytes{0xFF, 0xFE, 'a', 0x03}}, {0, 1}), RowFit::Text});
    }

    CJetImage image(gen, 7);
    image.PlaceDefinition(image.BuildDefinition(IdAndNameTable()), {2});
    image.Page(2)[gen == 3 ? 21 : 41] = 3;  // the highest column count
    std::vector<Bytes> rows;
    for (const Case& c : cases)
        rows.push_back(c.row);
    image.PlaceDataPage(5, 2, rows);
    auto reader = image.Open();
    ASSERT_TRUE(reader->ParseTableDef(2));
    ASSERT_TRUE(reader->GotoTablePage(2, 1));
    ASSERT_EQ(reader->m_nPageRows, cases.size());
    for (size_t slot = 0; slot < cases.size(); ++slot) {
        SCOPED_TRACE(cases[slot].what);
        RowPlace place;
        ASSERT_TRUE(reader->FindRowPlace(static_cast<int>(slot), place));
        EXPECT_EQ(reader->FitRow(place), cases[slot].expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, RowShapeTest, ::testing::Values(3, 4),
                         [](const auto& info) { return "Jet" + std::to_string(info.param); });

// ---- loads of real files, changed in a copy ----

struct FileLayout {
    uint32_t pageSize;
    uint32_t rowOffsetsAt;
    uint32_t usageMapAt;  // in a table definition: row byte, then the 3-byte page
};

FileLayout LayoutOf(const std::vector<unsigned char>& file)
{
    return file.size() > 20 && file[20] == 0 ? FileLayout{2048, 10, 35} : FileLayout{4096, 14, 55};
}

// The data pages of `file` stamped with table-definition page `owner`.
std::vector<uint32_t> DataPagesOf(const std::vector<unsigned char>& file, uint32_t owner)
{
    const FileLayout layout = LayoutOf(file);
    std::vector<uint32_t> pages;
    for (uint32_t page = 1; (page + 1) * layout.pageSize <= file.size(); ++page) {
        const unsigned char* p = file.data() + page * layout.pageSize;
        if (p[0] == 1 && ReadU32(p + 4) == owner)
            pages.push_back(page);
    }
    return pages;
}

struct LoadedTable {
    RecordGrid grid;
    std::vector<std::u16string> log;
};

// Scans `path` and loads the table listed as `table`, through the record list's line path
// or its row-place path.
LoadedTable Load(const std::string& path, const std::u16string& table, ScanSessionOptions options, bool places)
{
    CScanSession session(path, options);
    EXPECT_TRUE(session.accepted);
    session.ui.m_bTakeRowPlaces = places;
    const TreeItem item = session.FindTable(table);
    EXPECT_NE(item, TREE_ROOT) << std::string(table.begin(), table.end());
    session.ui.m_logLines.clear();
    LoadedTable loaded;
    loaded.grid = session.LoadTable(item);
    loaded.log = session.ui.m_logLines;
    return loaded;
}

// The definition page of the table listed as `table` in Standard Mode.
int32_t DefinitionPage(const std::string& path, const std::u16string& table)
{
    CScanSession session(path);
    const auto tag = session.ui.TreeGetTag(session.FindTable(table));
    return tag ? tag->id : 0;
}

// The log line that begins with `head` and ends with `tail`, or an empty text.
std::u16string FindLine(const std::vector<std::u16string>& log, const std::u16string& head, const std::u16string& tail)
{
    for (const std::u16string& line : log)
        if (line.size() > head.size() + tail.size() && line.rfind(head, 0) == 0 &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            return line;
    return {};
}

std::vector<std::u16string> Column(const RecordGrid& grid, size_t column)
{
    std::vector<std::u16string> cells;
    for (const auto& row : grid.rows)
        cells.push_back(column < row.size() ? row[column] : u"");
    return cells;
}

class RowFitLoadTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_original = ReadWholeFile(TestDataPath(GetParam()));
        ASSERT_FALSE(m_original.empty());
        m_layout = LayoutOf(m_original);
        m_table1 = DefinitionPage(WriteTempFile(m_original), u"Table1");
        ASSERT_GT(m_table1, 0);
    }

    // A copy of the file with a page appended that holds the object catalog's rows (a data
    // page of the catalog, definition page 2) but carries Table1's number: a page of another
    // table taken again, which Table1's usage map does not count.
    std::vector<unsigned char> WithForeignPage() const
    {
        std::vector<unsigned char> file = m_original;
        const std::vector<uint32_t> catalog = DataPagesOf(file, 2);
        EXPECT_FALSE(catalog.empty());
        const auto* from = m_original.data() + catalog.front() * m_layout.pageSize;
        file.insert(file.end(), from, from + m_layout.pageSize);
        WriteU32(file.data() + file.size() - m_layout.pageSize + 4, static_cast<uint32_t>(m_table1));
        return file;
    }

    // Marks row `slot` of Table1's first data page deleted as the engine does: the slot entry
    // gets both flag bits, the row's bytes stay where they are.
    unsigned char* MarkDeleted(std::vector<unsigned char>& file, int slot) const
    {
        const std::vector<uint32_t> pages = DataPagesOf(file, static_cast<uint32_t>(m_table1));
        EXPECT_FALSE(pages.empty());
        unsigned char* page = file.data() + pages.front() * m_layout.pageSize;
        EXPECT_GE(ReadU16(page + m_layout.rowOffsetsAt - 2), 3);
        unsigned char* entry = page + m_layout.rowOffsetsAt + 2 * slot;
        WriteU16(entry, static_cast<uint16_t>(ReadU16(entry) | ROW_DELETED));
        return page;
    }

    // Row 0 deleted with its first bytes written over (as an ACE file leaves some), and the
    // entry of row 1 turned into that of a deleted row whose bytes were given back: it starts
    // where row 0 starts.
    void DamageDeletedRows(std::vector<unsigned char>& file) const
    {
        unsigned char* page = MarkDeleted(file, 0);
        const uint16_t start0 = ReadU16(page + m_layout.rowOffsetsAt) & 0x1FFF;
        page[start0] = 0xF0;
        WriteU16(page + m_layout.rowOffsetsAt + 2, static_cast<uint16_t>(start0 | ROW_DELETED));
    }

    std::vector<unsigned char> m_original;
    FileLayout m_layout{};
    int32_t m_table1 = 0;
};

const std::u16string kOutsideTail = u" rows on pages outside the table's page list do not fit its definition and are not shown.";

TEST_P(RowFitLoadTest, RowsOfAnotherTableOnAPageStampedWithTheTablesNumberAreLeftOut)
{
    const std::string original = WriteTempFile(m_original);
    const std::string changed = WriteTempFile(WithForeignPage());
    ScanSessionOptions options;
    options.showDeletedRecords = true;
    for (const bool places : {false, true}) {
        SCOPED_TRACE(places ? "row places" : "lines");
        const LoadedTable before = Load(original, u"Table1", options, places);
        const LoadedTable after = Load(changed, u"Table1", options, places);
        EXPECT_EQ(after.grid.rows, before.grid.rows);
        EXPECT_NE(FindLine(after.log, u"Table1: ", kOutsideTail), u"");
        EXPECT_EQ(FindLine(before.log, u"Table1: ", kOutsideTail), u"");
    }
}

TEST_P(RowFitLoadTest, RowsTheEngineMarkedDeletedKeepTheirValues)
{
    std::vector<unsigned char> file = m_original;
    for (const int slot : {0, 1})
        MarkDeleted(file, slot);
    ScanSessionOptions shown;
    shown.showDeletedRecords = true;
    const std::string original = WriteTempFile(m_original);
    const std::string deleted = WriteTempFile(file);
    for (const bool places : {false, true}) {
        SCOPED_TRACE(places ? "row places" : "lines");
        const LoadedTable before = Load(original, u"Table1", shown, places);
        const LoadedTable after = Load(deleted, u"Table1", shown, places);
        ASSERT_EQ(after.grid.rows.size(), before.grid.rows.size());
        const size_t status = before.grid.headings.size() - 1;
        for (size_t i = 0; i < after.grid.rows.size(); ++i) {
            std::vector<std::u16string> expected = before.grid.rows[i];
            expected[status] = i < 2 ? u"Deleted Record" : u"";
            EXPECT_EQ(after.grid.rows[i], expected) << i;
        }
        EXPECT_EQ(after.log, before.log);
        // Hidden with the deleted records.
        const LoadedTable hidden = Load(deleted, u"Table1", {}, places);
        EXPECT_EQ(hidden.grid.rows.size(), before.grid.rows.size() - 2);
    }
}

TEST_P(RowFitLoadTest, DeletedRowsThatAreNoLongerRowsAreLeftOut)
{
    std::vector<unsigned char> file = m_original;
    DamageDeletedRows(file);
    std::vector<unsigned char> both = WithForeignPage();
    DamageDeletedRows(both);
    ScanSessionOptions shown;
    shown.showDeletedRecords = true;
    const std::string original = WriteTempFile(m_original);
    const std::string damaged = WriteTempFile(file);
    const std::string twoKinds = WriteTempFile(both);
    for (const bool places : {false, true}) {
        SCOPED_TRACE(places ? "row places" : "lines");
        const LoadedTable before = Load(original, u"Table1", shown, places);
        const LoadedTable after = Load(damaged, u"Table1", shown, places);
        EXPECT_EQ(after.grid.rows.size(), before.grid.rows.size() - 2);
        const std::u16string line = u"Table1: 1 row marked deleted does not fit its definition and is not shown.";
        EXPECT_EQ(std::count(after.log.begin(), after.log.end(), line), 1);
        // Both kinds in one line.
        const LoadedTable mixed = Load(twoKinds, u"Table1", shown, places);
        EXPECT_EQ(mixed.grid.rows, after.grid.rows);
        EXPECT_NE(FindLine(mixed.log, u"Table1: ",
                           u" rows on pages outside the table's page list and 1 row marked deleted do not fit its "
                           u"definition and are not shown."),
                  u"");
    }
}

TEST_P(RowFitLoadTest, WithoutAUsageMapAPageOfMostlyForeignRowsIsLeftOut)
{
    // Table1's usage map cannot be found (its page number destroyed), so its pages are its
    // own by their stamp alone; the appended page of catalog rows carries its number too.
    std::vector<unsigned char> file = WithForeignPage();
    unsigned char* map = file.data() + static_cast<size_t>(m_table1) * m_layout.pageSize + m_layout.usageMapAt;
    std::fill(map + 1, map + 4, 0);
    const std::u16string name = u"Table " + Utf8ToU16(std::to_string(m_table1));
    ScanSessionOptions advanced;
    advanced.modeIndex = 1;
    advanced.showDeletedRecords = true;
    const std::string path = WriteTempFile(file);
    const std::u16string tail = u" rows on pages that carry the table's number but hold rows of another shape do not "
                                u"fit its definition and are not shown.";
    for (const bool places : {false, true}) {
        SCOPED_TRACE(places ? "row places" : "lines");
        const LoadedTable live = Load(WriteTempFile(m_original), name, advanced, places);
        const LoadedTable loaded = Load(path, name, advanced, places);
        // The table's own pages are its pages: every live row, nothing else.
        EXPECT_EQ(loaded.grid.rows, live.grid.rows);
        EXPECT_NE(FindLine(loaded.log, name + u": ", tail), u"");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RowFitLoadTest, ::testing::Values("indexTestV1997.mdb", "indexTestV2000.mdb"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The data pages of these tables' definitions on page 5 (index-test files) begin with deleted
// rows whose bytes were given back: entries D000h (Jet 4) and C800h (Jet 3) at the page end.
// They hold no row, so the table lists its rows and no "Deleted Record".
TEST(RowFit, DeletedRowsEmptiedAtThePageEndAreNoRows)
{
    ScanSessionOptions advanced;
    advanced.modeIndex = 1;
    advanced.showDeletedRecords = true;
    for (const char* file : {"indexTestV1997.mdb", "indexTestV2000.mdb"}) {
        SCOPED_TRACE(file);
        const LoadedTable loaded = Load(TestDataPath(file), u"Table 5", advanced, false);
        ASSERT_FALSE(loaded.grid.rows.empty());
        const std::vector<std::u16string> status = Column(loaded.grid, loaded.grid.headings.size() - 1);
        EXPECT_EQ(std::count(status.begin(), status.end(), u""), static_cast<long>(status.size()));
    }
}

}  // namespace
