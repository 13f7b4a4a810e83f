#pragma once
// The single-instance guard: an exclusive lock on a file in the user's runtime directory, held
// for the life of the process. A second copy finds the lock taken.

#include <QString>

class CInstanceGuard {
public:
    CInstanceGuard() = default;
    ~CInstanceGuard();
    CInstanceGuard(const CInstanceGuard&) = delete;
    CInstanceGuard& operator=(const CInstanceGuard&) = delete;

    // Takes the lock; false when another holder has it (or it cannot be taken).
    bool Acquire();
    bool IsHeld() const { return m_nFd >= 0; }
    // The lock file: "{VeltranePAGELENS_EXE_RUNNING1}" in the runtime directory.
    static QString LockPath();

private:
    int m_nFd = -1;
};

// Start-up's check: takes the guard, or shows "Another instance of application is already
// running" (no owner window) and returns false.
bool CheckSingleInstance(CInstanceGuard& guard);
