#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock file `name` of folder, made when missing; -1 (errno set) unless it is a regular
// file of this user. Reading is enough for a lock. A link is not followed, and a FIFO or a
// device under the name does not keep the open waiting.
int OpenOwnLockFile(const QString& folder, const QString& name)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    const int fd =
        ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

} // namespace

TInstanceLock::TInstanceLock(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return;
    m_fd = OpenOwnLockFile(folder, name);
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        m_heldElsewhere = errno == EWOULDBLOCK;
    // Shared from now on, so that the next instance learns of this one while any runs.
    ::flock(m_fd, LOCK_SH | LOCK_NB);
}

TInstanceLock::~TInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
