#pragma once
// A fresh folder for one test's outputs, removed with everything in it when the object goes,
// also when a failed ASSERT leaves the test early.

#include <string>

class CTempFolder {
public:
    // Where the folder is made: the system's temporary folder, or the memory file system
    // (/dev/shm) when the system offers a writable one, for tests that write and flush many
    // files.
    enum class Place { Temporary, Memory };

    // Makes PLACE/PREFIX-XXXXXX; throws std::runtime_error when it cannot (the test fails).
    explicit CTempFolder(const std::string& prefix = "pagelens-test", Place place = Place::Temporary);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_strPath; }
    // The path of an entry of the folder, e.g. folder / "out.sqlite".
    std::string operator/(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};
