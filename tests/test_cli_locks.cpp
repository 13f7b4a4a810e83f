// pagelens-cli reads under a shared lock: many runs on one file at once, none while a holder
// of the exclusive lock (the viewer) has the file, and the viewer kept out while they read.

#include <gtest/gtest.h>

#include "tests/support/CliRun.h"
#include "reader/ReadOnlyFile.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"

namespace {

std::string Text(const std::string& path)
{
    const auto bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CliLocks, TwentyRecordsRunsReadOneFileAtOnce)
{
    const std::string file = TestDataPath("overflowTestV2000.mdb");
    const CliRun single = RunCli("records " + Quoted(file) + " Table1");
    ASSERT_EQ(single.exitCode, 0) << single.err;

    const CTempFolder outputs("pagelens-cli");
    const std::string& folder = outputs.Path();
    constexpr int kRuns = 20;
    // All runs start before any is waited for; each leaves its output and exit status behind.
    std::string script = "cd '" + folder + "' && for i in $(seq " + std::to_string(kRuns) + "); do ( '" +
                         PAGELENS_CLI + "' records '" + file +
                         "' Table1 > out$i 2> err$i; echo $? > rc$i ) & done; wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    for (int i = 1; i <= kRuns; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(Text(folder + "/rc" + n), "0\n") << "run " << n << ": " << Text(folder + "/err" + n);
        EXPECT_EQ(Text(folder + "/out" + n), single.out) << "run " << n;
    }
}

TEST(CliLocks, SharedHolderLetsTheCommandLineInAndKeepsTheViewerOut)
{
    const std::string file = TestDataPath("queryTestV2000.mdb");
    CReadOnlyFile sharer;
    sharer.SetLock(CReadOnlyFile::Lock::Shared);
    ASSERT_EQ(sharer.Open(file), CReadOnlyFile::OpenResult::Ok);

    const CliRun run = RunCli("tables " + Quoted(file));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.out.empty());

    CReadOnlyFile viewer;  // the viewer's exclusive lock
    EXPECT_EQ(viewer.Open(file), CReadOnlyFile::OpenResult::InUse);
    sharer.Close();
    EXPECT_EQ(viewer.Open(file), CReadOnlyFile::OpenResult::Ok);
}

TEST(CliLocks, ExclusiveHolderKeepsEveryCommandOut)
{
    const std::string file = TestDataPath("queryTestV2000.mdb");
    CReadOnlyFile viewer;
    ASSERT_EQ(viewer.Open(file), CReadOnlyFile::OpenResult::Ok);
    const std::string expected = "pagelens-cli: " + file +
                                 ": locked by another process (it holds an exclusive lock on the file, as the "
                                 "Pagelens viewer does while the file is open in it)\n";
    for (const std::string command : {"info", "tables", "tree", "scan", "records", "sql"}) {
        const std::string item = command == "records" ? " Table1" : command == "sql" ? " SelectQuery" : "";
        const CliRun run = RunCli(command + " " + Quoted(file) + item);
        EXPECT_EQ(run.exitCode, 1) << command;
        EXPECT_EQ(run.err, expected) << command;
        EXPECT_TRUE(run.out.empty()) << command;
    }
}

}  // namespace
