/*
 * Allows only one running copy per user by holding flock on a lock file. Acquire opens or creates
 * the file and takes a non-blocking exclusive lock, and the destructor closes the descriptor.
 * CheckSingleInstance reports failure with a message box.
 */
#include "app/InstanceGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/AppServices.h"
#include "app/AppTexts.h"

CInstanceGuard::~CInstanceGuard()
{
    if (m_nFd >= 0)
        ::close(m_nFd);  // closing the descriptor drops the lock
}

QString CInstanceGuard::LockPath()
{
    // Falls back to the temporary directory when no runtime location is known.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(AppText::InstanceLockName);
}

bool CInstanceGuard::Acquire()
{
    // Calling Acquire again while the lock is held keeps the existing descriptor.
    if (m_nFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(LockPath());
    // O_CLOEXEC keeps started child processes from inheriting the descriptor and with it the lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock already held by another process fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_nFd = fd;
    return true;
}

bool CheckSingleInstance(CInstanceGuard& guard)
{
    if (guard.Acquire())
        return true;
    AppServices::ShowMessage(nullptr, AppText::AnotherInstance, MsgButtons::Ok, MsgIcon::Information);
    return false;
}
