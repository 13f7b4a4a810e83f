// Damaged files read with the dialog's defaults (Auto Detect, Standard Mode, deleted records
// shown): a destroyed header is read through the format its pages show, and tables that a
// damaged object catalog no longer names are counted in a second message that points to
// Advanced Mode.

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/FrameCore.h"
#include "reader/PageGeneration.h"
#include "reader/SelectReader.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

using Bytes = std::vector<unsigned char>;

const ScanSessionOptions kDefaults{0, 0, false, true};

// Every table item's text and grid, top down.
std::vector<std::pair<std::u16string, RecordGrid>> AllGrids(CScanSession& session)
{
    std::vector<std::pair<std::u16string, RecordGrid>> grids;
    for (const auto& [name, item] : session.TableItems())
        grids.emplace_back(name, session.LoadTable(item));
    return grids;
}

// The page size as the header's version byte names it.
size_t PageSizeOf(const Bytes& bytes)
{
    return bytes[20] == 0 ? 2048 : 4096;
}

Bytes WithPageFilled(Bytes bytes, size_t page, unsigned char value, size_t size = 0)
{
    if (size == 0)
        size = PageSizeOf(bytes);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(page * size),
              bytes.begin() + static_cast<std::ptrdiff_t>((page + 1) * size), value);
    return bytes;
}

std::vector<std::u16string> MessageTexts(const CHeadlessUi& ui)
{
    std::vector<std::u16string> texts;
    for (const auto& message : ui.m_messages)
        texts.push_back(message.text);
    return texts;
}

bool Logged(CHeadlessUi& ui, const std::u16string& line)
{
    const auto lines = ui.LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct HeaderCase {
    const char* file;
    int fileVersion;
};

class ZeroedHeader : public ::testing::TestWithParam<HeaderCase> {};

// Page 0 zeroed: Auto Detect takes the generation from the pages, logs it and reads every
// table and row that the undamaged file gives.
TEST_P(ZeroedHeader, AutoDetectReadsThePagesAndLosesNoRow)
{
    const HeaderCase c = GetParam();
    const std::string original = TestDataPath(c.file);
    const Bytes damagedBytes = WithPageFilled(ReadWholeFile(original), 0, 0x00);
    const std::string damaged = WriteTempFile(damagedBytes);

    CScanSession sound(original, kDefaults);
    CScanSession session(damaged, kDefaults);
    ASSERT_TRUE(sound.accepted);
    ASSERT_TRUE(session.accepted);
    EXPECT_EQ(session.core.Options().fileVersion, c.fileVersion);
    EXPECT_TRUE(Logged(session.ui, DamagedHeaderNote(c.fileVersion)));
    EXPECT_EQ(session.core.Result().headerNote, DamagedHeaderNote(c.fileVersion));
    EXPECT_FALSE(Logged(sound.ui, DamagedHeaderNote(c.fileVersion)));
    EXPECT_EQ(MessageTexts(session.ui), std::vector<std::u16string>{MSG_SCAN_COMPLETED});

    const auto expected = AllGrids(sound);
    ASSERT_FALSE(expected.empty());
    const auto grids = AllGrids(session);
    ASSERT_EQ(grids.size(), expected.size());
    for (size_t t = 0; t < grids.size(); ++t) {
        EXPECT_EQ(grids[t].first, expected[t].first);
        EXPECT_EQ(grids[t].second.headings, expected[t].second.headings);
        EXPECT_EQ(grids[t].second.rows, expected[t].second.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, ZeroedHeader,
                         ::testing::Values(HeaderCase{"testV1997.mdb", 3}, HeaderCase{"indexTestV2000.mdb", 4},
                                           HeaderCase{"testV2007.accdb", 4}),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
                             std::string name = info.param.file;
                             name.erase(name.find('.'));
                             return name;
                         });

// The page test on its own: the pages of every bundled file tell the generation that its
// header names; pages that neither size shapes tell none, and Auto Detect then keeps its
// old answers (the header's bytes, or the detection failure).
TEST(PageGeneration, PagesTellTheGenerationOrNone)
{
    for (const std::string& file : BundledDatabaseFiles()) {
        SCOPED_TRACE(file);
        CReadOnlyFile probe;
        ASSERT_EQ(probe.Open(TestDataPath(file)), CReadOnlyFile::OpenResult::Ok);
        const int generation = ReadWholeFile(TestDataPath(file))[20] == 0 ? 3 : 4;
        EXPECT_EQ(GenerationFromPages(probe), generation);
    }

    const Bytes jet4 = ReadWholeFile(TestDataPath("queryTestV2000.mdb"));
    struct Case {
        const char* what;
        Bytes bytes;
        int generation;                // what the pages tell
        const char16_t* detection;     // Auto Detect's message, or null when it takes the file
    };
    Bytes noCatalog = WithPageFilled(WithPageFilled(jet4, 2, 0x00), 0, 0x00);
    Bytes ffHeaderNoCatalog = WithPageFilled(WithPageFilled(jet4, 2, 0x00), 0, 0xFF);
    Bytes cutOnePage(jet4.begin(), jet4.end() - 2048);
    std::fill(cutOnePage.begin(), cutOnePage.begin() + 4096, 0);
    const Case cases[] = {
        {"catalog definition zeroed too", noCatalog, 0, nullptr},
        {"FFh header, catalog definition zeroed", ffHeaderNoCatalog, 0, MSG_AUTO_DETECT_FAILED},
        // Half a page short: 4096-byte pages do not fill the file, and at 2048 bytes page 2
        // is the first half of a data page.
        {"length not a multiple of 4096", cutOnePage, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteTempFile(c.bytes);
        CReadOnlyFile probe;
        ASSERT_EQ(probe.Open(path), CReadOnlyFile::OpenResult::Ok);
        EXPECT_EQ(GenerationFromPages(probe), c.generation);
        const SelectReaderResult selected = SelectReader(probe, VERSION_AUTO_DETECT);
        EXPECT_FALSE(selected.headerDamaged);
        if (c.detection != nullptr) {
            EXPECT_EQ(selected.message, c.detection);
        } else {
            EXPECT_NE(selected.reader, nullptr);
        }
    }
}

// A Jet 4 file whose header was lost is read as plain whatever key it held: the pages are
// checked for their shape, and the generation comes from them.
TEST(PageGeneration, DamagedHeaderDropsTheKeyAndCodePage)
{
    Bytes bytes = ReadWholeFile(TestDataPath("queryTestV2000.mdb"));
    std::fill(bytes.begin(), bytes.begin() + 62, 0x5A);
    const std::string path = WriteTempFile(bytes);
    CReadOnlyFile probe;
    ASSERT_EQ(probe.Open(path), CReadOnlyFile::OpenResult::Ok);
    const SelectReaderResult selected = SelectReader(probe, VERSION_AUTO_DETECT);
    ASSERT_NE(selected.reader, nullptr);
    EXPECT_TRUE(selected.headerDamaged);
    EXPECT_EQ(selected.fileVersion, 4);
    EXPECT_EQ(selected.reader->m_nEncodingKey, 0u);
    // A chosen version is not detection: the header is not called damaged then.
    EXPECT_FALSE(SelectReader(probe, VERSION_ACCESS_2000).headerDamaged);
}

// A catalog data page destroyed: Standard Mode lists what the surviving rows name and counts
// the table definitions with rows that they no longer name; when they name no table at all,
// the dead-end message names what Advanced Mode lists.
TEST(DamagedCatalog, LostTablesAreCountedAndPointToAdvancedMode)
{
    struct Case {
        const char* file;
        size_t catalogPage;    // the data page of the object catalog that is zeroed
        bool deadEnd;          // no table is listed
    };
    const Case cases[] = {
        // Its second catalog page holds two rows that name no table.
        {"queryTestV1997.mdb", 18, true},
        {"queryTestV2007.accdb", 17, false},
        {"complexDataTestV2007.accdb", 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes original = ReadWholeFile(TestDataPath(c.file));
        CScanSession sound(TestDataPath(c.file), kDefaults);
        const std::string damaged = WriteTempFile(WithPageFilled(original, c.catalogPage, 0x00));
        CScanSession session(damaged, kDefaults);
        ASSERT_TRUE(sound.accepted);
        ASSERT_TRUE(session.accepted);
        EXPECT_EQ(sound.core.Result().unlistedDefinitions, 0u);
        EXPECT_EQ(MessageTexts(sound.ui), std::vector<std::u16string>{MSG_SCAN_COMPLETED});

        const CScanResult& result = session.core.Result();
        EXPECT_EQ(result.catalogUnreadable, c.deadEnd);
        EXPECT_GT(result.unlistedDefinitions, 0u);
        EXPECT_LT(result.tables.size(), sound.core.Result().tables.size());
        const std::u16string second = c.deadEnd ? CatalogUnreadableMessage(result.scannedDefinitions)
                                                : UnlistedDefinitionsMessage(result.unlistedDefinitions);
        EXPECT_EQ(MessageTexts(session.ui), (std::vector<std::u16string>{MSG_SCAN_COMPLETED, second}));
        EXPECT_TRUE(Logged(session.ui, second));

        // Advanced Mode lists the definitions the messages count (on a copy of its own: the
        // session above holds its file).
        CScanSession advanced(WriteTempFile(WithPageFilled(original, c.catalogPage, 0x00)),
                              ScanSessionOptions{1, 0, false, true});
        if (c.deadEnd) {
            EXPECT_EQ(advanced.core.Result().tables.size(), result.scannedDefinitions);
        }
        EXPECT_GE(advanced.core.Result().tables.size(), result.tables.size() + result.unlistedDefinitions);
        EXPECT_EQ(MessageTexts(advanced.ui), std::vector<std::u16string>{MSG_SCAN_COMPLETED});
    }
}

TEST(DamagedCatalog, MessagesNameTheCount)
{
    EXPECT_EQ(CatalogUnreadableMessage(8),
              u"The object catalog of this file could not be read, so no table was found. Advanced Mode lists the "
              u"8 table definitions that the page scan finds.");
    EXPECT_EQ(CatalogUnreadableMessage(1),
              u"The object catalog of this file could not be read, so no table was found. Advanced Mode lists the "
              u"1 table definition that the page scan finds.");
    EXPECT_EQ(CatalogUnreadableMessage(0),
              u"The object catalog of this file could not be read, so no table was found. The page scan finds no "
              u"table definition either.");
    EXPECT_EQ(UnlistedDefinitionsMessage(4),
              u"The object catalog of this file could not be read in full: 4 table definitions that hold rows are "
              u"not among the tables found. Advanced Mode lists them.");
    EXPECT_EQ(UnlistedDefinitionsMessage(1),
              u"The object catalog of this file could not be read in full: 1 table definition that holds rows is "
              u"not among the tables found. Advanced Mode lists it.");
}

}  // namespace
