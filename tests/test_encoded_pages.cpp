// Encoded files: every page of an RC4-encoded copy reads as the page of the plain file, so
// the copy shows the same table definitions and the same grids. Copies come from two
// encoders: the one in the test support, and the separate tool that made the copies in
// tests/data/encoded (see SOURCES.md there).

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/PageImages.h"
#include "reader/PageShape.h"
#include "reader/Rc4.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

const char* const kBundled[] = {
    "testV1997.mdb",        "queryTestV1997.mdb", "delTestV1997.mdb",     "overflowTestV1997.mdb",
    "queryTestV2000.mdb",   "delTestV2000.mdb",   "test2V2000.mdb",       "fixedNumericTestV2000.mdb",
    "V2000-empty.mdb",      "testV2007.accdb",    "queryTestV2007.accdb", "delTestV2007.accdb",
};

std::vector<uint8_t> PageOf(MdbParent& reader, int64_t page)
{
    if (!reader.ReadPage(page))
        return {};
    return std::vector<uint8_t>(reader.PageBuffer(), reader.PageBuffer() + reader.PageSize());
}

// Pages of the encoded image whose stored first byte is 1 or 2: the pages that a test of
// that byte alone would take for plain data or definition pages.
int PlainLookingPages(const Image& encoded)
{
    const size_t size = encoded[20] == 0 ? 2048 : 4096;
    int count = 0;
    for (size_t p = 1; (p + 1) * size <= encoded.size(); ++p)
        count += encoded[p * size] == 1 || encoded[p * size] == 2;
    return count;
}

// Opens both files the way a scan does and compares the page map and every page.
void ExpectSamePages(const std::string& plainPath, const std::string& encodedPath, const std::string& what)
{
    auto plain = OpenReader(plainPath);
    auto encoded = OpenReader(encodedPath);
    ASSERT_NE(plain, nullptr) << what;
    ASSERT_NE(encoded, nullptr) << what;
    ASSERT_TRUE(encoded->IsEncoded()) << what;
    auto plainTdefs = plain->ScanAllPages();
    auto encodedTdefs = encoded->ScanAllPages();
    ASSERT_NE(plainTdefs, nullptr) << what;
    ASSERT_NE(encodedTdefs, nullptr) << what;
    EXPECT_EQ(*encodedTdefs, *plainTdefs) << what;
    EXPECT_EQ(encoded->m_pageOwners, plain->m_pageOwners) << what;
    for (int64_t p = 1; static_cast<uint64_t>(p) < plain->m_nPageCount; ++p)
        ASSERT_EQ(PageOf(*encoded, p), PageOf(*plain, p)) << what << " page " << p;
}

// Every value of every row of every table definition, as the grid would show it.
std::vector<std::u16string> Grids(MdbParent& reader)
{
    std::vector<std::u16string> out;
    auto tdefs = reader.ScanAllPages();
    if (!tdefs)
        return out;
    for (int32_t table : *tdefs) {
        if (!reader.ParseTableDef(table))
            continue;
        out.push_back(u"table " + Latin1ToU16(std::to_string(table)));
        const int columns = reader.TdefColumnCount();
        for (int64_t n = 1; reader.GotoTablePage(table, n); ++n) {
            const int32_t page = reader.m_nCurrentPage;
            for (int slot = 0; slot < reader.m_nPageRows; ++slot) {
                RowCells cells = reader.GetRow(slot);
                if (cells.empty())
                    continue;
                std::u16string line;
                for (int c = 0; c < columns && c < static_cast<int>(cells.size()); ++c)
                    line += reader.FormatValue(c, cells, page, FORMAT_DISPLAY) + u"|";
                out.push_back(line);
            }
        }
    }
    return out;
}

TEST(EncodedPages, CopiesOfTheBundledFilesReadPageForPage)
{
    int plainLooking = 0;
    for (const char* name : kBundled) {
        const Image plain = ReadWholeFile(TestDataPath(name));
        ASSERT_FALSE(plain.empty()) << name;
        const std::string plainPath = WriteTempFile(plain);
        for (uint32_t k : {0x1B2C3DC0u, 0x0BADF00Du, 0x80000001u, 0x00000100u}) {
            for (PageCoding coding : {PageCoding::SecondKey, PageCoding::FirstKey}) {
                const Image encoded = EncodedCopy(plain, k, coding);
                plainLooking += PlainLookingPages(encoded);
                ExpectSamePages(plainPath, WriteTempFile(encoded),
                                std::string(name) + " key " + std::to_string(k) +
                                    (coding == PageCoding::FirstKey ? " first" : " second"));
            }
        }
    }
    // The keys were chosen so that some encoded pages begin with 1 or 2.
    EXPECT_GT(plainLooking, 0);
}

TEST(EncodedPages, CopiesOfTheSharedFixturesReadPageForPage)
{
    const auto files = SharedFixtureFiles();
    if (files.empty())
        GTEST_SKIP() << "no shared fixture collection";
    for (const std::string& file : files) {
        const Image plain = ReadWholeFile(SharedFixturePath(file));
        ASSERT_FALSE(plain.empty()) << file;
        const std::string plainPath = WriteTempFile(plain);
        for (uint32_t k : {0x1B2C3D4Eu, 0x1B2C3DC0u})
            ExpectSamePages(plainPath, WriteTempFile(EncodedCopy(plain, k)), file + " key " + std::to_string(k));
    }
}

TEST(EncodedPages, ToolMadeCopiesShowTheSameGrids)
{
    for (const char* name : {"delTestV1997.mdb", "queryTestV2000.mdb"}) {
        const std::string plainPath = WriteTempFile(ReadWholeFile(TestDataPath(name)));
        const Image encoded = ReadWholeFile(TestDataPath(std::string("encoded/") + name));
        ASSERT_FALSE(encoded.empty()) << name;
        EXPECT_GT(PlainLookingPages(encoded), 0) << name;
        const std::string encodedPath = WriteTempFile(encoded);
        ExpectSamePages(plainPath, encodedPath, name);

        auto plain = OpenReader(plainPath);
        auto coded = OpenReader(encodedPath);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(coded, nullptr);
        const auto plainGrids = Grids(*plain);
        EXPECT_GT(plainGrids.size(), 20u) << name;
        EXPECT_EQ(Grids(*coded), plainGrids) << name;
    }
}

TEST(EncodedPages, APagePlainInAnEncodedFileIsReadAsStored)
{
    // A data page written plain into an encoded file has its shape as stored and none under
    // the file's coding.
    Image plain = ReadWholeFile(TestDataPath("queryTestV2000.mdb"));
    ASSERT_FALSE(plain.empty());
    Image encoded = EncodedCopy(plain, 0x0BADF00Du);
    size_t dataPage = 0;
    for (size_t p = 3; (p + 1) * 4096 <= plain.size() && dataPage == 0; ++p)
        if (plain[p * 4096] == 1 && plain[p * 4096 + 1] == 1)
            dataPage = p;
    ASSERT_NE(dataPage, 0u);
    std::memcpy(&encoded[dataPage * 4096], &plain[dataPage * 4096], 4096);
    auto plainReader = OpenReader(WriteTempFile(plain));
    auto reader = OpenReader(WriteTempFile(encoded));
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(plainReader, nullptr);
    for (int64_t p = 1; p < 12; ++p)
        EXPECT_EQ(PageOf(*reader, p), PageOf(*plainReader, p)) << p;
    EXPECT_EQ(PageOf(*reader, static_cast<int64_t>(dataPage)), PageOf(*plainReader, static_cast<int64_t>(dataPage)));
}

}  // namespace
