#include "tests/support/TestData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The reader takes an exclusive lock on a database file, so two test programs that ctest runs
// at once would refuse each other the same file. Each process therefore reads its own copies
// of the test files, made on first use in a private folder removed at exit; no path into the
// bundled folder itself is ever handed out.
std::mutex g_copyMutex;
std::string* g_copyDir = nullptr;

void RemoveCopyDir()
{
    if (g_copyDir != nullptr) {
        std::error_code ec;
        fs::remove_all(*g_copyDir, ec);
    }
}

bool IsDatabaseFile(const fs::path& path)
{
    const auto ext = path.extension().string();
    return ext == ".mdb" || ext == ".accdb";
}

// The entry `name` of a collection folder, as a relative path. A path that is no entry of
// the folder (empty, the folder itself, absolute, or leading out of it) is refused: handing
// out the folder would let a test read the originals in place.
fs::path EntryOf(const std::string& name)
{
    const fs::path relative = fs::path(name).lexically_normal();
    const bool entry = !name.empty() && !relative.empty() && relative != "." && relative.is_relative() &&
                       *relative.begin() != "..";
    if (!entry)
        throw std::invalid_argument("test data: '" + name + "' is no entry of the test data folder");
    return relative;
}

// Copies a file, or a folder with everything in it. The copies are the owner's to read and
// write whatever the originals allow (a read-only collection gives writable copies, so the
// folder can be removed at exit).
bool CopyFileWritable(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    if (!fs::copy_file(from, to, ec))
        return false;
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, ec);
    return !ec;
}

bool CopyTree(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    if (!fs::is_directory(from, ec))
        return !ec && CopyFileWritable(from, to, ec);
    if (!fs::create_directories(to, ec) && ec)
        return false;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory()) {
            fs::create_directories(target, ec);
        } else if (!CopyFileWritable(it->path(), target, ec)) {
            return false;
        }
    }
    return !ec;
}

// Copies `original` (a file or a folder with everything in it) to `relative` inside this
// process's copy folder, once, and returns the copy's path.
std::string PrivateCopy(const fs::path& original, const fs::path& relative)
{
    std::lock_guard<std::mutex> lock(g_copyMutex);
    if (g_copyDir == nullptr) {
        std::string pattern = (fs::temp_directory_path() / "pagelens-data-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("test data: cannot make a private folder in " + fs::temp_directory_path().string());
        g_copyDir = new std::string(name.data());
        std::atexit(RemoveCopyDir);
    }
    const fs::path copy = fs::path(*g_copyDir) / relative;
    std::error_code ec;
    if (!fs::exists(copy, ec)) {
        fs::create_directories(copy.parent_path(), ec);
        // A name that is not there stays missing in the copy folder (tests of a missing file).
        if (!fs::exists(original, ec) && !ec)
            return copy.string();
        if (!CopyTree(original, copy, ec))
            throw std::runtime_error("test data: cannot copy " + original.string() + ": " + ec.message());
    }
    return copy.string();
}

}  // namespace

std::string TestDataPath(const std::string& name)
{
    const fs::path relative = EntryOf(name);
    return PrivateCopy(fs::path(PAGELENS_TEST_DATA) / relative, fs::path("data") / relative);
}

std::vector<std::string> BundledDatabaseFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(PAGELENS_TEST_DATA, ec))
        if (item.is_regular_file() && IsDatabaseFile(item.path()))
            files.push_back(item.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string SharedFixturePath(const std::string& relative)
{
    const fs::path entry = EntryOf(relative);
    return PrivateCopy(fs::path(PAGELENS_SHARED_FIXTURES) / entry, fs::path("shared") / entry);
}

std::vector<std::string> SharedFixtureFiles()
{
    std::vector<std::string> files;
    const fs::path root(PAGELENS_SHARED_FIXTURES);
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return files;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        const auto ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".mdb" || ext == ".accdb"))
            files.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<unsigned char> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
std::mutex g_tempMutex;
std::vector<std::string>* g_tempFiles = nullptr;
void RemoveTempFiles()
{
    if (g_tempFiles == nullptr)
        return;
    for (const auto& f : *g_tempFiles) {
        std::error_code ec;
        fs::remove(f, ec);
    }
}
}  // namespace

std::string WriteTempFile(const std::vector<unsigned char>& bytes, const std::string& suffix)
{
    std::lock_guard<std::mutex> lock(g_tempMutex);
    if (g_tempFiles == nullptr) {
        g_tempFiles = new std::vector<std::string>();
        std::atexit(RemoveTempFiles);
    }
    std::string pattern = (fs::temp_directory_path() / "pagelens-test-XXXXXX").string() + suffix;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return {};
    close(fd);
    std::string path(name.data());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    g_tempFiles->push_back(path);
    return path;
}

std::string CopyWithRowsDeleted(const std::string& name, uint32_t page, const std::vector<int>& slots)
{
    std::vector<unsigned char> bytes = ReadWholeFile(TestDataPath(name));
    // Header byte 20: 0 for Jet 3 (2048-byte pages, row offsets from byte 10), else Jet 4
    // (4096-byte pages, row offsets from byte 14).
    const bool jet3 = bytes.size() > 20 && bytes[20] == 0;
    const size_t pageSize = jet3 ? 2048 : 4096;
    const size_t offsets = jet3 ? 10 : 14;
    for (const int slot : slots) {
        const size_t at = page * pageSize + offsets + 2 * static_cast<size_t>(slot);
        if (at + 1 < bytes.size())
            bytes[at + 1] |= 0xC0;  // both flag bits of the little-endian entry
    }
    return WriteTempFile(bytes);
}
