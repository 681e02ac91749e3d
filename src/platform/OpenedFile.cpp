#include "platform/OpenedFile.h"

#include <QFile>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

TOpenedFile TOpenedFile::Open(const QString& name, TNameLinks links, TRealPath realPath, int folder)
{
    TOpenedFile file;
    if (name.isEmpty()) {
        file.m_error = ENOENT;
        return file;
    }
    // First only found, not opened: what is not a regular file (a device, a pipe) is judged
    // without being opened, since opening a serial line alone changes its control lines.
    const int path = ::openat(folder, QFile::encodeName(name).constData(),
                              O_PATH | O_CLOEXEC | (links == TNameLinks::Refuse ? O_NOFOLLOW : 0));
    if (path < 0) {
        file.m_error = errno;
        return file;
    }
    const auto closePath = qScopeGuard([path] { ::close(path); });
    struct stat status {};
    if (::fstat(path, &status) != 0) {
        file.m_error = errno;
        return file;
    }
    if (S_ISLNK(status.st_mode)) {
        file.m_error = ELOOP;  // a link where none may be
        return file;
    }
    file.m_status = status;
    // The system's own name of what is found: where it lies now, whatever name led to it.
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(path);
    if (realPath == TRealPath::Asked) {
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        if (n > 0 && size_t(n) < sizeof target && target[0] == '/' && status.st_nlink > 0)
            file.m_realPath = QFile::decodeName(QByteArray(target, n));
    }
    if (!S_ISREG(status.st_mode))
        return file;
    // The very file found, opened for reading; without /proc by its name, where that is still
    // the file found.
    int fd = ::open(link.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const bool reopened = fd >= 0; // through /proc: the very file found, looked at already
    if (fd < 0 && errno == ENOENT && ::access("/proc/self", F_OK) != 0)
        fd = ::openat(folder, QFile::encodeName(name).constData(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY
                          | (links == TNameLinks::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        file.m_error = errno;
        return file;
    }
    struct stat opened = status;
    if (!reopened
        && (::fstat(fd, &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)) {
        file.m_error = EIO;  // not the file found (it cannot be otherwise: one more guard)
        ::close(fd);
        return file;
    }
    file.m_status = opened;
    file.m_fd = fd;
    return file;
}

bool TOpenedFile::OthersMayRead() const
{
    return IsOpen() && (m_status.st_mode & S_IROTH);
}

bool TOpenedFile::OthersMayReadAnyway() const
{
    if (!OthersMayRead() || m_realPath.isEmpty())
        return false;
    // Every folder above it must let others through.
    QByteArray folder = QFile::encodeName(m_realPath);
    do {
        const qsizetype slash = folder.lastIndexOf('/');
        folder.truncate(slash > 0 ? slash : 1);
        struct stat status {};
        if (::stat(folder.constData(), &status) != 0 || !(status.st_mode & S_IXOTH))
            return false;
    } while (folder.size() > 1);
    return true;
}

namespace {
// The soft limit of open files before the raise that holds; RLIM_INFINITY while none holds.
std::atomic<rlim_t> g_usualOpenFiles{RLIM_INFINITY};
static_assert(std::atomic<rlim_t>::is_always_lock_free);
} // namespace

TManyOpenFiles::TManyOpenFiles()
{
    if (::getrlimit(RLIMIT_NOFILE, &m_before) != 0 || m_before.rlim_cur >= m_before.rlim_max)
        return;
    struct rlimit raised = m_before;
    raised.rlim_cur = raised.rlim_max;
    m_raised = ::setrlimit(RLIMIT_NOFILE, &raised) == 0;
    if (m_raised)
        g_usualOpenFiles = m_before.rlim_cur;
}

TManyOpenFiles::~TManyOpenFiles()
{
    if (!m_raised)
        return;
    ::setrlimit(RLIMIT_NOFILE, &m_before);
    g_usualOpenFiles = RLIM_INFINITY;
}

void KeepUsualOpenFileLimit()
{
    struct rlimit limit {};
    const rlim_t usual = g_usualOpenFiles;
    if (usual == RLIM_INFINITY || ::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    limit.rlim_cur = usual;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool HasHiddenPart(const QString& path)
{
    for (const QStringView part : QStringView(path).split(u'/'))
        if (part.startsWith(u'.') && part != u"." && part != u"..")
            return true;
    return false;
}
