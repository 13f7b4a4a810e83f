#include "TestData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The reader takes an exclusive lock on a database file, so two test programs that ctest runs
// at once would refuse each other the same file. Each process therefore reads its own copies
// of the database files, made on first use in a private folder removed at exit.
std::mutex g_copyMutex;
std::string* g_copyDir = nullptr;

void RemoveCopyDir()
{
    if (g_copyDir != nullptr) {
        std::error_code ec;
        fs::remove_all(*g_copyDir, ec);
    }
}

bool IsDatabaseFile(const std::string& path)
{
    const auto ext = fs::path(path).extension().string();
    return ext == ".mdb" || ext == ".accdb";
}

std::string PrivateCopy(const std::string& original, const std::string& relative)
{
    if (!IsDatabaseFile(original))
        return original;
    std::lock_guard<std::mutex> lock(g_copyMutex);
    if (g_copyDir == nullptr) {
        std::string pattern = (fs::temp_directory_path() / "pagelens-data-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr)
            return original;
        g_copyDir = new std::string(name.data());
        std::atexit(RemoveCopyDir);
    }
    const fs::path copy = fs::path(*g_copyDir) / relative;
    std::error_code ec;
    if (!fs::exists(copy, ec)) {
        fs::create_directories(copy.parent_path(), ec);
        if (!fs::copy_file(original, copy, ec))
            return original;
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, ec);
    }
    return copy.string();
}

}  // namespace

std::string TestDataPath(const std::string& name)
{
    return PrivateCopy(std::string(PAGELENS_TEST_DATA) + "/" + name, "data/" + name);
}

std::string SharedFixturePath(const std::string& relative)
{
    return PrivateCopy(std::string(PAGELENS_SHARED_FIXTURES) + "/" + relative, "shared/" + relative);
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
