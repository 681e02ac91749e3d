#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TInstanceLock::TInstanceLock(const QString& name)
{
    const QByteArray path = QFile::encodeName(QDir::temp().filePath(name));
    // Reading is enough for a lock; a link put in its place is not followed.
    m_fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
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
