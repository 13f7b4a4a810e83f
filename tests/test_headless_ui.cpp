/*
 * Tests of CHeadlessUi's tree, message boxes, scan-options dialog, workers and record grid, driven
 * as a caller would and checked through its getters and DumpTree. Tree items come back as TreeItem
 * handles, with TREE_ROOT as the parent of top-level items.
 */
#include <gtest/gtest.h>

#include "catalog/HeadlessUi.h"

TEST(HeadlessUi, InsertsFirstChildrenAndDumpsTopDown)
{
    CHeadlessUi ui;
    const TreeItem tables = ui.TreeInsertFirst(TREE_ROOT, u"Tables");
    ui.TreeInsertFirst(tables, u"A");
    const TreeItem b = ui.TreeInsertFirst(tables, u"B");
    ui.TreeInsertFirst(b, u"INDEXES");
    const TreeItem rel = ui.TreeInsertFirst(TREE_ROOT, u"RELATIONSHIPS");
    // The expected dump below shows this item without its trailing space and line end.
    ui.TreeInsertFirst(rel, u"A.x -> B.y \n");

    // Each TreeInsertFirst puts the new item before its siblings, so B precedes A and
    // RELATIONSHIPS precedes Tables; each level indents by two spaces.
    EXPECT_EQ(DumpTree(ui), u"RELATIONSHIPS\n  A.x -> B.y\nTables\n  B\n    INDEXES\n  A\n");
    EXPECT_EQ(ui.TreeGetParent(b), tables);
    EXPECT_EQ(ui.TreeGetParent(tables), TREE_ROOT);
    EXPECT_EQ(ui.FindItemByText(u"INDEXES"), ui.TreeGetChildren(b).front());
    // A text that matches no item gives TREE_ROOT, so a lookup's result is compared against the
    // root.
    EXPECT_EQ(ui.FindItemByText(u"missing"), TREE_ROOT);

    ui.TreeSetTag(b, TreeNodeData{NodeTable, 7, 0, {}});
    ASSERT_TRUE(ui.TreeGetTag(b));
    EXPECT_EQ(ui.TreeGetTag(b)->id, 7);
    ui.TreeClearTag(b);
    EXPECT_FALSE(ui.TreeGetTag(b));

    ui.TreeDeleteAll();
    EXPECT_TRUE(ui.TreeGetChildren(TREE_ROOT).empty());
    EXPECT_EQ(DumpTree(ui), u"");
}

TEST(HeadlessUi, RecordsMessagesAndAnswersQuestions)
{
    CHeadlessUi ui;
    EXPECT_EQ(ui.MessageBox(u"q", MsgButtons::YesNo, MsgIcon::Information), MsgResult::Yes);
    ui.m_yesNoAnswer = MsgResult::No;
    EXPECT_EQ(ui.MessageBox(u"q2", MsgButtons::YesNo, MsgIcon::Question), MsgResult::No);
    EXPECT_EQ(ui.MessageBox(u"i", MsgButtons::Ok, MsgIcon::Information), MsgResult::Ok);
    ASSERT_EQ(ui.m_messages.size(), 3u);
    EXPECT_EQ(ui.m_messages[2].text, u"i");

    EXPECT_FALSE(ui.RunScanOptionsDialog());  // no callback: cancelled
    ui.m_scanOptionsDialog = [] { return true; };
    EXPECT_TRUE(ui.RunScanOptionsDialog());

    int ran = 0;
    ui.StartWorker([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    // With m_bDeferWorkers set, StartWorker only queues the callback until RunPendingWorkers.
    ui.m_bDeferWorkers = true;
    ui.StartWorker([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    ui.RunPendingWorkers();
    EXPECT_EQ(ran, 2);
}

TEST(HeadlessUi, GridShowsCellsOfExistingColumnsOnly)
{
    CHeadlessUi ui;
    ui.RecordInsertColumn(0, u"a", 200);
    CRecordLines lines;
    lines.BeginLine();
    lines.AppendCell(u"1");
    lines.AppendCell(u"2");
    ui.RecordAppendLines(std::move(lines));
    EXPECT_EQ(ui.RecordLineCount(), 1u);
    EXPECT_EQ(ui.RecordGetCell(0, 0), u"1");
    // The line holds two cells but only one column exists, so cell 1 reads empty; once column b is
    // inserted the kept "2" shows.
    EXPECT_EQ(ui.RecordGetCell(0, 1), u"");
    ui.RecordInsertColumn(1, u"b", 200);
    EXPECT_EQ(ui.RecordGetCell(0, 1), u"2");
}
