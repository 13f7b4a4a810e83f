// The whole-file page scan: classification, progress, stop request, the page-owner look-up,
// encoded files and every fixture file.

#include <gtest/gtest.h>

#include <tuple>

#include "tests/support/PageImages.h"
#include "reader/SelectReader.h"
#include "tests/support/TestData.h"

namespace {

// One SendFrameMessage call; the defaulted == lets whole recorded sequences be compared.
struct Message {
    unsigned id;
    uint64_t wParam;
    int64_t lParam;
    bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << std::hex << m.id << std::dec << "(" << m.wParam << "," << m.lParam << ")";
}

// Records the messages; asks to stop once `stopAfter` page positions were sent.
class CRecordingLink : public IReaderLink {
public:
    // SIZE_MAX as the default means the count alone never asks to stop.
    explicit CRecordingLink(size_t stopAfter = SIZE_MAX) : m_nStopAfter(stopAfter) {}
    void SendFrameMessage(unsigned message, uint64_t wParam, int64_t lParam) override
    {
        m_messages.push_back({message, wParam, lParam});
        // Only position messages count toward the stop, so the reset message does not.
        if (message == WM_PROGRESS_SETPOS)
            ++m_nPositions;
    }
    // Stop either on the flag or once `m_nStopAfter` positions were sent.
    bool IsStopRequested() const override { return m_bStop || m_nPositions >= m_nStopAfter; }

    std::vector<Message> m_messages;
    size_t m_nPositions = 0;
    size_t m_nStopAfter;
    bool m_bStop = false;
};

// Ten pages: table definitions on 2 and 9, data pages of table 2 on 3 and 8, a data page
// naming page 7 (an index page) on 5. The header's first byte is 2 and its offset 4 holds 9,
// which must not make page 0 a table definition or a data page.
Image TenPages(uint32_t pageSize)
{
    // Page 0's first byte is 2, the same byte that marks pages 2 and 9 as table definitions, so
    // the scan must skip page 0 when classifying.
    Image image = BlankImage(pageSize, 10, pageSize == 2048 ? 0 : 1);
    image[0] = 2;
    SetPage(image, pageSize, 2, 2);
    SetPage(image, pageSize, 9, 2);
    SetPage(image, pageSize, 3, 1, 2);
    SetPage(image, pageSize, 8, 1, 2);
    SetPage(image, pageSize, 5, 1, 7);
    SetPage(image, pageSize, 7, 4);
    return image;
}

int ChoiceFor(uint32_t pageSize)
{
    return pageSize == 2048 ? VERSION_ACCESS_97 : VERSION_ACCESS_2000;
}

class TenPageScan : public ::testing::TestWithParam<uint32_t> {};

// The scan returns the table-definition pages in page order and keeps the same vector as
// m_pTdefPages; the owner list has one entry per page, with only data pages carrying an owner.
TEST_P(TenPageScan, ClassifiesPagesAndReportsEveryPage)
{
    const uint32_t size = GetParam();
    auto reader = OpenReader(WriteTempFile(TenPages(size)), ChoiceFor(size));
    ASSERT_NE(reader, nullptr);
    CRecordingLink link;
    reader->m_pFrame = &link;
    auto pages = reader->ScanAllPages();

    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(*pages, (std::vector<int32_t>{2, 9}));
    EXPECT_EQ(reader->m_nTdefCount, 2);
    EXPECT_EQ(reader->m_pTdefPages, pages);
    EXPECT_EQ(reader->m_pageOwners, (std::vector<int32_t>{0, 0, 0, 2, 0, 7, 0, 0, 2, 0}));

    // The reset message carries the page count, 10, in lParam.
    std::vector<Message> expected{{WM_PROGRESS_RESET, 0, 10}};
    // Jet 3 reports positions 1 to 10 and Jet 4 reports 0 to 9; both then send a final position of
    // 10.
    const uint64_t first = size == 2048 ? 1 : 0;
    for (uint64_t i = 0; i < 10; ++i)
        expected.push_back({WM_PROGRESS_SETPOS, first + i, 0});
    expected.push_back({WM_PROGRESS_SETPOS, 10, 0});
    EXPECT_EQ(link.m_messages, expected);
}

TEST_P(TenPageScan, FindNextTablePageAnswersFromThePageOwners)
{
    const uint32_t size = GetParam();
    auto reader = OpenReader(WriteTempFile(TenPages(size)), ChoiceFor(size));
    ASSERT_NE(reader, nullptr);
    CRecordingLink link;
    reader->m_pFrame = &link;
    ASSERT_NE(reader->ScanAllPages(), nullptr);

    struct Case {
        int32_t table;
        int mode;
        int32_t previous;
        int32_t found;
    };
    // Mode 1 searches from the first page and ignores `previous` (8 still gives 3); modes 0, 2 and
    // -1 search after `previous`; table 7 owns page 5 through the data page naming it; table 9 and
    // table 99 own no page; a previous page past the count gives -1.
    const Case cases[] = {
        {2, 1, 0, 3},  {2, 1, 8, 3},  {2, 0, 3, 8},   {2, 2, 3, 8},  {2, -1, 3, 8}, {2, 0, 8, -1},
        {2, 0, 0, 3},  {7, 1, 0, 5},  {9, 1, 0, -1},  {99, 1, 0, -1}, {2, 0, 1000, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader->FindNextTablePage(c.table, c.mode, c.previous), c.found)
            << c.table << " " << c.mode << " " << c.previous;

    // A stop request makes the look-up give -1 even for a table that owns pages.
    link.m_bStop = true;
    EXPECT_EQ(reader->FindNextTablePage(2, 1, 0), -1);
}

TEST_P(TenPageScan, StopRequestEndsTheScanEarly)
{
    const uint32_t size = GetParam();
    auto reader = OpenReader(WriteTempFile(TenPages(size)), ChoiceFor(size));
    ASSERT_NE(reader, nullptr);
    // Stops once five positions are sent, so only pages 0 to 4 are classified: page 2 is found,
    // page 9 is not.
    CRecordingLink link(5);
    reader->m_pFrame = &link;
    auto pages = reader->ScanAllPages();

    ASSERT_NE(pages, nullptr) << "a stopped scan still returns its result";
    EXPECT_EQ(*pages, std::vector<int32_t>{2});
    EXPECT_EQ(reader->m_nTdefCount, 1);
    EXPECT_EQ(reader->m_pageOwners.size(), 5u);
    // Seven messages: the reset, five positions, and the final position of 10, which a stopped
    // scan still sends.
    EXPECT_EQ(link.m_messages.size(), 7u);
    EXPECT_EQ(link.m_messages.back(), (Message{WM_PROGRESS_SETPOS, 10, 0}));

    // With the stop lifted, look-ups still know only the five scanned pages: page 3 is found, page
    // 8 is not.
    link.m_nStopAfter = SIZE_MAX;
    EXPECT_EQ(reader->FindNextTablePage(2, 1, 0), 3);
    EXPECT_EQ(reader->FindNextTablePage(2, 0, 3), -1) << "page 8 lies beyond the stop";
}

INSTANTIATE_TEST_SUITE_P(Generations, TenPageScan, ::testing::Values(4096u, 2048u),
                         [](const auto& info) { return info.param == 2048 ? "Jet3" : "Jet4"; });

TEST(PageScan, FilesOfOnePageOrLessGiveNoResult)
{
    // Every length here is below two whole pages (8191 floors to 1 page of 4096, 4095 to 1 of
    // 2048), so the scan returns null, keeps no state and sends no message.
    for (auto [size, length] : {std::tuple{4096u, 0u}, {4096u, 100u}, {4096u, 4096u}, {4096u, 8191u},
                                {2048u, 2048u}, {2048u, 4095u}}) {
        Image image(length, 0);
        auto reader = OpenReader(WriteTempFile(image), ChoiceFor(size));
        ASSERT_NE(reader, nullptr);
        CRecordingLink link;
        reader->m_pFrame = &link;
        EXPECT_EQ(reader->ScanAllPages(), nullptr) << size << " " << length;
        EXPECT_EQ(reader->m_pTdefPages, nullptr);
        EXPECT_EQ(reader->m_nTdefCount, 0);
        EXPECT_TRUE(reader->m_pageOwners.empty());
        EXPECT_TRUE(link.m_messages.empty());
    }
    // Two whole pages are scanned.
    Image two = BlankImage(4096, 2, 1);
    // Page 1 of a two-page file marked as a table definition must be found.
    SetPage(two, 4096, 1, 2);
    auto reader = OpenReader(WriteTempFile(two));
    ASSERT_NE(reader, nullptr);
    auto pages = reader->ScanAllPages();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(*pages, std::vector<int32_t>{1});
}

TEST(PageScan, MoreTableDefinitionsThanHalfThePagesGrowTheArray)
{
    // Nine of ten pages are table definitions; the result must hold all nine and match
    // m_nTdefCount.
    Image image = BlankImage(4096, 10, 1);
    std::vector<int32_t> all;
    for (int32_t p = 1; p < 10; ++p) {
        SetPage(image, 4096, p, 2);
        all.push_back(p);
    }
    auto reader = OpenReader(WriteTempFile(image));
    ASSERT_NE(reader, nullptr);
    auto pages = reader->ScanAllPages();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(*pages, all);
    EXPECT_EQ(reader->m_nTdefCount, 9);
    EXPECT_EQ(static_cast<size_t>(reader->m_nTdefCount), pages->size());
}

// What the stored bytes say: the table-definition pages and the owner of every page.
struct StoredMap {
    // Table-definition page numbers in page order, and one owner per whole page (0 for any page
    // that is not data).
    std::vector<int32_t> tdefPages;
    std::vector<int32_t> owners;
};

StoredMap MapFromStoredBytes(const Image& image, uint32_t size)
{
    // Only whole pages count; page 0 is never data or a table definition, and a type-1 page's
    // owner is the little-endian 32-bit word at bytes 4 to 7.
    StoredMap map;
    for (size_t p = 0; (p + 1) * size <= image.size(); ++p) {
        const unsigned char* page = &image[p * size];
        const bool data = p > 0 && page[0] == 1;
        map.owners.push_back(data ? static_cast<int32_t>(page[4] | page[5] << 8 | page[6] << 16 | page[7] << 24) : 0);
        if (p > 0 && page[0] == 2)
            map.tdefPages.push_back(static_cast<int32_t>(p));
    }
    return map;
}

TEST(PageScan, PlainFileIsClassifiedFromItsStoredTypeBytes)
{
    // Many index pages; decoding them with the plain-file mask as a key would turn page 57
    // into a table definition.
    const Image stored = ReadWholeFile(TestDataPath("complexDataTestV2007.accdb"));
    ASSERT_GT(stored.size(), 100u * 4096);
    const StoredMap expected = MapFromStoredBytes(stored, 4096);
    // The stored key at offset 62 is replaced by each value a plain file may hold; each must give
    // the map read straight from the stored bytes.
    for (uint32_t key : {PLAIN_KEY_MASK, 0xE15E01B9u, 0u}) {
        Image image = stored;
        SetU32(image, 62, key);
        auto reader = OpenReader(WriteTempFile(image));
        ASSERT_NE(reader, nullptr);
        auto pages = reader->ScanAllPages();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(*pages, expected.tdefPages) << std::hex << key;
        EXPECT_EQ(reader->m_pageOwners, expected.owners) << std::hex << key;
    }
}

TEST(PageScan, EncodedCopyGivesTheSamePageMap)
{
    const Image plain = ReadWholeFile(TestDataPath("queryTestV2007.accdb"));
    ASSERT_GT(plain.size(), 80u * 4096);
    // With this key no page of this file happens to begin with 1 or 2 once encoded, nor
    // after the first decoding attempt, so the type byte tells every page right.
    const Image encoded = EncodedJet4Copy(plain, 0x12345678u);

    auto plainReader = OpenReader(WriteTempFile(plain));
    auto encodedReader = OpenReader(WriteTempFile(encoded));
    ASSERT_NE(plainReader, nullptr);
    ASSERT_NE(encodedReader, nullptr);
    ASSERT_FALSE(plainReader->IsEncoded());
    ASSERT_TRUE(encodedReader->IsEncoded());
    EXPECT_EQ(encodedReader->m_nEncodingKey, 0x12345678u);

    // Both readers must find the same table-definition pages and owners, and more than ten such
    // pages make the comparison meaningful.
    auto plainPages = plainReader->ScanAllPages();
    auto encodedPages = encodedReader->ScanAllPages();
    ASSERT_NE(plainPages, nullptr);
    ASSERT_NE(encodedPages, nullptr);
    EXPECT_GT(plainPages->size(), 10u);
    EXPECT_EQ(*encodedPages, *plainPages);
    EXPECT_EQ(encodedReader->m_pageOwners, plainReader->m_pageOwners);

    // Every page from 1 on must decode to exactly the plain file's bytes.
    for (int64_t p = 1; p < static_cast<int64_t>(plainReader->m_nPageCount); ++p) {
        ASSERT_TRUE(plainReader->ReadPage(p));
        ASSERT_TRUE(encodedReader->ReadPage(p));
        ASSERT_TRUE(encodedReader->BytesEqual(plainReader->PageBuffer(), encodedReader->PageBuffer(), 4096))
            << "page " << p;
    }
}

void ExpectCatalogFound(const std::string& path, const std::string& label)
{
    // Byte 20 of the file sets the expected generation: 0 means Jet 3, anything else Jet 4.
    const Image image = ReadWholeFile(path);
    ASSERT_GT(image.size(), 20u) << label;
    auto reader = OpenReader(path);
    ASSERT_NE(reader, nullptr) << label;
    EXPECT_EQ(reader->Generation(), image[20] == 0 ? 3 : 4) << label;
    auto pages = reader->ScanAllPages();
    ASSERT_NE(pages, nullptr) << label;
    ASSERT_FALSE(pages->empty()) << label;
    // The first table-definition page must be page 2, and the owner list must cover every page.
    EXPECT_EQ(pages->front(), 2) << label;
    EXPECT_EQ(reader->m_pageOwners.size(), reader->m_nPageCount) << label;
}

TEST(PageScan, BundledFilesFindTheObjectCatalog)
{
    for (const char* name : {"testV1997.mdb", "indexTestV1997.mdb", "queryTestV2000.mdb", "V2000-empty.mdb",
                             "DateTestDatabase.mdb", "testV2007.accdb", "delTestV2007.accdb"})
        ExpectCatalogFound(TestDataPath(name), name);
}

TEST(PageScan, EveryFixtureFindsTheObjectCatalog)
{
    const auto files = SharedFixtureFiles();
    // Skipped, not failed, when the shared fixture files are not present.
    if (files.empty())
        GTEST_SKIP() << "the shared fixture collection is not present";
    for (const auto& file : files)
        ExpectCatalogFound(SharedFixturePath(file), file);
}

}  // namespace

// A table's row count comes from the row counts that the page scan kept; it must be the count
// that reading each of the table's pages gives, for every table of every bundled file.
TEST(PageScan, TableRowCountsAreThoseOfTheTablesPages)
{
    for (const std::string& name : BundledDatabaseFiles()) {
        SCOPED_TRACE(name);
        auto reader = OpenReader(TestDataPath(name));
        if (reader == nullptr)
            continue;  // an encrypted copy needs its password
        auto pages = reader->ScanAllPages();
        ASSERT_NE(pages, nullptr);
        // The kept row counts must run parallel to the page owners, one per page.
        ASSERT_EQ(reader->m_pageRowCounts.size(), reader->m_pageOwners.size());
        for (const int32_t table : *pages) {
            uint64_t read = 0;
            // GotoTablePage takes the n-th page of the table from 1 until it fails; the row counts
            // of those pages, summed, must equal CountTableRows.
            for (int64_t n = 1; reader->GotoTablePage(table, n); ++n)
                read += reader->GetPageRowCount(reader->m_nCurrentPage);
            EXPECT_EQ(reader->CountTableRows(table), read) << "table " << table;
        }
    }
}
