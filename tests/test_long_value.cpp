// Memo values inline, on one page and along chains of pages, in small files built here.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "tests/support/TableImages.h"
#include "tests/support/TestData.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A database file of whole pages; page 1 is the data page that holds the memo reference.
class SyntheticFile {
public:
    SyntheticFile(int generation, int pages)
        : m_nGeneration(generation), m_nPageSize(generation == 3 ? 2048 : 4096),
          m_bytes(static_cast<size_t>(pages) * m_nPageSize)
    {
        Page(1)[0] = 1;
    }

    uint8_t* Page(int page) { return m_bytes.data() + static_cast<size_t>(page) * m_nPageSize; }

    // Stores rows on a data page from its end downwards; `link` goes to the page's link-word
    // offset (13 in Jet 3, 21 in Jet 4).
    void SetRows(int page, const std::vector<Bytes>& rows, uint32_t link = 0)
    {
        uint8_t* p = Page(page);
        p[0] = 1;
        const int countAt = m_nGeneration == 3 ? 8 : 12;
        const int linkAt = m_nGeneration == 3 ? 13 : 21;
        p[countAt] = static_cast<uint8_t>(rows.size());
        for (int i = 0; i < 4; ++i)
            p[linkAt + i] = static_cast<uint8_t>(link >> (8 * i));
        int end = m_nPageSize;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int start = end - static_cast<int>(rows[i].size());
            std::copy(rows[i].begin(), rows[i].end(), p + start);
            p[countAt + 2 + 2 * i] = static_cast<uint8_t>(start);
            p[countAt + 3 + 2 * i] = static_cast<uint8_t>(start >> 8);
            end = start;
        }
    }

    // Writes a long-value reference at offset h of page 1.
    void SetReference(int h, uint16_t length, uint16_t flags, uint8_t row, uint32_t page, const Bytes& inlineData = {})
    {
        uint8_t* p = Page(1) + h;
        p[0] = static_cast<uint8_t>(length);
        p[1] = static_cast<uint8_t>(length >> 8);
        p[2] = static_cast<uint8_t>(flags);
        p[3] = static_cast<uint8_t>(flags >> 8);
        p[4] = row;
        p[5] = static_cast<uint8_t>(page);
        p[6] = static_cast<uint8_t>(page >> 8);
        p[7] = static_cast<uint8_t>(page >> 16);
        std::copy(inlineData.begin(), inlineData.end(), p + 12);
    }

    // Opens the file with a reader of its generation whose only column is a memo, and
    // formats the memo of a row whose reference lies at offset h of page 1.
    std::u16string ReadMemo(int h, bool* dataLeft = nullptr)
    {
        const std::string path = WriteTempFile(m_bytes);
        std::unique_ptr<MdbParent> reader;
        if (m_nGeneration == 3)
            reader = std::make_unique<Mdb3_Info>();
        else
            reader = std::make_unique<Mdb_Info>();
        EXPECT_TRUE(reader->OpenFile(path));
        ColumnDef memo;
        memo.jet3 = m_nGeneration == 3;
        memo.entry[0] = COL_MEMO;
        reader->Columns().push_back(memo);
        RowCells cells(1);
        const uint8_t* reference = Page(1) + h;
        cells[0].TakeBytes(reference, 12);
        cells[0].length = 12;
        cells[0].pageOffset = h;
        std::u16string text = reader->FormatValue(0, cells, 1, FORMAT_DISPLAY);
        if (dataLeft != nullptr)
            *dataLeft = cells[0].data != nullptr;
        return text;
    }

private:
    int m_nGeneration;
    int m_nPageSize;
    Bytes m_bytes;
};

// The four bytes in front of a Jet 4 chain piece: the next piece's row slot, then its page
// (three bytes, little-endian; 0 ends the chain).
Bytes Link(uint32_t page, uint8_t row = 0)
{
    return {row, static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page >> 16)};
}

}  // namespace

TEST(LongValue, InlineMemo)
{
    SyntheticFile file(4, 3);
    file.SetReference(100, 0, 0x8000, 0, 0);
    file.SetReference(200, 4, 0x8000, 0, 0, Utf16(u"Hi"));
    file.SetReference(300, 4, 0x8000, 0, 0, Bytes{0xFF, 0xFE, 0x4F, 0x6B});
    // A length that passes the page end takes only the bytes on the page.
    file.SetReference(4096 - 16, 100, 0x8000, 0, 0, Bytes{0x41, 0x00, 0x42, 0x00});
    EXPECT_EQ(file.ReadMemo(100), u"");
    EXPECT_EQ(file.ReadMemo(200), u"Hi");
    EXPECT_EQ(file.ReadMemo(300), u"Ok");
    EXPECT_EQ(file.ReadMemo(4096 - 16), u"AB");
}

TEST(LongValue, SinglePageMemoTakesTheWholeRow)
{
    SyntheticFile file(4, 3);
    file.SetRows(2, {Utf16(u"first"), Utf16(u"second")});
    file.SetReference(100, 12, 0x4000, 1, 2);
    EXPECT_EQ(file.ReadMemo(100), u"second");
}

TEST(LongValue, SinglePageMemoAfterAnEmptyDeletedRowAtThePageEnd)
{
    // Row 0 was deleted and left empty at the page end: its entry is D000h (deleted, lookup,
    // offset 4096). Row 1 runs from its own start up to 4096, as in queryTestV2000.mdb's
    // long-value page 39, whose row 1 holds a query's HAVING text.
    SyntheticFile file(4, 3);
    file.SetRows(2, {Bytes{}, Utf16(u"kept")});
    file.Page(2)[14] = 0x00;
    file.Page(2)[15] = 0xD0;
    file.SetReference(100, 8, 0x4000, 1, 2);
    EXPECT_EQ(file.ReadMemo(100), u"kept");
    // An entry beyond the page (13-bit offset above 4096) gives no text.
    file.Page(2)[15] = 0x11;
    EXPECT_EQ(file.ReadMemo(100), u"");
}

TEST(LongValue, ReferenceBeyondThePageCountGivesEmptyText)
{
    SyntheticFile file(4, 3);
    file.SetReference(100, 12, 0x4000, 0, 9);
    bool dataLeft = true;
    EXPECT_EQ(file.ReadMemo(100, &dataLeft), u"");
    EXPECT_FALSE(dataLeft);
}

namespace {
struct ChainCase {
    const char* what;
    int generation;
    std::vector<uint32_t> links;        // next page after pages 2, 3, 4, ... (Jet 4: in the piece's
                                        // link; Jet 3: the page's link word)
    std::vector<std::u16string> texts;  // text of row 0 on pages 2, 3, 4, ...
    std::u16string expected;
};
}  // namespace

TEST(LongValue, ChainedMemo)
{
    const std::vector<ChainCase> cases = {
        {"three pages", 4, {3, 4, 0}, {u"ab", u"cd", u"ef"}, u"abcdef"},
        {"second page links back", 4, {3, 2, 0}, {u"ab", u"cd", u"ef"}, u"ab"},
        {"page links to itself", 4, {2, 0, 0}, {u"ab", u"cd", u"ef"}, u"ab"},
        {"empty piece ends the memo", 4, {3, 4, 0}, {u"ab", u"", u"ef"}, u"ab"},
        // The link's page number has three bytes: 10003h is page 65539, not page 3, and lies
        // beyond this file's 7 pages.
        {"link above 65535 is taken whole", 4, {0x10003, 0, 0}, {u"ab", u"cd", u"ef"}, u"ab"},
        {"link beyond the page count", 4, {9, 0, 0}, {u"ab", u"cd", u"ef"}, u"ab"},
        // A loop of any length ends at the first link back to a page already read.
        {"three-page loop", 4, {3, 4, 2}, {u"ab", u"cd", u"ef"}, u"abcdef"},
        {"four-page loop back to the second page", 4, {3, 4, 5, 3}, {u"ab", u"cd", u"ef", u"gh"}, u"abcdefgh"},
        {"jet3 three pages", 3, {3, 4, 0}, {u"ab", u"cd", u"ef"}, u"abcdef"},
        {"jet3 three-page loop", 3, {3, 4, 2}, {u"ab", u"cd", u"ef"}, u"ab"},
        {"jet3 second page links back", 3, {3, 2, 0}, {u"ab", u"cd", u"ef"}, u"ab"},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool jet3 = c.generation == 3;
        SyntheticFile file(c.generation, 7);
        for (int i = 0; i < static_cast<int>(c.links.size()); ++i) {
            const uint32_t next = c.links[static_cast<size_t>(i)];
            if (jet3) {
                Bytes piece;
                for (char16_t ch : c.texts[static_cast<size_t>(i)])
                    piece.push_back(static_cast<uint8_t>(ch));
                file.SetRows(2 + i, {piece}, next);
            } else {
                file.SetRows(2 + i, {Concat(Link(next), Utf16(c.texts[static_cast<size_t>(i)]))});
            }
        }
        file.SetReference(100, 6, 0x0000, 0, 2);
        bool dataLeft = true;
        EXPECT_EQ(file.ReadMemo(100, &dataLeft), c.expected);
        EXPECT_FALSE(dataLeft);
    }
}

// A Jet 4 chain piece that does not start at page offset 20: the next page is the one its own
// link names, read in the reference's row slot, whatever the page's word at offset 21 holds.
TEST(LongValue, Jet4ChainFollowsThePieceRowsLink)
{
    SyntheticFile file(4, 7);
    // Row 0 of each page is another value; UTF-16 "zz" read as a link would name page 7A00h.
    file.SetRows(2, {Utf16(u"zz"), Concat(Link(4), Utf16(u"ab"))}, 3);
    file.SetRows(3, {Utf16(u"zz"), Concat(Link(0), Utf16(u"xx"))});
    file.SetRows(4, {Utf16(u"zz"), Concat(Link(0), Utf16(u"cd"))}, 3);
    file.SetReference(100, 6, 0x0000, 1, 2);
    bool dataLeft = true;
    EXPECT_EQ(file.ReadMemo(100, &dataLeft), u"abcd");
    EXPECT_FALSE(dataLeft);
}
