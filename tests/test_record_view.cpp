// The record view: a click on a tree item, the record loader, the record list's columns and
// lines, the blank-line rule and the marks of deleted rows.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/FakeCatalogReader.h"
#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

// Definition page that the in-memory reader files table "T" under and that the harness tags on the
// table item; the page-range test retags the item with 5000 to point outside the file.
constexpr int32_t kTablePage = 10;

// Widens each char of std::to_string into one UTF-16 unit, which works because the output is only
// ASCII digits and a minus sign; 4096 gives u"4096".
std::u16string Num(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// `deleted` defaults to false, so live rows need only their cells.
FakeRow Row(std::vector<std::u16string> cells, bool deleted = false)
{
    return FakeRow{std::move(cells), deleted};
}

// The user interface of the tests, with a hook on the progress position and a record of
// every caption shown.
class CTestUi : public CHeadlessUi {
public:
    // Optional hook, run after the base class has taken the position; the stop test uses it to
    // call OnStop in the middle of a load.
    std::function<void(int64_t)> onProgressPos;
    std::vector<std::u16string> captions;

    // The base class runs first, so m_nProgressPos already holds `pos` when the hook fires.
    void ProgressSetPos(int64_t pos) override
    {
        CHeadlessUi::ProgressSetPos(pos);
        if (onProgressPos)
            onProgressPos(pos);
    }
    // The base keeps only the latest caption in m_strCaption, while `captions` keeps them all in
    // order, so a test can check that the count rises during a load.
    void ShowCaption(const std::u16string& text) override
    {
        CHeadlessUi::ShowCaption(text);
        captions.push_back(text);
    }
};

// A frame core over an in-memory reader whose table "T" (definition page 10) has the given
// columns and pages, and a tree with the three roots, the table item, an INDEXES item below
// it and a relationship item.
struct RecordHarness {
    CTestUi ui;
    // Built from `ui`, which is declared above it and so is constructed first; swapping the two
    // declarations would hand the core an unconstructed interface.
    CFrameCore core{ui};
    // Non-owning view of the reader the core owns, for checks such as parsedPages; it is no longer
    // valid once the core's reader is replaced.
    CFakeCatalogReader* reader = nullptr;
    TreeItem tables = 0, queries = 0, relationships = 0, table = 0, indexes = 0, relation = 0;

    RecordHarness(std::vector<std::u16string> columns, std::vector<std::vector<std::optional<FakeRow>>> pages,
                  bool showDeleted)
    {
        auto fake = std::make_unique<CFakeCatalogReader>();
        fake->tables[kTablePage] = FakeTable{std::move(columns), std::move(pages), {}, false};
        fake->ScanAllPages();
        // Taken before the move below, because `fake` is empty after std::move.
        reader = fake.get();
        core.SetReader(std::move(fake));
        core.Options().showDeletedRecords = showDeleted ? 1 : 0;
        core.m_nRunFileVersion = 4;

        // Only the table, the group roots and the relationship item get tags; the Tables root and
        // the INDEXES item stay untagged, which the click tests rely on.
        tables = ui.TreeInsertFirst(TREE_ROOT, u"Tables");
        table = ui.TreeInsertFirst(tables, u"T");
        ui.TreeSetTag(table, TreeNodeData{NodeTable, kTablePage, 0, {}});
        indexes = ui.TreeInsertFirst(table, u"INDEXES");
        queries = ui.TreeInsertFirst(TREE_ROOT, u"QUERIES");
        ui.TreeSetTag(queries, TreeNodeData{NodeGroup, 0, 0, {}});
        relationships = ui.TreeInsertFirst(TREE_ROOT, u"RELATIONSHIPS");
        ui.TreeSetTag(relationships, TreeNodeData{NodeGroup, 0, 0, {}});
        // The text has the same form as a listed relationship item, trailing " \n" included.
        relation = ui.TreeInsertFirst(relationships, u"RELATION : a ||TABLES : T->U ||FIELDS : x->y \n");
        ui.TreeSetTag(relation, TreeNodeData{NodeRelationship, 0, 0, {}});
        core.SetTreeRoots(tables, queries, relationships);
    }

    // Headings in list order, so they include the Status column when it is shown.
    std::vector<std::u16string> Headings() const
    {
        std::vector<std::u16string> out;
        for (const auto& c : ui.Columns())
            out.push_back(c.heading);
        return out;
    }
    // Reads across the list's current column count, so a shown Status cell becomes the last entry.
    std::vector<std::u16string> Line(size_t line)
    {
        std::vector<std::u16string> out;
        for (int c = 0; c < ui.RecordColumnCount(); ++c)
            out.push_back(ui.RecordGetCell(line, c));
        return out;
    }
};

using Lines = std::vector<std::vector<std::u16string>>;

}  // namespace

// Page one holds a live row and a deleted row, page two a live row; the deleted row is listed with
// "Deleted Record" in an added Status column, or left out with no Status column, and the count (3
// or 2) goes into both the caption and the log.
TEST(RecordView, DeletedRowsShownWithStatusColumnOrLeftOut)
{
    struct Case {
        bool showDeleted;
        std::vector<std::u16string> headings;
        Lines lines;
    };
    const Case cases[] = {
        {true, {u"x", u"y", u"Status"}, {{u"a", u"b", u""}, {u"c", u"d", u"Deleted Record"}, {u"e", u"f", u""}}},
        {false, {u"x", u"y"}, {{u"a", u"b"}, {u"e", u"f"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showDeleted);
        RecordHarness h({u"x", u"y"}, {{Row({u"a", u"b"}), Row({u"c", u"d"}, true)}, {Row({u"e", u"f"})}},
                        c.showDeleted);
        EXPECT_EQ(h.core.OnTreeItemClicked(h.table), 1);
        EXPECT_EQ(h.Headings(), c.headings);
        ASSERT_EQ(h.ui.RecordLineCount(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(h.Line(i), c.lines[i]);
        const std::u16string count = Num(static_cast<int>(c.lines.size()));
        // The caption puts a space before the bracket, while the log line at 127 has none.
        EXPECT_EQ(h.ui.m_strCaption, u"T [" + count + u"]");
        ASSERT_EQ(h.ui.m_logLines.size(), 2u);
        EXPECT_EQ(h.ui.m_logLines[0], u"Please wait while T Table is scanning....");
        EXPECT_EQ(h.ui.m_logLines[1], u"T[" + count + u"] records found.");
        EXPECT_FALSE(h.core.IsBusy());
        EXPECT_FALSE(h.ui.m_bProgressVisible);
        EXPECT_TRUE(h.ui.m_bRecordListVisible);

        // Clearing the list removes the lines and every column, the Status column too.
        h.core.ClearRecordList(h.core.CurrentColumnCount() + 1);
        EXPECT_EQ(h.ui.RecordColumnCount(), 0);
        EXPECT_EQ(h.ui.RecordLineCount(), 0u);
    }
}

// Traced: {"", " "} and {"False", ""} are dropped as blank, as is the deleted {"False", "False"},
// and the empty slot has no row; {" ", "v"}, {"false", ""} and {"True", " "} survive, so only the
// exact text "False" counts as blank and lowercase "false" does not.
TEST(RecordView, LinesOfBlankCellsOnlyAreDropped)
{
    RecordHarness h({u"x", u"y"},
                    {{Row({u"", u" "}), Row({u"False", u""}), Row({u" ", u"v"}), Row({u"False", u"False"}, true),
                      Row({u"false", u""}), std::nullopt, Row({u"True", u" "})}},
                    true);
    h.core.OnTreeItemClicked(h.table);
    const Lines expected = {{u" ", u"v", u""}, {u"false", u"", u""}, {u"True", u" ", u""}};
    ASSERT_EQ(h.ui.RecordLineCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(h.Line(i), expected[i]);
    EXPECT_EQ(h.ui.m_logLines.back(), u"T[3] records found.");
}

// A table with 300 columns shows only the first 256, plus Status when deleted rows are shown; the
// deleted second row is blank in every shown cell and has "x" only in column 299.
TEST(RecordView, TableOf300ColumnsShows256)
{
    std::vector<std::u16string> columns;
    std::vector<std::u16string> full, blankButLast;
    for (int i = 0; i < 300; ++i) {
        columns.push_back(u"c" + Num(i));
        full.push_back(u"v" + Num(i));
        blankButLast.push_back(i == 299 ? u"x" : u"");
    }
    for (bool showDeleted : {false, true}) {
        SCOPED_TRACE(showDeleted);
        RecordHarness h(columns, {{Row(full), Row(blankButLast, true)}}, showDeleted);
        h.core.OnTreeItemClicked(h.table);
        // 256 data columns, plus the Status column when it is shown.
        const int shown = showDeleted ? 257 : 256;
        ASSERT_EQ(h.ui.RecordColumnCount(), shown);
        EXPECT_EQ(h.ui.Columns()[255].heading, u"c255");
        EXPECT_EQ(h.ui.RecordGetCell(0, 255), u"v255");
        // The blank rule looks at all 300 cells: a cell beyond the shown ones keeps the line.
        ASSERT_EQ(h.ui.RecordLineCount(), showDeleted ? 2u : 1u);
        if (showDeleted) {
            EXPECT_EQ(h.ui.Columns()[256].heading, u"Status");
            EXPECT_EQ(h.ui.RecordGetCell(0, 256), u"");
            EXPECT_EQ(h.ui.RecordGetCell(1, 256), u"Deleted Record");
            EXPECT_EQ(h.ui.RecordGetCell(1, 255), u"");
        }
        h.core.ClearRecordList(h.core.CurrentColumnCount() + 1);
        EXPECT_EQ(h.ui.RecordColumnCount(), 0);
    }
}

// 5000 rows on one page reach the list in more than one block, and the caption passes through "T
// [4096]" on the way to the total.
TEST(RecordView, ManyRowsArriveInBlocksWithTheCaptionCountingUp)
{
    std::vector<std::optional<FakeRow>> slots;
    for (int i = 0; i < 5000; ++i)
        slots.push_back(Row({Num(i)}));
    RecordHarness h({u"n"}, {slots}, false);
    h.core.OnTreeItemClicked(h.table);
    ASSERT_EQ(h.ui.RecordLineCount(), 5000u);
    EXPECT_EQ(h.ui.RecordGetCell(4999, 0), u"4999");
    EXPECT_EQ(h.ui.RecordGetCell(4096, 0), u"4096");
    EXPECT_GT(h.ui.LineBlocks().size(), 1u);
    // The caption shows the name, then counts up and ends with the total.
    ASSERT_GE(h.ui.captions.size(), 3u);
    EXPECT_EQ(h.ui.captions.front(), u"T");
    EXPECT_EQ(h.ui.captions.back(), u"T [5000]");
    EXPECT_NE(std::find(h.ui.captions.begin(), h.ui.captions.end(), u"T [4096]"), h.ui.captions.end());
    // The progress range ends at 5001, one above the row count, and the final position reaches
    // that upper bound.
    EXPECT_EQ(h.ui.m_nProgressUpper, 5001);
    EXPECT_EQ(h.ui.m_nProgressPos, 5001);
}

// Three pages of one row each; with the stop requested when position 1 is set, two rows are listed
// and the load is reported as stopped, not found.
TEST(RecordView, StopDuringLoadKeepsTheLinesLoadedSoFar)
{
    RecordHarness h({u"n"}, {{Row({u"1"})}, {Row({u"2"})}, {Row({u"3"})}}, false);
    // The position of the second page is set before its rows are read; the walk then ends
    // at the next page.
    h.ui.onProgressPos = [&](int64_t pos) {
        if (pos == 1)
            h.core.OnStop();
    };
    h.core.OnTreeItemClicked(h.table);
    EXPECT_EQ(h.ui.RecordLineCount(), 2u);
    // The caption and the log line tell a stopped load from a whole table.
    EXPECT_EQ(h.ui.m_logLines.back(), u"T[stopped after 2 records].");
    EXPECT_EQ(h.ui.m_strCaption, u"T [stopped after 2 records]");
    EXPECT_FALSE(h.core.IsBusy());

    // Stopped at once (before its first page): nothing listed, and said so; the next click
    // loads the whole table and counts it as before.
    h.ui.onProgressPos = [&](int64_t) { h.core.OnStop(); };
    // With the stop requested at the very first position, no page is read and the load reports 0
    // records.
    h.core.OnTreeItemClicked(h.table);
    EXPECT_EQ(h.ui.m_logLines.back(), u"T[stopped after 0 records].");
    h.ui.onProgressPos = nullptr;
    // With the hook cleared, the stop flag left over from the earlier loads does not carry over,
    // and the whole table of 3 rows loads.
    h.core.OnTreeItemClicked(h.table);
    EXPECT_EQ(h.ui.m_logLines.back(), u"T[3] records found.");
    EXPECT_EQ(h.ui.m_strCaption, u"T [3]");
}

// Clicks on the group roots and on untagged items return 0 and only show the item's text as the
// caption; the list, the log and the running state stay as the earlier table load left them.
TEST(RecordView, ClicksOnRootsAndUntaggedItemsChangeOnlyTheCaption)
{
    RecordHarness h({u"x"}, {{Row({u"a"})}}, false);
    ASSERT_EQ(h.core.OnTreeItemClicked(h.table), 1);
    const size_t logLines = h.ui.m_logLines.size();
    // Set here so each click below can be seen clearing the query text.
    h.ui.SetQueryText(u"old text");
    for (TreeItem item : {h.tables, h.queries, h.relationships, h.indexes}) {
        const std::u16string text = h.ui.TreeGetText(item);
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        // The list is hidden before each click, so the visibility check shows that the click makes
        // it visible again.
        h.ui.ShowRecordList(false);
        EXPECT_EQ(h.core.OnTreeItemClicked(item), 0);
        EXPECT_EQ(h.ui.m_strCaption, text);
        EXPECT_TRUE(h.ui.m_bRecordListVisible);
        EXPECT_EQ(h.ui.m_strQueryText, u"");
        EXPECT_EQ(h.ui.RecordLineCount(), 1u);
        EXPECT_EQ(h.ui.RecordColumnCount(), 1);
        EXPECT_EQ(h.ui.m_logLines.size(), logLines);
        EXPECT_EQ(h.core.IsRunning(), 0);
    }
    // A relationship item has a tag: the list is emptied, lines and columns.
    EXPECT_EQ(h.core.OnTreeItemClicked(h.relation), 0);
    EXPECT_EQ(h.ui.RecordLineCount(), 0u);
    EXPECT_EQ(h.ui.RecordColumnCount(), 0);
    EXPECT_EQ(h.core.IsRunning(), 0);
    // Only the table load at the start of the test started a worker; a relationship click empties
    // the list without starting one.
    EXPECT_EQ(h.ui.m_nWorkersStarted, 1);
}

// While running, a click only shows MSG_STOP_RUNNING_FIRST, though the selection still moves to
// the clicked item; with no reader, a table click returns 0 and leaves the list, caption and log
// as they were.
TEST(RecordView, ClickWithoutReaderOrWhileBusyLoadsNothing)
{
    RecordHarness h({u"x"}, {{Row({u"a"})}}, false);
    h.core.OnTreeItemClicked(h.table);
    const std::vector<std::u16string> log = h.ui.m_logLines;

    h.core.SetRunning(1);
    EXPECT_EQ(h.core.OnTreeItemClicked(h.indexes), 0);
    ASSERT_EQ(h.ui.m_messages.size(), 1u);
    EXPECT_EQ(h.ui.m_messages[0].text, MSG_STOP_RUNNING_FIRST);
    EXPECT_EQ(h.ui.m_selectedItem, h.indexes);
    EXPECT_EQ(h.ui.m_strCaption, u"T [1]");
    h.core.SetRunning(0);

    h.core.SetReader(nullptr);
    h.ui.ShowRecordList(false);
    EXPECT_EQ(h.core.OnTreeItemClicked(h.table), 0);
    EXPECT_EQ(h.ui.m_strCaption, u"T [1]");
    EXPECT_FALSE(h.ui.m_bRecordListVisible);
    EXPECT_EQ(h.ui.RecordLineCount(), 1u);
    EXPECT_EQ(h.ui.RecordColumnCount(), 1);
    EXPECT_EQ(h.ui.m_logLines, log);
    EXPECT_EQ(h.ui.m_nWorkersStarted, 1);
}

// A table tag whose definition page lies past the file's end still returns 1, but it empties the
// list, parses no page and leaves neither the busy state nor the progress bar on.
TEST(RecordView, TablePageOutsideTheFileLoadsNothing)
{
    RecordHarness h({u"x"}, {{Row({u"a"})}}, false);
    h.ui.TreeSetTag(h.table, TreeNodeData{NodeTable, 5000, 0, {}});
    EXPECT_EQ(h.core.OnTreeItemClicked(h.table), 1);
    EXPECT_EQ(h.ui.RecordLineCount(), 0u);
    EXPECT_EQ(h.ui.RecordColumnCount(), 0);
    EXPECT_TRUE(h.reader->parsedPages.empty());
    EXPECT_FALSE(h.core.IsBusy());
    EXPECT_FALSE(h.ui.m_bProgressVisible);
}

// With the fourth option (show deleted records) on, an empty table gets the Status column, a
// caption with no count and "[0]" in the log.
TEST(RecordView, EmptyTableOfARealFile)
{
    CScanSession session(TestDataPath("queryTestV2000.mdb"), ScanSessionOptions{0, 0, false, true});
    CHeadlessUi& ui = session.ui;
    CFrameCore& core = session.core;
    const TreeItem table1 = ui.FindItemByText(u"Table1");
    ASSERT_NE(table1, TREE_ROOT);
    ASSERT_TRUE(ui.TreeGetTag(table1));
    EXPECT_EQ(core.OnTreeItemClicked(table1), 1);
    EXPECT_EQ(ui.RecordLineCount(), 0u);
    EXPECT_EQ(ui.m_strCaption, u"Table1");
    EXPECT_EQ(ui.m_logLines.back(), u"Table1[0] records found.");
    EXPECT_EQ(ui.Columns().back().heading, u"Status");
}

TEST(RecordView, DeletedRowOfARealFile)
{
    CScanSession session;
    CHeadlessUi& ui = session.ui;
    CFrameCore& core = session.core;
    // delTestV2000 "Table" keeps its rows on page 31: slot 0 "z","y", slot 1 a deleted row
    // whose bytes were given back (no row), slot 2 "v","u", which the copy marks deleted.
    const std::string path = CopyWithRowsDeleted("delTestV2000.mdb", 31, {2});
    for (bool showDeleted : {true, false}) {
        session.Run(path, ScanSessionOptions{0, 0, false, showDeleted});
        const TreeItem table = ui.FindItemByText(u"Table");
        ASSERT_NE(table, TREE_ROOT);
        core.OnTreeItemClicked(table);
        size_t marked = 0;
        for (size_t i = 0; i < ui.RecordLineCount(); ++i)
            marked += ui.RecordGetCell(i, ui.RecordColumnCount() - 1) == u"Deleted Record";
        EXPECT_EQ(marked, showDeleted ? 1u : 0u);
        EXPECT_EQ(ui.Columns().back().heading == u"Status", showDeleted);
        EXPECT_EQ(ui.RecordLineCount(), showDeleted ? 2u : 1u);
        // The cell checks run only when the line count is right, so a wrong count cannot read past
        // the last line.
        if (showDeleted && ui.RecordLineCount() == 2) {
            EXPECT_EQ(ui.RecordGetCell(1, 0), u"v");
            EXPECT_EQ(ui.RecordGetCell(1, 1), u"u");
        }
    }
}
