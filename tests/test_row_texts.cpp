// The display texts of rows made as UTF-8 straight from the page (CRowTexts) against the texts
// that FormatValue gives for the cells that GetRow cracks, converted to UTF-8: the same rows,
// the same texts, on every bundled database and on hand-made rows of every shape that the
// in-place reading handles or hands on to the general one; each column made alone agrees.

#include <gtest/gtest.h>

#include "reader/Mdb_Info.h"
#include "reader/RowTexts.h"
#include "reader/SelectReader.h"
#include "tests/support/TableImages.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

std::unique_ptr<MdbParent> OpenReader(const std::string& path)
{
    std::unique_ptr<MdbParent> reader;
    {
        CReadOnlyFile probe;
        if (probe.Open(path) != CReadOnlyFile::OpenResult::Ok)
            return nullptr;
        reader = SelectReader(probe, VERSION_AUTO_DETECT).reader;
    }
    if (!reader || !reader->OpenFile(path))
        return nullptr;
    reader->ScanAllPages();
    return reader;
}

// Walks every data page of `table` in both readers (two copies of one file) and compares
// row by row: `expected` cracks with GetRow and formats every cell, `actual` makes the texts
// in place. Returns the number of rows compared.
size_t CompareTable(MdbParent& expected, MdbParent& actual, int32_t table, const std::string& where)
{
    expected.ParseTableDef(table);
    actual.ParseTableDef(table);
    CRowTexts texts(actual);
    size_t rows = 0;
    for (int64_t b = 1; expected.GotoTablePage(table, b); ++b) {
        EXPECT_TRUE(actual.GotoTablePage(table, b)) << where;
        EXPECT_EQ(actual.m_nCurrentPage, expected.m_nCurrentPage) << where;
        for (int slot = 0; slot < expected.m_nPageRows; ++slot) {
            RowCells cells = expected.GetRow(slot);
            RowPlace place;
            const bool placed = actual.FindRowPlace(slot, place);
            const bool made = placed && texts.Make(place, actual.m_nCurrentPage);
            EXPECT_EQ(made, !cells.empty()) << where << " page " << expected.m_nCurrentPage << " slot " << slot;
            if (cells.empty() || !made)
                continue;
            EXPECT_EQ(place.deleted, cells[0].rowDeleted != 0) << where;
            EXPECT_EQ(place.orphaned, cells[0].rowOrphaned != 0) << where;
            const int n = expected.TdefColumnCount();
            EXPECT_EQ(texts.Count(), static_cast<size_t>(n)) << where;
            bool blank = true;
            for (int j = 0; j < n; ++j) {
                const std::u16string text = expected.FormatValue(j, cells, expected.m_nCurrentPage, FORMAT_DISPLAY);
                blank = blank && (text.empty() || text == u" " || text == u"False");
                EXPECT_EQ(texts.Text(static_cast<size_t>(j)), U16ToUtf8(text))
                    << where << " page " << expected.m_nCurrentPage << " slot " << slot << " column " << j;
            }
            EXPECT_EQ(texts.AllBlank(), blank) << where;
            // Each column made alone gives the text that the whole row gives, and no other cell
            // (the whole row made again first: its first reading may have re-typed a column).
            CRowTexts all(actual);
            CRowTexts one(actual);
            for (int j = 0; j < n; ++j) {
                EXPECT_TRUE(all.Make(place, actual.m_nCurrentPage)) << where;
                EXPECT_TRUE(one.MakeColumn(place, actual.m_nCurrentPage, static_cast<size_t>(j))) << where;
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ(one.Text(static_cast<size_t>(k)), k == j ? all.Text(static_cast<size_t>(j)) : "")
                        << where << " page " << expected.m_nCurrentPage << " slot " << slot << " column " << j
                        << " cell " << k;
            }
            // Judging blankness alone, from the first cell that is not blank, agrees.
            const CRowTexts::InPlace judged = texts.JudgeBlankInPlace(place);
            if (judged == CRowTexts::InPlace::Made)
                EXPECT_EQ(texts.AllBlank(), blank) << where << " page " << expected.m_nCurrentPage << " slot " << slot;
            else
                EXPECT_EQ(judged, CRowTexts::InPlace::NeedsGeneral) << where;
            ++rows;
        }
    }
    return rows;
}

size_t CompareFile(const std::string& path, const std::string& where)
{
    const std::string copy = WriteTempFile(ReadWholeFile(path));
    auto expected = OpenReader(path);
    auto actual = OpenReader(copy);
    if (!expected || !actual || !expected->m_pTdefPages)
        return 0;
    size_t rows = 0;
    for (int32_t table : *expected->m_pTdefPages)
        rows += CompareTable(*expected, *actual, table, where + " table " + std::to_string(table));
    return rows;
}

TEST(RowTexts, BundledDatabasesGiveTheTextsOfFormatValue)
{
    size_t rows = 0;
    for (const std::string& name : BundledDatabaseFiles())
        rows += CompareFile(TestDataPath(name), name);
    EXPECT_GT(rows, 100u);
}

TEST(RowTexts, SharedFixturesGiveTheTextsOfFormatValue)
{
    const std::vector<std::string> files = SharedFixtureFiles();
    if (files.empty())
        GTEST_SKIP() << "no shared fixture collection";
    for (const std::string& name : files)
        CompareFile(SharedFixturePath(name), name);
}

ColumnSpec Fixed(const char16_t* name, uint8_t type, uint16_t number, uint16_t offset, uint16_t length)
{
    ColumnSpec c;
    c.name = name;
    c.type = type;
    c.number = number;
    c.fixed = true;
    c.fixedOffset = offset;
    c.length = length;
    return c;
}

ColumnSpec Var(const char16_t* name, uint8_t type, uint16_t number, uint16_t index)
{
    ColumnSpec c;
    c.name = name;
    c.type = type;
    c.number = number;
    c.fixed = false;
    c.varIndex = index;
    c.length = 255;
    return c;
}

Bytes Le64(uint64_t v)
{
    Bytes b;
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Id (Long), Price (Currency), When (Date/Time), Ratio (Double), Flag (Yes/No), Name (Text),
// Odd (a type code the reader does not know), Note (Memo) and Extra (Long, added after the
// first rows were written: column number 8, beyond their column count).
TableSpec MixedTable()
{
    TableSpec t;
    t.columns = {Fixed(u"Id", COL_LONG, 0, 0, 4),          Fixed(u"Price", COL_CURRENCY, 1, 4, 8),
                 Fixed(u"When", COL_DATETIME, 2, 12, 8),   Fixed(u"Ratio", COL_DOUBLE, 3, 20, 8),
                 Fixed(u"Flag", COL_BOOLEAN, 4, 28, 0),    Var(u"Name", COL_TEXT, 5, 0),
                 Var(u"Odd", 0x30, 6, 1),                  Var(u"Note", COL_MEMO, 7, 2),
                 Fixed(u"Extra", COL_LONG, 8, 28, 4)};
    return t;
}

// The hand-made rows, each with the texts it must give (written out from the stored bytes).
struct MadeRow {
    Bytes row;
    std::vector<std::string> texts;
};

std::vector<MadeRow> MixedRows()
{
    const Bytes fixed = Cat({Le32(7), Le64(123456), Le64(0x40E1B4A000000000ull /* 36261.0: 11 April 1999 */),
                             Le64(0x3FF8000000000000ull /* 1.5 */)});
    // Compressed text: FF FE, then single bytes; a zero byte opens a run of UTF-16 units.
    const Bytes compressed = {0xFF, 0xFE, 'A', 'n', 'n', 0x00, 0xAC, 0x20};
    // Plain UTF-16 with a non-ASCII letter, the euro sign, a pair for U+1F600 and a lone
    // low surrogate (written as U+FFFD).
    const Bytes plain = Utf16(u"Zo\u00EB \u20AC\U0001F600");
    const Bytes lone = Utf16(std::u16string(u"x") + char16_t(0xDC00));
    const Bytes memo = Cat({Bytes{4, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, Bytes{'m', 0, 'e', 0}});
    return {
        {Jet4Row(8, fixed, {compressed, Ascii("odd"), {}}, {0, 1, 2, 3, 4, 5, 6}),
         {"7", "12.3456", "04/11/1999", "1.500000", "True", "Ann\xE2\x82\xAC", "", " ", " "}},
        {Jet4Row(8, fixed, {plain, {}, {}}, {0, 5}),
         {"7", " ", " ", " ", "False", "Zo\xC3\xAB \xE2\x82\xAC\xF0\x9F\x98\x80", " ", " ", " "}},
        {Jet4Row(9, Cat({fixed, Le32(-5)}), {lone, {}, {}}, {5, 8}),
         {" ", " ", " ", " ", "False", "x\xEF\xBF\xBD", " ", " ", "-5"}},
        {Jet4Row(9, Cat({fixed, Le32(0)}), {{}, {}, {}}, {}), {" ", " ", " ", " ", "False", " ", " ", " ", " "}},
        {Jet4Row(9, Cat({fixed, Le32(1)}), {Ascii("ab"), Ascii("cd"), memo}, {5, 6, 7}),
         {" ", " ", " ", " ", "False", "\xE6\x89\xA1", "\xE6\x91\xA3", "me", " "}},
    };
}

TEST(RowTexts, HandMadeRowsOfEveryShape)
{
    CJetImage image(4, 8);
    image.PlaceDefinition(image.BuildDefinition(MixedTable()), {2});
    std::vector<Bytes> rows;
    const std::vector<MadeRow> made = MixedRows();
    for (const MadeRow& r : made)
        rows.push_back(r.row);
    image.PlaceDataPage(5, 2, rows);
    auto expected = image.Open();
    auto actual = image.Open();
    EXPECT_EQ(CompareTable(*expected, *actual, 2, "mixed"), made.size());

    // The texts as written out, in a walk of their own (the unknown type is re-typed to
    // Text at its first value, which gives the empty text; later rows read it as text).
    auto reader = image.Open();
    reader->ParseTableDef(2);
    ASSERT_TRUE(reader->GotoTablePage(2, 1));
    CRowTexts texts(*reader);
    for (size_t r = 0; r < made.size(); ++r) {
        RowPlace place;
        ASSERT_TRUE(reader->FindRowPlace(static_cast<int>(r), place));
        ASSERT_TRUE(texts.Make(place, reader->m_nCurrentPage));
        ASSERT_EQ(texts.Count(), made[r].texts.size());
        for (size_t c = 0; c < made[r].texts.size(); ++c)
            EXPECT_EQ(texts.Text(c), made[r].texts[c]) << "row " << r << " column " << c;
    }
    EXPECT_FALSE(texts.AllBlank());
}

TEST(RowTexts, FixedValueCutOffByThePageEndIsPaddedWithZeros)
{
    // A Long whose fixed offset puts its last two bytes beyond the page. The row ends at the
    // page's last byte, so the two bytes on the page are the high byte of the row's variable
    // column count (00) and its null mask (01: column 0 present): 00 01 00 00 is 256.
    TableSpec t;
    t.columns = {Fixed(u"Id", COL_LONG, 0, 0, 4)};
    CJetImage image(4, 8);
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    image.PlaceDataPage(5, 2, {Jet4Row(1, Le32(9), {}, {0})});
    const uint16_t start = image.RowStart(5, 0);
    // Point the column at offset (4096 - 2) - (start + 2), so its value starts two bytes
    // before the page's end.
    t.columns[0].fixedOffset = static_cast<uint16_t>(4096 - 2 - (start + 2));
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    ASSERT_EQ(image.Page(5)[4094], 0x00);
    ASSERT_EQ(image.Page(5)[4095], 0x01);
    auto expected = image.Open();
    auto actual = image.Open();
    EXPECT_EQ(CompareTable(*expected, *actual, 2, "cut off"), 1u);
    actual->ParseTableDef(2);
    ASSERT_TRUE(actual->GotoTablePage(2, 1));
    RowPlace place;
    ASSERT_TRUE(actual->FindRowPlace(0, place));
    CRowTexts texts(*actual);
    ASSERT_TRUE(texts.Make(place, actual->m_nCurrentPage));
    EXPECT_EQ(texts.Text(0), "256");
}

}  // namespace
