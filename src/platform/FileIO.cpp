#include "platform/FileIO.h"

#include "platform/AccessList.h"
#include "platform/Context.h"
#include "platform/JudgedFile.h"
#include "platform/OpenedFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <linux/magic.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Why an operation on file failed: the system's cause (read right after the call that failed,
// which cleared errno first) in the user's language, else the file's own text.
QString FailureText(const QFileDevice& file, int cause)
{
    return cause != 0 ? SystemErrorText(cause) : file.errorString();
}

} // namespace

bool OpenFileDevice(QFile& file, QIODevice::OpenMode mode, QString* reason)
{
    errno = 0;
    if (file.open(mode))
        return true;
    if (reason)
        *reason = FailureText(file, errno);
    return false;
}

bool WriteAllBytes(QFileDevice& file, const char* data, qint64 size, QString* reason)
{
    qint64 done = 0;
    int cause = 0;
    // A write that stops short sets no error; the next one for the rest fails with the cause.
    for (int attempt = 0; attempt < 2 && done < size; ++attempt) {
        errno = 0;
        const qint64 n = file.write(data + done, size - done);
        if (n < 0) {
            cause = errno;
            break;
        }
        done += n;
    }
    if (done == size)
        return true;
    if (reason)
        *reason = file.error() != QFileDevice::NoError
                      ? FailureText(file, cause)
                      : Lang3Q("nicht alle Bytes wurden geschrieben", "not all bytes were written",
                               "tous les octets n'ont pas été écrits");
    return false;
}

namespace {

// What the user writer, this process, may do to the file seen as access, as the system judges
// it: his named entry, else what the entries of his groups give together, else what the others
// may.
quint16 OwnRights(const TAccess& access, uid_t writer)
{
    for (const TAccess::TEntry& entry : access.Entries()) {
        if (entry.tag == TAccess::kUser && entry.id == writer)
            return access.Effective(entry);
    }
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    if (!groups.empty())
        groups.resize(size_t(std::max(::getgroups(int(groups.size()), groups.data()), 0)));
    groups.push_back(::getegid());
    std::optional<quint16> rights;
    for (const TAccess::TEntry& entry : access.Entries()) {
        const gid_t group = entry.tag == TAccess::kOwningGroup ? access.Status().st_gid : gid_t(entry.id);
        if ((entry.tag == TAccess::kOwningGroup || entry.tag == TAccess::kGroup)
            && std::find(groups.begin(), groups.end(), group) != groups.end())
            rights = rights.value_or(0) | access.Effective(entry);
    }
    return rights.value_or(access.Others());
}

// The list old (stored bytes; empty: the mode alone) of the file seen as status, with its owner
// named as a user who may do what he did as its owner: for a new file that stays its writer's
// (this process), whose own entry, as owner, gives what he could do before. Everyone else keeps
// what he could do: the entries the mask reaches are cut to it, as the mask grows by the owner's
// permissions. Where the new file has another group than the old one (group), the old owning
// group is named, and the new one gets what its named entry gave, else no more than the others
// and every group could do.
QByteArray NamingTheOwner(const struct stat& status, const QByteArray& old, gid_t group)
{
    using E = TAccess::TEntry;
    const TAccess access(status, old);
    const uid_t writer = ::geteuid();
    const bool regrouped = group != status.st_gid;
    std::vector<E> entries{{TAccess::kUser, access.Owner(), quint32(status.st_uid)}};
    quint16 mask = access.Owner();
    quint16 newGroup = access.Others();
    std::optional<quint16> named;    // the new group's own entry
    std::optional<quint16> oldGroup; // the old owning group's, joined with its named entry
    for (E entry : access.Entries()) {
        if (entry.tag == TAccess::kMask
            || (entry.tag == TAccess::kUser && (entry.id == status.st_uid || entry.id == writer)))
            continue;
        if (entry.tag == TAccess::kOwner)
            entry.permissions = OwnRights(access, writer);
        const bool grouped = entry.tag == TAccess::kOwningGroup || entry.tag == TAccess::kGroup;
        if (grouped || entry.tag == TAccess::kUser) {
            entry.permissions = access.Effective(entry);
            mask |= entry.permissions;
        }
        if (regrouped && grouped) {
            if (entry.tag == TAccess::kGroup && entry.id == group) {
                named = entry.permissions;
                continue;
            }
            newGroup &= entry.permissions;
            if (entry.tag == TAccess::kOwningGroup || entry.id == status.st_gid) {
                oldGroup = oldGroup.value_or(0) | entry.permissions;
                continue;
            }
        }
        entries.push_back(entry);
    }
    if (regrouped) {
        entries.push_back({TAccess::kOwningGroup, named.value_or(newGroup), quint32(-1)});
        if (oldGroup)
            entries.push_back({TAccess::kGroup, *oldGroup, quint32(status.st_gid)});
    }
    entries.push_back({TAccess::kMask, mask, quint32(-1)});
    return TAccess::Stored(std::move(entries));
}

// Gives the new file behind fd the owner and group of the file it replaces (old, with the
// access control list list, as read just now: nothing, with errno, where it could not be read;
// name shown), as far as this process may (root: both; the owner: a group of his), so that a
// save by another user (root) does not take the file from its owner; and then the old file's
// permissions, which a change of owner may have cut, with its list, so that whoever it let
// write or read the file still may; a file without a list keeps none its folder's default list
// gave the new one. A file that stays its writer's names the old owner in its list with what he
// could do, so he may still write his file, and is not written where no list can be kept.
// False with the reason where the permissions or the list cannot be read or given: the old
// file's group bits hold its list's mask, which without the list would let the owning group do
// what the list let only named users do.
bool KeepOwnerAndMode(int fd, const struct stat& old, const std::optional<QByteArray>& list,
                      const QByteArray& name, QString* reason)
{
    const auto fail = [&](int cause) {
        *reason = SystemErrorText(cause);
        return false;
    };
    if (!list) {
        *reason = TAccess::UnreadText(QFile::decodeName(name), errno);
        return false;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return fail(errno);
    const bool other = now.st_uid != old.st_uid || now.st_gid != old.st_gid;
    const bool given = now.st_uid != old.st_uid && ::fchown(fd, old.st_uid, old.st_gid) == 0;
    const bool owned = given || now.st_uid == old.st_uid;
    // The group at least, where the writer is in it (the owner too, whose new file may have
    // another group: the folder's, or his first).
    const gid_t group = given || now.st_gid == old.st_gid || ::fchown(fd, uid_t(-1), old.st_gid) == 0
                            ? old.st_gid
                            : now.st_gid;
    // Where no mode may be changed (FAT gives all files one), the new file may keep its own as
    // long as it lets nobody do more than the old one did.
    if ((other || (now.st_mode & 07777) != (old.st_mode & 0777))
        && ::fchmod(fd, old.st_mode & 0777) != 0) {
        const int cause = errno;
        if (::fstat(fd, &now) != 0 || (now.st_mode & 0777 & ~old.st_mode) != 0)
            return fail(cause);
    }
    const QByteArray kept = owned ? *list : NamingTheOwner(old, *list, group);
    // A file without a list gets none from its folder's default list either.
    if (kept.isEmpty())
        return ::fremovexattr(fd, "system.posix_acl_access") == 0 || errno == ENODATA
               || errno == EOPNOTSUPP || fail(errno);
    if (::fsetxattr(fd, "system.posix_acl_access", kept.constData(), size_t(kept.size()), 0) == 0)
        return true;
    if (owned || errno != EOPNOTSUPP)
        return fail(errno);
    *reason = Lang3Q("\"%1\" gehört %2; gespeichert würde die Datei Ihre, und dieses Dateisystem "
                     "führt keine Zugriffsliste, die %2 seine Rechte daran ließe",
                     "\"%1\" belongs to %2; saved, the file would become yours, and this file "
                     "system keeps no access control list that would leave %2 his rights to it",
                     "\"%1\" appartient à %2 ; enregistré, le fichier deviendrait le vôtre, et ce "
                     "système de fichiers ne tient pas de liste de contrôle d'accès qui laisserait "
                     "ses droits à %2")
                  .arg(QDir::toNativeSeparators(QFile::decodeName(name)), UserName(old.st_uid));
    return false;
}


// Writes the contents of a new file; false with the reason (empty: the file's own error).
using TFill = std::function<bool(QFileDevice&, QString*)>;

TFill BytesFill(const QByteArray& bytes)
{
    return [&bytes](QFileDevice& file, QString* reason) {
        return WriteAllBytes(file, bytes.constData(), bytes.size(), reason);
    };
}

// The name of a temporary file beside target, ".<name>.tavrinol-tmp-<pid>-<random>": hidden,
// and marked as this program's and this process's, so that no file a person named is ever
// taken for one.
const char kTemporaryMark[] = ".tavrinol-tmp-";

// The room a file name beside leaves for the target's name in its own: ".", the mark, a process
// number of at most 10 digits, "-" and 13 digits.
constexpr qsizetype kTemporaryRoom = NAME_MAX - 1 - qsizetype(sizeof kTemporaryMark - 1) - 24;

QByteArray TemporaryNameBeside(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + NameWithin(target.mid(slash + 1), kTemporaryRoom) + kTemporaryMark
        + QByteArray::number(qint64(::getpid())) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// A new temporary file beside target (in the open folder at, or AT_FDCWD), made exclusively
// (never through a link put there) with mode, less the umask as the kernel applies it (made: as
// it is then); -1 with errno when none can be made. It is locked while it is written: a file of
// this kind that nobody holds is a leftover of a writer that ended before its rename
// (RemoveLeftoverTemporaries). One that a sweep took between its making and its lock is given
// up for a new one.
int CreateTemporaryBeside(int at, const QByteArray& target, QByteArray* name, mode_t mode,
                          struct stat* made = nullptr)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = TemporaryNameBeside(target);
        const int fd = ::openat(at, name->constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int saved = errno;
            ::close(fd);
            if (saved == EWOULDBLOCK)
                continue; // a sweep holds it and removes it
            ::unlinkat(at, name->constData(), 0);
            errno = saved;
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::fstatat(at, name->constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            if (made)
                *made = held;
            return fd;
        }
        ::close(fd); // a sweep removed it before the lock
    }
    errno = EEXIST;
    return -1;
}

// Fills the temporary file fd beside target, lets finish give it its owner and permissions,
// and renames it onto target: the rename replaces whatever entry stands there, a link
// included, and never writes into another file. The temporary file goes on failure.
bool FillAndRename(int fd, int at, const QByteArray& temporary, const QByteArray& target,
                   const TFill& fill, const std::function<bool(int, QString*)>& finish,
                   QString* error)
{
    QFile file;
    file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    const auto fail = [&](const QString& reason) {
        file.close();
        ::unlinkat(at, temporary.constData(), 0);
        if (error)
            *error = reason;
        return false;
    };
    QString reason;
    if (!fill(file, &reason))
        return fail(reason.isEmpty() ? file.errorString() : reason);
    errno = 0;
    if (!file.flush() || ::fsync(fd) != 0) {
        const int cause = errno;
        return fail(file.error() != QFileDevice::NoError ? FailureText(file, cause)
                                                         : SystemErrorText(cause));
    }
    if (finish && !finish(fd, &reason))
        return fail(reason);
    // Renamed while still open, so that its lock holds until it has its name.
    if (::renameat(at, temporary.constData(), at, target.constData()) != 0) {
        const int cause = errno;
        struct stat there {};
        struct stat folder {};
        const qsizetype slash = target.lastIndexOf('/');
        const QByteArray folderName = slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
        // In a sticky folder only the file's owner (and the folder's) may replace it; elsewhere
        // (a file made immutable) the system's cause is told.
        if (cause == EPERM && ::fstatat(at, target.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && there.st_uid != ::geteuid() && ::fstatat(at, folderName.constData(), &folder, 0) == 0
            && (folder.st_mode & S_ISVTX))
            return fail(Lang3Q("sie gehört %1, und in diesem Ordner darf nur er sie ersetzen",
                               "it belongs to %1, and in this folder only he may replace it",
                               "il appartient à %1, et dans ce dossier lui seul peut le remplacer")
                            .arg(UserName(there.st_uid)));
        return fail(SystemErrorText(cause));
    }
    file.close();
    return true;
}

// Writes through an exclusively created temporary file beside target (in the open folder at, or
// AT_FDCWD) and renames it onto the name (see FillAndRename). The file keeps its owner and
// permissions; a new one gets those of the umask, which the kernel shows on the file it makes.
// The file is the owner's only until it is filled.
bool WriteWholeFileNotThroughLinks(int at, const QByteArray& target, const TFill& fill,
                                   QString* error, const TReadFile* read = nullptr)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The old file as read, else looked at and its list read through one open of it.
    TReadFile looked;
    bool exists = read != nullptr;
    if (!read) {
        const int found = ::openat(at, target.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        exists = found >= 0 && ::fstat(found, &looked.status) == 0;
        if (exists && S_ISREG(looked.status.st_mode)) {
            looked.list = TAccess::ListOfFound(found, at, target.constData());
            looked.listError = errno;
        }
        if (found >= 0)
            ::close(found);
        read = &looked;
    }
    const struct stat& old = read->status;
    if (exists && S_ISLNK(old.st_mode))
        return fail(SymbolicLinkText());
    QByteArray temporary;
    struct stat made {};
    const int fd = CreateTemporaryBeside(at, target, &temporary, 0666, &made);
    // While it is filled the new file is never more open than it will be once named (the old
    // file's mode; a new file keeps the mode it was made with): where a file system lets no mode
    // be changed (FAT), all its files have that one.
    if (fd < 0 || (::fchmod(fd, 0600) != 0 && exists && (made.st_mode & 0777 & ~old.st_mode) != 0)) {
        const int cause = errno;
        if (fd >= 0) {
            ::close(fd);
            ::unlinkat(at, temporary.constData(), 0);
        }
        return fail(SystemErrorText(cause));
    }
    const mode_t newMode = made.st_mode & 0666;
    return FillAndRename(
        fd, at, temporary, target, fill,
        [&](int handle, QString* reason) {
            errno = read->listError;
            if (exists && S_ISREG(old.st_mode))
                return KeepOwnerAndMode(handle, old, read->list, target, reason);
            ::fchmod(handle, newMode);
            return true;
        },
        error);
}

// Fills a file with what remains to be read of in (named source in a reason), telling progress
// the bytes copied after each piece; it stops the copy by returning false.
TFill CopyFrom(QFile& in, const QString& source, const TCopyProgress& progress = {})
{
    return [&in, source, progress](QFileDevice& file, QString* reason) {
        char chunk[65536];
        for (qint64 copied = 0;;) {
            errno = 0;
            const qint64 n = in.read(chunk, sizeof chunk);
            if (n < 0) {
                *reason = QDir::toNativeSeparators(source) + QStringLiteral(": ")
                          + FailureText(in, errno);
                return false;
            }
            if (n == 0)
                return true;
            if (!WriteAllBytes(file, chunk, n, reason))
                return false;
            copied += n;
            if (progress && !progress(copied)) {
                *reason = Lang3Q("abgebrochen", "cancelled", "annulé");
                return false;
            }
        }
    };
}

// Whether name is one TemporaryNameBeside gives for target: "." target kTemporaryMark, the
// process number, "-" and a 64-bit number in base 36.
bool IsTemporaryNameOf(const QByteArray& name, const QByteArray& target)
{
    const QByteArray head = '.' + NameWithin(target, kTemporaryRoom) + kTemporaryMark;
    if (!name.startsWith(head))
        return false;
    const QByteArray rest = name.mid(head.size());
    const qsizetype dash = rest.indexOf('-');
    const auto all = [](const QByteArray& part, qsizetype most, auto allowed) {
        return !part.isEmpty() && part.size() <= most
            && std::all_of(part.begin(), part.end(), allowed);
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return dash > 0 && all(rest.left(dash), 10, digit)
        && all(rest.mid(dash + 1), 13, [&](char c) { return digit(c) || (c >= 'a' && c <= 'z'); });
}

} // namespace

void RemoveLeftoverTemporaries(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray target = QFile::encodeName(info.fileName());
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryNameOf(QByteArray(entry->d_name), target))
            continue;
        // Only a regular file of this user that no writer holds (empty ones too: a writer
        // locks its file before it uses it, and gives up one taken before that); the name is
        // removed only while it still stands for the file looked at.
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

QString AbsoluteName(const QString& fileName)
{
    bool clean = fileName.startsWith(u'/') && !fileName.contains(u"//");
    // No "." or ".." of a folder in it.
    for (qsizetype dot = fileName.indexOf(u"/."); clean && dot >= 0; dot = fileName.indexOf(u"/.", dot + 1)) {
        const QStringView rest = QStringView(fileName).mid(dot + 2);
        clean = !(rest.isEmpty() || rest.startsWith(u'/') || rest == u"." || rest.startsWith(u"./"));
    }
    return clean ? fileName : QFileInfo(fileName).absoluteFilePath();
}

QByteArray NameWithin(const QByteArray& name, qsizetype room)
{
    if (name.size() <= room)
        return name;
    quint64 hash = 14695981039346656037ull; // FNV-1a: the same in every process
    for (const char c : name)
        hash = (hash ^ quint8(c)) * 1099511628211ull;
    return name.left(room - 17) + '~' + QByteArray::number(hash, 16).rightJustified(16, '0');
}

bool WriteKeepingOwner(const TInFolder& file, const QByteArray& bytes, QString* error,
                       const TReadFile* read)
{
    return WriteWholeFileNotThroughLinks(file.folder, file.name, BytesFill(bytes), error, read);
}

TInFolder::~TInFolder()
{
    if (folder >= 0)
        ::close(folder);
}

QString TInFolder::Beside(const QByteArray& other) const
{
    // Empty: the folder itself.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash > 0 ? path.left(slash) : QStringLiteral("/");
    return QDir::toNativeSeparators(other.isEmpty() ? folder : QDir(folder).filePath(QFile::decodeName(other)));
}

bool TInFolder::Look(struct stat* seen) const
{
    return ::fstatat(folder, name.constData(), seen, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

// The root folder, where every walk starts: opened once for the process's life.
int RootFolder()
{
    static const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return root;
}

// A folder's identity: its device, its number and, where the file system keeps it, its birth, so
// that a folder made anew under a number freed meanwhile is another one; all 0 where not known.
using TFolderId = std::array<quint64, 4>;

TFolderId FolderId(int fd)
{
    struct statx seen {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &seen) != 0)
        return {};
    const bool born = seen.stx_mask & STATX_BTIME;
    return {quint64(seen.stx_dev_major) << 32 | seen.stx_dev_minor, seen.stx_ino,
            born ? quint64(seen.stx_btime.tv_sec) : 0, born ? seen.stx_btime.tv_nsec : 0};
}

// The folders of the last files walked to, by the folder's name as given: the folder of a file
// written again (a settings file at every close, a state file at every run's end) is reached
// again by one look at that name, where it leads to the very folder the walk found, so a walk
// costs the same however deep the folder lies. No folder is kept open between walks: an open
// folder keeps its disk from being unmounted (a stick from being ejected).
struct TReached {
    QByteArray given;
    QByteArray walked; // as the walk reached it, for messages
    TFolderId id;
};
std::mutex g_reachedLock;
std::array<TReached, 16> g_reached;
size_t g_nextReached = 0;

// The folder named given, opened as a path, where a walk reached it before and it is that very
// folder now; walked: the path the walk reached it by. -1 elsewhere.
int ReachedBefore(const QByteArray& given, QByteArray* walked)
{
    TReached before;
    {
        const std::lock_guard lock(g_reachedLock);
        const auto it = std::find_if(g_reached.begin(), g_reached.end(),
                                     [&](const TReached& r) { return r.given == given; });
        if (it == g_reached.end())
            return -1;
        before = *it;
    }
    const int fd = ::open(given.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && before.id[1] != 0 && FolderId(fd) == before.id) {
        *walked = before.walked;
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

void Reached(const QByteArray& given, const QByteArray& walked, int fd)
{
    const TFolderId id = FolderId(fd);
    const std::lock_guard lock(g_reachedLock);
    auto it = std::find_if(g_reached.begin(), g_reached.end(), [&](const TReached& r) { return r.given == given; });
    if (it == g_reached.end())
        it = g_reached.begin() + qsizetype(g_nextReached++ % g_reached.size());
    *it = TReached{given, walked, id};
}

} // namespace

bool OpenInFolder(const QString& fileName, TLinkPolicy links, TInFolder* file, QString* why,
                  bool make)
{
    // The walk goes on in next (-1: nowhere); the root folder is kept open.
    const auto let = [&](int next) {
        if (file->folder >= 0 && file->folder != RootFolder())
            ::close(file->folder);
        file->folder = next;
    };
    let(-1);
    file->path = AbsoluteName(fileName);
    file->name = QFile::encodeName(QFileInfo(file->path).fileName());
    file->error = 0;
    file->linked = false;
    const auto failed = [&](int cause, const QString& text = QString()) {
        let(-1);
        file->error = cause;
        *why = text.isEmpty() ? SystemErrorText(cause) : text;
        return false;
    };
    const auto root = [&] {
        let(RootFolder());
        return file->folder >= 0;
    };
    // A name that ends as a folder's does is never taken for a file in the folder above.
    if (const QStringView end = QStringView(fileName).mid(fileName.lastIndexOf(u'/') + 1);
        end.isEmpty() || end == u"." || end == u"..")
        return failed(EISDIR, Lang3Q("\"%1\" nennt einen Ordner, keine Datei", "\"%1\" names a folder, not a file",
                                     "\"%1\" désigne un dossier, pas un fichier")
                                  .arg(QDir::toNativeSeparators(fileName)));
    QByteArray walked; // the open folder's path as walked, for messages
    // The names still to walk, the next one last.
    const QByteArray given = QFile::encodeName(file->path);
    QByteArrayList rest = given.split('/');
    std::reverse(rest.begin(), rest.end());
    // The folder of the name as given, reached before: only the file's own name is left.
    QByteArray folder = given.left(given.lastIndexOf('/'));
    if (const int before = folder.isEmpty() ? -1 : ReachedBefore(folder, &walked); before >= 0) {
        let(before);
        rest = {rest.first()};
        folder.clear();
    } else if (!root()) {
        return failed(errno);
    }
    for (int followed = 0; !rest.isEmpty();) {
        const QByteArray name = rest.takeLast();
        const bool last = std::all_of(rest.begin(), rest.end(),
                                      [](const QByteArray& n) { return n.isEmpty() || n == "."; });
        if (last && !folder.isEmpty() && file->folder != RootFolder()) {
            Reached(folder, walked, file->folder);
            folder.clear();
        }
        const auto found = [&] {
            file->name = name;
            file->path = QFile::decodeName(walked + '/' + name);
            // The caller owns the folder it is given.
            if (file->folder == RootFolder())
                file->folder = ::fcntl(RootFolder(), F_DUPFD_CLOEXEC, 0);
            return file->folder >= 0 || failed(errno);
        };
        if (last && (name.isEmpty() || name == "." || name == ".."))
            return failed(EISDIR);
        if (name.isEmpty() || name == ".")
            continue;
        if (last && links == TLinkPolicy::Refuse)
            return found();
        struct stat seen {};
        if (last && ::fstatat(file->folder, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? found() : failed(errno);
        if (last && !S_ISLNK(seen.st_mode))
            return found();
        // A folder opens as it stands (one call); what does not is looked at as a link.
        const auto open = [&] {
            return last ? -1 : ::openat(file->folder, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        };
        int next = open();
        if (next < 0 && errno == ENOENT && make && !last) {
            if (::mkdirat(file->folder, name.constData(), 0777) != 0 && errno != EEXIST)
                return failed(errno, Lang3Q("Der Ordner \"%1\" kann nicht angelegt werden: %2",
                                            "The folder \"%1\" cannot be created: %2",
                                            "Impossible de créer le dossier \"%1\" : %2")
                                         .arg(QDir::toNativeSeparators(QFile::decodeName(walked + '/' + name)),
                                              SystemErrorText(errno)));
            next = open();
        }
        if (next >= 0) {
            let(next);
            walked = name == ".." ? walked.left(std::max<qsizetype>(walked.lastIndexOf('/'), 0))
                                  : walked + '/' + name;
            continue;
        }
        if (!last && errno != ENOTDIR && errno != ELOOP)
            return failed(errno);
        // The link is judged and read through one open of it, so that its owner and its target
        // are of one link.
        next = ::openat(file->folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 || ::fstat(next, &seen) != 0 || !S_ISLNK(seen.st_mode)) {
            const int cause = next < 0 ? errno : ENOTDIR;
            if (next >= 0)
                ::close(next);
            return failed(cause);
        }
        char target[4096];
        const ssize_t got = ::readlinkat(next, "", target, sizeof target);
        const int cause = got < 0 ? errno : ENAMETOOLONG;
        ::close(next);
        const QString link = QDir::toNativeSeparators(QFile::decodeName(walked + '/' + name));
        if (seen.st_uid != ::geteuid() && seen.st_uid != 0)
            return failed(0, Lang3Q("\"%1\" ist eine symbolische Verknüpfung von %2; ihr wird nicht "
                                    "gefolgt, da nur eigene Verknüpfungen zu einer Datei führen dürfen",
                                    "\"%1\" is a symbolic link of %2's; it is not followed, since "
                                    "only links of one's own may lead to a file",
                                    "\"%1\" est un lien symbolique de %2 ; il n'est pas suivi, car "
                                    "seuls ses propres liens peuvent mener à un fichier")
                                 .arg(link, UserName(seen.st_uid)));
        struct statfs system {};
        if (!last && ::fstatfs(file->folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC) {
            // A link of /proc (an open folder's) leads where the system holds it, not to a name.
            next = ::openat(file->folder, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0)
                return failed(errno);
            let(next);
            walked += '/' + name;
            continue;
        }
        if (got <= 0 || size_t(got) >= sizeof target)
            return failed(cause);
        if (++followed > 40)
            return failed(ELOOP);
        file->linked = file->linked || last;
        QByteArrayList more = QByteArray(target, got).split('/');
        std::reverse(more.begin(), more.end());
        rest += more;
        if (target[0] == '/') {
            walked.clear();
            if (!root())
                return failed(errno);
        }
    }
    return failed(EISDIR);
}

namespace {

// Replaces the file the name stands for, reached by the walk: a link under the name or on its way
// is followed only where nobody but this user (and root) could have made it, and the file is
// replaced in the folder found, keeping its owner and permissions.
bool WriteFollowingOwnLinks(const QString& fileName, QString* error, const TFill& fill)
{
    TInFolder file;
    QString why;
    if (!OpenInFolder(fileName, TLinkPolicy::Follow, &file, &why)) {
        if (error)
            *error = why;
        return false;
    }
    return WriteWholeFileNotThroughLinks(file.folder, file.name, fill, error);
}

} // namespace

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error,
                    TLinkPolicy links)
{
    if (links == TLinkPolicy::Refuse)
        return WriteWholeFileNotThroughLinks(AT_FDCWD, QFile::encodeName(AbsoluteName(fileName)),
                                             BytesFill(bytes), error);
    return WriteFollowingOwnLinks(fileName, error, BytesFill(bytes));
}

namespace {

// Replaces target by a copy of what remains to be read of the open in, made with the source's
// permissions (TCopyPermissions::Source).
bool CopyWithSourcePermissions(QFile& in, const QString& source, const QString& target,
                               QString* error, const TCopyProgress& progress = {})
{
    // The copy is made with the source's permissions, so it is never readable by more than the
    // source while it is filled; no other user may write it, whatever the source allowed (a
    // program copied from a group-writable build is then fit to be started).
    struct stat st {};
    if (::fstat(in.handle(), &st) != 0) {
        if (error)
            *error = QDir::toNativeSeparators(source) + QStringLiteral(": ") + SystemErrorText(errno);
        return false;
    }
    // Made and named in the folder the walk reached; a link under the target's name is replaced.
    TInFolder file;
    QString why;
    if (!OpenInFolder(target, TLinkPolicy::Refuse, &file, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QByteArray temporary;
    const int fd = CreateTemporaryBeside(file.folder, file.name, &temporary, st.st_mode & 0755);
    if (fd < 0) {
        if (error)
            *error = SystemErrorText(errno);
        return false;
    }
    return FillAndRename(fd, file.folder, temporary, file.name, CopyFrom(in, source, progress), {}, error);
}

} // namespace

bool CopyWholeFile(const QString& source, const QString& target, QString* error,
                   TCopyPermissions permissions)
{
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QDir::toNativeSeparators(source) + QStringLiteral(": ") + FailureText(in, errno);
        return false;
    }
    if (permissions == TCopyPermissions::Target)
        return WriteFollowingOwnLinks(target, error, CopyFrom(in, source));
    return CopyWithSourcePermissions(in, source, target, error);
}

bool CopyOpenedFile(const TOpenedFile& source, const QString& target, QString* error,
                    const TCopyProgress& progress)
{
    QFile in;
    if (!source.IsOpen() || !in.open(source.Handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
        || !in.seek(0)) {
        if (error)
            *error = QDir::toNativeSeparators(source.RealPath()) + QStringLiteral(": ")
                     + (source.IsOpen() ? in.errorString() : SystemErrorText(EBADF));
        return false;
    }
    return CopyWithSourcePermissions(in, source.RealPath(), target, error, progress);
}

bool WriteImageFile(const QString& fileName, const QImage& image, const char* format,
                    QString* error)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (image.isNull() || !writer.write(image)) {
            if (error)
                *error = image.isNull() ? Lang3Q("kein Bild", "no picture", "pas d'image")
                                        : writer.errorString();
            return false;
        }
    }
    return WriteWholeFile(fileName, bytes, error);
}

bool AppendToFile(const QString& fileName, const QByteArray& bytes, QString* error)
{
    // Reached by the walk, as a whole file is written: a link is followed only where nobody but
    // this user (and root) could have made it.
    TInFolder found;
    QString why;
    if (!OpenInFolder(fileName, TLinkPolicy::Follow, &found, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // Opened as it stands, else made anew: a file under the name is looked at before anything
    // goes into it, whatever the kernel's rule for files of others in shared folders.
    constexpr int kAppend = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = ::openat(found.folder, found.name.constData(), kAppend);
        if (fd < 0 && errno == ENOENT)
            fd = ::openat(found.folder, found.name.constData(), kAppend | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // Records go into a regular file only: a FIFO or a device under the name (ENXIO: a FIFO
    // nobody reads) gets nothing. In a sticky folder others may write, a file of another user's
    // under the name (not the folder owner's) may have been put there for this one to fill.
    struct stat st {};
    struct stat folder {};
    const int cause = fd < 0                        ? errno
                      : ::fstat(fd, &st) != 0       ? errno
                      : !S_ISREG(st.st_mode)        ? ENXIO
                      : ::fstat(found.folder, &folder) != 0 ? errno
                      : (folder.st_mode & S_ISVTX) && (folder.st_mode & 022) && st.st_uid != ::geteuid()
                              && st.st_uid != folder.st_uid
                          ? EPERM
                          : 0;
    QFile file;
    // Unbuffered, so that nothing of a failed write is tried again when the file closes.
    if (cause != 0 || !file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                                 QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = cause == ENXIO ? NotRegularFileText(QDir::toNativeSeparators(fileName))
                     : cause == EPERM && fd >= 0
                         // Told after the file's name, as the reasons of a save are.
                         ? Lang3Q("sie gehört %1: In einem Ordner, in dem auch andere Namen anlegen, "
                                  "wird an die Datei eines anderen nichts angehängt",
                                  "it belongs to %1: in a folder where others too add names, "
                                  "nothing is appended to another user's file",
                                  "il appartient à %1 : dans un dossier où d'autres aussi "
                                  "créent des noms, rien n'est ajouté au fichier d'un autre")
                               .arg(UserName(st.st_uid))
                         : SystemErrorText(cause != 0 ? cause : errno);
        return false;
    }
    const qint64 before = file.size();
    QString reason;
    if (WriteAllBytes(file, bytes.constData(), bytes.size(), &reason))
        return true;
    file.resize(before);
    if (error)
        *error = reason;
    return false;
}

QString CannotWriteText(const QString& fileName, const QString& reason)
{
    QString text = Lang3Q("Die Datei \"%1\" kann nicht geschrieben werden.",
                          "The file \"%1\" cannot be written.",
                          "Impossible d'écrire le fichier \"%1\".")
                       .arg(QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + u')';
    return text;
}

QString SystemErrorText(int error)
{
    // The system's own texts come in the language of its locale, which need not be the
    // program's.
    static const struct {
        int error;
        const char* german;
        const char* english;
        const char* french;
    } kTexts[] = {
        {EROFS, "Der Datenträger kann nur gelesen werden", "Read-only file system",
         "Le support est en lecture seule"},
        {ENOSPC, "Kein Platz mehr auf dem Datenträger", "No space left on device",
         "Plus de place sur le support"},
        {EACCES, "Zugriff verweigert", "Permission denied", "Permission refusée"},
        {EDQUOT, "Ihr Speicherkontingent ist erschöpft", "Disk quota exceeded",
         "Quota de disque dépassé"},
        {EPERM, "Vorgang nicht erlaubt", "Operation not permitted", "Opération non permise"},
        {EFBIG, "Datei zu groß", "File too large", "Fichier trop volumineux"},
        {EMFILE, "Zu viele offene Dateien", "Too many open files", "Trop de fichiers ouverts"},
        {ENOENT, "Datei oder Ordner nicht vorhanden", "No such file or directory",
         "Fichier ou dossier inexistant"},
        {EBUSY, "Wird gerade benutzt (etwa als Einhängepunkt)", "In use (such as a mount point)",
         "En cours d'utilisation (par exemple comme point de montage)"},
        {EXDEV, "Liegt auf einem anderen Datenträger", "On another file system",
         "Sur un autre système de fichiers"},
        {EEXIST, "Existiert schon", "File exists", "Existe déjà"},
        {ENOTEMPTY, "Der Ordner ist nicht leer", "Directory not empty", "Le dossier n'est pas vide"},
        {ELOOP, "Zu viele symbolische Verknüpfungen", "Too many levels of symbolic links",
         "Trop de niveaux de liens symboliques"},
        {EIO, "Ein-/Ausgabefehler", "Input/output error", "Erreur d'entrée/sortie"},
        {ENOEXEC, "Kein ausführbares Programm", "Exec format error", "Pas un exécutable"},
        {ETXTBSY, "Datei wird geschrieben", "Text file busy", "Fichier en cours d'écriture"},
        {ENOTDIR, "Kein Ordner", "Not a directory", "N'est pas un dossier"},
        {EISDIR, "Ist ein Ordner", "Is a directory", "Est un dossier"},
        {ENAMETOOLONG, "Der Name ist zu lang", "File name too long", "Le nom est trop long"},
    };
    for (const auto& text : kTexts)
        if (text.error == error)
            return Lang3Q(text.german, text.english, text.french);
    const char* name = ::strerrorname_np(error);
    return Lang3Q("Systemfehler %1", "System error %1", "Erreur système %1")
        .arg(name ? QString::fromLatin1(name) : QString::number(error));
}

QString NotRegularFileText(const QString& shown)
{
    return Lang3Q("\"%1\" ist keine gewöhnliche Datei.", "\"%1\" is not a regular file.",
                  "\"%1\" n'est pas un fichier ordinaire.")
        .arg(shown);
}

TNameHolds NameHolds(const QString& fileName, TLinkPolicy links)
{
    const QByteArray name = QFile::encodeName(fileName);
    struct stat seen {};
    const int found = links == TLinkPolicy::Refuse ? ::lstat(name.constData(), &seen)
                                                   : ::stat(name.constData(), &seen);
    if (found != 0)
        return errno == ENOENT ? TNameHolds::Nothing : TNameHolds::Other;
    return S_ISREG(seen.st_mode) ? TNameHolds::RegularFile : TNameHolds::Other;
}

QString SymbolicLinkText()
{
    return Lang3Q("der Name ist eine symbolische Verknüpfung", "the name is a symbolic link",
                  "le nom est un lien symbolique");
}

namespace {

// Reads the file opened (shown as fileName; a link refused where refuseLinks) as ReadWholeFile.
bool ReadOpenedFile(const TOpenedFile& opened, const QString& fileName, bool refuseLinks,
                    qint64 maxBytes, QByteArray* out, QString* error)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const auto unreadable = [&](const QString& reason) {
        return fail(Lang3Q("Die Datei \"%1\" kann nicht gelesen werden.",
                           "The file \"%1\" cannot be read.",
                           "Impossible de lire le fichier \"%1\".")
                        .arg(shown) +
                    u'\n' + reason);
    };
    const auto tooLarge = [&] {
        return fail(Lang3Q("Die Datei \"%1\" ist zu groß (mehr als %2 Bytes).",
                           "The file \"%1\" is too large (more than %2 bytes).",
                           "Le fichier \"%1\" est trop volumineux (plus de %2 octets).")
                        .arg(shown)
                        .arg(maxBytes));
    };
    if (!opened.IsOpen()) {
        switch (opened.Error()) {
        case 0:
            return fail(NotRegularFileText(shown));
        case ENOENT:
        case ENOTDIR:
            return fail(Lang3Q("Die Datei \"%1\" existiert nicht.", "The file \"%1\" does not exist.",
                               "Le fichier \"%1\" n'existe pas.")
                            .arg(shown));
        case ELOOP:
            if (refuseLinks)
                return unreadable(SymbolicLinkText());
            [[fallthrough]];
        default:
            return unreadable(SystemErrorText(opened.Error()));
        }
    }
    if (opened.Status().st_size > maxBytes)
        return tooLarge();
    // Read straight into the result, a byte more than the size found, so that a file that
    // did not grow meanwhile takes two reads. It may grow while it is read: never read past
    // the limit.
    QByteArray bytes(qsizetype(opened.Status().st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes)
                return tooLarge();
            bytes.resize(qsizetype(
                std::min<qint64>(std::max<qint64>(qint64(got) * 2, 65536), maxBytes + 1)));
        }
        const ssize_t n = ::read(opened.Handle(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable(SystemErrorText(errno));
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    bytes.truncate(got);
    *out = std::move(bytes);
    return true;
}

} // namespace

bool ReadWholeFile(const QString& fileName, qint64 maxBytes, QByteArray* out, QString* error,
                   TLinkPolicy links)
{
    // Opened once and judged as opened: what is not a regular file (a pipe, a device) is never
    // opened, even when the name comes to lead there while it is looked at.
    const bool refuseLinks = links == TLinkPolicy::Refuse;
    return ReadOpenedFile(TOpenedFile::Open(fileName, refuseLinks ? TNameLinks::Refuse : TNameLinks::Follow,
                                            TRealPath::NotAsked),
                          fileName, refuseLinks, maxBytes, out, error);
}

bool ReadWholeFile(const TInFolder& file, qint64 maxBytes, QByteArray* out, QString* error,
                   TReadFile* found)
{
    const TOpenedFile opened = TOpenedFile::Open(QFile::decodeName(file.name), TNameLinks::Refuse,
                                                 TRealPath::NotAsked, file.folder);
    if (found && opened.IsOpen()) {
        found->status = opened.Status();
        found->list = TAccess::ListOfOpen(opened.Handle());
        found->listError = errno;
    }
    return ReadOpenedFile(opened, file.path, true, maxBytes, out, error);
}
