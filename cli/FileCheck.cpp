/*
 * Finds the first reason a database file cannot be read, in plain words, or returns empty when
 * there is none. The checks run from cheap to costly: stat of the path, a plain open for access
 * rights, an open with the requested lock, then the header's encryption, and, under automatic
 * version detection, whether any reader accepts the file. PathProblem maps the usual error numbers
 * to fixed phrases and passes others through ErrorText.
 */
#include "cli/FileCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "reader/DatabaseHeader.h"
#include "cli/HeaderText.h"
#include "reader/SelectReader.h"

namespace {

// The C library's text for an error number, starting in lower case as the causes above do.
std::string ErrorText(int error)
{
    // Lower-cases only the first letter of the C library text. For example, "No such device"
    // becomes "no such device", which then fits after "PATH: ".
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// Groups related error numbers under one phrase; for example, ENOENT and ENOTDIR both give "no
// such file". Any other number gives the C library's own text.
std::string PathProblem(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return "no such file";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "is a directory";
    default:
        return ErrorText(error);
    }
}

}  // namespace

std::string LockedProblem()
{
    return "locked by another process (it holds an exclusive lock on the file, as the Pagelens viewer does while "
           "the file is open in it)";
}

std::string FileProblem(const std::string& path, CReadOnlyFile::Lock lock, int versionChoice)
{
    // An empty path is reported as missing without calling stat.
    if (path.empty())
        return "no such file";
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        return PathProblem(errno);
    if (S_ISDIR(named.st_mode))
        return "is a directory";
    if (!S_ISREG(named.st_mode))
        return "not a regular file";
    // Rights are told apart from the lock by a plain open first.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return PathProblem(errno);
    ::close(fd);

    // The second open uses the requested lock. An InUse result therefore means another process
    // holds a conflicting lock, since access rights were already checked.
    CReadOnlyFile probe;
    probe.SetLock(lock);
    switch (probe.Open(path)) {
    case CReadOnlyFile::OpenResult::Ok:
        break;
    case CReadOnlyFile::OpenResult::NotFound:
        return "no such file";
    case CReadOnlyFile::OpenResult::InUse:
        return LockedProblem();
    case CReadOnlyFile::OpenResult::Failed:
        return "cannot be opened for reading";
    }
    const DatabaseHeader header = ReadDatabaseHeader(probe);
    // A file encrypted with a password in a known way is read with its password (asked for
    // when the scan needs it); any other is refused here.
    if (header.encrypted && header.encryption.kind == EncryptionKind::Damaged)
        return "encrypted with a password, but its encryption header is damaged (" + header.encryption.problem + ")";
    if (header.encrypted && header.encryption.kind == EncryptionKind::Unsupported)
        return "encrypted with a password (Access 2007 or later); it cannot be read (encryption version " +
               std::to_string(header.encryption.major) + "." + std::to_string(header.encryption.minor) +
               " is not supported)";
    // Any other encryption that cannot be used gets the general message. The damaged and
    // unsupported kinds above give their details first.
    if (header.encrypted && !header.encryption.Usable())
        return "encrypted with a password (Access 2007 or later); it cannot be read";
    // A usable encrypted file passes here without a reader check, because its pages need the
    // password, which is asked for later.
    if (header.encrypted)
        return {};
    // An explicit version choice skips detection, and the scan reads with the chosen version.
    if (versionChoice != VERSION_AUTO_DETECT)
        return {};
    // Under automatic detection, a file that no reader accepts is explained from its header by
    // HeaderProblem.
    if (SelectReader(probe, versionChoice).reader)
        return {};
    return HeaderProblem(header);
}

void PrintFileProblem(const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "pagelens-cli: %s: %s\n", path.c_str(), problem.c_str());
}
