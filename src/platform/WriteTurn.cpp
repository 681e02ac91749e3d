#include "platform/WriteTurn.h"

#include "platform/AccessList.h"
#include "platform/Context.h"
#include "platform/JudgedFile.h"

#include <QDeadlineTimer>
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

// ---- Who takes the turn: whoever may save the file, also one who may write it in place only (his
// save keeps the file's owner where he may not give a new file back). The lock files open to them
// alone. Who they are (where the file is missing, its folder's writers) is judged with its access
// control list and its folder's mode, where its new content is made: where the folder lets others
// write, all the file's writers; where its group (or its list's mask) lets some write, not the
// others; else its owner alone; in a sticky folder the file's owner and the folder's.
struct TWriters {
    uid_t self = ::geteuid();
    bool sticky = false; // the folder has the sticky bit
    bool found = false;  // the file is there
    struct stat folder {};
    struct stat target {};
    TAccess access;
    bool group = false;  // the owning group may write the file
    bool others = false; // everybody may
    // The users and groups the file lets write by name: its list's, and its owner; sorted.
    std::vector<TAccess::TEntry> named;

    // Looks at the file in its folder through one open of it, so that its status and its list are
    // of one file even where a program saves it by removing and making it anew (where it is
    // missing, at the folder). False with errno where it could not be looked at.
    bool Look(const TInFolder& file)
    {
        if (::fstat(file.folder, &folder) != 0)
            return false;
        target = folder;
        sticky = folder.st_mode & S_ISVTX;
        const TOpenFd fd(::openat(file.folder, file.name.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW));
        found = fd >= 0;
        if (!found && errno != ENOENT)
            return false;
        const bool seen = !found || ::fstat(fd, &target) == 0;
        const std::optional<QByteArray> list = !seen || S_ISLNK(target.st_mode) ? QByteArray()
                                               : found ? TAccess::ListOfFound(fd, file.folder, file.name.constData())
                                                       : TAccess::ListOfFound(file.folder, file.folder, ".");
        access = TAccess(target, list);
        group = access.OwningGroup() & TAccess::kWrite;
        others = access.Others() & TAccess::kWrite;
        named = access.NamedWriters();
        if (S_ISREG(target.st_mode) && (access.Owner() & TAccess::kWrite))
            named.push_back({TAccess::kUser, 6, quint32(target.st_uid)});
        std::sort(named.begin(), named.end());
        // The owner may be named in the list as well.
        named.erase(std::unique(named.begin(), named.end(),
                                [](const TAccess::TEntry& a, const TAccess::TEntry& b) { return !(a < b || b < a); }),
                    named.end());
        const bool folderOwnerWrites = MayBeWriter(folder.st_uid);
        if (sticky || !(folder.st_mode & S_IWGRP)) {
            group = false;
            named.clear();
            if (folderOwnerWrites && folder.st_uid != 0)
                named.push_back({TAccess::kUser, 6, quint32(folder.st_uid)});
        }
        others = others && !sticky && (folder.st_mode & S_IWOTH);
        return seen;
    }
    // Whom a lock file this writer makes or fits is given: root gives it to the file's owner, so
    // that the owner's writers may open it after him; -1 where it stays the writer's.
    uid_t LockOwner() const { return self == 0 ? target.st_uid : uid_t(-1); }
    // The permissions a lock file of group gid may have: nobody may open it who may not write the file.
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
    // Whether uid may be one who writes the file: its owner (who may change its permissions), root, one its
    // list names, anybody where everybody, the owning group or a named group may (whom a group holds cannot
    // be told from outside his process: `sg` and a service's added groups are in no database).
    bool MayBeWriter(uid_t uid) const
    {
        return uid == self || uid == 0 || uid == target.st_uid || others || group
               || std::any_of(named.begin(), named.end(), [uid](const TAccess::TEntry& e) {
                      return e.tag == TAccess::kGroup || e.id == uid;
                  });
    }
    // Whether what st tells of is one of the turn's lock files: an empty regular file of one who
    // may write the file; in a folder with the sticky bit of the file's owner alone, who alone can
    // make a file that is his there, and whose files nobody else may take away.
    bool IsLock(const struct stat& st) const
    {
        return S_ISREG(st.st_mode) && st.st_size == 0
               && (sticky ? st.st_uid == target.st_uid : MayBeWriter(st.st_uid));
    }
    // The access control list of a lock file of user uid and group gid: every writer of the file whom its
    // owner's and group's bits leave out (the file's owner where the lock file is another's, the file's group
    // where it has another), named, let read and write, beside the others as LockMode; none where it names
    // nobody, so that a lock file takes nothing from its folder's default list.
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
    // Whether the lock file (with the access control list lockList) lets the file's writers alone
    // write it, and so lock it.
    bool OpensToWritersAlone(const struct stat& lock, const QByteArray& lockList) const
    {
        const TAccess its(lock, lockList);
        for (const TAccess::TEntry& entry : its.Entries()) {
            if ((entry.tag == TAccess::kUser || entry.tag == TAccess::kGroup)
                && !(entry.tag == TAccess::kUser && entry.id == lock.st_uid)
                && (its.Effective(entry) & TAccess::kWrite) && !Writes(entry.tag, entry.id))
                return false;
        }
        return (its.Mode() & 0222 & ~LockMode(lock.st_gid)) == 0;
    }
};

// Gives the lock file fd (seen as now, with the access control list has: nothing where it could not be read)
// the owner (root's: the file's owner), group, permissions and list that open it to the file's writers alone
// (LockList), also where its folder's default list gave it more; where the file system keeps no lists, the
// permissions alone; where it lets no mode be changed (FAT), it stays as open as the file.
void Fit(int fd, const TWriters& writers, struct stat now, const std::optional<QByteArray>& has)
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
        return;
    if (!has || !has->isEmpty())
        changed = ::fremovexattr(fd, "system.posix_acl_access") == 0 || changed;
    const mode_t mode = writers.LockMode(now.st_gid);
    if ((now.st_mode & 07777) != mode || changed)
        (void)::fchmod(fd, mode);
}

// ---- The lock files lie under four fixed names beside the file (".<name>.tavrinol-turn", then "-2" ...
// "-4"), each looked at by its name alone: the folder need not be listable, and whatever else stands beside
// the file costs nothing. Those of the file's writers (IsLock) are the turn: every writer locks each he
// finds; anybody else's is passed over, never taken away. Where none stands, the writer makes one at the
// first free name (in a sticky folder the file's owner, or root for him), open to him alone until fitted, and
// looks again. A lock file stays; its maker takes it away only while he holds it (one of more names) or where
// it counts for nobody (one open to more than the file's writers), so a later writer's look finds every one
// an earlier writer holds: two writers never hold their turns at once.

constexpr int kLockNames = 4;

QByteArray LockNameAt(const QByteArray& first, int at)
{
    return at == 0 ? first : first + '-' + char('1' + at);
}

struct TLockFile {
    int fd = -1;
    QByteArray name; // in the folder
    struct stat seen {};
    QByteArray list; // its access control list
};

// What a look at the fixed names found beside the lock files: the first free name, the owner of
// a name that is no lock file, a lock file this user may not open (closed, with its owner), and
// one whose access control list could not be read (unread, with its errno).
struct TLook {
    int free = -1;
    uid_t other = 0;
    QByteArray closed;
    uid_t closedOwner = 0;
    QByteArray unread;
    int unreadCause = 0;
};

// The lock files among the fixed names in the folder opened as at, opened (one of more names
// once), with what else the look found.
std::vector<TLockFile> LockFiles(int at, const QByteArray& first, const TWriters& writers, TLook* look)
{
    std::vector<TLockFile> found;
    for (int n = 0; n < kLockNames; ++n) {
        TLockFile lock;
        lock.name = LockNameAt(first, n);
        if (::fstatat(at, lock.name.constData(), &lock.seen, AT_SYMLINK_NOFOLLOW) != 0) {
            look->free = errno == ENOENT && look->free < 0 ? n : look->free;
            continue;
        }
        if (!writers.IsLock(lock.seen)) {
            look->other = lock.seen.st_uid;
            continue;
        }
        // One that went meanwhile is passed over; one that does not open to this user holds him.
        lock.fd = ::openat(at, lock.name.constData(), kOpenLock);
        if (lock.fd < 0) {
            if (errno != ENOENT) {
                look->closed = lock.name;
                look->closedOwner = lock.seen.st_uid;
            }
            continue;
        }
        struct stat opened {};
        const bool same = ::fstat(lock.fd, &opened) == 0 && SameFile(opened, lock.seen) && writers.IsLock(opened)
                          && std::none_of(found.begin(), found.end(), [&](const TLockFile& had) {
                                 return SameFile(had.seen, opened);
                             });
        const std::optional<QByteArray> list = same ? TAccess::ListOfOpen(lock.fd) : std::nullopt;
        // One whose list cannot be read may let in anybody: no writer may pass it over.
        if (same && !list) {
            look->unread = lock.name;
            look->unreadCause = errno;
        }
        // One that opens to more than the file's writers (made so by an earlier rule, or before the
        // file's writers became fewer) counts for nobody: its holder may not write the file. Its
        // maker takes it away, freeing its name.
        const bool loose = list && !writers.OpensToWritersAlone(opened, *list);
        if (loose && (opened.st_uid == writers.self || writers.self == 0)
            && ::unlinkat(at, lock.name.constData(), 0) == 0)
            look->free = look->free < 0 ? n : look->free;
        else if (loose)
            look->other = opened.st_uid;
        if (!list || loose) {
            ::close(lock.fd);
            continue;
        }
        lock.seen = opened;
        lock.list = *list;
        found.push_back(std::move(lock));
    }
    return found;
}

// Makes the lock file name in the open folder at, his who makes it (root's: the file's owner's), open to him
// alone until it is fitted to the file's writers: one who finds it meanwhile waits a moment as for a lock
// file not yet open to him. 0, or errno (EEXIST: another writer made it first).
int MakeLockFile(int at, const QByteArray& name, const TWriters& writers)
{
    const TOpenFd fd(::openat(at, name.constData(), kOpenLock | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR));
    if (fd < 0)
        return errno;
    struct stat made {};
    if (::fstat(fd, &made) == 0)
        Fit(fd, writers, made, TAccess::ListOfOpen(fd));
    return 0;
}

// One try for the turn of the file written, by one who may write it, the lock files held in held.
TTry TryOnce(const TInFolder& file, const QByteArray& first, std::vector<int>* held, QString* why)
{
    const auto failed = [&](int cause) { return Failed(why, SystemErrorText(cause)); };
    const int at = file.folder;
    TWriters writers;
    if (!writers.Look(file))
        return failed(errno);
    if (writers.found && S_ISLNK(writers.target.st_mode))
        return Failed(why, SymbolicLinkText());
    // Whoever may not save the file takes no turn on it: refused at once, as his save would be. One
    // that went meanwhile is looked at again.
    if (const QString refused =
            SaveRefusedText(file, writers.folder, writers.found ? &writers.target : nullptr);
        !refused.isEmpty())
        return Failed(why, refused);
    if (writers.found && ::faccessat(at, file.name.constData(), W_OK, AT_EACCESS) != 0)
        return errno == ENOENT ? TTry::Again : failed(errno);
    // In a folder with the sticky bit the turn is the file's owner's: a missing file is made
    // (empty) first, so that every writer who looks at it takes the turn of one owner.
    if (writers.sticky && !writers.found) {
        const int made = ::openat(at, file.name.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (made < 0 && errno != EEXIST)
            return failed(errno);
        if (made >= 0)
            ::close(made);
        return TTry::Again;
    }
    // Who else may write the file is not known: no lock file is made or opened to anybody.
    if (writers.access.Unread())
        return Failed(why, TAccess::UnreadText(writers.found ? file.path : file.Beside({}),
                                               writers.access.UnreadCause()));
    const uid_t owner = writers.target.st_uid;
    TLook look;
    std::vector<TLockFile> locks = LockFiles(at, first, writers, &look);
    TTry outcome = TTry::Held;
    // Not open to this writer yet, or missing where he may not make it: it opens to the file's
    // writers at the next write of its owner, or of the file's (who makes it).
    const auto closed = [&](const QByteArray& lock, uid_t by) {
        *why = Lang3Q("dieser Benutzer darf die Sperrdatei \"%1\" noch nicht anlegen oder öffnen; sie "
                      "öffnet sich allen Schreibern der Datei, sobald %2 die Datei das nächste Mal "
                      "schreibt",
                      "this user may not make or open the lock file \"%1\" yet; it opens to all the file's "
                      "writers when %2 next writes the file",
                      "cet utilisateur ne peut pas encore créer ni ouvrir le fichier de verrou \"%1\" ; il "
                      "s'ouvre à tous les rédacteurs du fichier dès que %2 écrit de nouveau le fichier")
                   .arg(file.Beside(lock), UserName(by));
        return TTry::Busy;
    };
    if (look.unreadCause) {
        outcome = Failed(why, TAccess::UnreadText(file.Beside(look.unread), look.unreadCause));
    } else if (!look.closed.isEmpty()) {
        outcome = closed(look.closed, look.closedOwner);
    } else if (locks.empty() && look.free < 0) {
        outcome = Failed(why, Lang3Q("alle Namen der Sperrdateien neben \"%1\" hat ein anderer Benutzer (%2) "
                                     "belegt; die Datei kann geschrieben werden, sobald er sie freigibt",
                                     "another user (%2) took every name of the lock files beside \"%1\"; "
                                     "the file can be written once he gives them up",
                                     "un autre utilisateur (%2) a pris tous les noms des fichiers de "
                                     "verrou à côté de \"%1\" ; le fichier pourra être écrit dès qu'il "
                                     "les libère").arg(file.Beside(first), UserName(look.other)));
    } else if (locks.empty() && writers.sticky && writers.self != owner && writers.self != 0) {
        outcome = closed(LockNameAt(first, look.free), owner);
    } else if (locks.empty()) {
        const int cause = MakeLockFile(at, LockNameAt(first, look.free), writers);
        outcome = cause == 0 || cause == EEXIST ? TTry::Again : Failed(why, SystemErrorText(cause));
    }
    // Each write-locked and found still under its name: the writer before may have taken it away meanwhile.
    for (const TLockFile& taken : locks) {
        struct stat named {};
        outcome = outcome == TTry::Held ? LockWhole(taken.fd, why) : outcome;
        if (outcome == TTry::Held && !(::fstatat(at, taken.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
                                       && SameFile(named, taken.seen)))
            outcome = TTry::Again;
    }
    // Held, a lock file of this writer's follows the file's writers; one of more names (a backup's
    // hard link) is made anew, not changed for the other names' sake.
    for (const TLockFile& taken : locks) {
        if (outcome != TTry::Held || (taken.seen.st_uid != writers.self && writers.self != 0))
            continue;
        if (taken.seen.st_nlink == 1)
            Fit(taken.fd, writers, taken.seen, taken.list);
        else if (::unlinkat(at, taken.name.constData(), 0) == 0)
            outcome = TTry::Again;
    }
    for (const TLockFile& taken : locks) {
        if (outcome != TTry::Held) {
            ::close(taken.fd);
            continue;
        }
        TakenBy(taken.fd);
        held->push_back(taken.fd);
    }
    return outcome;
}

// The lock files of the turn of fileName as they stand now, in its folder, which it opens in file;
// none where that could not be opened.
std::vector<QByteArray> TurnFilesOf(const QString& fileName, TLinkPolicy links, TInFolder* file)
{
    QString why;
    TWriters writers;
    TLook look;
    std::vector<QByteArray> files;
    if (!OpenInFolder(fileName, links, file, &why) || !writers.Look(*file))
        return files;
    for (const TLockFile& each : LockFiles(file->folder, LockNameOf(file->name), writers, &look)) {
        ::close(each.fd);
        files.push_back(each.name);
    }
    return files;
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
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, pauseMs)));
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
    for (const QByteArray& lock : TurnFilesOf(fileName, links, &file)) {
        // A lock file made anew may get the number of the one before: its change time tells them apart.
        struct stat named {};
        if (::fstatat(file.folder, lock.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0)
            mark += QByteArray::number(qulonglong(named.st_ino)) + ':'
                    + QByteArray::number(qlonglong(named.st_ctim.tv_sec)) + ':'
                    + QByteArray::number(qlonglong(named.st_ctim.tv_nsec));
        mark += '/';
    }
    return mark;
}

bool TWriteTurn::HolderMoving(const QString& fileName, TLinkPolicy links)
{
    TInFolder file;
    // The process named as holder of the turn (TakenBy: a write lock, which one who may only read
    // the lock file cannot take), where one is.
    for (const QByteArray& lock : TurnFilesOf(fileName, links, &file)) {
        const TOpenFd fd(::openat(file.folder, lock.constData(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        struct flock holder = WriteLock(kHolderByte, 1);
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && ::fcntl(fd, F_GETLK, &holder) == 0 && holder.l_type == F_WRLCK && holder.l_pid > 0)
            return Runs(holder.l_pid);
    }
    return false;
}
