#include "platform/InstanceLock.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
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

std::optional<int>& WaitOverride()
{
    static std::optional<int> ms;
    return ms;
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

TWriteTurn::TWriteTurn()
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty()) {
        m_failure = Lang3Q("es gibt keinen Ordner, den nur Sie benutzen dürfen, für die "
                           "Sperrdatei des Programms",
                           "there is no folder that only you may use for the program's lock file",
                           "il n'existe aucun dossier que vous seul pouvez utiliser pour le "
                           "fichier de verrou du programme");
        return;
    }
    const QString name = QStringLiteral("ini-write.lock");
    const int fd = OpenOwnLockFile(folder, name);
    if (fd < 0) {
        const int cause = errno;
        m_failure = QDir::toNativeSeparators(QDir(folder).filePath(name)) + QStringLiteral(": ")
                    + SystemErrorText(cause);
        return;
    }
    // The holder is another instance of the user's, busy for a moment: the turn comes soon.
    const int waitMs = WaitOverride().value_or(kWaitMs);
    const QDeadlineTimer deadline(waitMs);
    int pauseMs = 1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        if (cause == EINTR)
            continue;
        if (cause != EWOULDBLOCK || deadline.hasExpired()) {
            ::close(fd);
            m_failure = cause != EWOULDBLOCK
                ? SystemErrorText(cause)
                : Lang3Q("eine andere Instanz des Programms schreibt seit %1 s Einstellungen "
                         "und wird nicht fertig; beenden Sie sie oder lassen Sie sie "
                         "weiterlaufen",
                         "another instance of the program has been writing settings for %1 s "
                         "and does not finish; end it or let it go on",
                         "une autre instance du programme écrit des réglages depuis %1 s sans "
                         "terminer ; fermez-la ou laissez-la continuer")
                      .arg(waitMs / 1000.0);
            return;
        }
        QThread::msleep(static_cast<unsigned long>(
            std::clamp<qint64>(deadline.remainingTime(), 0, pauseMs)));
        pauseMs = std::min(pauseMs * 2, 10);
    }
    m_fd = fd;
}

TWriteTurn::~TWriteTurn()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TWriteTurn::SetWaitForTesting(std::optional<int> ms)
{
    WaitOverride() = ms;
}
