#include "TestData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

std::string TestDataPath(const std::string& name)
{
    return std::string(PAGELENS_TEST_DATA) + "/" + name;
}

std::string SharedFixturePath(const std::string& relative)
{
    return std::string(PAGELENS_SHARED_FIXTURES) + "/" + relative;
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
