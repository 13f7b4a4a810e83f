// Damaged-file cases found by the corruption sweep and the fuzz targets, one small file each.

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "tests/support/ScanHarness.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TableImages.h"

namespace {

ColumnSpec LongColumn(const char16_t* name, uint16_t number, uint16_t offset)
{
    ColumnSpec c;
    c.name = name;
    c.type = COL_LONG;
    c.number = number;
    c.fixedOffset = offset;
    c.length = 4;
    return c;
}

class DamageRegression : public ::testing::TestWithParam<int> {
protected:
    int Gen() const { return GetParam(); }
};

// Advanced Mode run of a file on the in-memory user interface, then a click on "Table N".
struct AdvancedLoad : CScanSession {
    AdvancedLoad(const std::string& path, int generation)
        : CScanSession(path, ScanSessionOptions{1, generation == 3 ? 1 : 2, true, true})
    {
    }

    // Clicks the table item of definition page `page`; false when there is none.
    bool Click(int32_t page)
    {
        const std::string number = std::to_string(page);
        const std::u16string name = u"Table " + std::u16string(number.begin(), number.end());
        for (TreeItem root : ui.TreeGetChildren(TREE_ROOT))
            for (TreeItem item : ui.TreeGetChildren(root))
                if (ui.TreeGetText(item) == name) {
                    core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
                    return true;
                }
        return false;
    }

    size_t Lines() { return ui.RecordLineCount(); }
    size_t LogCount(const std::u16string& line)
    {
        const auto lines = ui.LogLines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
};

Bytes LongRow(int gen, uint32_t value)
{
    return gen == 3 ? Jet3Row(1, Le32(value), {}, {0}) : Jet4Row(1, Le32(value), {}, {0});
}

// A column count of FFFFh in a one-page definition: the parse fails, and the column list does
// not keep room for 65535 columns that the definition cannot hold.
TEST_P(DamageRegression, HugeColumnCountReservesNoMoreThanTheDefinitionHolds)
{
    CJetImage image(Gen(), 4);
    TableSpec t;
    t.columns = {LongColumn(u"A", 0, 0), LongColumn(u"B", 1, 4)};
    Bytes def = image.BuildDefinition(t);
    const size_t countAt = Gen() == 3 ? 25 : 45;
    def[countAt] = 0xFF;
    def[countAt + 1] = 0xFF;
    image.PlaceDefinition(def, {2});
    auto reader = image.Open();
    EXPECT_FALSE(reader->ParseTableDef(2));
    EXPECT_LE(reader->Columns().capacity(), image.PageSize() / 18 + 1);
}

// Every further slot of a data page pointing at the bytes of one row: the row is read once,
// however many slots name it, and the page gets one log line. Rows with equal contents at
// different places are rows of their own.
//
// Slot i's row ends one byte before the row of slot i - 1 begins. With slots 3, 4, ... all at
// the start S of row 2, slot 3 spans S .. S - 1 (its null mask lies below the rows, in the
// zeroed free space, so its one cell is null and the line is dropped as blank) and every
// later slot has those same bounds again: slots - 4 repeats.
TEST_P(DamageRegression, SlotsPointingAtOneRowGiveOneLine)
{
    CJetImage image(Gen(), 4);
    TableSpec t;
    t.columns = {LongColumn(u"A", 0, 0)};
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    const int slots = Gen() == 3 ? 400 : 900;
    std::vector<Bytes> rows(3, LongRow(Gen(), 7));
    image.PlaceDataPage(3, 2, rows);
    uint8_t* p = image.Page(3);
    const size_t countAt = Gen() == 3 ? 8 : 12;
    p[countAt] = static_cast<uint8_t>(slots);
    p[countAt + 1] = static_cast<uint8_t>(slots >> 8);
    const uint16_t third = image.RowStart(3, 2);
    for (int i = 3; i < slots; ++i) {
        p[countAt + 2 + 2 * i] = static_cast<uint8_t>(third);
        p[countAt + 3 + 2 * i] = static_cast<uint8_t>(third >> 8);
    }
    AdvancedLoad load(image.Write(), Gen());
    ASSERT_TRUE(load.Click(2));
    EXPECT_EQ(load.Lines(), 3u);
    const std::string repeats = std::to_string(slots - 4);
    EXPECT_EQ(load.LogCount(u"Page 3: " + std::u16string(repeats.begin(), repeats.end()) +
                            u" row slots point at a row already read; the row is listed once."),
              1u);
    EXPECT_EQ(load.LogCount(u"Table 2[3] records found."), 1u);
}

// One table definition spread over a long chain of continuation pages: the Advanced Mode scan
// and the load of the table read each page of the chain a bounded number of times, so doubling
// the chain at most doubles the reads (a cost that grew with the square would quadruple them).
TEST_P(DamageRegression, LongDefinitionChainIsReadLinearly)
{
    auto run = [&](uint32_t chain) {
        CJetImage image(Gen(), chain + 4);
        TableSpec t;
        t.columns = {LongColumn(u"A", 0, 0)};
        Bytes def = image.BuildDefinition(t);
        def.resize(def.size() + (chain - 1) * (image.PageSize() - 8), 0);
        std::vector<uint32_t> pages;
        for (uint32_t i = 0; i < chain; ++i)
            pages.push_back(2 + i);
        image.PlaceDefinition(def, pages);
        image.PlaceDataPage(chain + 2, 2, {LongRow(Gen(), 5)});
        ScanRunOptions options;
        options.versionChoice = Gen() == 3 ? 1 : 2;
        options.modeIndex = 1;
        const ScanRunReport report = RunWholeScan(image.Write(), options);
        EXPECT_TRUE(report.accepted);
        return report;
    };
    const ScanRunReport small = run(150);
    const ScanRunReport large = run(300);
    EXPECT_LE(large.scanReads, 2 * small.scanReads + 16);
    EXPECT_LE(large.maxClickReads, 2 * small.maxClickReads + 16);
    EXPECT_LE(large.maxClickReads, 4 * large.pageCount);
}

INSTANTIATE_TEST_SUITE_P(Generations, DamageRegression, ::testing::Values(3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Jet" + std::to_string(info.param); });

}  // namespace
