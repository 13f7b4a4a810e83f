#pragma once
// A file that lives in memory (memfd), reachable by a path, so that the reader opens fuzz
// input exactly as it opens a database file. One per process; each Write replaces its bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMemoryFile {
public:
    CMemoryFile();
    ~CMemoryFile();
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    // Replaces the file's bytes; false when the file could not be written.
    bool Write(const uint8_t* data, size_t size);
    bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }
    const std::string& Path() const { return m_strPath; }

private:
    int m_nFd = -1;
    std::string m_strPath;
};

// A database image of the generation (3 or 4): page 0 a plain header ("Standard Jet DB",
// version byte, plain-file mask at 62), then `data` cut into pages, the last one padded with
// zeros. Always at least `minPages` pages long.
std::vector<uint8_t> BuildImage(int generation, const uint8_t* data, size_t size, size_t minPages = 2);
