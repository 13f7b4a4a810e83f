// Text values of both generations: plain and compressed UTF-16, and single-byte text.

#include <gtest/gtest.h>

#include <vector>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"

namespace {

// Checks DecodeText of Mdb_Info for generation 4 and Mdb3_Info for generation 3 on one-cell rows,
// and IsNarrowText. OneCell copies the bytes into the cell and sets its length to their count.
RowCells OneCell(const std::vector<uint8_t>& bytes)
{
    RowCells cells(1);
    cells[0].TakeBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    cells[0].length = static_cast<int32_t>(bytes.size());
    return cells;
}

struct TextCase {
    const char* what;
    int generation;
    std::vector<uint8_t> bytes;
    std::u16string expected;
};

}  // namespace

TEST(TextDecode, BytesGiveTheirText)
{
    // Generation 4 reads two-byte units, dropping an odd last byte and stopping at a zero unit. A
    // leading two-byte marker switches it to the compressed form, in which a zero byte toggles
    // between single-byte and two-byte runs. Generation 3 reads one byte per character, skips the
    // same marker and stops at a zero byte.
    const std::vector<TextCase> cases = {
        {"plain", 4, {0x48, 0x00, 0x69, 0x00}, u"Hi"},
        {"odd last byte", 4, {0x48, 0x00, 0x69}, u"Hi"},
        {"ends at a zero unit", 4, {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, u"A"},
        {"starts with a zero unit", 4, {0x00, 0x00, 0x41, 0x00}, u""},
        {"wide units", 4, {0x3A, 0x04, 0x00, 0x4E}, u"\u043A\u4E00"},
        {"compressed", 4, {0xFF, 0xFE, 0x48, 0x69}, u"Hi"},
        {"compressed latin-1", 4, {0xFF, 0xFE, 0xE9, 0x41}, u"\u00E9A"},
        {"marker alone", 4, {0xFF, 0xFE}, u""},
        {"compressed run", 4, {0xFF, 0xFE, 0x41, 0x00, 0x3A, 0x04, 0x3B, 0x04, 0x00, 0x42}, u"A\u043A\u043BB"},
        {"odd-length run", 4, {0xFF, 0xFE, 0x41, 0x00, 0x3A, 0x04, 0x3B, 0x00, 0x42}, u"A\u043A"},
        {"run to the end", 4, {0xFF, 0xFE, 0x00, 0x3A, 0x04}, u"\u043A"},
        {"jet3 latin-1", 3, {0x48, 0xE9, 0x00, 0x41}, u"H\u00E9"},
        {"jet3 marker skipped", 3, {0xFF, 0xFE, 0x41, 0x42}, u"AB"},
        {"jet3 starts with zero", 3, {0x00, 0x41}, u""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        RowCells cells = OneCell(c.bytes);
        if (c.generation == 3)
            EXPECT_EQ(Mdb3_Info().DecodeText(cells, 0, 1), c.expected);
        else
            EXPECT_EQ(Mdb_Info().DecodeText(cells, 0, 1), c.expected);
    }
}

// A negative length gives a single space in both generations, whatever bytes the cell holds.
TEST(TextDecode, NegativeLengthGivesBlank)
{
    RowCells cells = OneCell({0x41, 0x00});
    cells[0].length = -1;
    EXPECT_EQ(Mdb_Info().DecodeText(cells, 0, 1), u" ");
    EXPECT_EQ(Mdb3_Info().DecodeText(cells, 0, 1), u" ");
}

// Generation 4 reports the first cell as narrow and the second not; generation 3 reports false for
// the narrow bytes too.
TEST(TextDecode, NarrowTextTest)
{
    RowCells narrow = OneCell({0x41, 0x00, 0xE9, 0x00, 0x42});
    RowCells wide = OneCell({0x41, 0x00, 0x3A, 0x04});
    Mdb_Info jet4;
    EXPECT_TRUE(jet4.IsNarrowText(0, narrow));
    EXPECT_FALSE(jet4.IsNarrowText(0, wide));
    EXPECT_FALSE(Mdb3_Info().IsNarrowText(0, narrow));
}
