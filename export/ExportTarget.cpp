/*
 * Sets up and carries out the replacement of OUT by a finished save. Prepare checks OUT and makes
 * a temporary beside it; the writer fills TemporaryPath(); then Commit moves it into OUT's place
 * or Discard removes it. The destructor discards whatever was not committed, so a save that stops
 * early leaves only the earlier OUT.
 */
#include "export/ExportTarget.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Reason(int error)
{
    return std::strerror(error);
}

}  // namespace

CExportTarget::~CExportTarget()
{
    Discard();
}

// For "dir/data.db" this gives "dir/.data.db.pagelens-XXXXXX", and for a bare "x.csv" it gives
// "./.x.csv.pagelens-XXXXXX". Keeping it in OUT's folder keeps the later rename within one file
// system.
std::string CExportTarget::MakeRenamedPath(const std::string& out)
{
    const fs::path path(out);
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    return (folder / ("." + path.filename().string() + ".pagelens-XXXXXX")).string();
}

bool CExportTarget::Prepare(const std::string& out, const std::string& databasePath, bool folder, bool force)
{
    m_strOut = out;
    m_bFolder = folder;
    // "dir/" has an empty file name, and "." or ".." would name a folder rather than something new
    // to create.
    if (out.empty() || fs::path(out).filename().empty() || fs::path(out).filename() == "." ||
        fs::path(out).filename() == "..") {
        m_strError = out + ": not a file name";
        return false;
    }
    struct stat database {};
    struct stat target {};
    const bool haveDatabase = ::stat(databasePath.c_str(), &database) == 0;
    // stat follows symbolic links and sees hard links: any path to the opened file matches.
    if (::stat(out.c_str(), &target) == 0) {
        if (haveDatabase && target.st_dev == database.st_dev && target.st_ino == database.st_ino) {
            m_strError = out + ": is the opened database file";
            return false;
        }
        if (!force) {
            m_strError = out + ": exists (--force replaces it)";
            return false;
        }
    } else if (errno != ENOENT) {
        m_strError = out + ": " + Reason(errno);
        return false;
    }
    // mkstemp and mkdtemp replace the trailing XXXXXX in place, so the pattern is handed over as a
    // writable buffer and afterwards holds the real name.
    std::string pattern = MakeRenamedPath(out);
    if (folder) {
        if (::mkdtemp(pattern.data()) == nullptr) {
            m_strError = out + ": " + Reason(errno);
            return false;
        }
    } else {
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            m_strError = out + ": " + Reason(errno);
            return false;
        }
        ::close(fd);
    }
    // The temporary is made private; the result gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(pattern.c_str(), (folder ? 0777 : 0666) & ~mask);
    m_strTemporary = pattern;
    return true;
}

bool CExportTarget::Commit()
{
    // Empty when Prepare failed or Commit already succeeded.
    if (m_strTemporary.empty())
        return false;
    struct stat existing {};
    // lstat does not follow a symbolic link at OUT, so the link itself is what gets replaced or
    // moved aside.
    const bool exists = ::lstat(m_strOut.c_str(), &existing) == 0;
    // A file replaces a file in one step. Anything else moves the old OUT aside first and
    // back again if the new one cannot take its place.
    if (!exists || (!m_bFolder && !S_ISDIR(existing.st_mode))) {
        if (::rename(m_strTemporary.c_str(), m_strOut.c_str()) != 0) {
            m_strError = m_strOut + ": " + Reason(errno);
            return false;
        }
        m_strTemporary.clear();
        return true;
    }
    // The old OUT goes inside a fresh private folder as "old", so one remove_all of that folder
    // deletes it after the swap.
    std::string aside = MakeRenamedPath(m_strOut);
    if (::mkdtemp(aside.data()) == nullptr) {
        m_strError = m_strOut + ": " + Reason(errno);
        return false;
    }
    const std::string old = aside + "/old";
    if (::rename(m_strOut.c_str(), old.c_str()) != 0) {
        m_strError = m_strOut + ": " + Reason(errno);
        ::rmdir(aside.c_str());
        return false;
    }
    // If this fails, the old OUT is renamed back, so OUT is left as it was.
    if (::rename(m_strTemporary.c_str(), m_strOut.c_str()) != 0) {
        m_strError = m_strOut + ": " + Reason(errno);
        ::rename(old.c_str(), m_strOut.c_str());
        ::rmdir(aside.c_str());
        return false;
    }
    m_strTemporary.clear();
    std::error_code ignored;
    // The new OUT is already in place, so a failure to remove the old one is not reported.
    fs::remove_all(aside, ignored);
    return true;
}

void CExportTarget::Discard()
{
    if (m_strTemporary.empty())
        return;
    std::error_code ignored;
    // remove_all takes a temporary file and a temporary folder alike.
    fs::remove_all(m_strTemporary, ignored);
    m_strTemporary.clear();
}
