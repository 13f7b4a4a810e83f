// A save never leaves a partial OUT and never touches the opened file: stop, an unwritable
// target, a full disk (a file-size limit), OUT naming the opened file, an existing OUT with
// and without --force; and the CSV folder's file names.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/support/CsvText.h"
#include "export/DelimitedWriter.h"
#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "export/RecoveredDataExport.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace fs = std::filesystem;

namespace {

// The names in a folder.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A user interface whose progress hook can stop the save, as the Stop command does.
class CStoppingUi : public CHeadlessUi {
public:
    CFrameCore* core = nullptr;
    int64_t stopAtPos = -1;
    void ProgressSetPos(int64_t pos) override
    {
        CHeadlessUi::ProgressSetPos(pos);
        if (core != nullptr && stopAtPos >= 0 && pos >= stopAtPos)
            core->OnStop();  // answered Yes
    }
};

// The scan of a file with deleted records shown, its user interface ready to stop the save.
struct CStoppableScan : CScanSessionOn<CStoppingUi> {
    explicit CStoppableScan(const std::string& path) : CScanSessionOn(path, ScanSessionOptions{0, 0, false, true})
    {
        ui.core = &core;
    }
};

const ExportFormat kFormats[] = {ExportFormat::Sqlite, ExportFormat::SqlScript, ExportFormat::Csv, ExportFormat::Tsv};

TEST(ExportTarget, StopLeavesNoOutAndKeepsThePreviousOne)
{
    for (ExportFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        const CTempFolder folder("pagelens-target");
        const std::string out = folder / "out";
        WriteText(out, "previous");
        CStoppableScan scan(TestDataPath("test2V2000.mdb"));
        scan.ui.stopAtPos = 0;  // at the first table's first page
        EXPECT_EQ(scan.Save(out, format, true), ExportResult::Stopped);
        EXPECT_EQ(ReadFileText(out), "previous");
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"out"}) << "no temporary left";
        EXPECT_EQ(scan.core.IsRunning(), 0);
    }
}

TEST(ExportTarget, UnwritableTargetFailsWithItsReason)
{
    const CTempFolder folder("pagelens-target");
    WriteText(folder / "file", "x");
    CStoppableScan scan(TestDataPath("testV1997.mdb"));
    // A folder that is a file: nothing can be made inside it.
    EXPECT_EQ(scan.Save(folder / "file/out.sqlite", ExportFormat::Sqlite), ExportResult::Failed);
    EXPECT_NE(scan.error.find("file/out.sqlite"), std::string::npos) << scan.error;
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"file"});
}

TEST(ExportTarget, FullDiskLeavesNoPartialOut)
{
    // A file-size limit of 16 KiB in a child process: the save of test2 cannot complete in any
    // format, since its OLE object alone is 22970 bytes (twice that as hexadecimal text).
    const std::string database = TestDataPath("test2V2000.mdb");  // copied before the limit
    for (ExportFormat format : kFormats) {
        SCOPED_TRACE(static_cast<int>(format));
        const CTempFolder folder("pagelens-target");
        const std::string out = folder / "out";
        WriteText(out, "previous");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{16 * 1024, 16 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            CStoppableScan scan(database);
            if (scan.core.m_tableList.empty())
                ::_exit(12);
            const ExportResult result = scan.Save(out, format, true);
            ::_exit(result == ExportResult::Failed ? 0 : result == ExportResult::Done ? 10 : 11);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed";
        EXPECT_EQ(ReadFileText(out), "previous");
        EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"out"}) << "no temporary left";
    }
}

TEST(ExportTarget, OutIsNeverTheOpenedFile)
{
    const CTempFolder folder("pagelens-target");
    const std::string database = folder / "db.mdb";
    fs::copy_file(TestDataPath("testV1997.mdb"), database);
    const std::string before = ReadFileText(database);
    fs::create_symlink(database, folder / "link.sqlite");
    CStoppableScan scan(database);
    for (const std::string& out : {database, folder.Path() + "/../" + fs::path(folder.Path()).filename().string() + "/db.mdb",
                                   folder / "link.sqlite"}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(scan.Save(out, ExportFormat::Sqlite, true), ExportResult::Failed);
        EXPECT_NE(scan.error.find("opened database"), std::string::npos) << scan.error;
    }
    EXPECT_EQ(ReadFileText(database), before);
}

TEST(ExportTarget, ExistingOutOnlyWithForce)
{
    const CTempFolder folder("pagelens-target");
    const std::string out = folder / "out.sqlite";
    WriteText(out, "previous");
    CStoppableScan scan(TestDataPath("testV1997.mdb"));
    EXPECT_EQ(scan.Save(out, ExportFormat::Sqlite), ExportResult::Failed);
    EXPECT_NE(scan.error.find("--force"), std::string::npos) << scan.error;
    EXPECT_EQ(ReadFileText(out), "previous");
    EXPECT_EQ(scan.Save(out, ExportFormat::Sqlite, true), ExportResult::Done) << scan.error;
    EXPECT_EQ(ReadFileText(out).substr(0, 15), "SQLite format 3");
    // A folder replaces the file, and a file replaces the folder.
    EXPECT_EQ(scan.Save(out, ExportFormat::Csv, true), ExportResult::Done) << scan.error;
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_EQ(scan.Save(out, ExportFormat::SqlScript, true), ExportResult::Done) << scan.error;
    EXPECT_TRUE(fs::is_regular_file(out));
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"out.sqlite"});
}

TEST(ExportTarget, FormatFollowsTheName)
{
    const std::pair<const char*, ExportFormat> cases[] = {
        {"a.sqlite", ExportFormat::Sqlite}, {"a.SQLite3", ExportFormat::Sqlite}, {"a.db", ExportFormat::Sqlite},
        {"a.sql", ExportFormat::SqlScript}, {"a.csv", ExportFormat::Csv},        {"folder", ExportFormat::Csv},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(FormatFromPath(name), format) << name;
}

TEST(ExportTarget, SafeFileNamesStayInTheFolder)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"../evil", u"_.._evil"},  // the separator goes, and the leading dot gets a '_'
        {u"..", u"_.."},
        {u".hidden", u"_.hidden"},
        {u"a/b\\c:d", u"a_b_c_d"},
        {u"", u"table"},
        {u"tab\tle", u"tab_le"},
        {u"Plain Name", u"Plain Name"},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(U16ToUtf8(SafeFileName(name)), U16ToUtf8(safe)) << U16ToUtf8(name);
}

}  // namespace
