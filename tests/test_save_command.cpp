// The viewer's save command without its window: when it may run, the question before an
// existing target is replaced, Stop, the closing messages, "Include deleted records" over
// the scan's option, and the default targets of the formats.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "FrameCore.h"
#include "HeadlessUi.h"
#include "SaveCommand.h"
#include "TestData.h"
#include "TextUtil.h"

namespace fs = std::filesystem;

namespace {

std::string TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "pagelens-save-XXXXXX").string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    return pattern;
}

long long QueryNumber(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// delTestV2000 scanned with "Show Deleted Records"; its one table "Table" has two live rows
// (expected/jackcess-V2000/delTestV2000/Table.csv) and deleted ones.
struct Scanned {
    CHeadlessUi ui;
    CFrameCore core{ui};
    explicit Scanned(bool scan = true)
    {
        const std::string path = TestDataPath("delTestV2000.mdb");
        ui.m_scanOptionsDialog = [this, path] {
            return core.AcceptScanOptions(path, 0, 0, false, true) == CFrameCore::AcceptResult::Accepted;
        };
        if (scan)
            core.OnOpen();
        ui.m_messages.clear();
    }
    std::vector<std::u16string> Messages() const
    {
        std::vector<std::u16string> texts;
        for (const auto& m : ui.m_messages)
            texts.push_back(m.text);
        return texts;
    }
};

}  // namespace

TEST(SaveCommand, EnabledOnlyAfterAScanAndWhileIdle)
{
    Scanned before(false);
    EXPECT_FALSE(CanSaveRecoveredData(before.core));
    before.core.OnOpen();
    before.ui.m_messages.clear();
    EXPECT_TRUE(CanSaveRecoveredData(before.core));
    before.core.SetRunning(1);
    EXPECT_FALSE(CanSaveRecoveredData(before.core));
    EXPECT_FALSE(StartSaveRecoveredData(before.core, MakeSaveRequest("/tmp/unused.sqlite", 0, true)));
    EXPECT_EQ(before.Messages(), std::vector<std::u16string>{MSG_STOP_RUNNING_FIRST});
}

TEST(SaveCommand, IncludeDeletedOverridesTheScanForTheSaveOnly)
{
    const std::string folder = TempFolder();
    for (const bool include : {false, true}) {
        Scanned scan;
        const std::string out = folder + (include ? "/with.sqlite" : "/without.sqlite");
        ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, include)));
        ASSERT_FALSE(scan.Messages().empty());
        EXPECT_EQ(scan.Messages().back().rfind(u"Recovered data has been saved to " + Utf8ToU16(out), 0), 0u);
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM \"Table\" WHERE pagelens_status IS NULL"), include ? 2 : -1);
        EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM pragma_table_info('Table') WHERE name = 'pagelens_status'"),
                  include ? 1 : 0);
        if (!include) {
            EXPECT_EQ(scan.Messages().back(),
                      u"Recovered data has been saved to " + Utf8ToU16(out) + u" (tables: 1, records: 2).");
        }
        // The scan's own option is back for the record list.
        EXPECT_EQ(scan.core.Options().showDeletedRecords, 1);
        EXPECT_FALSE(scan.core.IsBusy());
    }
    fs::remove_all(folder);
}

TEST(SaveCommand, ReplacesAnExistingTargetOnlyAfterYes)
{
    const std::string folder = TempFolder();
    const std::string out = folder + "/existing.sqlite";
    std::ofstream(out) << "earlier";
    const std::u16string question = Utf8ToU16(out) + u" already exists. Do you want to replace it?";

    Scanned scan;
    scan.ui.m_yesNoAnswer = MsgResult::No;
    const int workers = scan.ui.m_nWorkersStarted;
    EXPECT_FALSE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, false)));
    EXPECT_EQ(scan.Messages(), std::vector<std::u16string>{question});
    EXPECT_EQ(scan.ui.m_nWorkersStarted, workers);
    EXPECT_EQ(fs::file_size(out), 7u);

    scan.ui.m_messages.clear();
    scan.ui.m_yesNoAnswer = MsgResult::Yes;
    EXPECT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, false)));
    ASSERT_EQ(scan.Messages().size(), 2u);
    EXPECT_EQ(scan.Messages()[0], question);
    EXPECT_EQ(QueryNumber(out, "SELECT count(*) FROM \"Table\""), 2);
    fs::remove_all(folder);
}

TEST(SaveCommand, StopLeavesNoTargetAndSaysSo)
{
    const std::string folder = TempFolder();
    const std::string out = folder + "/stopped.sqlite";
    Scanned scan;
    // Stop (answered Yes) as soon as the save has begun.
    scan.ui.m_onLogLine = [&](const std::u16string& line) {
        if (line.rfind(u"Saving recovered data to ", 0) == 0)
            scan.core.OnStop();
    };
    ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, true)));
    ASSERT_FALSE(scan.Messages().empty());
    EXPECT_EQ(scan.Messages().back(), u"Saving recovered data was stopped; " + Utf8ToU16(out) + u" was not written.");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(scan.core.IsBusy());
    fs::remove_all(folder);
}

TEST(SaveCommand, FailureGivesTheReason)
{
    Scanned scan;
    const std::string out = "/nonexistent-folder-of-pagelens/out.sqlite";
    ASSERT_TRUE(StartSaveRecoveredData(scan.core, MakeSaveRequest(out, 0, true)));
    ASSERT_FALSE(scan.Messages().empty());
    EXPECT_EQ(scan.Messages().back().rfind(u"Recovered data could not be saved: " + Utf8ToU16(out) + u": ", 0), 0u)
        << U16ToUtf8(scan.Messages().back());
    EXPECT_FALSE(scan.core.IsBusy());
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
        {"/data/.hidden", 0, "/data/.hidden.sqlite"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultSavePath(c.database, c.format), c.target) << c.database << " " << c.format;
}
