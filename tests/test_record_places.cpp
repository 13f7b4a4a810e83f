// Grid lines kept as the places of their rows: the texts made again from a line's place, long
// after the walk, equal the texts the walk made for the record list; a row that changed how
// the reader reads the table keeps its texts; the file stays shared, not locked twice; and
// what a block of lines costs.

#include <gtest/gtest.h>

#include "catalog/RecordFormatter.h"
#include "reader/TextUtil.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TableImages.h"
#include "tests/support/TestData.h"

namespace {

// A record list that keeps the blocks of placed lines as they were handed over.
class CPlacesUi : public CHeadlessUi {
public:
    CPlacesUi() { m_bTakeRowPlaces = true; }
    void RecordAppendRows(CRecordRows&& rows) override
    {
        m_nPlacedLines += rows.LineCount();
        blocks.push_back(std::move(rows));
        rows.Clear();
    }
    void RecordDeleteAllLines() override
    {
        CHeadlessUi::RecordDeleteAllLines();
        blocks.clear();
        m_nPlacedLines = 0;
    }
    size_t RecordLineCount() override { return CHeadlessUi::RecordLineCount() + m_nPlacedLines; }

    std::vector<CRecordRows> blocks;

private:
    size_t m_nPlacedLines = 0;
};

struct Loaded {
    std::vector<std::u16string> headings;
    std::vector<std::vector<std::u16string>> lines;
    std::vector<std::u16string> log;
    std::u16string caption;
    size_t placed = 0;  // lines kept as places
    // Placed lines whose UTF-8 texts (as a sort or a filter reads them, whole or one cell at a
    // time) are not their texts.
    size_t utf8Differs = 0;
};

std::vector<std::u16string> Headings(const CHeadlessUi& ui)
{
    std::vector<std::u16string> out;
    for (const auto& column : ui.Columns())
        out.push_back(column.heading);
    return out;
}

// Scans `path` and loads each table with the list taking texts (the walk's texts), or taking
// places, whose texts are made only after every table was loaded, last line first.
std::vector<Loaded> LoadEveryTable(const std::string& path, const ScanSessionOptions& options, bool places)
{
    CScanSessionOn<CPlacesUi> session;
    CPlacesUi& ui = session.ui;
    CFrameCore& core = session.core;
    ui.m_bTakeRowPlaces = places;
    session.Run(path, options);
    std::vector<Loaded> tables;
    std::vector<std::vector<CRecordRows>> kept;
    for (TreeItem item : ui.TreeGetChildren(core.TablesRoot())) {
        const auto tag = ui.TreeGetTag(item);
        if (!tag || tag->kind != NodeTable)
            continue;
        core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
        Loaded t;
        t.headings = Headings(ui);
        t.log = ui.m_logLines;
        t.caption = ui.m_strCaption;
        if (!places)
            for (size_t line = 0; line < ui.RecordLineCount(); ++line) {
                t.lines.emplace_back();
                for (size_t c = 0; c < t.headings.size(); ++c)
                    t.lines.back().push_back(ui.RecordGetCell(line, static_cast<int>(c)));
            }
        kept.push_back(std::move(ui.blocks));
        ui.blocks.clear();
        tables.push_back(std::move(t));
    }
    for (size_t t = 0; t < tables.size(); ++t) {
        size_t total = 0;
        for (const CRecordRows& block : kept[t])
            total += block.LineCount();
        tables[t].lines.resize(tables[t].lines.size() + total);
        size_t line = tables[t].lines.size();
        for (auto block = kept[t].rbegin(); block != kept[t].rend(); ++block)
            for (size_t i = block->LineCount(); i-- > 0;) {
                CRecordLines texts;
                block->AppendLineTexts(i, texts);
                auto& cells = tables[t].lines[--line];
                for (size_t c = 0; c < tables[t].headings.size(); ++c)
                    cells.emplace_back(texts.Cell(0, static_cast<int>(c)));
                tables[t].placed += block->IsPlaced(i) ? 1 : 0;
                int32_t page = 0;
                int slot = 0;
                RowStatus status = RowStatus::Live;
                if (block->PlaceOf(i, page, slot, status)) {
                    std::vector<std::string_view> utf8;
                    block->Formatter()->LineTexts(page, slot, status, utf8);
                    bool same = utf8.size() == static_cast<size_t>(texts.CellCount(0));
                    for (size_t c = 0; same && c < utf8.size(); ++c)
                        same = utf8[c] == U16ToUtf8(texts.Cell(0, static_cast<int>(c)));
                    // Each cell made alone, as a sort reads it, gives the same text.
                    for (size_t c = 0; same && c < utf8.size(); ++c) {
                        std::string_view cell;
                        same = block->Formatter()->CellText(page, slot, status, c, cell) &&
                               cell == U16ToUtf8(texts.Cell(0, static_cast<int>(c)));
                    }
                    tables[t].utf8Differs += same ? 0 : 1;
                }
            }
    }
    return tables;
}

}  // namespace

TEST(RecordPlaces, TextsMadeFromPlacesEqualTheWalksTexts)
{
    struct Case {
        const char* file;
        ScanSessionOptions options;
    };
    const Case cases[] = {
        {"testV1997.mdb", {}},                                 // Jet 3
        {"delTestV2000.mdb", {0, 0, false, true}},             // a deleted row, with the Status column
        {"encoded/delTestV1997.mdb", {0, 0, false, true}},     // RC4-encoded Jet 3
        {"encoded/queryTestV2000.mdb", {0, 0, true, false}},   // RC4-encoded Jet 4, system tables
        {"complexDataTestV2007.accdb", {0, 0, false, true}},  // memos, attachments
        {"test2V2000.mdb", {1, 0, false, true}},               // Advanced Mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = TestDataPath(c.file);
        const std::vector<Loaded> walked = LoadEveryTable(path, c.options, false);
        const std::vector<Loaded> placed = LoadEveryTable(path, c.options, true);
        ASSERT_FALSE(walked.empty());
        ASSERT_EQ(placed.size(), walked.size());
        size_t placedLines = 0;
        for (size_t t = 0; t < walked.size(); ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(placed[t].headings, walked[t].headings);
            EXPECT_EQ(placed[t].lines, walked[t].lines);
            EXPECT_EQ(placed[t].log, walked[t].log);
            EXPECT_EQ(placed[t].caption, walked[t].caption);
            EXPECT_EQ(placed[t].utf8Differs, 0u);
            // A row keeps its texts only when it made the reader re-type a column (once per
            // column at most); every other line is a place.
            EXPECT_GE(placed[t].placed + placed[t].headings.size(), placed[t].lines.size());
            placedLines += placed[t].placed;
        }
        EXPECT_GT(placedLines, 0u);
    }
}

TEST(RecordPlaces, SharedFixturesPlacesEqualTheWalksTexts)
{
    // Every table of every shared file, with deleted rows and in Advanced Mode: the lines made
    // from places (most rows judged blank or not from texts read in place) are the walk's.
    const std::vector<std::string> files = SharedFixtureFiles();
    if (files.empty())
        GTEST_SKIP() << "no shared fixture collection";
    size_t tables = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        for (const ScanSessionOptions options : {ScanSessionOptions{0, 0, true, true}, ScanSessionOptions{1, 0, false, true}}) {
            const std::vector<Loaded> walked = LoadEveryTable(SharedFixturePath(file), options, false);
            const std::vector<Loaded> placed = LoadEveryTable(SharedFixturePath(file), options, true);
            ASSERT_EQ(placed.size(), walked.size());
            for (size_t t = 0; t < walked.size(); ++t) {
                EXPECT_EQ(placed[t].lines, walked[t].lines);
                EXPECT_EQ(placed[t].caption, walked[t].caption);
            }
            tables += walked.size();
        }
    }
    EXPECT_GT(tables, 0u);
}

namespace {

// Jet 3 text is one byte per character; Jet 4 text is UTF-16LE.
Bytes IdRow(int gen, uint32_t id, const std::string& name)
{
    if (gen == 3)
        return Jet3Row(2, Le32(id), {Ascii(name)}, {0, 1});
    Bytes wide;
    for (const char c : name)
        wide.insert(wide.end(), {static_cast<uint8_t>(c), 0});
    return Jet4Row(2, Le32(id), {wide}, {0, 1});
}

}  // namespace

TEST(RecordPlaces, OrphanedAndDeletedRowsOfBothGenerations)
{
    for (const int gen : {3, 4}) {
        SCOPED_TRACE(gen);
        // The table on page 2 names its usage map as row 1 of page 3: an inline map from page
        // 0 whose byte 0x20 holds page 5 alone. Page 7 carries the table's page number but
        // lies outside the map: its row is an orphaned one. Slot 1 of page 5 is deleted.
        CJetImage image(gen, 10);
        image.PlaceDefinition(image.BuildDefinition(IdAndNameTable()), {2});
        uint8_t* def = image.Page(2) + (gen == 3 ? 35 : 55);
        def[0] = 1;
        def[1] = 3;
        image.PlaceDataPage(3, 0, {Bytes{0, 0, 0, 0, 0, 0xFF}, Bytes{0, 0, 0, 0, 0, 0x20}});
        image.PlaceDataPage(5, 2, {IdRow(gen, 1, "one"), IdRow(gen, 2, "two")}, {0, 0xC000});
        image.PlaceDataPage(7, 2, {IdRow(gen, 3, "three")});
        const std::vector<std::vector<std::u16string>> expected = {
            {u"1", u"one", u""}, {u"2", u"two", u"Deleted Record"}, {u"3", u"three", u"Orphaned Record"}};
        for (const bool places : {false, true}) {
            SCOPED_TRACE(places);
            CPlacesUi ui;
            ui.m_bTakeRowPlaces = places;
            CFrameCore core{ui};
            core.SetReader(image.Open());
            ASSERT_TRUE(core.Reader());
            core.Options().showDeletedRecords = 1;
            core.m_nRunFileVersion = static_cast<uint8_t>(gen);
            const TreeItem tables = ui.TreeInsertFirst(TREE_ROOT, u"Tables");
            const TreeItem table = ui.TreeInsertFirst(tables, u"T");
            ui.TreeSetTag(table, TreeNodeData{NodeTable, 2, 0, {}});
            EXPECT_EQ(core.OnTreeItemClicked(table), 1);
            std::vector<std::vector<std::u16string>> lines;
            for (size_t line = 0; line < ui.CHeadlessUi::RecordLineCount(); ++line)
                lines.push_back({ui.RecordGetCell(line, 0), ui.RecordGetCell(line, 1), ui.RecordGetCell(line, 2)});
            size_t placed = 0;
            for (const CRecordRows& block : ui.blocks)
                for (size_t i = 0; i < block.LineCount(); ++i) {
                    CRecordLines texts;
                    block.AppendLineTexts(i, texts);
                    lines.push_back({std::u16string(texts.Cell(0, 0)), std::u16string(texts.Cell(0, 1)),
                                     std::u16string(texts.Cell(0, 2))});
                    placed += block.IsPlaced(i) ? 1 : 0;
                }
            EXPECT_EQ(lines, expected);
            EXPECT_EQ(placed, places ? 3u : 0u);
            // The progress bar ends at the table's slot total (2 + 1) plus one, whether the total
            // was taken before the walk or after its first page.
            EXPECT_EQ(ui.m_nProgressUpper, 4);
            EXPECT_EQ(ui.m_nProgressPos, 4);
        }
    }
}

TEST(RecordPlaces, ChoosingTheSameFileAgainDropsTheLinesThatHoldIt)
{
    const std::string path = TestDataPath("testV1997.mdb");
    CScanSessionOn<CPlacesUi> session;
    CPlacesUi& ui = session.ui;
    CFrameCore& core = session.core;
    auto accept = [&] { return core.AcceptScanOptions(path, 0, 0, false, false); };
    session.Run(path);
    const TreeItem table = ui.FindItemByText(u"Table1");
    ASSERT_NE(table, TREE_ROOT);
    core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(table));
    ASSERT_FALSE(ui.blocks.empty());
    ASSERT_TRUE(ui.blocks.front().Formatter());

    // The lines read the file through a second descriptor of the reader's, under its lock:
    // another open of the file is refused while they exist, as for the reader itself.
    CReadOnlyFile other;
    EXPECT_EQ(other.Open(path), CReadOnlyFile::OpenResult::InUse);
    // Choosing the very file again lets go of it, lines included, and opens it anew.
    EXPECT_EQ(accept(), CFrameCore::AcceptResult::Accepted);
    EXPECT_TRUE(ui.blocks.empty());
    EXPECT_EQ(ui.RecordLineCount(), 0u);
}

TEST(RecordPlaces, MemoryOfPlacesAndKeptTexts)
{
    // A place is one 64-bit word (page, slot and status); a kept text costs its UTF-16 units.
    constexpr size_t kLines = 100000;
    CRecordRows rows;
    for (size_t i = 0; i < kLines; ++i)
        rows.AppendPlace(static_cast<int32_t>(5 + i / 40), static_cast<int>(i % 40), RowStatus::Live);
    const size_t placesOnly = rows.MemoryBytes();
    EXPECT_GE(placesOnly, kLines * 8);
    EXPECT_LE(placesOnly, kLines * 8 * 2);  // a growing array at most doubles

    CRecordLines texts;
    texts.BeginLine();
    texts.AppendCell(std::u16string(1000, u'x'));
    rows.AppendTexts(texts, 0);
    EXPECT_GE(rows.MemoryBytes(), placesOnly + 1000 * sizeof(char16_t));
    EXPECT_EQ(rows.LineCount(), kLines + 1);
    EXPECT_FALSE(rows.IsPlaced(kLines));
    CRecordLines last;
    rows.AppendLineTexts(kLines, last);
    EXPECT_EQ(last.Cell(0, 0), std::u16string(1000, u'x'));
}
