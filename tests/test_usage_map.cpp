// Usage maps: which data pages a table's own bookkeeping counts as its pages, and the mark
// of rows found on pages that carry the table's definition page but that its map leaves out.
//
// The layout was read off real files: each table definition names its map at page offset 55
// (Jet 4) or 35 (Jet 3) as a row byte and a three-byte page; the map row begins with its kind.
// In indexTestV2000 the catalog's map row is 00 | 00 00 00 00 | 00 40 ..., bit 14 of a map
// starting at page 0, and page 14 is the catalog's only data page.

#include <gtest/gtest.h>

#include <cstring>

#include "reader/SelectReader.h"
#include "tests/support/TableImages.h"
#include "tests/support/TestData.h"

namespace {

Bytes IdRow(int gen, uint32_t id)
{
    return gen == 3 ? Jet3Row(2, Le32(id), {Ascii("n")}, {0, 1}) : Jet4Row(2, Le32(id), {Ascii("n")}, {0, 1});
}

// The table on page 2, its data on pages 5 and 7 (both stamped with page 2), its map as row
// 1 of page 3 (row 0 there is someone else's).
CJetImage MapImage(int gen, const Bytes& mapRow, uint8_t row = 1)
{
    CJetImage image(gen, 10);
    image.PlaceDefinition(image.BuildDefinition(IdAndNameTable()), {2});
    uint8_t* def = image.Page(2) + (gen == 3 ? 35 : 55);
    def[0] = row;
    def[1] = 3;
    image.PlaceDataPage(3, 0, {Bytes{0, 0, 0, 0, 0, 0xFF}, mapRow});
    image.PlaceDataPage(5, 2, {IdRow(gen, 1), IdRow(gen, 2)});
    image.PlaceDataPage(7, 2, {IdRow(gen, 3)});
    return image;
}

// Id and orphan mark of every row of table 2, in walk order.
std::vector<std::pair<uint32_t, int>> Walk(MdbParent& r)
{
    std::vector<std::pair<uint32_t, int>> rows;
    EXPECT_TRUE(r.ParseTableDef(2));
    for (int64_t n = 1; r.GotoTablePage(2, n); ++n)
        for (int slot = 0; slot < r.m_nPageRows; ++slot) {
            RowCells cells = r.GetRow(slot);
            if (!cells.empty())
                rows.push_back({cells[0].data ? ReadU32(cells[0].data.get()) : 0u, cells[0].rowOrphaned});
        }
    return rows;
}

// A reader of the generation that the header names, on this program's own copy of a file.
std::unique_ptr<MdbParent> OpenCopy(const std::string& name)
{
    const std::string path = WriteTempFile(ReadWholeFile(TestDataPath(name)), ".mdb");
    CReadOnlyFile probe;
    if (probe.Open(path) != CReadOnlyFile::OpenResult::Ok)
        return nullptr;
    SelectReaderResult selected = SelectReader(probe, VERSION_AUTO_DETECT);
    probe.Close();
    if (!selected.reader || !selected.reader->OpenFile(path))
        return nullptr;
    return std::move(selected.reader);
}

class UsageMapTest : public ::testing::TestWithParam<int> {};

TEST_P(UsageMapTest, RowsOnPagesOutsideTheMapAreMarked)
{
    const int gen = GetParam();
    using Rows = std::vector<std::pair<uint32_t, int>>;
    const Rows onlyPage5 = {{1, 0}, {2, 0}, {3, 1}};
    const Rows unmarked = {{1, 0}, {2, 0}, {3, 0}};
    struct Case {
        const char* what;
        Bytes mapRow;
        Rows expected;
        UsageMapRefusal refusal;
    };
    const std::vector<Case> cases = {
        // Inline map from page 0: bit 5 of byte 0 is page 5.
        {"inline from page 0", {0, 0, 0, 0, 0, 0x20}, onlyPage5, UsageMapRefusal::None},
        // Inline map from page 4: bits 1 and 3 are pages 5 and 7.
        {"inline from page 4", {0, 4, 0, 0, 0, 0x0A}, unmarked, UsageMapRefusal::None},
        // Reference map: its second bitmap page (page 9) would hold pages from
        // (page size - 4) * 8 on; its first (page 8) holds page 5.
        {"reference", {1, 8, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, onlyPage5, UsageMapRefusal::None},
        // A kind the format does not have, a row too short to hold a map: unreadable maps.
        {"unknown kind", {7, 0, 0, 0, 0, 0x20}, unmarked, UsageMapRefusal::UnknownKind},
        {"short row", {0, 0, 0}, unmarked, UsageMapRefusal::ShortRow},
        // A reference to a page that is no bitmap page: the map cannot be read.
        {"reference to a data page", {1, 5, 0, 0, 0}, unmarked, UsageMapRefusal::NoBitmapPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CJetImage image = MapImage(gen, c.mapRow);
        for (uint32_t bitmap : {8u, 9u})
            image.Page(bitmap)[0] = 5;
        image.Page(8)[4] = 0x20;
        auto r = image.Open();
        EXPECT_EQ(Walk(*r), c.expected);
        EXPECT_EQ(r->UsageMapOf(2).Refusal(), c.refusal);
    }
}

TEST_P(UsageMapTest, MapRowThatCannotBeReachedLeavesRowsUnmarked)
{
    const int gen = GetParam();
    const std::vector<std::pair<uint32_t, int>> unmarked = {{1, 0}, {2, 0}, {3, 0}};
    // The map row named does not exist on the map page.
    {
        CJetImage image = MapImage(gen, {0, 0, 0, 0, 0, 0x20}, 4);
        auto r = image.Open();
        EXPECT_EQ(Walk(*r), unmarked);
        EXPECT_EQ(r->UsageMapOf(2).Refusal(), UsageMapRefusal::NoMapRow);
    }
    // The map page named is not a data page.
    {
        CJetImage image = MapImage(gen, {0, 0, 0, 0, 0, 0x20});
        image.Page(3)[0] = 4;
        auto r = image.Open();
        EXPECT_EQ(Walk(*r), unmarked);
        EXPECT_EQ(r->UsageMapOf(2).Refusal(), UsageMapRefusal::NoMapPage);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, UsageMapTest, ::testing::Values(3, 4),
                         [](const auto& info) { return "Jet" + std::to_string(info.param); });

// Real files: every data page of these tables is in its map, so nothing is marked.
TEST(UsageMap, RealMapsOwnTheirTablesPages)
{
    for (const char* file : {"indexTestV2000.mdb", "indexTestV1997.mdb", "overflowTestV2000.mdb"}) {
        SCOPED_TRACE(file);
        auto reader = OpenCopy(file);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(reader->ScanAllPages());
        // The object catalog: its map owns the pages stamped with page 2.
        const CUsageMap& map = reader->UsageMapOf(2);
        ASSERT_TRUE(map.IsKnown());
        for (size_t page = 1; page < reader->m_pageOwners.size(); ++page) {
            if (reader->m_pageOwners[page] == 2) {
                EXPECT_TRUE(map.Owns(static_cast<int64_t>(page))) << page;
            }
        }
    }
}

}  // namespace
