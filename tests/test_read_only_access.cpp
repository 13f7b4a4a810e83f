// The database file is only ever read: a whole scan with every table loaded leaves every
// bundled file as it was, a copy that nobody may write scans like the original, and every
// descriptor that the program holds on the file is open for reading only.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FrameCore.h"
#include "HeadlessUi.h"
#include "ScanHarness.h"
#include "TestData.h"

namespace {

const std::vector<std::string> kBundledFiles = {
    "DateTestDatabase.mdb", "V2000-empty.mdb",       "complexDataTestV2007.accdb", "delTestV1997.mdb",
    "delTestV2000.mdb",     "delTestV2007.accdb",    "fixedNumericTestV2000.mdb",  "indexTestV1997.mdb",
    "indexTestV2000.mdb",   "overflowTestV1997.mdb", "overflowTestV2000.mdb",      "queryTestV1997.mdb",
    "queryTestV2000.mdb",   "queryTestV2007.accdb",  "test2V1997.mdb",             "test2V2000.mdb",
    "testV1997.mdb",        "testV2007.accdb",
};

// FNV-1a over the bytes; enough to tell any change of content.
uint64_t ContentHash(const std::vector<unsigned char>& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes)
        h = (h ^ b) * 0x100000001b3ull;
    return h;
}

struct FileState {
    uint64_t hash = 0;
    size_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path)
{
    FileState state;
    const std::vector<unsigned char> bytes = ReadWholeFile(path);
    state.hash = ContentHash(bytes);
    state.size = bytes.size();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        state.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return state;
}

TEST(ReadOnlyAccess, FullScanAndTableLoadsLeaveEveryFileUnchanged)
{
    for (const std::string& name : kBundledFiles) {
        SCOPED_TRACE(name);
        const std::string path = TestDataPath(name);
        const FileState before = StateOf(path);
        ASSERT_GT(before.size, 0u);
        size_t tablesLoaded = 0;
        for (int mode : {0, 1}) {
            ScanRunOptions options;
            options.modeIndex = mode;
            const ScanRunReport report = RunWholeScan(path, options);
            ASSERT_TRUE(report.accepted);
            tablesLoaded += report.tableItems;
        }
        EXPECT_GT(tablesLoaded, 0u);
        EXPECT_EQ(StateOf(path), before);
    }
}

TEST(ReadOnlyAccess, CopyWithoutWritePermissionScansLikeTheOriginal)
{
    const std::string original = TestDataPath("queryTestV2000.mdb");
    const std::string copy = WriteTempFile(ReadWholeFile(original));
    ASSERT_EQ(::chmod(copy.c_str(), S_IRUSR | S_IRGRP | S_IROTH), 0);

    for (int mode : {0, 1}) {
        ScanRunOptions options;
        options.modeIndex = mode;
        const ScanRunReport fromOriginal = RunWholeScan(original, options);
        const ScanRunReport fromCopy = RunWholeScan(copy, options);
        ASSERT_TRUE(fromCopy.accepted);
        EXPECT_GT(fromCopy.tableItems, 0u);
        EXPECT_EQ(fromCopy.tableItems, fromOriginal.tableItems);
        EXPECT_EQ(fromCopy.queryItems, fromOriginal.queryItems);
        EXPECT_EQ(fromCopy.linesLoaded, fromOriginal.linesLoaded);
        EXPECT_EQ(fromCopy.sqlUnits, fromOriginal.sqlUnits);
    }
    ::chmod(copy.c_str(), S_IRUSR | S_IWUSR);
    std::filesystem::remove(copy);
}

// Every descriptor of this process that refers to `path`, with its access mode.
std::vector<int> AccessModesOf(const std::string& path)
{
    std::vector<int> modes;
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return modes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_dev != target.st_dev || st.st_ino != target.st_ino)
            continue;
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            modes.push_back(flags & O_ACCMODE);
    }
    return modes;
}

TEST(ReadOnlyAccess, TheReadersDescriptorIsOpenForReadingOnly)
{
    const std::string path = TestDataPath("testV2007.accdb");
    CHeadlessUi ui;
    CFrameCore core(ui);
    ui.m_scanOptionsDialog = [&] {
        return core.AcceptScanOptions(path, 0, 0, true, true) == CFrameCore::AcceptResult::Accepted;
    };
    core.OnOpen();
    ASSERT_TRUE(core.m_pReader);
    // The reader keeps the file open after the scan, for the table loads.
    ASSERT_TRUE(core.m_pReader->File().IsOpen());
    const int flags = ::fcntl(core.m_pReader->File().Descriptor(), F_GETFL);
    ASSERT_GE(flags, 0);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);

    const std::vector<int> modes = AccessModesOf(path);
    ASSERT_FALSE(modes.empty());
    for (int mode : modes)
        EXPECT_EQ(mode, O_RDONLY);
}

}  // namespace
