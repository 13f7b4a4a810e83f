// The scan run: the Open and Stop commands, the scan options dialog's OK steps, the scan
// worker's log lines and the closing of the application.

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "reader/SelectReader.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

// The answers the scan options dialog gives: mode index 0 logs Standard Mode and 1 logs Advanced
// Mode; `{path}` alone leaves every other field at these defaults.
struct Choice {
    std::string path;
    int modeIndex = 0;
    int versionChoice = 0;
    bool systemTables = false;
    bool showDeleted = true;
};

// Pairs a headless UI with a frame core driving it; `accepts` holds one result for each time the
// fake dialog called AcceptScanOptions, so tests can count dialog OKs.
struct ScanHarness {
    CHeadlessUi ui;
    // Declared after `ui` so that `ui` is already constructed when the core is built over it.
    CFrameCore core{ui};
    std::vector<CFrameCore::AcceptResult> accepts;

    // The dialog answers with `choice`, as a user pressing OK once would.
    void Choose(const Choice& choice)
    {
        // Each time the fake dialog is shown it passes the copied choice to AcceptScanOptions,
        // records the result, and reports OK only for Accepted, so a refused path ends the dialog
        // as a cancel would.
        ui.m_scanOptionsDialog = [this, choice] {
            accepts.push_back(core.AcceptScanOptions(choice.path, choice.modeIndex, choice.versionChoice,
                                                     choice.systemTables, choice.showDeleted)
                                  .result);
            return accepts.back() == CFrameCore::AcceptResult::Accepted;
        };
    }
    // The tests read the finished log right after this returns, so unless `m_bDeferWorkers` is set
    // the scan worker has completed inside OnOpen.
    void Run(const Choice& choice)
    {
        Choose(choice);
        core.OnOpen();
    }
    // Message texts in the order shown, without their buttons or icons.
    std::vector<std::u16string> MessageTexts() const
    {
        std::vector<std::u16string> out;
        for (const auto& m : ui.m_messages)
            out.push_back(m.text);
        return out;
    }
    // Position of the first log line equal to `line`, or -1 when it was never logged.
    ptrdiff_t LogIndex(const std::u16string& line) const
    {
        const auto it = std::find(ui.m_logLines.begin(), ui.m_logLines.end(), line);
        return it == ui.m_logLines.end() ? -1 : it - ui.m_logLines.begin();
    }
};

// The two listing lines whose order every run must keep, queries first.
const std::u16string kQueriesLine = u"Listing Queries...";
const std::u16string kRelationshipsLine = u"Listing relationships...";

// The last three lines of every run, stopped or not.
void ExpectRunEnding(const ScanHarness& h)
{
    const auto& log = h.ui.m_logLines;
    // An ASSERT failure here returns from this helper only; the calling test goes on.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.back(), MSG_SCAN_COMPLETED);
    const ptrdiff_t queries = h.LogIndex(kQueriesLine);
    const ptrdiff_t relationships = h.LogIndex(kRelationshipsLine);
    EXPECT_GE(queries, 0);
    // Together with the check above, this means both listing lines exist and relationships come
    // after queries.
    EXPECT_GT(relationships, queries);
    ASSERT_FALSE(h.ui.m_messages.empty());
    EXPECT_EQ(h.ui.m_messages.back().text, MSG_SCAN_COMPLETED);
    // The closing message offers only OK, unlike the Yes/No stop question.
    EXPECT_EQ(h.ui.m_messages.back().buttons, MsgButtons::Ok);
    EXPECT_FALSE(h.core.IsBusy());
    EXPECT_FALSE(h.ui.m_bProgressVisible);
}

}  // namespace

TEST(ScanDriver, LogLinesOfARunInEachMode)
{
    struct Case {
        const char* file;
        Choice choice;
        std::vector<std::u16string> optionLines;
    };
    // System tables and deleted records each add a line after the version line, in that order; the
    // third case picks version choice 2 for queryTestV2000 and still logs "Access(2000-2010)".
    const Case cases[] = {
        {"queryTestV2000.mdb", {"", 0, 0, false, false},
         {u"Standard Mode selected to scan the corrupt file.", u"File version \"Access(2000-2010)\" is selected."}},
        {"testV1997.mdb", {"", 1, 0, true, true},
         {u"Advanced Mode selected to scan the corrupt file.", u"File version \"Access 97\" is selected.",
          u"User has selected \"Show system Tables\" option.", u"User has selected \"Deleted records\" option."}},
        {"queryTestV2000.mdb", {"", 0, 2, false, true},
         {u"Standard Mode selected to scan the corrupt file.", u"File version \"Access(2000-2010)\" is selected.",
          u"User has selected \"Deleted records\" option."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScanHarness h;
        // The cases are const, so a copy takes the real path of each file.
        Choice choice = c.choice;
        choice.path = TestDataPath(c.file);
        h.Run(choice);
        ASSERT_EQ(h.accepts.size(), 1u);
        const auto& log = h.ui.m_logLines;
        // Room for the path line, the option lines and at least three more, so the index after the
        // option lines exists.
        ASSERT_GT(log.size(), c.optionLines.size() + 3);
        EXPECT_EQ(log[0], Utf8ToU16(choice.path) + u" File is selected for recovery....");
        for (size_t i = 0; i < c.optionLines.size(); ++i)
            EXPECT_EQ(log[1 + i], c.optionLines[i]);
        // The listing steps follow at once with lines of their own.
        EXPECT_EQ(log[1 + c.optionLines.size()].rfind(u"User has selected", 0), std::u16string::npos);
        ExpectRunEnding(h);
        // Only the completion message appears: a clean run asks nothing and warns of nothing.
        EXPECT_EQ(h.ui.m_messages.size(), 1u);
        EXPECT_EQ(h.ui.m_strCaption, Utf8ToU16(choice.path));
        EXPECT_EQ(h.ui.m_nProgressPos, 100);
        EXPECT_FALSE(h.ui.m_bRecordListVisible);
        // The "Tables" root is the bottom top-level item, expanded.
        const auto top = h.ui.TreeGetChildren(TREE_ROOT);
        ASSERT_FALSE(top.empty());
        EXPECT_EQ(top.back(), h.core.TablesRoot());
        EXPECT_EQ(h.ui.TreeGetText(top.back()), u"Tables");
        EXPECT_TRUE(h.ui.FindItem(top.back())->expanded);
        EXPECT_FALSE(h.ui.TreeGetChildren(h.core.TablesRoot()).empty());
    }
}

TEST(ScanDriver, StoppedRunStillEndsWithItsLastLines)
{
    for (MsgResult answer : {MsgResult::Yes, MsgResult::No}) {
        ScanHarness h;
        h.ui.m_yesNoAnswer = answer;
        // Presses Stop while the mode line is logged, which is before any listing step; OnStop
        // then asks MSG_CONFIRM_STOP with Yes/No.
        h.ui.m_onLogLine = [&](const std::u16string& line) {
            if (line == u"Standard Mode selected to scan the corrupt file.")
                h.core.OnStop();
        };
        h.Run({TestDataPath("queryTestV2000.mdb")});
        // At least the stop question and the completion message.
        ASSERT_GE(h.ui.m_messages.size(), 2u);
        EXPECT_EQ(h.ui.m_messages[0].text, MSG_CONFIRM_STOP);
        EXPECT_EQ(h.ui.m_messages[0].buttons, MsgButtons::YesNo);
        ExpectRunEnding(h);
        // Only a Yes answer sets the stop request; with No the run lists everything.
        EXPECT_EQ(h.core.IsStopRequested(), answer == MsgResult::Yes);
        // Stopped before the first listing step: the tree keeps its "Tables" root only.
        EXPECT_EQ(h.ui.TreeGetChildren(h.core.TablesRoot()).empty(), answer == MsgResult::Yes);
    }
}

TEST(ScanDriver, StopWhileIdleDoesNothing)
{
    ScanHarness h;
    // Nothing is running, so Stop asks nothing and sets no flag.
    h.core.OnStop();
    EXPECT_TRUE(h.ui.m_messages.empty());
    EXPECT_FALSE(h.core.IsStopRequested());
}

TEST(ScanDriver, OpenWhileBusyIsRefused)
{
    ScanHarness h;
    // The worker is queued instead of run, so the core stays busy until RunPendingWorkers.
    h.ui.m_bDeferWorkers = true;
    h.Run({TestDataPath("queryTestV2000.mdb")});
    ASSERT_EQ(h.ui.PendingWorkerCount(), 1u);
    EXPECT_TRUE(h.core.IsBusy());
    const auto log = h.ui.m_logLines;

    // Refused with MSG_STOP_RUNNING_FIRST; no dialog and no log line.
    h.core.OnOpen();
    // Stop clears the running flag, but the worker has not returned yet.
    h.core.OnStop();
    EXPECT_EQ(h.core.IsRunning(), 0);
    h.core.OnOpen();
    // Only the first Run showed the dialog; both later OnOpen calls were refused because the core
    // stays busy until the worker returns.
    EXPECT_EQ(h.ui.m_nScanDialogsShown, 1);
    EXPECT_EQ(h.MessageTexts(), (std::vector<std::u16string>{MSG_STOP_RUNNING_FIRST, MSG_CONFIRM_STOP,
                                                               MSG_STOP_RUNNING_FIRST}));
    // Refused commands add nothing to the log.
    EXPECT_EQ(h.ui.m_logLines, log);

    // Running the queued worker finishes the scan and frees the core.
    h.ui.RunPendingWorkers();
    EXPECT_FALSE(h.core.IsBusy());
    EXPECT_EQ(h.ui.m_logLines.back(), MSG_SCAN_COMPLETED);
}

TEST(ScanDriver, CancelledDialogLeavesThePreviousRun)
{
    ScanHarness h;
    h.Run({TestDataPath("queryTestV2000.mdb")});
    const auto log = h.ui.m_logLines;
    const std::u16string tree = DumpTree(h.ui);
    // The dialog now cancels; OnOpen answers with MSG_SELECT_CORRUPT_FILE and must leave the
    // previous log and tree as they were.
    h.ui.m_scanOptionsDialog = [] { return false; };
    h.core.OnOpen();
    EXPECT_EQ(h.ui.m_messages.back().text, MSG_SELECT_CORRUPT_FILE);
    EXPECT_EQ(h.ui.m_logLines, log);
    EXPECT_EQ(DumpTree(h.ui), tree);
    EXPECT_FALSE(h.core.IsBusy());
}

TEST(ScanDriver, SecondRunStartsWithAFreshLogAndTree)
{
    ScanHarness h;
    h.Run({TestDataPath("queryTestV2000.mdb")});
    h.Run({TestDataPath("testV1997.mdb")});
    ASSERT_EQ(h.accepts.size(), 2u);
    EXPECT_EQ(h.ui.m_logLines.front(),
              Utf8ToU16(TestDataPath("testV1997.mdb")) + u" File is selected for recovery....");
    // One completion line proves the first run's log was cleared.
    EXPECT_EQ(std::count(h.ui.m_logLines.begin(), h.ui.m_logLines.end(), MSG_SCAN_COMPLETED), 1);
    // Only the "Tables" root is left at the top level.
    EXPECT_EQ(h.ui.TreeGetChildren(TREE_ROOT).size(), 1u);  // testV1997 has no queries or relationships
    EXPECT_EQ(h.core.Options().fileVersion, 3);
    // The same file again: the reader's own hold on it does not count as another process's.
    h.Run({TestDataPath("testV1997.mdb")});
    EXPECT_EQ(h.accepts.back(), CFrameCore::AcceptResult::Accepted);
}

TEST(ScanDriver, DialogRefusesPathsAndFilesItCannotUse)
{
    ScanHarness h;
    h.Run({TestDataPath("queryTestV2000.mdb")});
    // Kept to show that a refused file leaves the current reader in place.
    MdbParent* const previous = h.core.Reader();

    EXPECT_EQ(h.core.AcceptScanOptions("", 0, 0, false, true), CFrameCore::AcceptResult::InvalidPath);
    EXPECT_EQ(h.core.AcceptScanOptions("/no/such/file.mdb", 0, 0, false, true),
              CFrameCore::AcceptResult::InvalidPath);
    EXPECT_EQ(h.ui.m_messages.back().text, MSG_INVALID_PATH);

    // A copy of testV1997 held open by a second reader, so the core's own open finds it in use.
    const std::string held = WriteTempFile(ReadWholeFile(TestDataPath("testV1997.mdb")));
    CReadOnlyFile other;
    ASSERT_EQ(other.Open(held), CReadOnlyFile::OpenResult::Ok);
    EXPECT_EQ(h.core.AcceptScanOptions(held, 1, 0, false, true), CFrameCore::AcceptResult::FileInUse);
    EXPECT_EQ(h.ui.m_messages.back().text, MSG_FILE_IN_USE);
    EXPECT_EQ(h.core.Options().filePath, held);  // path and mode are taken before the open
    // Mode index 1 is stored as mode 2.
    EXPECT_EQ(h.core.Options().mode, 2);
    EXPECT_EQ(h.core.Reader(), previous);
    // Released before the later cases, which use other files.
    other.Close();

    // A version byte that is none of the known ones fails detection; the reader is gone, and
    // choosing the version by hand then succeeds.
    auto bytes = ReadWholeFile(TestDataPath("queryTestV2000.mdb"));
    bytes[20] = 7;
    const std::string odd = WriteTempFile(bytes);
    EXPECT_EQ(h.core.AcceptScanOptions(odd, 0, 0, false, true), CFrameCore::AcceptResult::DetectionFailed);
    EXPECT_EQ(h.ui.m_messages.back().text, MSG_AUTO_DETECT_FAILED);
    // Unlike FileInUse, failed detection drops the previous reader.
    EXPECT_EQ(h.core.Reader(), nullptr);
    // Version choice 2 with system tables on and deleted records off; the options keep these as 1
    // and 0.
    EXPECT_EQ(h.core.AcceptScanOptions(odd, 0, 2, true, false), CFrameCore::AcceptResult::Accepted);
    ASSERT_NE(h.core.Reader(), nullptr);
    EXPECT_EQ(h.core.Options().fileVersion, 4);
    EXPECT_EQ(h.core.Options().showSystemTables, 1);
    EXPECT_EQ(h.core.Options().showDeletedRecords, 0);
}

TEST(ScanDriver, CloseAsksAndEndsWithExitCode16)
{
    ScanHarness h;
    h.Run({TestDataPath("queryTestV2000.mdb")});
    const size_t logLines = h.ui.m_logLines.size();

    // A running scan refuses Close with MSG_STOP_BEFORE_CLOSE; the flag is cleared before asking
    // again.
    h.core.SetRunning(1);
    EXPECT_FALSE(h.core.OnClose());
    EXPECT_EQ(h.ui.m_messages.back().text, MSG_STOP_BEFORE_CLOSE);
    h.core.SetRunning(0);

    // Answering No to MSG_CONFIRM_CLOSE keeps everything: no log line, the reader, and no exit
    // code.
    h.ui.m_yesNoAnswer = MsgResult::No;
    EXPECT_FALSE(h.core.OnClose());
    EXPECT_EQ(h.ui.m_messages.back().text, MSG_CONFIRM_CLOSE);
    EXPECT_EQ(h.ui.m_messages.back().icon, MsgIcon::Question);
    EXPECT_EQ(h.ui.m_logLines.size(), logLines);
    EXPECT_NE(h.core.Reader(), nullptr);
    EXPECT_FALSE(h.ui.m_exitCode);

    // Answering Yes opens one help page, logs the closing line, sets exit code 16 and releases the
    // reader.
    h.ui.m_yesNoAnswer = MsgResult::Yes;
    EXPECT_TRUE(h.core.OnClose());
    EXPECT_EQ(h.ui.m_nHelpPagesOpened, 1);
    EXPECT_EQ(h.ui.m_logLines.back(), MSG_APPLICATION_CLOSED);
    EXPECT_EQ(h.ui.m_exitCode, 16);
    EXPECT_EQ(h.core.Reader(), nullptr);
    // After Close the first top-level tree item has no tag.
    EXPECT_FALSE(h.ui.TreeGetTag(h.ui.TreeGetChildren(TREE_ROOT).front()));
}

TEST(ScanDriver, UnreadableCatalogPointsToAdvancedMode)
{
    // queryTestV2000 with its catalog's definition page (page 2) zeroed.
    std::vector<unsigned char> bytes = ReadWholeFile(TestDataPath("queryTestV2000.mdb"));
    // The file must reach past the third 4096-byte page so that the whole of page 2 can be zeroed.
    ASSERT_GT(bytes.size(), 3u * 4096);
    // Zeroes bytes 8192 up to 12288, that is page 2 only.
    std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, 0);
    const std::string damaged = WriteTempFile(bytes);
    for (const int modeIndex : {0, 1}) {
        SCOPED_TRACE(modeIndex);
        ScanHarness h;
        h.Run({damaged, modeIndex, 0, false, false});
        const std::vector<std::u16string> messages = h.MessageTexts();
        if (modeIndex == 0) {
            // The message names how many table definitions Advanced Mode lists.
            const size_t definitions = h.core.Result().scannedDefinitions;
            EXPECT_GT(definitions, 0u);
            const std::u16string deadEnd = CatalogUnreadableMessage(definitions);
            // The completion message comes first, then the dead-end message naming the
            // definitions.
            EXPECT_EQ(messages, (std::vector<std::u16string>{MSG_SCAN_COMPLETED, deadEnd}));
            const ptrdiff_t line = h.LogIndex(deadEnd);
            // Logged during the scan, after the first line and before queries are listed.
            EXPECT_GT(line, 0);
            EXPECT_LT(line, h.LogIndex(kQueriesLine));
        } else {
            // Advanced Mode lists tables from the damaged file without the dead-end message.
            EXPECT_EQ(messages, (std::vector<std::u16string>{MSG_SCAN_COMPLETED}));
            EXPECT_FALSE(h.ui.TreeGetChildren(h.core.TablesRoot()).empty());
        }
    }
    // A file without user tables has a readable catalog: no such message.
    ScanHarness empty;
    empty.Run({TestDataPath("V2000-empty.mdb"), 0, 0, false, false});
    EXPECT_EQ(empty.MessageTexts(), (std::vector<std::u16string>{MSG_SCAN_COMPLETED}));
}

TEST(ScanDriver, ChosenVersionAgainstTheHeaderIsWarned)
{
    struct Case {
        const char* file;
        int versionChoice;
        std::u16string warning;  // empty: none
    };
    // A chosen version that differs from the header warns in either direction; a matching choice
    // or auto-detection does not.
    const Case cases[] = {
        {"testV1997.mdb", VERSION_ACCESS_2000,
         u"Warning: the file header says \"Access 97\"; the file is read as \"Access(2000-2010)\" as chosen."},
        {"queryTestV2000.mdb", VERSION_ACCESS_97,
         u"Warning: the file header says \"Access(2000-2010)\"; the file is read as \"Access 97\" as chosen."},
        {"queryTestV2000.mdb", VERSION_ACCESS_2000, u""},
        {"testV1997.mdb", VERSION_AUTO_DETECT, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScanHarness h;
        // Advanced Mode with both options off, so the log is path, mode and version lines, and
        // index 3 is where a warning would stand.
        h.Run({TestDataPath(c.file), 1, c.versionChoice, false, false});
        ASSERT_GE(h.ui.m_logLines.size(), 3u);
        // The warning follows the version line at once.
        if (c.warning.empty())
            EXPECT_EQ(h.ui.m_logLines[3].rfind(u"Warning", 0), std::u16string::npos);
        else
            EXPECT_EQ(h.ui.m_logLines[3], c.warning);
    }
}
