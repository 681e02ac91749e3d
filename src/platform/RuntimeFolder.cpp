#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<uid_t>& PeerUidOverride()
{
    static std::optional<uid_t> uid;
    return uid;
}

} // namespace

bool IsOwnerOnlyFolder(const QString& path, uid_t uid)
{
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

namespace {

// parent/name, made owner-only when missing; empty when it is not a folder only uid may use.
QString OwnerOnlyFolderIn(const QString& parent, const QString& name, uid_t uid)
{
    if (parent.isEmpty())
        return QString();
    const QString own = QDir(parent).filePath(name);
    // Made here or found: either way it is checked, so a folder another user made first (or a
    // link he put in its place) is never used.
    if (mkdir(QFile::encodeName(own).constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return IsOwnerOnlyFolder(own, uid) ? own : QString();
}

} // namespace

QString ChooseRuntimeFolder(const QString& xdgRuntimeDir, const QString& tempFolder,
                            const QString& homeFolder, uid_t uid)
{
    if (IsOwnerOnlyFolder(xdgRuntimeDir, uid))
        return xdgRuntimeDir;
    const QString temp = OwnerOnlyFolderIn(tempFolder, QStringLiteral("tavrinol-%1").arg(uid), uid);
    if (!temp.isEmpty())
        return temp;
    // Anybody may take a name in the shared temporary folder first; nobody else can in the
    // user's home.
    return OwnerOnlyFolderIn(homeFolder, QStringLiteral(".tavrinol-run"), uid);
}

QString UserRuntimeFolder()
{
    return ChooseRuntimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(),
                               QDir::homePath(), geteuid());
}

uid_t LocalPeerUid()
{
    return PeerUidOverride().value_or(geteuid());
}

void SetLocalPeerUid(std::optional<uid_t> uid)
{
    PeerUidOverride() = uid;
}

bool PeerIsLocalUser(int socketDescriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (socketDescriptor < 0
        || getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
        || length != sizeof peer)
        return false;
    return peer.uid == LocalPeerUid();
}
