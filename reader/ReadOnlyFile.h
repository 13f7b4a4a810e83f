#pragma once
// The database file: opened read-only, never for writing, closed on exec, and held with an
// advisory lock. The viewer holds it exclusively, so that two cooperating programs never read
// it at once; a reader that only reads and keeps no state across runs (the command line) may
// share it with other such readers, and is still kept out while someone holds it exclusively.

#include <cstddef>
#include <cstdint>
#include <string>

class CReadOnlyFile {
public:
    // NotFound: nothing of that name is reachable. InUse: another process holds the lock.
    // Failed: the name exists but cannot be read as a file (no rights, a folder, a device).
    enum class OpenResult { Ok, NotFound, InUse, Failed };
    // The advisory lock (flock) taken at Open: LOCK_EX or LOCK_SH.
    enum class Lock { Exclusive, Shared };

    CReadOnlyFile() = default;
    ~CReadOnlyFile();
    CReadOnlyFile(const CReadOnlyFile&) = delete;
    CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;

    OpenResult Open(const std::string& path);
    // Opens this object on the file that `open` holds, through a second descriptor of the same
    // open file: nothing is opened or locked again, and the lock that `open` took stays held
    // until both are closed. False when `open` holds no file or no descriptor is left.
    bool ShareOpenFile(const CReadOnlyFile& open);
    // The lock that the next Open takes; Exclusive unless set.
    void SetLock(Lock lock) { m_lock = lock; }
    Lock LockKind() const { return m_lock; }
    void Close();
    bool IsOpen() const { return m_nFd >= 0; }
    int Descriptor() const { return m_nFd; }
    // Current length of the file in bytes, or 0 when it cannot be told.
    uint64_t Length() const;
    // Reads up to count bytes at offset; returns the number read (short at the end of the
    // file), or -1 on an error.
    int64_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
    // A sparse file stores only some of its bytes; the rest (holes) reads as zeros without
    // costing a read of the disk. StoredFrom gives the first stored byte at or after offset
    // (Length() when only a hole follows), HoleFrom the first byte of a hole at or after offset
    // (Length() when none follows). Where the file system cannot tell, every byte counts as
    // stored: StoredFrom gives offset and HoleFrom Length().
    uint64_t StoredFrom(uint64_t offset) const;
    uint64_t HoleFrom(uint64_t offset) const;

private:
    int m_nFd = -1;
    Lock m_lock = Lock::Exclusive;
};
