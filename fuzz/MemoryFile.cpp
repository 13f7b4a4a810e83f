/*
 * Backs CMemoryFile with an anonymous close-on-exec memfd reached through its /proc/self/fd path,
 * and builds the page images the targets write into it.
 */
#include "fuzz/MemoryFile.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

CMemoryFile::CMemoryFile()
{
    m_nFd = ::memfd_create("pagelens-fuzz", MFD_CLOEXEC);
    // If memfd_create fails, the descriptor stays -1 and the path stays empty, so every Write
    // returns false.
    if (m_nFd >= 0)
        m_strPath = "/proc/self/fd/" + std::to_string(m_nFd);
}

CMemoryFile::~CMemoryFile()
{
    if (m_nFd >= 0)
        ::close(m_nFd);
}

bool CMemoryFile::Write(const uint8_t* data, size_t size)
{
    // Truncating first drops the tail of a longer earlier input.
    if (m_nFd < 0 || ::ftruncate(m_nFd, 0) != 0)
        return false;
    size_t done = 0;
    while (done < size) {
        // Loops because pwrite may write fewer bytes than asked; a return of zero or an error
        // fails the Write.
        const ssize_t n = ::pwrite(m_nFd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::vector<uint8_t> BuildImage(int generation, const uint8_t* data, size_t size, size_t minPages)
{
    const size_t pageSize = generation == 3 ? 2048 : 4096;
    // One header page plus the data rounded up to whole pages; for example, Jet 4 with 5000 bytes
    // gives 1 + 2 = 3 pages, and never fewer than `minPages`.
    const size_t pages = std::max(minPages, 1 + (size + pageSize - 1) / pageSize);
    std::vector<uint8_t> image(pages * pageSize, 0);
    static const char kMagic[] = "Standard Jet DB";
    std::memcpy(&image[4], kMagic, sizeof kMagic - 1);
    image[20] = generation == 3 ? 0 : 1;
    const uint32_t plainMask = 0x4EBC8AFBu;  // what a plain file stores at offset 62
    std::memcpy(&image[62], &plainMask, 4);
    if (size > 0)
        std::memcpy(&image[pageSize], data, size);
    return image;
}
