#include "platform/WriteTurn.h"

#include "platform/Context.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <linux/limits.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The file a write replaces: the name itself, or with links followed the file a link chain
// ends at (also one that does not exist yet), as the write through a save file finds it.
QString WrittenName(const QString& fileName, TLinkPolicy links)
{
    QFileInfo info(fileName);
    if (links == TLinkPolicy::Follow) {
        for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
            info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

QByteArray LockNameOf(const QString& written)
{
    const QFileInfo info(written);
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                             + QStringLiteral(".tavrinol-turn"));
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Calls with(entry) with the user database's entry of uid, where it has one.
template <typename With>
void WithAccount(uid_t uid, With&& with)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        with(*found);
}

// Whether uid is a member of gid (its primary group or one of its others). Asked of the owner
// of a lock file another user made; kept for the process.
bool IsInGroup(uid_t uid, gid_t gid)
{
    static QMutex lock;
    static std::map<std::pair<uid_t, gid_t>, bool> known;
    const QMutexLocker locker(&lock);
    const auto key = std::make_pair(uid, gid);
    if (const auto it = known.find(key); it != known.end())
        return it->second;
    bool member = false;
    WithAccount(uid, [&](const passwd& found) {
        int count = 64;
        std::vector<gid_t> groups(static_cast<size_t>(count));
        if (::getgrouplist(found.pw_name, found.pw_gid, groups.data(), &count) < 0) {
            groups.resize(size_t(std::max(count, 0)));
            if (::getgrouplist(found.pw_name, found.pw_gid, groups.data(), &count) < 0)
                count = 0;
        }
        groups.resize(size_t(std::max(count, 0)));
        member = std::find(groups.begin(), groups.end(), gid) != groups.end();
    });
    known.emplace(key, member);
    return member;
}

// An access control list as stored in "system.posix_acl_access": a version, then eight bytes
// for each entry, its tag, permissions and id, ordered by tag and id. Empty where a file has
// none.
using TList = QByteArray;
constexpr const char* kAccessList = "system.posix_acl_access";
constexpr quint16 kOwnerEntry = 0x01, kNamedUser = 0x02, kOwningGroup = 0x04, kNamedGroup = 0x08,
                  kMask = 0x10, kOthersEntry = 0x20, kWrite = 0x02;

// The whole list get(buffer, size) reads: a short one at once, a longer one (ERANGE) with room
// for the longest a file system keeps.
template <typename Get>
TList WholeList(Get&& get)
{
    TList list(4 + 8 * 16, Qt::Uninitialized);
    ssize_t size = get(list.data(), size_t(list.size()));
    if (size < 0 && errno == ERANGE) {
        list.resize(XATTR_SIZE_MAX);
        size = get(list.data(), size_t(list.size()));
    }
    list.resize(std::max<ssize_t>(size, 0));
    return list;
}

TList ListOf(const QByteArray& name)
{
    return WholeList([&](char* list, size_t size) {
        return ::getxattr(name.constData(), kAccessList, list, size);
    });
}

// The list of the open file fd, also of one opened only as a path.
TList ListOfOpen(int fd)
{
    return WholeList([fd](char* list, size_t size) {
        const ssize_t got = ::fgetxattr(fd, kAccessList, list, size);
        if (got >= 0 || errno != EBADF)
            return got;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        return ::getxattr(self.constData(), kAccessList, list, size);
    });
}

// Calls each(tag, permissions, id) for each entry of list.
template <typename Each>
void EachEntry(const QByteArray& list, Each&& each)
{
    for (qsizetype at = 4; at + 8 <= list.size(); at += 8)
        each(qFromLittleEndian<quint16>(list.constData() + at),
             qFromLittleEndian<quint16>(list.constData() + at + 2),
             qFromLittleEndian<quint32>(list.constData() + at + 4));
}

bool MaskWrites(const QByteArray& list)
{
    bool mask = false;
    EachEntry(list, [&](quint16 tag, quint16 permissions, quint32) {
        mask |= tag == kMask && (permissions & kWrite);
    });
    return mask;
}

// The named users and groups (tag, id) whom list lets write, through its mask, in order: looked
// up once per entry of a lock file's list, however long the file's is.
using TNamed = std::vector<std::pair<quint16, quint32>>;
TNamed NamedWriters(const QByteArray& list)
{
    TNamed named;
    if (!MaskWrites(list))
        return named;
    EachEntry(list, [&](quint16 tag, quint16 permissions, quint32 id) {
        if ((tag == kNamedUser || tag == kNamedGroup) && (permissions & kWrite))
            named.emplace_back(tag, id);
    });
    std::sort(named.begin(), named.end());
    return named;
}

// Whether the named writers of an access control list (NamedWriters) hold user uid, as a named
// user or perhaps a member of a named group, though its mode bits may not show him. Whom a group
// holds cannot be told from outside his process (`sg` and a service's added groups are in no
// database), so a named group that may write may hold anybody.
bool ListLetsWrite(const TNamed& named, uid_t uid)
{
    return std::any_of(named.begin(), named.end(), [uid](const auto& entry) {
        return entry.first == kNamedGroup || (entry.first == kNamedUser && entry.second == uid);
    });
}

// mode (as stat gave it) with the permissions of its owning group in the group's bits: where
// an access control list stands, those bits show its mask, which the owning group's own entry
// may not reach.
mode_t WithOwningGroupsBits(const TList& list, mode_t mode)
{
    quint16 group = (mode & S_IRWXG) >> 3;
    EachEntry(list, [&](quint16 tag, quint16 permissions, quint32) {
        if (tag == kOwningGroup)
            group &= permissions;
    });
    return (mode & ~mode_t(S_IRWXG)) | mode_t((group & 7) << 3);
}

// Who may write the file: those the file's permissions let write it (when it is missing, its
// folder's let make it), and its access control list (list).
struct TWriters {
    uid_t self = ::geteuid();
    struct stat target {};
    struct stat folder {};
    TList list;
    TNamed namedWriters; // NamedWriters(list)
    bool MayGroup() const { return (target.st_mode & S_IWGRP) != 0; }
    // Whom a lock file this writer makes or fits is given: root gives it to the file's owner
    // where he may write the file, so that he may open it after him; -1 where it stays the
    // writer's.
    uid_t LockOwner() const
    {
        return self == 0 && (target.st_mode & S_IWUSR) ? target.st_uid : uid_t(-1);
    }
    bool MayOthers() const { return (target.st_mode & S_IWOTH) != 0; }
    // The permissions a lock file of group gid may have: nobody may open it who may not
    // write the file.
    mode_t LockMode(gid_t gid) const
    {
        return S_IRUSR | S_IWUSR | (MayGroup() && gid == target.st_gid ? S_IRGRP | S_IWGRP : 0)
               | (MayOthers() ? S_IROTH | S_IWOTH : 0);
    }
    // Whether the owner of a lock file there may write the file (an owner may open his file
    // to anyone). One who may only replace it through its folder is none of its writers. A
    // lock file of the file's group was given it by a member (or by the folder's group, in which
    // he may make files), who may write a file his group may write. Where anybody may make files
    // that take the folder's group and only their owner take them away (03777), only the group's
    // list tells a member, and it is asked by every writer alike, the lock file's owner too, so
    // that all judge it the same.
    bool MayOwn(const struct stat& lock) const
    {
        const uid_t uid = lock.st_uid;
        const bool groupOfAll = (folder.st_mode & (S_ISVTX | S_ISGID | S_IWOTH))
                                    == (S_ISVTX | S_ISGID | S_IWOTH)
                                && folder.st_gid == lock.st_gid;
        return (uid == self && !groupOfAll) || uid == 0 || MayOthers()
               || (uid == target.st_uid && (target.st_mode & S_IWUSR))
               || (MayGroup()
                   && ((lock.st_gid == target.st_gid && !groupOfAll)
                       || IsInGroup(uid, target.st_gid)));
    }
    // Whether a lock file this writer makes (Dress) is a writer's to all.
    bool MayOwnMade() const
    {
        struct stat made {};
        made.st_uid = self;
        made.st_gid = MayGroup() ? target.st_gid
                                 : (folder.st_mode & S_ISGID ? folder.st_gid : ::getegid());
        return MayOwn(made);
    }
    // In a folder with the sticky bit only a file's owner and the folder's may replace it, as
    // each write does: the folder's owner (root needs no entry) is the one named writer there,
    // whatever entry of the list lets him write, his own or a group's (he may take the file
    // away in any case).
    bool StickyOwnerNamed() const { return (folder.st_mode & S_ISVTX) && folder.st_uid != 0; }
    // Whether the list's entry of a named user or group (tag, id) makes him a writer: it lets
    // him write, or in a folder with the sticky bit, it is the folder's owner's.
    bool NamedWrites(quint16 tag, quint32 id) const
    {
        if (folder.st_mode & S_ISVTX)
            return StickyOwnerNamed() && tag == kNamedUser && id == folder.st_uid;
        return std::binary_search(namedWriters.begin(), namedWriters.end(), std::pair(tag, id));
    }
    // The access control list of a lock file of group gid: the file's own, with only the
    // named users and groups it makes writers (NamedWrites), and those and the lock file's
    // owner let read and write, the others as its permissions (LockMode); none where it makes
    // no writer, so that a lock file takes nothing from its folder's default list. In a folder
    // with the sticky bit, a list that names anybody (it has a mask) names the folder's owner.
    QByteArray LockList(gid_t gid) const
    {
        if (list.size() < 4)
            return QByteArray();
        const mode_t mode = LockMode(gid);
        QByteArray made = list.left(4);
        bool named = false;
        const auto put = [&made](auto value) {
            const auto little = qToLittleEndian(value);
            made.append(reinterpret_cast<const char*>(&little), sizeof little);
        };
        bool masked = false;
        EachEntry(list, [&](quint16 tag, quint16, quint32) { masked |= tag == kMask; });
        EachEntry(list, [&](quint16 tag, quint16, quint32 id) {
            if (tag == kOwningGroup && masked && StickyOwnerNamed()) {
                named = true;
                put(kNamedUser);
                put(quint16(6));
                put(quint32(folder.st_uid));
            }
            quint16 permissions = 0;
            if (tag == kNamedUser || tag == kNamedGroup) {
                if ((folder.st_mode & S_ISVTX) || !NamedWrites(tag, id))
                    return;
                named = true;
                permissions = 6;
            } else if (tag == kOwnerEntry || tag == kMask) {
                permissions = 6;
            } else if (tag == kOwningGroup) {
                permissions = quint16((mode & S_IRWXG) >> 3);
            } else if (tag == kOthersEntry) {
                permissions = quint16(mode & S_IRWXO);
            }
            put(tag);
            put(permissions);
            put(id);
        });
        return named ? made : QByteArray();
    }
    // A lock file (with its access control list lockList) of one of the file's writers, which
    // only writers of the file may open for writing, and nobody for reading whom the file keeps
    // from reading it: where a file system gives all its files one mode and lets none be
    // changed (FAT), a lock file is as open as the file itself. Executing opens nothing. It is
    // empty: nothing writes it. Its owner may be one whom the file's list lets write, except
    // where only a file's owner may replace it (the sticky bit), as each write does.
    bool MayUse(const struct stat& lock, const TList& lockList, bool readers = true) const
    {
        bool others = false;
        quint16 mask = 7;
        EachEntry(lockList, [&](quint16 tag, quint16 permissions, quint32) {
            if (tag == kMask)
                mask = permissions;
        });
        EachEntry(lockList, [&](quint16 tag, quint16 permissions, quint32 id) {
            others |= (tag == kNamedUser || tag == kNamedGroup) && (permissions & mask & 6)
                      && !NamedWrites(tag, id);
        });
        const mode_t mode = WithOwningGroupsBits(lockList, lock.st_mode);
        const mode_t reading =
            readers ? target.st_mode & (S_IROTH | (lock.st_gid == target.st_gid ? S_IRGRP : 0)) : 0;
        return !others && S_ISREG(lock.st_mode) && lock.st_nlink == 1 && lock.st_size == 0
               && (mode & 0666 & ~(LockMode(lock.st_gid) | reading)) == 0
               && (MayOwn(lock)
                   || (!(folder.st_mode & S_ISVTX) && ListLetsWrite(namedWriters, lock.st_uid)));
    }
};

QString HolderText()
{
    return Lang3Q("ein anderer Schreiber dieser Datei gibt sie nicht frei (etwa eine angehaltene "
                  "oder hängende Instanz des Programms)",
                  "another writer of this file does not let it go (for example an instance of "
                  "the program that is stopped or hangs)",
                  "un autre rédacteur de ce fichier ne le libère pas (par exemple une instance "
                  "du programme arrêtée ou bloquée)");
}

// A writer's lock file this user may not open: made before the file's permissions let him write
// it, it opens to him when its owner (uid) fits it to the file's writers at his next turn.
QString ClosedLockText(const QByteArray& lock, uid_t owner)
{
    // Asked at each try while the writer waits: the name is looked up once for the process.
    static QMutex names;
    static std::map<uid_t, QString> known;
    const QMutexLocker locker(&names);
    auto it = known.find(owner);
    if (it == known.end()) {
        QString name = QString::number(owner);
        WithAccount(owner,
                    [&](const passwd& found) { name = QString::fromLocal8Bit(found.pw_name); });
        it = known.emplace(owner, name).first;
    }
    const QString& ownerName = it->second;
    return Lang3Q("die Sperrdatei \"%1\" ist diesem Benutzer verschlossen: sie wurde angelegt, "
                  "bevor die Rechte der Datei ihm das Schreiben erlaubten, und öffnet sich den "
                  "Schreibern der Datei, sobald ihr Eigentümer (%2) die Datei das nächste Mal "
                  "schreibt",
                  "the lock file \"%1\" is closed to this user: it was made before the file's "
                  "permissions let this user write it, and opens to the file's writers when its "
                  "owner (%2) next writes the file",
                  "le fichier de verrou \"%1\" est fermé à cet utilisateur : il a été créé avant "
                  "que les droits du fichier lui permettent de l'écrire, et s'ouvre aux rédacteurs "
                  "du fichier dès que son propriétaire (%2) écrit de nouveau le fichier")
        .arg(QDir::toNativeSeparators(QFile::decodeName(lock)), ownerName);
}

QString StrangerText(const QByteArray& lock)
{
    return Lang3Q("\"%1\" ist keine Sperrdatei, die nur die Schreiber der Datei öffnen dürfen",
                  "\"%1\" is no lock file that only the file's writers may open",
                  "\"%1\" n'est pas un fichier de verrou que seuls les rédacteurs du fichier "
                  "peuvent ouvrir")
        .arg(QDir::toNativeSeparators(QFile::decodeName(lock)));
}

// Skipped: what stands under the lock file's name is no writer's and stays (a folder with the
// sticky bit). ReadLocked: only read locks, which no writer takes, keep the file's lock out.
enum class TTry { Held, Busy, Failed, Again, Skipped, ReadLocked };

// In a folder where anybody may make files and only their owner remove them (/tmp), another
// user may put a name under the lock file's first, which stays, and take it away at any time:
// there the file's writers take turns on the file itself as well (TryInStickyFolder).
bool TurnOnFile(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) != 0;
}

// A writer in his turn holds, beside the turn's lock (of his open file description, whose holder
// the system does not name), a lock of his process on one byte far beyond it, so that one who
// waits may ask the system which process holds the turn (TWriteTurn::HolderMoving).
constexpr off_t kHolderByte = std::numeric_limits<off_t>::max() - 1;

// Takes a write lock of fd's open file description on the file up to kHolderByte (a lock taken
// on the whole file, as some other program may, keeps it out as well), as every writer takes
// his; false with errno.
bool LockWhole(int fd)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_len = kHolderByte;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

// Names this process as the holder of the turn fd is locked for (kHolderByte). Where it cannot,
// one who waits knows no holder and goes by the turn's mark alone.
void NameHolder(int fd)
{
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    holder.l_start = kHolderByte;
    holder.l_len = 1;
    (void)::fcntl(fd, F_SETLK, &holder);
}

// The process named as holder of the turn path is locked for (NameHolder: a write lock, which
// one who may only read it cannot take); 0 for none known.
pid_t HolderOf(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat opened {};
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    holder.l_start = kHolderByte;
    holder.l_len = 1;
    const bool asked = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
                       && ::fcntl(fd, F_GETLK, &holder) == 0;
    ::close(fd);
    return asked && holder.l_type == F_WRLCK && holder.l_pid > 0 ? holder.l_pid : 0;
}

// Whether process pid runs: not stopped (a signal or a debugger), not ended. Its state is the
// first field after the command's name, which ends with the last ')'.
bool Runs(pid_t pid)
{
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/stat", int(pid));
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    const QByteArray stat(text, got);
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0 || end + 2 >= stat.size())
        return false;
    const char state = stat.at(end + 2);
    return state != 'T' && state != 't' && state != 'Z' && state != 'X';
}

enum class TRemoved { Removed, Held, Stays };

// Takes away what stands under the lock file's name, seen as a stranger (not a lock file that
// only the file's writers may open), when this writer may remove it. The caller holds it open,
// so that no file made meanwhile gets the number by which it is found still there. None of the
// file's writers holds one (whoever may open it is no writer, or its permissions no longer are
// those of the file's writers), except where this writer opened one that may be a writer's, or
// anything in a folder with the sticky bit (fd, else -1): then only when it could take its lock,
// so that a holder keeps what it holds.
TRemoved RemoveStranger(const QByteArray& lock, const struct stat& seen, int fd)
{
    struct stat now {};
    if (::lstat(lock.constData(), &now) != 0)
        return TRemoved::Removed;
    if (!SameFile(now, seen))
        return TRemoved::Removed; // it changed: judged again
    if (fd >= 0 && !LockWhole(fd) && errno != ENOLCK && errno != EOPNOTSUPP)
        return TRemoved::Held;
    return ::unlinkat(AT_FDCWD, lock.constData(), S_ISDIR(now.st_mode) ? AT_REMOVEDIR : 0) == 0
               ? TRemoved::Removed
               : TRemoved::Stays;
}

// Fits the lock file fd (now, with the access control list has) to the file's writers: the
// permissions and list that open it to them alone (LockList), also where its folder's default
// list gave it more. True when changed.
bool Fit(int fd, const TWriters& writers, const struct stat& now, const TList& has)
{
    const QByteArray want = writers.LockList(now.st_gid);
    if (!want.isEmpty()) {
        return has != want
               && ::fsetxattr(fd, kAccessList, want.constData(), size_t(want.size()), 0) == 0;
    }
    bool changed = false;
    if (!has.isEmpty())
        changed = ::fremovexattr(fd, kAccessList) == 0;
    const mode_t mode = writers.LockMode(now.st_gid);
    if ((now.st_mode & 07777) != mode || changed)
        changed |= ::fchmod(fd, mode) == 0;
    return changed;
}

// Gives the lock file fd the owner, group and permissions that open it to the file's writers
// alone (root makes it the file's owner's, so that the owner may open it after him).
void Dress(int fd, const TWriters& writers)
{
    const uid_t owner = writers.LockOwner();
    const gid_t group = writers.MayGroup() ? writers.target.st_gid : gid_t(-1);
    if ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) != 0)
        (void)::fchown(fd, uid_t(-1), group);
    struct stat made {};
    if (::fstat(fd, &made) == 0)
        (void)Fit(fd, writers, made, ListOfOpen(fd));
}

// An unnamed file in folder, made for reading and writing; -1 with errno.
int MakeUnnamed(const QByteArray& folder, int flags)
{
    return ::open(folder.constData(), O_TMPFILE | (flags & ~(O_NOFOLLOW | O_NONBLOCK)),
                  S_IRUSR | S_IWUSR);
}

// Gives the unnamed file fd the name; false with errno.
bool Name(int fd, const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Makes the lock file, already dressed (Dress): it appears under its name only when whole. -1
// with errno (EEXIST: another writer made it first).
int MakeLockFile(const QByteArray& folder, const QByteArray& lock, const TWriters& writers,
                 int flags)
{
    const int unnamed = MakeUnnamed(folder, flags);
    if (unnamed >= 0) {
        Dress(unnamed, writers);
        if (Name(unnamed, lock))
            return unnamed;
        const int cause = errno;
        ::close(unnamed);
        errno = cause;
        if (cause == EEXIST)
            return -1;
    }
    // Where no unnamed file can be made or named (a file system without them, no /proc), the
    // name is made first, closed to all but its maker until dressed.
    const int fd = ::open(lock.constData(), flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        Dress(fd, writers);
    return fd;
}

// Write-locks the open file fd (opened as it was opened) and finds it still under name: the
// writer before may have ended its turn, and taken its lock file away (or replaced the file),
// between the open and the lock. fd is closed unless held. Writers take only write locks: where
// only read locks keep it out (the file itself, which one who may only read it can lock so),
// ReadLocked, as no writer holds it.
TTry Lock(int fd, const struct stat& opened, const QByteArray& name, int* held, QString* why)
{
    if (!LockWhole(fd) && (errno == EAGAIN || errno == EACCES)) {
        struct flock other {};
        other.l_type = F_WRLCK;
        other.l_whence = SEEK_SET;
        const bool readLocked = ::fcntl(fd, F_OFD_GETLK, &other) == 0 && other.l_type == F_RDLCK;
        ::close(fd);
        *why = HolderText();
        return readLocked ? TTry::ReadLocked : TTry::Busy;
    }
    // Another error: a file system that keeps no locks (ENOLCK, EOPNOTSUPP), whose files are
    // written without a turn, as they were before there was one.
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0 || !SameFile(named, opened)) {
        ::close(fd);
        return TTry::Again;
    }
    NameHolder(fd);
    *held = fd;
    return TTry::Held;
}

// One try for the turn on the written file itself (made empty when missing), where its lock
// file's name is a stranger's that stays: the file opened for writing without following a link,
// locked, and found still under its name (a write replaces it by a new file).
TTry TryOnFile(const QByteArray& written, TLinkPolicy links, int* held, QString* why)
{
    constexpr int kOpen = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(written.constData(), kOpen);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(written.constData(), kOpen | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        if (errno == ENOENT || errno == EEXIST)
            return TTry::Again;
        *why = errno == ELOOP && links == TLinkPolicy::Refuse ? SymbolicLinkText()
                                                               : SystemErrorText(errno);
        return TTry::Failed;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        *why = NotRegularFileText(QDir::toNativeSeparators(QFile::decodeName(written)));
        return TTry::Failed;
    }
    return Lock(fd, opened, written, held, why);
}

// One try for the lock file: opened (made when missing) without following a link, judged as
// opened, locked, and found still under its name. In a folder with the sticky bit (sticky),
// what stands there and is no writer's, and which this writer may not take away, is Skipped;
// elsewhere it makes the write fail at once, naming it.
TTry TryLockFile(const QByteArray& folder, const QByteArray& lock, const TWriters& writers,
                 bool sticky, int* held, QString* why)
{
    const auto failed = [&](int cause) {
        *why = SystemErrorText(cause);
        return TTry::Failed;
    };
    // Where an access control list on the file or its folder lets users write whom the mode
    // bits do not show, the owner of a lock file whom it lets write is one of them; not in a
    // folder with the sticky bit, where nobody but the file's owner may replace it, as every
    // write does.
    const auto mayBeWriters = [&](const struct stat& seen) {
        return writers.MayOwn(seen)
               || (!sticky
                   && (ListLetsWrite(writers.namedWriters, seen.st_uid)
                       || ListLetsWrite(NamedWriters(ListOf(folder)), seen.st_uid)));
    };
    // What nobody may use as the lock file goes when this writer may take it away.
    const auto stranger = [&](const struct stat& seen, int fd, bool mayHold = true) {
        // Only a writer's own may be held by a writer: a lock on another's holds nobody back.
        // Where only its owner and root may take a name away (sticky), none goes while anybody
        // holds it: root leaves what every other writer must leave there, also a writer's lock
        // file he took for a stranger's because the file was missing when he looked at it.
        const bool ofWriter = mayHold && mayBeWriters(seen) && S_ISREG(seen.st_mode);
        const TRemoved removed = RemoveStranger(lock, seen, ofWriter || sticky ? fd : -1);
        if (fd >= 0)
            ::close(fd);
        if (removed == TRemoved::Removed)
            return TTry::Again;
        // A writer's one that is held, or that stays where only its owner may take it away, is
        // waited for (there until its owner's next turn fits it to the file's writers).
        if (ofWriter && (removed == TRemoved::Held || sticky)) {
            *why = HolderText();
            return TTry::Busy;
        }
        *why = StrangerText(lock);
        return sticky ? TTry::Skipped : TTry::Failed;
    };
    constexpr int kOpen = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(lock.constData(), kOpen);
    // One whose lock file the other writers would not take for a writer's makes none: he takes
    // the file's lock alone, as where a stranger's name stands.
    if (fd < 0 && errno == ENOENT && sticky && !writers.MayOwnMade()) {
        *why = HolderText();
        return TTry::Skipped;
    }
    if (fd < 0 && errno == ENOENT) {
        fd = MakeLockFile(folder, lock, writers, kOpen);
        if (fd < 0 && errno == EEXIST)
            return TTry::Again;
        // A folder that takes no new file (not this user's to write, read-only, full) takes
        // no write either: the write makes its new file beside the old one.
        if (fd < 0)
            return failed(errno);
    }
    if (fd < 0) {
        const int cause = errno;
        // Whatever stands under the name and could not be opened is judged as it stands, held
        // (O_PATH) while it is: a file made meanwhile never gets its number, by which it is
        // found still there when it is taken away.
        const int pinned = ::open(lock.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (pinned < 0)
            return TTry::Again;
        const auto unpin = qScopeGuard([pinned] { ::close(pinned); });
        struct stat named {};
        if (::fstat(pinned, &named) != 0)
            return TTry::Again;
        // Whether a writer holds what may be a writer's, also one of more names (a backup's hard
        // link), only one who may open it can tell: it is not taken away.
        if (!writers.MayUse(named, ListOfOpen(pinned))
            && !(S_ISREG(named.st_mode) && mayBeWriters(named)))
            return stranger(named, -1);
        if (cause != EACCES && cause != EPERM)
            return failed(cause);
        // A lock file is empty: one with anything in it was moved here by one who may write
        // the folder (root's own file, say), holds nobody, and is taken away where he may.
        if (named.st_size != 0)
            return stranger(named, -1, false);
        // A writer's lock file this writer may not open, made before the file's permissions let
        // him write it: whether a writer holds it, only one who may open it can tell, so it
        // stays, and he waits until its owner's next turn fits it to the file's writers.
        *why = ClosedLockText(lock, named.st_uid);
        return TTry::Busy;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int cause = errno;
        ::close(fd);
        return failed(cause);
    }
    TList list = ListOfOpen(fd);
    // A lock file is never written: one that holds anything is none, but a file another who may
    // write the folder moved here, which is neither opened to others nor given away.
    const bool own = opened.st_uid == writers.self && S_ISREG(opened.st_mode)
                     && opened.st_nlink == 1 && opened.st_size == 0;
    // One of this user's that lets in more than the file's writers (the file was closed to some
    // since) is fitted only while held, and then made anew: whoever opened it while it let him
    // in keeps what he opened, and could take its lock once it was fitted in place.
    const bool tooOpen = own && !writers.MayUse(opened, list, false);
    int lockedBefore = -1; // fd, once locked before it is fitted
    TTry outcome = tooOpen ? Lock(fd, opened, lock, &lockedBefore, why) : TTry::Again;
    if (tooOpen && outcome != TTry::Held)
        return outcome == TTry::ReadLocked ? TTry::Busy : outcome;
    // A lock file of this user's follows the file's writers: their owner (root's), their group,
    // their permissions, their access control list.
    if (own) {
        const uid_t owner = writers.LockOwner() != opened.st_uid ? writers.LockOwner() : uid_t(-1);
        const gid_t group = writers.MayGroup() && opened.st_gid != writers.target.st_gid
                                ? writers.target.st_gid
                                : gid_t(-1);
        const bool changed =
            (owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) == 0;
        if (changed && group != gid_t(-1))
            opened.st_gid = group;
        if (Fit(fd, writers, opened, list) || changed) {
            if (::fstat(fd, &opened) != 0) {
                const int cause = errno;
                ::close(fd);
                return failed(cause);
            }
            list = ListOfOpen(fd);
        }
    }
    // Where it could be fitted (not on a file system that gives all files one mode), it goes.
    if (tooOpen && writers.MayUse(opened, list, false)
        && RemoveStranger(lock, opened, fd) == TRemoved::Removed) {
        ::close(fd);
        return TTry::Again;
    }
    if (!writers.MayUse(opened, list))
        return stranger(opened, fd);
    if (lockedBefore >= 0)
        *held = lockedBefore;
    else
        outcome = Lock(fd, opened, lock, held, why);
    // Only the file's writers may open it (and its readers where a file system gives all files
    // one mode): whoever holds it, also with a read lock, holds the turn.
    if (outcome == TTry::ReadLocked)
        outcome = TTry::Busy;
    // The lock file stays from turn to turn: each taker marks it (its change time), so that one
    // who waits sees the turn pass (HolderMark).
    if (outcome == TTry::Held)
        (void)::futimens(*held, nullptr);
    return outcome;
}

// One try for the turn in a folder with the sticky bit, where a name another user put under the
// lock file's first stays (Skipped) and a reader may read-lock the file: the writer takes the
// lock file wherever it is a writer's, and the file's write lock unless only read locks keep it
// out, and waits where he has neither. Each writer looks at the one he has not taken while he
// holds the other, so two writers in their turn at once would hold one lock of the same file:
// one who holds only the lock file found the file read-locked after he had taken it, so nobody
// held the file's write lock then; one who holds only the file's lock found a stranger's name
// under the lock file's after he had taken it, so no writer's lock file, which stays once
// made, stood there before, and nobody held one. held: the lock file's or the file's lock;
// second: the file's, beside the lock file's. One who holds his turn in the owner's home already
// (besideHome) takes them as well, for a process of the owner's whose user database gives him
// no home, and goes on with neither where a stranger's name and read lock keep both out.
TTry TryInStickyFolder(const QByteArray& folder, const QByteArray& written,
                       const QByteArray& lock, TLinkPolicy links, const TWriters& writers,
                       int* held, int* second, QString* why, bool besideHome = false)
{
    int lockFd = -1;
    const TTry onLock = TryLockFile(folder, lock, writers, true, &lockFd, why);
    if (onLock != TTry::Held && onLock != TTry::Skipped)
        return onLock;
    int fileFd = -1;
    QString fileWhy;
    const TTry onFile = TryOnFile(written, links, &fileFd, &fileWhy);
    if (onFile != TTry::Held && onFile != TTry::ReadLocked) {
        if (lockFd >= 0)
            ::close(lockFd);
        *why = fileWhy;
        return onFile;
    }
    if (onLock == TTry::Held) {
        *held = lockFd;
        *second = fileFd;
        return TTry::Held;
    }
    // Neither: the stranger's name is named as what keeps the turn.
    if (onFile == TTry::ReadLocked)
        return besideHome ? TTry::Held : TTry::Busy;
    // Only the file's lock: the lock file looked at again.
    const TTry again = TryLockFile(folder, lock, writers, true, &lockFd, why);
    if (again != TTry::Held && again != TTry::Skipped) {
        ::close(fileFd);
        return again;
    }
    *held = fileFd;
    *second = lockFd;
    return TTry::Held;
}

// In a folder with the sticky bit only a file's owner (and root) may replace it, as each write
// does: there the turn of a file whose owner the user database gives a home is taken in that
// home, where nobody else may make, open or lock a name ("<home>/.tavrinol-turns", his alone),
// so that no name another user puts beside the file and no lock he takes on it holds a write.
constexpr char kOwnersPlace[] = ".tavrinol-turns";

// The home the user database gives uid (not $HOME: every process of the user finds the same
// place, whatever its environment); empty where it gives none. Looked up once while the local
// database ("/etc/passwd") stays the same file, unchanged.
QByteArray HomeOf(uid_t uid)
{
    static QMutex lock;
    static std::map<uid_t, QByteArray> known;
    static std::array<qint64, 4> database {};
    const QMutexLocker locker(&lock);
    struct stat local {};
    const std::array<qint64, 4> now =
        ::stat("/etc/passwd", &local) == 0
            ? std::array<qint64, 4> {qint64(local.st_dev), qint64(local.st_ino),
                                     qint64(local.st_mtim.tv_sec), qint64(local.st_mtim.tv_nsec)}
            : std::array<qint64, 4> {};
    if (now != database) {
        known.clear();
        database = now;
    }
    if (const auto it = known.find(uid); it != known.end())
        return it->second;
    QByteArray home;
    WithAccount(uid, [&](const passwd& found) {
        if (found.pw_dir && found.pw_dir[0] == '/')
            home = found.pw_dir;
    });
    known.emplace(uid, home);
    return home;
}

// The owner whose home holds the turn of the file written (found: it exists, seen as target):
// in a folder with the sticky bit, the file's owner, or this user for a file he is to make, where
// the home the user database names is a folder of his (not missing, not "/" of root's).
std::optional<uid_t> TurnInOwnersHome(const struct stat& folder, bool found,
                                      const struct stat& target)
{
    if (!TurnOnFile(folder))
        return std::nullopt;
    const uid_t owner = found ? target.st_uid : ::geteuid();
    const QByteArray home = HomeOf(owner);
    struct stat seen {};
    if (home.isEmpty() || ::stat(home.constData(), &seen) != 0 || !S_ISDIR(seen.st_mode)
        || seen.st_uid != owner)
        return std::nullopt;
    return owner;
}

// The name of a file's lock file in its owner's place: its folder's device and number and a hash
// of its name, the same under every name of the folder (a link, "..", a bind mount).
QByteArray OwnersLockName(const struct stat& folder, const QByteArray& written)
{
    const QByteArray name = written.mid(written.lastIndexOf('/') + 1);
    return QByteArray::number(qulonglong(folder.st_dev), 16) + '-'
           + QByteArray::number(qulonglong(folder.st_ino), 16) + '-'
           + QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex();
}

QString OwnersPlaceText(const QByteArray& place, const QString& reason)
{
    return Lang3Q("der Ordner \"%1\", in dem die Schreiber der Datei sich abwechseln, ist nicht "
                  "zu gebrauchen: %2",
                  "the folder \"%1\", in which the file's writers take turns, cannot be used: %2",
                  "le dossier \"%1\", où les rédacteurs du fichier écrivent à tour de rôle, est "
                  "inutilisable : %2")
        .arg(QDir::toNativeSeparators(QFile::decodeName(place)), reason);
}

QString NotOwnersAloneText()
{
    return Lang3Q("er gehört nicht allein dem Eigentümer der Datei",
                  "it is not the file owner's alone", "il n'est pas au seul propriétaire du fichier");
}

// No place in the owner's home: it cannot be opened, or the place is missing and cannot be made
// there (a home read-only to this process, one root may not reach such as on NFS with root
// squashed).
constexpr int kNoPlace = -2;

// The owner's place in his home (made when missing, by root given to him), opened: a real
// folder of his that nobody else may read, enter or write. -1 with why, or kNoPlace.
int OpenOwnersPlace(uid_t owner, uid_t self, QString* why)
{
    const QByteArray home = HomeOf(owner);
    const QByteArray place = home + '/' + kOwnersPlace;
    const auto fail = [&](const QString& reason) {
        *why = OwnersPlaceText(place, reason);
        return -1;
    };
    const int homeFd = ::open(home.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (homeFd < 0)
        return kNoPlace;
    const auto closeHome = qScopeGuard([homeFd] { ::close(homeFd); });
    struct stat seen {};
    if (::fstat(homeFd, &seen) != 0 || seen.st_uid != owner)
        return fail(NotOwnersAloneText());
    constexpr int kOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(homeFd, kOwnersPlace, kOpen);
    if (fd < 0 && errno == ENOENT) {
        if (self == owner) {
            if (::mkdirat(homeFd, kOwnersPlace, 0700) == 0)
                (void)::fchmodat(homeFd, kOwnersPlace, 0700, 0);
        } else {
            // Root makes it under a name of its own, gives it to the owner and only then names
            // it, so that no process of the owner's finds one he may not enter.
            const QByteArray made = QByteArray(kOwnersPlace) + '.' + QByteArray::number(::getpid());
            if (::mkdirat(homeFd, made.constData(), 0700) == 0) {
                if (::fchownat(homeFd, made.constData(), owner, gid_t(-1), AT_SYMLINK_NOFOLLOW) != 0
                    || ::renameat2(homeFd, made.constData(), homeFd, kOwnersPlace, RENAME_NOREPLACE)
                           != 0)
                    (void)::unlinkat(homeFd, made.constData(), AT_REMOVEDIR);
            }
        }
        fd = ::openat(homeFd, kOwnersPlace, kOpen);
    }
    if (fd < 0 && errno == ENOENT)
        return kNoPlace;
    if (fd < 0)
        return fail(SystemErrorText(errno));
    if (::fstat(fd, &seen) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != owner
        || ((seen.st_mode & 077) != 0 && (self != owner || ::fchmod(fd, 0700) != 0))) {
        ::close(fd);
        return fail(NotOwnersAloneText());
    }
    return fd;
}

QString OnlyTheOwnerText()
{
    return Lang3Q("in diesem Ordner darf nur ihr Eigentümer die Datei ersetzen",
                  "in this folder only the file's owner may replace it",
                  "dans ce dossier, seul le propriétaire du fichier peut le remplacer");
}

// One try for the turn of a file written in a folder with the sticky bit whose owner (owner) has
// a home: his lock file there, made when missing (by root given to him), locked and found still
// under its name. Only the owner and root may replace the file there, as each write does; anybody
// else who may write it takes no turn and fails at once. Skipped where his home has no place
// (kNoPlace).
TTry TryInOwnersHome(const QByteArray& written, const TWriters& writers, uid_t owner, int* held,
                     QString* why)
{
    if (writers.self != owner && writers.self != 0) {
        *why = OnlyTheOwnerText();
        return TTry::Failed;
    }
    const int place = OpenOwnersPlace(owner, writers.self, why);
    if (place == kNoPlace)
        return TTry::Skipped;
    if (place < 0)
        return TTry::Failed;
    const auto closePlace = qScopeGuard([place] { ::close(place); });
    const QByteArray name = OwnersLockName(writers.folder, written);
    const int fd = ::openat(place, name.constData(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = SystemErrorText(errno);
        return TTry::Failed;
    }
    // A lock file is empty and of one name, the owner's (or root's, who just made it): anything
    // else the owner put there (a second name of another file) root neither uses nor gives him.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1
        || opened.st_size != 0 || (opened.st_uid != owner && opened.st_uid != 0)) {
        ::close(fd);
        *why = OwnersPlaceText(HomeOf(owner) + '/' + kOwnersPlace, NotOwnersAloneText());
        return TTry::Failed;
    }
    if (opened.st_uid != owner)
        (void)::fchown(fd, owner, gid_t(-1));
    const TTry outcome =
        Lock(fd, opened, HomeOf(owner) + '/' + kOwnersPlace + '/' + name, held, why);
    if (outcome == TTry::Held)
        (void)::futimens(*held, nullptr);
    return outcome == TTry::ReadLocked ? TTry::Busy : outcome;
}

// One try for the turn of the file written, by one who may write it. held, second and third: the
// locks held.
TTry TryOnce(const QByteArray& written, const QByteArray& lock, TLinkPolicy links, int* held,
             int* second, int* third, QString* why)
{
    const auto failed = [&](int cause) {
        *why = SystemErrorText(cause);
        return TTry::Failed;
    };
    TWriters writers;
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(written)).absolutePath());
    if (::stat(folder.constData(), &writers.folder) != 0)
        return failed(errno);
    const bool refuse = links == TLinkPolicy::Refuse;
    const int found = refuse ? ::lstat(written.constData(), &writers.target)
                             : ::stat(written.constData(), &writers.target);
    if (found == 0 && S_ISLNK(writers.target.st_mode)) {
        *why = SymbolicLinkText();
        return TTry::Failed;
    }
    if (found != 0) {
        if (errno != ENOENT)
            return failed(errno);
        writers.target = writers.folder;
        // Where only a file's owner may replace it (a folder with the sticky bit), the file this
        // writer makes is his alone to write: no one else's name there is a writer's.
        if (TurnOnFile(writers.folder)) {
            writers.target.st_uid = writers.self;
            writers.target.st_mode = S_IRUSR | S_IWUSR;
        }
    }
    writers.list = ListOf(found == 0 ? written : folder);
    writers.namedWriters = NamedWriters(writers.list);
    writers.target.st_mode = WithOwningGroupsBits(writers.list, writers.target.st_mode);
    // Whoever may not write the file takes no turn on it.
    if (::faccessat(AT_FDCWD, found == 0 ? written.constData() : folder.constData(), W_OK,
                    AT_EACCESS) != 0)
        return failed(errno);
    // Where the turn is its owner's, the owner is the one who makes the file: it is made (empty)
    // first, so that every writer who looks at it takes the turn of one owner.
    if (found != 0 && TurnInOwnersHome(writers.folder, false, writers.target)) {
        const int made = ::open(written.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (made < 0 && errno != EEXIST)
            return failed(errno);
        if (made >= 0)
            ::close(made);
        return TTry::Again;
    }
    if (const auto owner = TurnInOwnersHome(writers.folder, found == 0, writers.target)) {
        const TTry inHome = TryInOwnersHome(written, writers, *owner, held, why);
        // Where his home has no place for it, his writers take the turn beside the file alone.
        if (inHome == TTry::Skipped)
            return TryInStickyFolder(folder, written, lock, links, writers, held, second, why);
        if (inHome != TTry::Held)
            return inHome;
        // A process of the owner's whose user database gives him no home, or which finds none
        // (a sandbox, a service that sees no homes), takes the turn beside the file: it is taken
        // there as well.
        const TTry beside =
            TryInStickyFolder(folder, written, lock, links, writers, second, third, why, true);
        if (beside != TTry::Held) {
            ::close(*held);
            *held = -1;
        }
        return beside;
    }
    if (TurnOnFile(writers.folder))
        return TryInStickyFolder(folder, written, lock, links, writers, held, second, why);
    return TryLockFile(folder, lock, writers, false, held, why);
}

QByteArray MarkOf(const QByteArray& lock)
{
    struct stat named {};
    if (::lstat(lock.constData(), &named) != 0)
        return QByteArray();
    // A lock file made anew may get the number of the one before: its change time tells them
    // apart.
    return QByteArray::number(qulonglong(named.st_ino)) + ':'
           + QByteArray::number(qlonglong(named.st_ctim.tv_sec)) + ':'
           + QByteArray::number(qlonglong(named.st_ctim.tv_nsec));
}

} // namespace

TWriteTurn::TWriteTurn(const QString& fileName, TLinkPolicy links, int waitMs)
{
    const QString writtenName = WrittenName(fileName, links);
    const QByteArray written = QFile::encodeName(writtenName);
    const QByteArray lock = LockNameOf(writtenName);
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    int pauseMs = 1;
    int again = 0;
    for (;;) {
        QString why;
        const TTry outcome = TryOnce(written, lock, links, &m_fd, &m_second, &m_third, &why);
        if (outcome == TTry::Held)
            return;
        if (outcome == TTry::Failed) {
            m_failure = why;
            return;
        }
        // The turn passed just now: try again at once, a few times.
        if (outcome == TTry::Again && ++again <= 3)
            continue;
        again = 0;
        if (deadline.hasExpired()) {
            m_busy = true;
            m_failure = why.isEmpty() ? HolderText() : why;
            return;
        }
        QThread::msleep(static_cast<unsigned long>(
            std::clamp<qint64>(deadline.remainingTime(), 0, pauseMs)));
        pauseMs = std::min(pauseMs * 2, 10);
    }
}

TWriteTurn::~TWriteTurn()
{
    // The lock goes with the descriptor; the lock file stays for the next writer.
    for (const int fd : {m_fd, m_second, m_third}) {
        if (fd >= 0)
            ::close(fd);
    }
}

namespace {

// What a writer of the file locks for his turn: its lock file, and in a folder with the sticky bit
// the file itself as well (file; else empty), and the lock file beside it where the lock file is
// in the owner's home (beside; else empty).
struct TTurnFiles {
    QByteArray lock;
    QByteArray file;
    QByteArray beside;
};

TTurnFiles TurnFilesOf(const QString& fileName, TLinkPolicy links)
{
    const QString writtenName = WrittenName(fileName, links);
    const QByteArray written = QFile::encodeName(writtenName);
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(writtenName).absolutePath()).constData(), &folder) != 0)
        return {LockNameOf(writtenName), QByteArray(), QByteArray()};
    struct stat target {};
    const bool found = (links == TLinkPolicy::Refuse ? ::lstat(written.constData(), &target)
                                                     : ::stat(written.constData(), &target))
                       == 0;
    if (const auto owner = TurnInOwnersHome(folder, found, target))
        return {HomeOf(*owner) + '/' + kOwnersPlace + '/' + OwnersLockName(folder, written), written,
                LockNameOf(writtenName)};
    return {LockNameOf(writtenName), TurnOnFile(folder) ? written : QByteArray(), QByteArray()};
}

} // namespace

QString TWriteTurn::LockFileName(const QString& fileName, TLinkPolicy links)
{
    return QFile::decodeName(TurnFilesOf(fileName, links).lock);
}

QByteArray TWriteTurn::HolderMark(const QString& fileName, TLinkPolicy links)
{
    // In a folder with the sticky bit each write that passed the turn shows on the file as well
    // (a new one under its name).
    const TTurnFiles turn = TurnFilesOf(fileName, links);
    QByteArray mark = MarkOf(turn.lock);
    for (const QByteArray& also : {turn.file, turn.beside}) {
        if (!also.isEmpty())
            mark += '/' + MarkOf(also);
    }
    return mark;
}

bool TWriteTurn::HolderMoving(const QString& fileName, TLinkPolicy links)
{
    const TTurnFiles turn = TurnFilesOf(fileName, links);
    pid_t holder = HolderOf(turn.lock);
    for (const QByteArray& also : {turn.file, turn.beside}) {
        if (holder == 0 && !also.isEmpty())
            holder = HolderOf(also);
    }
    return holder > 0 && Runs(holder);
}
