#include "reader/ReadOnlyFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CReadOnlyFile::~CReadOnlyFile()
{
    Close();
}

CReadOnlyFile::OpenResult CReadOnlyFile::Open(const std::string& path)
{
    Close();
    // A name that leads to nothing is told apart from a file that exists but cannot be
    // opened for exclusive reading (held by another process, no rights, not a plain file).
    struct stat named {};
    if (path.empty() || ::stat(path.c_str(), &named) != 0)
        return OpenResult::NotFound;
    // O_NONBLOCK keeps a FIFO or device from blocking the open; it is cleared again below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? OpenResult::NotFound : OpenResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenResult::Failed;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (::flock(fd, (m_lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? OpenResult::InUse : OpenResult::Failed;
    }
    m_nFd = fd;
    return OpenResult::Ok;
}

bool CReadOnlyFile::ShareOpenFile(const CReadOnlyFile& open)
{
    Close();
    if (open.m_nFd < 0)
        return false;
    const int fd = ::fcntl(open.m_nFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return false;
    m_nFd = fd;
    m_lock = open.m_lock;
    return true;
}

void CReadOnlyFile::Close()
{
    if (m_nFd >= 0) {
        ::close(m_nFd);  // closing the descriptor also drops the lock
        m_nFd = -1;
    }
}

uint64_t CReadOnlyFile::Length() const
{
    struct stat st {};
    if (m_nFd < 0 || ::fstat(m_nFd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

int64_t CReadOnlyFile::ReadAt(uint64_t offset, void* buffer, size_t count) const
{
    if (m_nFd < 0)
        return -1;
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::pread(m_nFd, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

uint64_t CReadOnlyFile::StoredFrom(uint64_t offset) const
{
    const uint64_t length = Length();
    if (m_nFd < 0 || offset >= length)
        return std::min(offset, length);
    // lseek moves the descriptor's position, which no read here uses (pread takes its own).
    const off_t at = ::lseek(m_nFd, static_cast<off_t>(offset), SEEK_DATA);
    if (at >= 0)
        return std::min(static_cast<uint64_t>(at), length);
    return errno == ENXIO ? length : offset;
}

uint64_t CReadOnlyFile::HoleFrom(uint64_t offset) const
{
    const uint64_t length = Length();
    if (m_nFd < 0 || offset >= length)
        return length;
    const off_t at = ::lseek(m_nFd, static_cast<off_t>(offset), SEEK_HOLE);
    if (at >= 0)
        return std::min(static_cast<uint64_t>(at), length);
    return length;
}
