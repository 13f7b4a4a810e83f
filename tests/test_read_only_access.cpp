// The database file is only ever read: a whole scan with every table loaded leaves every
// bundled file as it was; step by step, after every operation of a user's session, the
// file's bytes and modification time are unchanged, every descriptor that the program holds
// on it is open for reading only, and so was every open of it (the test binary sees each
// open call). None of this depends on file permissions, so it holds when the tests run as
// root.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "tests/support/ScanHarness.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

// Every call of open() in this process with its path and flags. The test binary's own
// definitions take the place of the C library's for the whole program, reader included, and
// hand each call on to the next definition.
struct OpenCall {
    std::string path;
    int flags = 0;
};
std::mutex g_openMutex;
std::vector<OpenCall>* g_openCalls = nullptr;

void RecordOpen(const char* path, int flags)
{
    std::lock_guard<std::mutex> lock(g_openMutex);
    if (g_openCalls != nullptr && path != nullptr)
        g_openCalls->push_back({path, flags});
}

// Records the open calls while it lives.
class COpenRecorder {
public:
    COpenRecorder()
    {
        std::lock_guard<std::mutex> lock(g_openMutex);
        g_openCalls = &m_calls;
    }
    ~COpenRecorder()
    {
        std::lock_guard<std::mutex> lock(g_openMutex);
        g_openCalls = nullptr;
    }
    COpenRecorder(const COpenRecorder&) = delete;
    COpenRecorder& operator=(const COpenRecorder&) = delete;
    std::vector<OpenCall> Calls()
    {
        std::lock_guard<std::mutex> lock(g_openMutex);
        return m_calls;
    }

private:
    std::vector<OpenCall> m_calls;
};

template <class Fn>
Fn NextDefinition(const char* name)
{
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" {
int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    RecordOpen(path, flags);
    static const auto next = NextDefinition<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    RecordOpen(path, flags);
    static const auto next = NextDefinition<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    RecordOpen(path, flags);
    static const auto next = NextDefinition<int (*)(int, const char*, int, ...)>("openat");
    return next(dir, path, flags, mode);
}
}

namespace {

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
    for (const std::string& name : BundledDatabaseFiles()) {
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

// After every step of a session — Open and the scan in each mode, a click on every item,
// saving the log, closing — the file is byte for byte and to the nanosecond of its
// modification time what it was, and whatever descriptors the program holds on it, and every
// open call that named it, are for reading only.
TEST(ReadOnlyAccess, EveryOperationLeavesTheFileAndOpensItForReadingOnly)
{
    for (const char* name : {"testV1997.mdb", "queryTestV2000.mdb", "testV2007.accdb"}) {
        SCOPED_TRACE(name);
        const std::string path = TestDataPath(name);
        // An old modification time, so that a write at any moment would move it.
        const struct timespec old[2] = {{978307200, 123456789}, {978307200, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        const FileState before = StateOf(path);
        ASSERT_EQ(before.mtimeNs, 978307200123456789);

        COpenRecorder recorder;
        size_t steps = 0;
        auto check = [&](const std::string& step) {
            SCOPED_TRACE(step);
            ++steps;
            EXPECT_EQ(StateOf(path), before);
            for (int mode : AccessModesOf(path))
                EXPECT_EQ(mode, O_RDONLY);
        };

        CScanSession session;
        CHeadlessUi& ui = session.ui;
        CFrameCore& core = session.core;
        for (int mode : {0, 1}) {
            session.Run(path, ScanSessionOptions{mode, 0, true, true});
            ASSERT_TRUE(core.Reader());
            check("scan in mode " + std::to_string(mode));
            std::vector<TreeItem> items = ui.TreeGetChildren(TREE_ROOT);
            for (size_t i = 0; i < items.size(); ++i) {
                for (TreeItem child : ui.TreeGetChildren(items[i]))
                    items.push_back(child);
                if (ui.TreeGetTag(items[i])) {
                    core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(items[i]));
                    check("click on " + U16ToUtf8(ui.TreeGetText(items[i])));
                }
            }
        }
        ui.m_strSaveLogPath = WriteTempFile({}, ".txt");
        core.OnSaveLog();
        check("save log");
        EXPECT_TRUE(core.OnClose());
        check("close");
        EXPECT_GT(steps, 6u);

        size_t opens = 0;
        for (const OpenCall& call : recorder.Calls()) {
            if (std::filesystem::path(call.path).filename() != name)
                continue;
            ++opens;
            EXPECT_EQ(call.flags & O_ACCMODE, O_RDONLY) << call.path;
            EXPECT_EQ(call.flags & (O_CREAT | O_TRUNC | O_APPEND), 0) << call.path;
        }
        // The options dialog's probe and the reader's own open, once per scan.
        EXPECT_GE(opens, 2u);
    }
}

TEST(ReadOnlyAccess, TheReadersDescriptorIsOpenForReadingOnly)
{
    const std::string path = TestDataPath("testV2007.accdb");
    CScanSession session(path, ScanSessionOptions{0, 0, true, true});
    CFrameCore& core = session.core;
    ASSERT_TRUE(core.Reader());
    // The reader keeps the file open after the scan, for the table loads.
    ASSERT_TRUE(core.Reader()->File().IsOpen());
    const int flags = ::fcntl(core.Reader()->File().Descriptor(), F_GETFL);
    ASSERT_GE(flags, 0);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);

    const std::vector<int> modes = AccessModesOf(path);
    ASSERT_FALSE(modes.empty());
    for (int mode : modes)
        EXPECT_EQ(mode, O_RDONLY);
}

}  // namespace
