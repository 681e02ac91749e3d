#include "platform/WriteTurn.h"

#include "platform/AccessList.h"
#include "platform/Context.h"
#include "platform/JudgedFile.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <climits>
#include <limits>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// ".<name>.tavrinol-turn" beside the file name (a name too long for that and the "-4" of the last
// lock name is cut, NameWithin).
QByteArray LockNameOf(const QByteArray& name)
{
    return '.' + NameWithin(name, NAME_MAX - 17) + ".tavrinol-turn";
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr int kOpenLock = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

QString HolderText()
{
    return Lang3Q("ein anderer Schreiber dieser Datei gibt sie nicht frei (etwa eine angehaltene "
                  "oder hängende Instanz des Programms)",
                  "another writer of this file does not let it go (for example an instance of "
                  "the program that is stopped or hangs)",
                  "un autre rédacteur de ce fichier ne le libère pas (par exemple une instance "
                  "du programme arrêtée ou bloquée)");
}

// A lock file of the file's turn that this user, a writer of the file, may not open, or that is
// missing where he may not make it: it opens to the file's writers when its owner (or the file's,
// who makes it) next writes the file.
QString ClosedLockText(const QString& lock, uid_t owner)
{
    return Lang3Q("die Sperrdatei \"%1\" steht diesem Benutzer noch nicht offen (oder fehlt, und er "
                  "darf sie nicht anlegen); sie öffnet sich allen Schreibern der Datei, sobald %2 "
                  "die Datei das nächste Mal schreibt",
                  "the lock file \"%1\" is not open to this user yet (or is missing, and he may not "
                  "make it); it opens to all the file's writers when %2 next writes the file",
                  "le fichier de verrou \"%1\" n'est pas encore ouvert à cet utilisateur (ou "
                  "manque, et il ne peut pas le créer) ; il s'ouvre à tous les rédacteurs du fichier "
                  "dès que %2 écrit de nouveau le fichier")
        .arg(lock, UserName(owner));
}

QString StrangerText(const QString& lock)
{
    return Lang3Q("\"%1\" ist keine Sperrdatei, die nur die Schreiber der Datei öffnen dürfen",
                  "\"%1\" is no lock file that only the file's writers may open",
                  "\"%1\" n'est pas un fichier de verrou que seuls les rédacteurs du fichier "
                  "peuvent ouvrir")
        .arg(lock);
}

// Something under the lock file's name that no writer of this program leaves there (anything but
// an empty regular file or a link): somebody's, so it stays where it is.
QString InTheWayText(const QString& lock)
{
    return Lang3Q("an der Stelle der Sperrdatei \"%1\" steht etwas, das keine Sperrdatei ist "
                  "(eine Sperrdatei ist leer); es bleibt unangetastet, und wird es verschoben "
                  "oder gelöscht, kann die Datei geschrieben werden",
                  "something that is no lock file stands where the lock file \"%1\" belongs "
                  "(a lock file is empty); it is left untouched, and moving or deleting it lets "
                  "the file be written",
                  "à la place du fichier de verrou \"%1\" se trouve autre chose qu'un fichier "
                  "de verrou (un fichier de verrou est vide) ; on n'y touche pas, et le déplacer "
                  "ou le supprimer permet d'écrire le fichier")
        .arg(lock);
}

enum class TTry { Held, Busy, Failed, Again };

// No turn, for the cause text (in the user's language) gives.
TTry Failed(QString* why, const QString& text)
{
    *why = text;
    return TTry::Failed;
}

// A writer in his turn holds, beside the turn's lock (of his open file description, whose holder
// the system does not name), a lock of his process on one byte far beyond it, so that one who
// waits may ask the system which process holds the turn (TWriteTurn::HolderMoving).
constexpr off_t kHolderByte = std::numeric_limits<off_t>::max() - 1;

// A write lock of len bytes from start.
struct flock WriteLock(off_t start, off_t len)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = len;
    return lock;
}

// Takes a write lock of fd's open file description on the file up to kHolderByte (a lock taken
// on the whole file, as some other program may, keeps it out as well), as every writer takes
// his. Busy where another holds a lock on it; Held also where the file system keeps no locks
// (ENOLCK, EOPNOTSUPP, ENOSYS) or the system offers no locks of an open file description (EINVAL:
// an older kernel, or an emulation of one), whose files are written without a turn, as before
// there was one. Any other failure is no turn: Failed, with the cause in why.
TTry LockWhole(int fd, QString* why)
{
    struct flock whole = WriteLock(0, kHolderByte);
    int locked = 0;
    do
        locked = ::fcntl(fd, F_OFD_SETLK, &whole);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return TTry::Held;
    const int cause = errno;
    if (cause == EAGAIN || cause == EACCES) {
        *why = HolderText();
        return TTry::Busy;
    }
    if (cause == ENOLCK || cause == EOPNOTSUPP || cause == ENOSYS || cause == EINVAL)
        return TTry::Held;
    return Failed(why, SystemErrorText(cause));
}

// Names this process as the holder of the turn fd is locked for (kHolderByte), and marks the lock
// file (its change time), so that one who waits sees the turn pass. Where it cannot, one who
// waits knows no holder and goes by the turn's mark alone.
void TakenBy(int fd)
{
    struct flock holder = WriteLock(kHolderByte, 1);
    (void)::fcntl(fd, F_SETLK, &holder);
    (void)::futimens(fd, nullptr);
}

// The process named as holder of the turn path is locked for (TakenBy: a write lock, which one
// who may only read it cannot take); 0 for none known.
pid_t HolderOf(int at, const QByteArray& name)
{
    const int fd = ::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat opened {};
    struct flock holder = WriteLock(kHolderByte, 1);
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

// ---- Who takes the turn: whoever may write the file, also one who may write it in place only
// (his save keeps the file's owner where he may not give a new file back). The lock files open to
// them alone.

// Who may write the file (where it is missing, its folder), judged with its access control list.
struct TWriters {
    uid_t self = ::geteuid();
    struct stat target {};
    TAccess access;
    bool group = false;  // the owning group may write the file
    bool others = false; // everybody may
    // The users and groups the file lets write by name: its list's, and its owner; sorted.
    std::vector<TAccess::TEntry> named;

    void Judge(const struct stat& seen, const std::optional<QByteArray>& list)
    {
        target = seen;
        access = TAccess(seen, list);
        group = access.OwningGroup() & TAccess::kWrite;
        others = access.Others() & TAccess::kWrite;
        named = access.NamedWriters();
        if (S_ISREG(seen.st_mode) && (access.Owner() & TAccess::kWrite))
            named.push_back({TAccess::kUser, 6, quint32(seen.st_uid)});
        std::sort(named.begin(), named.end());
        // The owner may be named in the list as well.
        named.erase(std::unique(named.begin(), named.end(),
                                [](const TAccess::TEntry& a, const TAccess::TEntry& b) { return !(a < b || b < a); }),
                    named.end());
    }
    // Whom a lock file this writer makes or fits is given: root gives it to the file's owner, so
    // that the owner's writers may open it after him; -1 where it stays the writer's.
    uid_t LockOwner() const { return self == 0 ? target.st_uid : uid_t(-1); }
    // The permissions a lock file of group gid may have: nobody may open it who may not write
    // the file.
    mode_t LockMode(gid_t gid) const
    {
        return S_IRUSR | S_IWUSR | (group && gid == target.st_gid ? S_IRGRP | S_IWGRP : 0)
               | (others ? S_IROTH | S_IWOTH : 0);
    }
    bool Named(quint16 tag, quint32 id) const
    {
        return std::binary_search(named.begin(), named.end(), TAccess::TEntry{tag, 0, id});
    }
    // Whether the user or group (tag, id), as named in a lock file's list, may write the file.
    bool Writes(quint16 tag, quint32 id) const
    {
        return Named(tag, id) || (tag == TAccess::kGroup && group && id == target.st_gid);
    }
    // Whether uid may be one who writes the file: its owner (who may change its permissions),
    // root, one its list names, anybody where everybody, the owning group or a named group may
    // (whom a group holds cannot be told from outside his process: `sg` and a service's added
    // groups are in no database).
    bool MayBeWriter(uid_t uid) const
    {
        return uid == self || uid == 0 || uid == target.st_uid || others || group
               || std::any_of(named.begin(), named.end(), [uid](const TAccess::TEntry& e) {
                      return e.tag == TAccess::kGroup || e.id == uid;
                  });
    }
    // The access control list of a lock file of user uid and group gid: every writer of the file
    // whom its owner's and group's bits leave out (the file's owner where the lock file is
    // another's, the file's group where it has another), named, let read and write, beside the
    // others as LockMode; none where it names nobody, so that a lock file takes nothing from its
    // folder's default list.
    QByteArray LockList(uid_t uid, gid_t gid) const
    {
        std::vector<TAccess::TEntry> entries;
        std::copy_if(named.begin(), named.end(), std::back_inserter(entries), [uid](const TAccess::TEntry& e) {
            return e.tag != TAccess::kUser || e.id != uid;
        });
        if (group && gid != target.st_gid && !Named(TAccess::kGroup, target.st_gid))
            entries.push_back({TAccess::kGroup, 6, quint32(target.st_gid)});
        if (entries.empty())
            return QByteArray();
        const mode_t mode = LockMode(gid);
        for (TAccess::TEntry& entry : entries)
            entry.permissions = 6;
        entries.push_back({TAccess::kOwner, 6, quint32(-1)});
        entries.push_back({TAccess::kOwningGroup, quint16((mode & S_IRWXG) >> 3), quint32(-1)});
        entries.push_back({TAccess::kMask, 6, quint32(-1)});
        entries.push_back({TAccess::kOthers, quint16(mode & S_IRWXO), quint32(-1)});
        return TAccess::Stored(std::move(entries));
    }
    // A lock file (with the access control list lockList) of one of the file's writers, which
    // only writers of the file may open for writing, and nobody for reading whom the file keeps
    // from reading it: where a file system gives all its files one mode and lets none be changed
    // (FAT), a lock file is as open as the file itself. Executing opens nothing. It is empty and
    // of one name: nothing writes it.
    bool MayUse(const struct stat& lock, const QByteArray& lockList, bool readers = true) const
    {
        const TAccess its(lock, lockList);
        for (const TAccess::TEntry& entry : its.Entries()) {
            if ((entry.tag == TAccess::kUser || entry.tag == TAccess::kGroup)
                && !(entry.tag == TAccess::kUser && entry.id == lock.st_uid)
                && (its.Effective(entry) & 6) && !Writes(entry.tag, entry.id))
                return false;
        }
        const mode_t readable = access.Mode() & (S_IROTH | (lock.st_gid == target.st_gid ? S_IRGRP : 0));
        return S_ISREG(lock.st_mode) && lock.st_nlink == 1 && lock.st_size == 0
               && (its.Mode() & 0666 & ~(LockMode(lock.st_gid) | (readers ? readable : 0))) == 0
               && MayBeWriter(lock.st_uid);
    }
};

// Gives the lock file fd (seen as now, with the access control list has: nothing where it could
// not be read) the owner (root's: the file's owner), group, permissions and list that open it to
// the file's writers alone (LockList), also where its folder's default list gave it more; where
// the file system keeps no lists, the permissions alone. True when changed.
bool Fit(int fd, const TWriters& writers, struct stat now, const std::optional<QByteArray>& has)
{
    const uid_t owner = writers.LockOwner() != now.st_uid ? writers.LockOwner() : uid_t(-1);
    const gid_t group = writers.group && now.st_gid != writers.target.st_gid ? writers.target.st_gid : gid_t(-1);
    bool changed = (owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) == 0;
    if (changed) {
        now.st_uid = owner != uid_t(-1) ? owner : now.st_uid;
        now.st_gid = group != gid_t(-1) ? group : now.st_gid;
    }
    const QByteArray want = writers.LockList(now.st_uid, now.st_gid);
    if (!want.isEmpty()
        && (has == want || ::fsetxattr(fd, "system.posix_acl_access", want.constData(), size_t(want.size()), 0) == 0))
        return changed || has != want;
    if (!has || !has->isEmpty())
        changed = ::fremovexattr(fd, "system.posix_acl_access") == 0 || changed;
    const mode_t mode = writers.LockMode(now.st_gid);
    if ((now.st_mode & 07777) != mode || changed)
        changed = ::fchmod(fd, mode) == 0 || changed;
    return changed;
}

// Makes the lock file name in the open folder at, his who makes it (root's: the file's owner's),
// open to him alone until it is fitted to the file's writers: one who finds it meanwhile waits a
// moment as for a lock file not yet open to him. The open lock file, or -1 with errno (EEXIST:
// another writer made it first).
int MakeLockFile(int at, const QByteArray& name, const TWriters& writers)
{
    const int fd = ::openat(at, name.constData(), kOpenLock | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    struct stat made {};
    if (fd >= 0 && ::fstat(fd, &made) == 0)
        (void)Fit(fd, writers, made, TAccess::ListOfOpen(fd));
    return fd;
}

// Write-locks the open lock file fd (opened as it was opened) and finds it still under name: the
// writer before may have taken it away meanwhile.
TTry LockNamed(int fd, const struct stat& opened, int at, const QByteArray& name, QString* why)
{
    if (const TTry locked = LockWhole(fd, why); locked != TTry::Held)
        return locked;
    struct stat named {};
    return ::fstatat(at, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, opened)
               ? TTry::Held
               : TTry::Again;
}

// ---- A folder without the sticky bit: whoever may write the folder may take a name there away,
// and the file's writers take turns on one lock file beside it.

// Stays: this writer may not take it away. InTheWay: it is somebody's, not taken away. Failed:
// whether a writer holds it could not be asked (why tells the cause).
enum class TRemoved { Removed, Held, Stays, InTheWay, Failed };

// Whether what st tells of may be taken away from under the lock file's name: what a writer of
// this program (of any version) leaves there is an empty regular file, and nothing is lost with
// one, nor with another name of one, nor with a link (a name alone; what it leads to stays).
// Anything else (a file with something in it, a folder, a socket, a pipe, a device) is
// somebody's, whoever put it there.
bool MayTakeAway(const struct stat& st)
{
    return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size == 0);
}

// Takes away what stands under the lock file's name, seen as no writer's lock file, when this
// writer may remove it and nothing is lost with it (MayTakeAway). The caller holds it open, so
// that no file made meanwhile gets the number by which it is found still there. One that may be a
// writer's, which this writer opened (fd, else -1), goes only when its lock could be had, so that
// a holder keeps what he holds.
TRemoved RemoveStranger(int at, const QByteArray& lock, const struct stat& seen, int fd, QString* why)
{
    struct stat now {};
    if (::fstatat(at, lock.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, seen))
        return TRemoved::Removed; // gone or changed: judged again
    if (!MayTakeAway(now))
        return TRemoved::InTheWay;
    if (fd >= 0) {
        const TTry locked = LockWhole(fd, why);
        if (locked != TTry::Held)
            return locked == TTry::Busy ? TRemoved::Held : TRemoved::Failed;
    }
    return ::unlinkat(at, lock.constData(), 0) == 0 ? TRemoved::Removed : TRemoved::Stays;
}

// One try for the lock file beside the file: opened (made when missing) without following a
// link, judged as opened, locked, and found still under its name.
TTry TryLockFile(const TInFolder& file, const QByteArray& lock, const TWriters& writers,
                 int* held, QString* why)
{
    const int at = file.folder;
    const auto failed = [&](int cause) { return Failed(why, SystemErrorText(cause)); };
    // A lock file whose access control list cannot be read may be open to anybody.
    const auto unread = [&](int cause) {
        return Failed(why, TAccess::UnreadText(file.Beside(lock), cause));
    };
    // Not open to this writer (yet), or missing where he may not make it.
    const auto closed = [&](uid_t owner) {
        *why = ClosedLockText(file.Beside(lock), owner);
        return TTry::Busy;
    };
    // What nobody may use as the lock file goes when this writer may take it away; a writer's
    // one (mayHold) only once nobody holds it.
    const auto stranger = [&](const struct stat& seen, int fd, bool mayHold = true) {
        const bool ofWriter = mayHold && S_ISREG(seen.st_mode) && writers.MayBeWriter(seen.st_uid);
        const TRemoved removed = RemoveStranger(at, lock, seen, ofWriter ? fd : -1, why);
        if (fd >= 0)
            ::close(fd);
        switch (removed) {
        case TRemoved::Removed:
            return TTry::Again;
        case TRemoved::Held:
            return TTry::Busy;
        case TRemoved::Failed:
            return TTry::Failed;
        case TRemoved::InTheWay:
            return Failed(why, InTheWayText(file.Beside(lock)));
        case TRemoved::Stays:
            break;
        }
        return Failed(why, StrangerText(file.Beside(lock)));
    };
    int fd = ::openat(at, lock.constData(), kOpenLock);
    if (fd < 0 && errno == ENOENT) {
        fd = MakeLockFile(at, lock, writers);
        if (fd < 0 && errno == EEXIST)
            return TTry::Again;
        // One who may write the file but not add names to its folder finds the lock file made
        // by the next of its writers who may (its owner, say).
        if (fd < 0 && errno == EACCES)
            return closed(writers.target.st_uid);
        if (fd < 0)
            return failed(errno);
    }
    if (fd < 0) {
        const int cause = errno;
        // Whatever stands under the name and could not be opened is judged as it stands, held
        // (O_PATH) while it is: a file made meanwhile never gets its number, by which it is
        // found still there when it is taken away.
        const int pinned = ::openat(at, lock.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (pinned < 0)
            return TTry::Again;
        const auto unpin = qScopeGuard([pinned] { ::close(pinned); });
        struct stat named {};
        if (::fstat(pinned, &named) != 0)
            return TTry::Again;
        const std::optional<QByteArray> namedList = TAccess::ListOfOpen(pinned);
        if (!namedList)
            return unread(errno);
        // Whether a writer holds what may be a writer's, also one of more names (a backup's hard
        // link), only one who may open it can tell: it is not taken away.
        if (!writers.MayUse(named, *namedList)
            && !(S_ISREG(named.st_mode) && writers.MayBeWriter(named.st_uid)))
            return stranger(named, -1);
        if (cause != EACCES && cause != EPERM)
            return failed(cause);
        // A lock file is empty: one with anything in it was moved here by one who may write
        // the folder (root's own file, say), holds nobody, and stands in the way.
        if (named.st_size != 0)
            return stranger(named, -1, false);
        return closed(named.st_uid);
    }
    struct stat opened {};
    QByteArray list;
    // Looks at the open lock file as it is now, its status and its list; on a failure it is
    // closed, and the failure given.
    const auto look = [&]() -> std::optional<TTry> {
        const bool seen = ::fstat(fd, &opened) == 0;
        const std::optional<QByteArray> read = seen ? TAccess::ListOfOpen(fd) : std::nullopt;
        if (read) {
            list = *read;
            return std::nullopt;
        }
        const int cause = errno;
        ::close(fd);
        return seen ? unread(cause) : failed(cause);
    };
    if (const std::optional<TTry> failure = look())
        return *failure;
    // A lock file is never written: one that holds anything is none, but a file another who may
    // write the folder moved here, which is neither opened to others nor given away.
    const bool own = opened.st_uid == writers.self && S_ISREG(opened.st_mode)
                     && opened.st_nlink == 1 && opened.st_size == 0;
    // One of this user's that lets in more than the file's writers (the file was closed to some
    // since) is fitted only while held, and then made anew: whoever opened it while it let him
    // in keeps what he opened, and could take its lock once it was fitted in place.
    const bool tooOpen = own && !writers.MayUse(opened, list, false);
    if (tooOpen) {
        if (const TTry locked = LockWhole(fd, why); locked != TTry::Held) {
            ::close(fd);
            return locked;
        }
    }
    // A lock file of this user's follows the file's writers: their owner (root's), their group,
    // their permissions, their access control list.
    if (own && Fit(fd, writers, opened, list)) {
        if (const std::optional<TTry> failure = look())
            return *failure;
    }
    // Where it could be fitted (not on a file system that gives all files one mode), it goes.
    if (tooOpen && writers.MayUse(opened, list, false)
        && RemoveStranger(at, lock, opened, fd, why) == TRemoved::Removed) {
        ::close(fd);
        return TTry::Again;
    }
    if (!writers.MayUse(opened, list))
        return stranger(opened, fd);
    // Only the file's writers may open it (and its readers where a file system gives all files
    // one mode): whoever holds it, also with a read lock, holds the turn.
    const TTry locked = LockNamed(fd, opened, at, lock, why);
    if (locked != TTry::Held) {
        ::close(fd);
        return locked;
    }
    TakenBy(fd);
    *held = fd;
    return locked;
}

// ---- A folder with the sticky bit: only a name's owner (and root) may take it away there, and
// only the file's owner can make a file that is his. His lock files are the turn, under a few
// fixed names (".<name>.tavrinol-turn", then "-2" ... "-4" behind it), each looked at by its name
// alone: the folder need not be listable, and whatever else stands beside the file costs nothing.
// They open to the file's writers alone, as the one beside the file does elsewhere; what is not
// the owner's is passed over; every writer locks each of the owner's he finds, and where none
// is there, the owner's writer (or root's, for him) makes one at the first free name and all are
// looked at again. Nobody else may take a lock file of his away, and his writers take one away
// only while they hold it, so a later writer's look finds every one an earlier writer holds:
// two writers never hold their turns at once.

constexpr int kLockNames = 4;

QByteArray LockNameAt(const QByteArray& first, int at)
{
    return at == 0 ? first : first + '-' + char('1' + at);
}

// Whether what st tells of is one of owner's lock files: a regular empty file of his.
bool IsOwnersLock(const struct stat& st, uid_t owner)
{
    return S_ISREG(st.st_mode) && st.st_size == 0 && st.st_uid == owner;
}

struct TOwnersLock {
    int fd = -1;
    QByteArray name; // in the folder
    struct stat seen {};
    QByteArray list; // its access control list
};

// What a look at the fixed names found beside the owner's lock files: the first free name, the
// owner of another's name, one of his that this user may not open (closed), and one whose access
// control list could not be read (unread, with its errno).
struct TLook {
    int free = -1;
    uid_t other = 0;
    QByteArray closed;
    QByteArray unread;
    int unreadCause = 0;
};

// owner's lock files among the fixed names in the folder opened as at, opened (one of more
// names once), with what else the look found.
std::vector<TOwnersLock> OwnersLocks(int at, const QByteArray& first, uid_t owner, TLook* look)
{
    std::vector<TOwnersLock> found;
    for (int n = 0; n < kLockNames; ++n) {
        TOwnersLock lock;
        lock.name = LockNameAt(first, n);
        if (::fstatat(at, lock.name.constData(), &lock.seen, AT_SYMLINK_NOFOLLOW) != 0) {
            look->free = errno == ENOENT && look->free < 0 ? n : look->free;
            continue;
        }
        if (!IsOwnersLock(lock.seen, owner)) {
            look->other = lock.seen.st_uid;
            continue;
        }
        lock.fd = ::openat(at, lock.name.constData(), kOpenLock);
        if (lock.fd < 0) {
            if (errno == EACCES)
                look->closed = lock.name;
            continue;
        }
        struct stat opened {};
        const bool same = ::fstat(lock.fd, &opened) == 0 && SameFile(opened, lock.seen)
                          && IsOwnersLock(opened, owner)
                          && std::none_of(found.begin(), found.end(), [&](const TOwnersLock& had) {
                                 return SameFile(had.seen, opened);
                             });
        const std::optional<QByteArray> list = same ? TAccess::ListOfOpen(lock.fd) : std::nullopt;
        // One whose list cannot be read may let in anybody: no writer may pass it over.
        if (same && !list) {
            look->unread = lock.name;
            look->unreadCause = errno;
        }
        if (!list) {
            ::close(lock.fd);
            continue;
        }
        lock.seen = opened;
        lock.list = *list;
        found.push_back(std::move(lock));
    }
    return found;
}

QString NamesTakenText(const QString& lock, uid_t other)
{
    return Lang3Q("alle Namen der Sperrdateien neben \"%1\" hat ein anderer Benutzer (%2) belegt; "
                  "die Datei kann geschrieben werden, sobald er sie freigibt",
                  "another user (%2) took every name of the lock files beside \"%1\"; the file "
                  "can be written once he gives them up",
                  "un autre utilisateur (%2) a pris tous les noms des fichiers de verrou à côté "
                  "de \"%1\" ; le fichier pourra être écrit dès qu'il les libère")
        .arg(lock, UserName(other));
}

// One try for the turn of a file in a folder with the sticky bit, its owner's lock files held in
// held.
TTry TryOwnersTurn(const TInFolder& file, const QByteArray& first, const TWriters& writers,
                   std::vector<int>* held, QString* why)
{
    const int at = file.folder;
    const uid_t owner = writers.target.st_uid;
    // Only the owner's writers (and root's) make his lock files and fit them.
    const bool his = writers.self == owner || writers.self == 0;
    TLook look;
    std::vector<TOwnersLock> locks = OwnersLocks(at, first, owner, &look);
    TTry outcome = TTry::Held;
    if (look.unreadCause) {
        outcome = Failed(why, TAccess::UnreadText(file.Beside(look.unread), look.unreadCause));
    } else if (!look.closed.isEmpty() || (locks.empty() && look.free >= 0 && !his)) {
        *why = ClosedLockText(file.Beside(look.closed.isEmpty() ? first : look.closed), owner);
        outcome = TTry::Busy;
    } else if (locks.empty() && look.free < 0) {
        outcome = Failed(why, NamesTakenText(file.Beside(first), look.other));
    } else if (locks.empty()) {
        const int fd = MakeLockFile(at, LockNameAt(first, look.free), writers);
        const int cause = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        outcome = cause == 0 || cause == EEXIST ? TTry::Again : Failed(why, SystemErrorText(cause));
    }
    for (const TOwnersLock& taken : locks) {
        if (outcome == TTry::Held)
            outcome = LockNamed(taken.fd, taken.seen, at, taken.name, why);
    }
    // Held, the owner's lock files follow the file's writers; one that lets in more than them
    // is made anew, as one beside the file is elsewhere.
    for (const TOwnersLock& taken : locks) {
        if (outcome != TTry::Held || !his)
            continue;
        if (writers.MayUse(taken.seen, taken.list, false))
            (void)Fit(taken.fd, writers, taken.seen, taken.list);
        else if (::unlinkat(at, taken.name.constData(), 0) == 0)
            outcome = TTry::Again;
    }
    for (const TOwnersLock& taken : locks) {
        if (outcome != TTry::Held) {
            ::close(taken.fd);
            continue;
        }
        TakenBy(taken.fd);
        held->push_back(taken.fd);
    }
    return outcome;
}

// One try for the turn of the file written, by one who may write it.
TTry TryOnce(const TInFolder& file, const QByteArray& lock, std::vector<int>* held, QString* why)
{
    const auto failed = [&](int cause) { return Failed(why, SystemErrorText(cause)); };
    const int at = file.folder;
    struct stat folderSeen {};
    if (::fstat(at, &folderSeen) != 0)
        return failed(errno);
    const bool sticky = folderSeen.st_mode & S_ISVTX;
    // The file is looked at and its list read through one open, so both are of one file even
    // where a program saves it by removing and making it anew; one that goes meanwhile is
    // looked at again. A link there is no file.
    const int target = ::openat(at, file.name.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
    if (target < 0 && errno != ENOENT)
        return failed(errno);
    const auto closeTarget = qScopeGuard([target] {
        if (target >= 0)
            ::close(target);
    });
    const bool found = target >= 0;
    struct stat seen = folderSeen;
    if (found && ::fstat(target, &seen) != 0)
        return failed(errno);
    if (found && S_ISLNK(seen.st_mode))
        return Failed(why, SymbolicLinkText());
    // Whoever may not write the file takes no turn on it.
    if (::faccessat(at, found ? file.name.constData() : ".", W_OK, AT_EACCESS) != 0)
        return found && errno == ENOENT ? TTry::Again : failed(errno);
    // In a folder with the sticky bit the turn is the file's owner's: a missing file is made
    // (empty) first, so that every writer who looks at it takes the turn of one owner.
    if (sticky && !found) {
        const int made = ::openat(at, file.name.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (made < 0 && errno != EEXIST)
            return failed(errno);
        if (made >= 0)
            ::close(made);
        return TTry::Again;
    }
    TWriters writers;
    writers.Judge(seen, found ? TAccess::ListOfFound(target, at, file.name.constData())
                              : TAccess::ListOfFound(at, at, "."));
    // Who else may write the file is not known: no lock file is made or opened to anybody.
    if (writers.access.Unread())
        return Failed(why, TAccess::UnreadText(found ? file.path : file.Beside({}),
                                               writers.access.UnreadCause()));
    if (sticky)
        return TryOwnersTurn(file, lock, writers, held, why);
    int fd = -1;
    const TTry outcome = TryLockFile(file, lock, writers, &fd, why);
    if (outcome == TTry::Held)
        held->push_back(fd);
    return outcome;
}

// The lock files of the file's turn as they stand now: the one beside the file, or in a folder
// with the sticky bit its owner's.
std::vector<QByteArray> TurnFilesOf(const TInFolder& file)
{
    const QByteArray lock = LockNameOf(file.name);
    struct stat folderSeen {};
    struct stat target {};
    if (::fstat(file.folder, &folderSeen) != 0 || !(folderSeen.st_mode & S_ISVTX))
        return {lock};
    const uid_t owner = file.Look(&target) ? target.st_uid : ::geteuid();
    std::vector<QByteArray> files;
    TLook look;
    for (const TOwnersLock& each : OwnersLocks(file.folder, lock, owner, &look)) {
        ::close(each.fd);
        files.push_back(each.name);
    }
    return files;
}

// The same for fileName, whose folder it opens in file; none where that could not be opened.
std::vector<QByteArray> TurnFilesOf(const QString& fileName, TLinkPolicy links, TInFolder* file)
{
    QString why;
    return OpenInFolder(fileName, links, file, &why) ? TurnFilesOf(*file) : std::vector<QByteArray>();
}

QByteArray MarkOf(int at, const QByteArray& lock)
{
    struct stat named {};
    if (::fstatat(at, lock.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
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
    TInFolder file;
    if (OpenInFolder(fileName, links, &file, &m_failure))
        Take(file, waitMs);
}

TWriteTurn::TWriteTurn(const TInFolder& file, int waitMs)
{
    Take(file, waitMs);
}

void TWriteTurn::Take(const TInFolder& file, int waitMs)
{
    const QByteArray lock = LockNameOf(file.name);
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    int pauseMs = 1;
    int again = 0;
    for (;;) {
        QString why;
        const TTry outcome = TryOnce(file, lock, &m_held, &why);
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
    for (const int fd : m_held)
        ::close(fd);
}

QString TWriteTurn::LockFileName(const QString& fileName, TLinkPolicy links)
{
    TInFolder file;
    const std::vector<QByteArray> files = TurnFilesOf(fileName, links, &file);
    return file.Beside(files.empty() ? LockNameOf(file.name) : files[0]);
}

QByteArray TWriteTurn::HolderMark(const QString& fileName, TLinkPolicy links)
{
    TInFolder file;
    QByteArray mark;
    for (const QByteArray& lock : TurnFilesOf(fileName, links, &file))
        mark += MarkOf(file.folder, lock) + '/';
    return mark;
}

bool TWriteTurn::HolderMoving(const QString& fileName, TLinkPolicy links)
{
    TInFolder file;
    for (const QByteArray& lock : TurnFilesOf(fileName, links, &file)) {
        if (const pid_t holder = HolderOf(file.folder, lock))
            return Runs(holder);
    }
    return false;
}
