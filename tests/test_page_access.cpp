// Page geometry, reading and decoding one page, and the small page-level operations.

#include <gtest/gtest.h>

#include <cstring>

#include "reader/Mdb_Info.h"
#include "tests/support/PageImages.h"
#include "reader/Rc4.h"
#include "reader/SelectReader.h"
#include "tests/support/TestData.h"

namespace {

// Mask XORed with the page number and stored key to encode the table-definition page in
// EncodingImage; PlainFileKeysNeverDecode also stores it as a key that must not turn on decoding.
constexpr uint32_t MASK_1 = 0xE15E01B9u;

// Copies `count` bytes from `from` and leaves zeros for any byte past the image end, so an
// expected page that runs off the file compares as zero-filled.
std::vector<uint8_t> Bytes(const Image& image, size_t from, size_t count)
{
    std::vector<uint8_t> out(count, 0);
    for (size_t i = 0; i < count && from + i < image.size(); ++i)
        out[i] = image[from + i];
    return out;
}

// Snapshot of the reader's current page buffer, PageSize() bytes long.
std::vector<uint8_t> Buffer(const MdbParent& reader)
{
    return std::vector<uint8_t>(reader.PageBuffer(), reader.PageBuffer() + reader.PageSize());
}

// Fills page `page` (at base + page * size) with a pattern that tells pages apart.
void Pattern(Image& image, uint32_t size, uint64_t page, size_t base = 0)
{
    // Byte values change by 7 per byte and 13 per page, so pages of one image differ; writing
    // stops at the image end, so a trailing partial page gets only the bytes that exist.
    const size_t at = base + static_cast<size_t>(page * size);
    for (size_t i = 0; i < size && at + i < image.size(); ++i)
        image[at + i] = static_cast<unsigned char>((i * 7 + page * 13 + 5) & 0xFF);
}

// ---- page geometry ----

enum HeaderLook { RealHeader, NoHeader, ZeroFirstAndVersionBytes, DbMarksOnly, DbWithoutB56E, ZeroFirstByteOnly };

// One OpenFile case: the reader generation to open with, page size and whole-page count, extra
// bytes beyond the whole pages, the header look, and the expected base offset.
struct GeometryCase {
    const char* name;
    int choice;
    uint32_t pageSize;
    uint64_t pages;
    size_t extra;
    HeaderLook look;
    int64_t base;
};

// RealHeader keeps BlankImage's bytes; every other look fills a same-size image with 0x55 and sets
// only the bytes it names (0, 17, 18, 20, 24, 25), so only those bytes can make the reader
// recognise a header.
Image GeometryImage(const GeometryCase& c)
{
    Image image = BlankImage(c.pageSize, c.pages, c.pageSize == 2048 ? 0 : 1, c.extra);
    if (c.look == RealHeader)
        return image;
    Image bare(image.size(), 0x55);
    switch (c.look) {
    case ZeroFirstAndVersionBytes:
        bare[0] = 0;
        bare[20] = 0;
        break;
    case ZeroFirstByteOnly:
        bare[0] = 0;
        bare[20] = 1;
        break;
    case DbMarksOnly:
        bare[17] = 0x44, bare[18] = 0x42, bare[24] = 0xB5, bare[25] = 0x6E;
        break;
    case DbWithoutB56E:
        bare[17] = 0x44, bare[18] = 0x42;
        break;
    default:
        break;
    }
    return bare;
}

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* out)
{
    *out << c.name;
}

class GeometryCases : public ::testing::TestWithParam<GeometryCase> {};

// The file length is the whole image, the page count floors length over page size, and the base
// offset depends on whether the reader took the start of the file as its own header.
TEST_P(GeometryCases, OpenFileTakesLengthPageCountAndBaseOffset)
{
    const GeometryCase& c = GetParam();
    const Image image = GeometryImage(c);
    auto reader = OpenReader(WriteTempFile(image), c.choice);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->m_nFileLength, image.size());
    EXPECT_EQ(reader->m_nPageCount, image.size() / c.pageSize);
    EXPECT_EQ(reader->m_nBaseOffset, c.base);
}

// For example, ForeignLeadingBytes is 3 * 4096 + 100 = 12388 bytes with no header, so the count is
// 3 and the 100 leftover bytes become the base offset; with a recognised header the same length
// gives base 0.
const GeometryCase kGeometryCases[] = {
    {"WholePagesHaveNoBase", VERSION_ACCESS_2000, 4096, 3, 0, NoHeader, 0},
    {"WholePagesWithHeaderHaveNoBase", VERSION_ACCESS_2000, 4096, 3, 0, RealHeader, 0},
    {"RealHeaderStartsAtZero", VERSION_ACCESS_2000, 4096, 3, 100, RealHeader, 0},
    {"ForeignLeadingBytes", VERSION_ACCESS_2000, 4096, 3, 100, NoHeader, 100},
    {"ZeroFirstAndVersionBytes", VERSION_ACCESS_2000, 4096, 3, 100, ZeroFirstAndVersionBytes, 0},
    {"ZeroFirstByteAloneIsNotAHeader", VERSION_ACCESS_2000, 4096, 3, 100, ZeroFirstByteOnly, 100},
    {"DbMarksMakeAHeader", VERSION_ACCESS_2000, 4096, 3, 100, DbMarksOnly, 0},
    {"DbWithoutSecondMarkIsNotAHeader", VERSION_ACCESS_2000, 4096, 3, 100, DbWithoutB56E, 100},
    {"ShorterThanAPage", VERSION_ACCESS_2000, 4096, 0, 500, NoHeader, 500},
    {"Jet3ForeignLeadingBytes", VERSION_ACCESS_97, 2048, 5, 100, NoHeader, 100},
    {"Jet3WholePages", VERSION_ACCESS_97, 2048, 5, 0, RealHeader, 0},
};

INSTANTIATE_TEST_SUITE_P(Files, GeometryCases, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadPage, Jet4ReadsAfterForeignBytesAndNeverDecodesThere)
{
    // Four whole pages after 100 foreign bytes, so the base offset is 100 and the file length is
    // 16484.
    Image image = GeometryImage({"", VERSION_ACCESS_2000, 4096, 4, 100, NoHeader, 100});
    SetU32(image, 62, 0x12345678u);  // a real key, ignored while the base offset is not 0
    Pattern(image, 4096, 1, 100);
    // Page 1 starts with type byte 4, a page the reader would decode if the base offset were 0;
    // the buffer must instead equal the stored bytes.
    image[100 + 4096] = 4;
    auto reader = OpenReader(WriteTempFile(image), VERSION_ACCESS_2000);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->m_nBaseOffset, 100);
    ASSERT_TRUE(reader->IsEncoded());

    ASSERT_TRUE(reader->ReadPage(1));
    EXPECT_EQ(Buffer(*reader), Bytes(image, 100 + 4096, 4096));
    // Page 4 (the page count) begins at the end of the file: all zeros.
    ASSERT_TRUE(reader->ReadPage(4));
    EXPECT_EQ(Buffer(*reader), std::vector<uint8_t>(4096, 0));
    EXPECT_FALSE(reader->ReadPage(5));
}

TEST(ReadPage, Jet3DropsTheBaseOffsetOnItsFirstRead)
{
    // Pattern and type byte are placed with no base, at 2048: after its first read the Jet 3
    // reader drops the 100-byte base and reads page 1 from there.
    Image image = GeometryImage({"", VERSION_ACCESS_97, 2048, 5, 100, NoHeader, 100});
    Pattern(image, 2048, 1);
    image[2048] = 4;
    SetU32(image, 62, PLAIN_KEY_MASK);
    auto reader = OpenReader(WriteTempFile(image), VERSION_ACCESS_97);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->m_nBaseOffset, 100);
    ASSERT_TRUE(reader->ReadPage(1));
    EXPECT_EQ(reader->m_nBaseOffset, 0);
    EXPECT_EQ(Buffer(*reader), Bytes(image, 2048, 2048));
}

TEST(ReadPage, BoundsAndTheTrailingPartialPage)
{
    // Three whole pages plus 100 bytes: the count floors to 3, and page 3 holds only those 100
    // bytes.
    Image image = BlankImage(4096, 3, 1, 100);
    Pattern(image, 4096, 1);
    Pattern(image, 4096, 2);
    Pattern(image, 4096, 3);  // only the first 100 bytes of page 3 exist
    auto reader = OpenReader(WriteTempFile(image));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->m_nPageCount, 3u);
    ASSERT_EQ(reader->m_nBaseOffset, 0);

    ASSERT_TRUE(reader->ReadPage(1));
    const auto page1 = Bytes(image, 4096, 4096);
    EXPECT_EQ(Buffer(*reader), page1);
    // Page 0, negative pages, and pages above the count fail and leave the previous page in the
    // buffer.
    for (int64_t page : {0, -1, 4, 1000000}) {
        EXPECT_FALSE(reader->ReadPage(page)) << page;
        EXPECT_EQ(Buffer(*reader), page1) << "page " << page << " left the buffer as it was";
    }
    // Page 3, the page count itself, reads its 100 stored bytes and zeros for the rest of the
    // page.
    ASSERT_TRUE(reader->ReadPage(3));
    std::vector<uint8_t> partial = Bytes(image, 3 * 4096, 100);
    partial.resize(4096, 0);
    EXPECT_EQ(Buffer(*reader), partial);
    // Reading whole pages after the partial one shows no zeros left over from it.
    ASSERT_TRUE(reader->ReadPage(2));
    EXPECT_EQ(Buffer(*reader), Bytes(image, 2 * 4096, 4096));
    ASSERT_TRUE(reader->ReadPage(1));
    EXPECT_EQ(Buffer(*reader), page1);
}

// A reader with no file open fails every page read and gives 0 for the row count and page word.
TEST(ReadPage, FailsWithoutAnOpenFile)
{
    Mdb_Info reader;
    EXPECT_FALSE(reader.ReadPage(1));
    EXPECT_EQ(reader.GetPageRowCount(1), 0);
    EXPECT_EQ(reader.GetPageWord(1), 0);
}

// ---- decoding ----

constexpr uint32_t kKey = 0x0BADF00Du;

// Four pages with the shape of pages (the page mark 1 in byte 1, a free-space word that fits):
// 1 a data page stored plain, 2 an index page encoded for the second key, 3 a
// table-definition page encoded for the first key, 4 an index page stored plain.
Image EncodingImage(uint32_t storedKey, Image* plain)
{
    // Pages 1 to 4 get a pattern, then bytes 1 to 3 set to 1, 0, 1, so each decoded page has the
    // page mark and a free-space word that fits.
    Image image = BlankImage(4096, 5, 1);
    for (uint64_t p = 1; p <= 4; ++p) {
        Pattern(image, 4096, p);
        image[p * 4096 + 1] = 1;
        image[p * 4096 + 2] = 0;
        image[p * 4096 + 3] = 1;
    }
    // Type bytes: 1 data, 4 index, 2 table definition, 4 index.
    image[1 * 4096] = 1;
    image[2 * 4096] = 4;
    image[3 * 4096] = 2;
    image[4 * 4096] = 4;
    SetU32(image, 62, storedKey);
    *plain = image;
    // Page 2 is encoded with page ^ key ^ PLAIN_KEY_MASK and page 3 with page ^ key ^ MASK_1;
    // pages 1 and 4 stay plain, so the reader must pick, page by page, the coding that yields a
    // page shape.
    Rc4Apply(2u ^ storedKey ^ PLAIN_KEY_MASK, &image[2 * 4096], 4096);
    Rc4Apply(3u ^ storedKey ^ MASK_1, &image[3 * 4096], 4096);
    return image;
}

TEST(ReadPage, DecodesEachPageInTheCodingThatGivesItsShape)
{
    Image plain;
    const Image image = EncodingImage(kKey, &plain);
    // The encoded pages must not begin with 1 or 2, so the reader cannot take them as plain data
    // or table-definition pages by their first byte alone.
    ASSERT_NE(image[2 * 4096], 1);
    ASSERT_NE(image[2 * 4096], 2);
    ASSERT_NE(image[3 * 4096], 1);
    ASSERT_NE(image[3 * 4096], 2);
    auto reader = OpenReader(WriteTempFile(image));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->m_nEncodingKey, kKey);
    EXPECT_TRUE(reader->IsEncoded());

    ASSERT_TRUE(reader->ReadPage(1));
    EXPECT_EQ(Buffer(*reader), Bytes(plain, 4096, 4096)) << "a data page stored plain";
    ASSERT_TRUE(reader->ReadPage(2));
    EXPECT_EQ(Buffer(*reader), Bytes(plain, 2 * 4096, 4096)) << "second key";
    ASSERT_TRUE(reader->ReadPage(3));
    EXPECT_EQ(Buffer(*reader), Bytes(plain, 3 * 4096, 4096)) << "first key";
    ASSERT_TRUE(reader->ReadPage(4));
    EXPECT_EQ(Buffer(*reader), Bytes(plain, 4 * 4096, 4096)) << "an index page stored plain";
}

TEST(ReadPage, PlainFileKeysNeverDecode)
{
    // Each of these stored words must leave the file unencoded, so a type-4 page reads back
    // exactly as stored.
    for (uint32_t stored : {0u, PLAIN_KEY_MASK, MASK_1}) {
        Image image = BlankImage(4096, 3, 1);
        Pattern(image, 4096, 1);
        image[4096] = 4;
        SetU32(image, 62, stored);
        auto reader = OpenReader(WriteTempFile(image));
        ASSERT_NE(reader, nullptr);
        EXPECT_FALSE(reader->IsEncoded()) << std::hex << stored;
        ASSERT_TRUE(reader->ReadPage(1));
        EXPECT_EQ(Buffer(*reader), Bytes(image, 4096, 4096)) << std::hex << stored;
    }
}

TEST(Rc4, MatchesThePublishedCipher)
{
    // Key "Wiki", plain text "pedia".
    uint8_t text[] = {'p', 'e', 'd', 'i', 'a'};
    Rc4Apply(0x696B6957u, text, sizeof text);
    const uint8_t expected[] = {0x10, 0x21, 0xBF, 0x04, 0x20};
    EXPECT_EQ(std::memcmp(text, expected, sizeof text), 0);
    // RC4 XORs a key stream into the data, so a second pass with the same key restores "pedia".
    Rc4Apply(0x696B6957u, text, sizeof text);
    EXPECT_EQ(std::memcmp(text, "pedia", sizeof text), 0);
}

// ---- page words ----

TEST(PageWords, RowCountAndPageWordAtTheGenerationsOffsets)
{
    // Each generation's page size and the offsets of the row-count word and page word on a page.
    struct Case {
        int choice;
        uint32_t size;
        size_t rowCountAt;
        size_t wordAt;
    };
    for (const Case& c : {Case{VERSION_ACCESS_2000, 4096, 12, 21}, Case{VERSION_ACCESS_97, 2048, 8, 13}}) {
        Image image = BlankImage(c.size, 3, c.size == 2048 ? 0 : 1);
        // Page 2 gets type byte 1 and little-endian words 1234h and 5678h at the generation's
        // offsets.
        image[2 * c.size] = 1;
        image[2 * c.size + c.rowCountAt] = 0x34;
        image[2 * c.size + c.rowCountAt + 1] = 0x12;
        image[2 * c.size + c.wordAt] = 0x78;
        image[2 * c.size + c.wordAt + 1] = 0x56;
        auto reader = OpenReader(WriteTempFile(image), c.choice);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetPageRowCount(2), 0x1234) << c.size;
        EXPECT_EQ(reader->GetPageWord(2), 0x5678) << c.size;
        // Page 1 holds zeros at those offsets, page 0 is not a readable page, and page 4 lies past
        // the count of 3, so each gives 0.
        EXPECT_EQ(reader->GetPageRowCount(1), 0) << c.size;
        EXPECT_EQ(reader->GetPageRowCount(0), 0) << c.size;
        EXPECT_EQ(reader->GetPageWord(4), 0) << c.size;
    }
}

TEST(SmallOperations, BytesEqualAndFreeBuffer)
{
    Mdb_Info reader;
    const uint8_t a[] = {1, 2, 3, 4};
    const uint8_t b[] = {1, 2, 9, 4};
    // Only the first n bytes are compared: 0 and 2 match, and 3 reaches index 2 where 3 and 9
    // differ.
    EXPECT_TRUE(reader.BytesEqual(a, b, 0));
    EXPECT_TRUE(reader.BytesEqual(a, b, 2));
    EXPECT_FALSE(reader.BytesEqual(a, b, 3));

    std::unique_ptr<uint8_t[]> none;
    // FreeBuffer reports false for an empty pointer; for an allocated one it returns true and
    // leaves the pointer null.
    EXPECT_FALSE(reader.FreeBuffer(none));
    auto block = std::make_unique<uint8_t[]>(16);
    EXPECT_TRUE(reader.FreeBuffer(block));
    EXPECT_EQ(block, nullptr);
}

}  // namespace
