/*
 * Makes a uniquely named folder with mkdtemp under a base chosen by Place, and deletes it
 * recursively when the object is destroyed.
 */
#include "tests/support/TempFolder.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path BaseOf(CTempFolder::Place place)
{
    std::error_code error;
    // Falls back to the system temporary folder unless /dev/shm is a folder this process can write
    // to and enter.
    if (place == CTempFolder::Place::Memory && fs::is_directory("/dev/shm", error) &&
        ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

}  // namespace

CTempFolder::CTempFolder(const std::string& prefix, Place place)
{
    const std::string pattern = (BaseOf(place) / (prefix + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    m_strPath = name.data();
}

CTempFolder::~CTempFolder()
{
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_strPath, error);
}
