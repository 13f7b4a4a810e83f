// The viewer's save command without its window: when it may run, the question before an
// existing target is replaced, Stop, the closing messages, "Include deleted records" over
// the scan's option, and the default targets of the formats.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "export/SaveCommand.h"
#include "tests/support/ScanSession.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace fs = std::filesystem;

namespace {

// delTestV2000 scanned with "Show Deleted Records"; its one table "Table" has two live rows
// (expected/jackcess-V2000/delTestV2000/Table.csv) and deleted ones. The messages of the scan
// are cleared.
const ScanSessionOptions kShowDeleted{0, 0, false, true};

bool ScanDelTest(CScanSession& scan)
{
    const bool done = scan.Run(TestDataPath("delTestV2000.mdb"), kShowDeleted);
    scan.ui.m_messages.clear();
    return done;
}

}  // namespace

TEST(SaveCommand, EnabledOnlyAfterAScanAndWhileIdle)
{
    CScanSession before;
    EXPECT_FALSE(CanSaveRecoveredData(before.core));
    ScanDelTest(before);
    EXPECT_TRUE(CanSaveRecoveredData(before.core));
    before.core.SetRunning(1);
    EXPECT_FALSE(CanSaveRecoveredData(before.core));
    EXPECT_FALSE(StartSaveRecoveredData(before.core, MakeSaveRequest("/tmp/unused.sqlite", 0, true)));
    EXPECT_EQ(before.MessageTexts(), std::vector<std::u16string>{MSG_STOP_RUNNING_FIRST});
}

TEST(SaveCommand, IncludeDeletedOverridesTheScanForTheSaveOnly)
{
    const CTempFolder folder("pagelens-save");
    for (const bool include : {false, true}) {
        // delTestV2000 with the last of the two live rows of "Table" marked deleted.
        CScanSession scan;
        ASSERT_TRUE(scan.Run(CopyWithRowsDeleted("delTestV2000.mdb", 31, {2}), kShowDeleted));
        scan.ui.m_messages.clear();
        const std::string out = folder / (include ? "with.sqlite" : "without.sqlite");
        ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, include)));
        ASSERT_FALSE(scan.MessageTexts().empty());
        EXPECT_EQ(scan.MessageTexts().back().rfind(u"Recovered data has been saved to " + Utf8ToU16(out), 0), 0u);
        // The table holds its live rows either way; the deleted ones go to a table of their own.
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM \"Table\""), 1);
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM \"Table (deleted rows)\" WHERE pagelens_status = 'Deleted Record'"),
                  include ? 1 : -1);
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM pragma_table_info('Table') WHERE name = 'pagelens_status'"), 0);
        if (!include) {
            EXPECT_EQ(scan.MessageTexts().back(),
                      u"Recovered data has been saved to " + Utf8ToU16(out) + u" (tables: 1, records: 1).");
        }
        // The scan's own option is back for the record list.
        EXPECT_EQ(scan.core.Options().showDeletedRecords, 1);
        EXPECT_FALSE(scan.core.IsBusy());
    }
}

TEST(SaveCommand, ReplacesAnExistingTargetOnlyAfterYes)
{
    const CTempFolder folder("pagelens-save");
    const std::string out = folder / "existing.sqlite";
    std::ofstream(out) << "earlier";
    const std::u16string question = Utf8ToU16(out) + u" already exists. Do you want to replace it?";

    CScanSession scan;
    ScanDelTest(scan);
    scan.ui.m_yesNoAnswer = MsgResult::No;
    const int workers = scan.ui.m_nWorkersStarted;
    EXPECT_FALSE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, false)));
    EXPECT_EQ(scan.MessageTexts(), std::vector<std::u16string>{question});
    EXPECT_EQ(scan.ui.m_nWorkersStarted, workers);
    EXPECT_EQ(fs::file_size(out), 7u);

    scan.ui.m_messages.clear();
    scan.ui.m_yesNoAnswer = MsgResult::Yes;
    EXPECT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, false)));
    ASSERT_EQ(scan.MessageTexts().size(), 2u);
    EXPECT_EQ(scan.MessageTexts()[0], question);
    EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM \"Table\""), 2);
}

TEST(SaveCommand, StopLeavesNoTargetAndSaysSo)
{
    const CTempFolder folder("pagelens-save");
    const std::string out = folder / "stopped.sqlite";
    CScanSession scan;
    ScanDelTest(scan);
    // Stop (answered Yes) as soon as the save has begun.
    scan.ui.m_onLogLine = [&](const std::u16string& line) {
        if (line.rfind(u"Saving recovered data to ", 0) == 0)
            scan.core.OnStop();
    };
    ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, true)));
    ASSERT_FALSE(scan.MessageTexts().empty());
    EXPECT_EQ(scan.MessageTexts().back(), u"Saving recovered data was stopped; " + Utf8ToU16(out) + u" was not written.");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    EXPECT_FALSE(scan.core.IsBusy());
}

TEST(SaveCommand, FailureGivesTheReason)
{
    CScanSession scan;
    ScanDelTest(scan);
    const std::string out = "/nonexistent-folder-of-pagelens/out.sqlite";
    ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, true)));
    ASSERT_FALSE(scan.MessageTexts().empty());
    EXPECT_EQ(scan.MessageTexts().back().rfind(u"Recovered data could not be saved: " + Utf8ToU16(out) + u": ", 0), 0u)
        << U16ToUtf8(scan.MessageTexts().back());
    EXPECT_FALSE(scan.core.IsBusy());
}

// The tree's check boxes choose the tables, queries and relationships; a relationship goes only
// when each of its items is ticked and its tables are saved.
TEST(SaveCommand, SavesWhatTheTreeHasTicked)
{
    const CTempFolder folder("pagelens-save");
    // queryTestV2000: saved queries; indexTestV2000: Table1 to Table3 and two relationships.
    {
        CScanSession scan(TestDataPath("queryTestV2000.mdb"));
        const std::vector<TreeItem> queries = scan.ui.TreeGetChildren(scan.core.QueriesRoot());
        ASSERT_GE(queries.size(), 2u);
        const std::u16string unticked = scan.ui.TreeGetTag(queries[0])->text;
        scan.ui.TreeSetCheck(queries[0], false);
        const std::string out = folder / "queries.sqlite";
        ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, false)));
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM pagelens_queries"), static_cast<long long>(queries.size() - 1));
        EXPECT_EQ(QueryNumber(out, ("SELECT count(*) FROM pagelens_queries WHERE name = " +
                                    CSqliteFile::Literal(U16ToUtf8(unticked))).c_str()),
                  0);
    }
    {
        CScanSession scan(TestDataPath("indexTestV2000.mdb"));
        const std::vector<TreeItem> relationships = scan.ui.TreeGetChildren(scan.core.RelationshipsRoot());
        ASSERT_EQ(relationships.size(), 2u);
        scan.ui.TreeSetCheck(relationships[0], false);  // Table3Table1
        scan.ui.TreeSetCheck(scan.FindTable(u"Table2"), false);
        const std::string out = folder / "tables.sqlite";
        ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, false)));
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM sqlite_schema WHERE name IN ('Table1', 'Table3')"), 2);
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM sqlite_schema WHERE name = 'Table2'"), 0);
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM pagelens_relationships"), 0);
        const std::vector<std::u16string> log = scan.ui.LogLines();
        EXPECT_NE(std::find(log.begin(), log.end(), u"Relationship Table2Table1 is not saved: its table Table2 is not saved."),
                  log.end());
        EXPECT_EQ(scan.MessageTexts().back(),
                  u"Recovered data has been saved to " + Utf8ToU16(out) + u" (tables: 2, records: " +
                      DecimalText(static_cast<long long>(QueryNumber(out, "SELECT (SELECT count(*) FROM Table1) + (SELECT count(*) FROM Table3)"))) +
                      u").");
    }
}

TEST(SaveCommand, DefaultTargets)
{
    // Table: database path, format index, default target.
    const struct {
        const char* database;
        size_t format;
        const char* target;
    } cases[] = {
        {"/data/shop.mdb", 0, "/data/shop.sqlite"},   {"/data/shop.accdb", 1, "/data/shop.sql"},
        {"/data/shop.mdb", 2, "/data/shop.sql"},      {"/data/shop.mdb", 3, "/data/shop-csv"},
        {"/data/shop.mdb", 4, "/data/shop-tsv"},      {"/data.d/shop", 0, "/data.d/shop.sqlite"},
        {"/data/.hidden", 0, "/data/.hidden.sqlite"}, {"/data/shop.mdb", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultSavePath(c.database, c.format), c.target) << c.database << " " << c.format;
}
