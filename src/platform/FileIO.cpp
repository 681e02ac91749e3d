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

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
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

// Gives reason where the caller asks for it (error); false.
bool Fails(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The names of the open file fd's attributes, each ended by a NUL (most files have none, and
// take no more than one call); nothing, with errno, where they could not be read.
std::optional<QByteArray> AttributeNames(int fd)
{
    char names[256];
    const ssize_t size = ::flistxattr(fd, names, sizeof names);
    if (size >= 0 || errno == EOPNOTSUPP)
        return QByteArray(names, std::max<ssize_t>(size, 0));
    return errno == ERANGE ? WholeAttribute([fd](char* all, size_t room) { return ::flistxattr(fd, all, room); })
                           : std::nullopt;
}

// The attributes of the file open (for reading) as fd that this user may see (a list, a label, the
// user's own), all of which a new file must carry to replace it; nothing where not read whole.
std::optional<TAttributes> CarriedOf(int fd)
{
    const std::optional<QByteArray> names = AttributeNames(fd);
    if (!names)
        return std::nullopt;
    TAttributes carried;
    for (const char* name = names->constData(); name < names->constEnd(); name += std::strlen(name) + 1) {
        const std::optional<QByteArray> value =
            WholeAttribute([&](char* bytes, size_t size) { return ::fgetxattr(fd, name, bytes, size); });
        if (!value)
            return std::nullopt;
        carried.emplace_back(name, *value);
    }
    return carried;
}

// Writes the contents of a new file open as fd; false with the reason.
using TFill = std::function<bool(int, QString*)>;

TFill BytesFill(const QByteArray& bytes)
{
    return [&bytes](int fd, QString* reason) {
        return WriteAllBytes(fd, bytes.constData(), bytes.size(), reason);
    };
}

// The names of the files a save makes beside the file's, ".<name><mark>": hidden, marked as this
// program's and derived from the file's name alone, so that its next save or open finds whatever a
// save ended midway left there without listing the folder.
const char kTemporaryMark[] = ".tavrinol-tmp";
const char kKeptMark[] = ".tavrinol-new";
static_assert(sizeof kTemporaryMark == sizeof kKeptMark);

QByteArray NameBeside(const QByteArray& name, const char* mark)
{
    return '.' + NameWithin(name, NAME_MAX - qsizetype(sizeof kTemporaryMark)) + mark;
}

// What a save ended midway left under name in the open folder at, opened and locked: a regular file
// no save holds (each holds what it makes until done), still under that name. -1 where none, with
// errno (EEXIST: something else stands there).
int Leftover(int at, const QByteArray& name)
{
    const int fd = ::openat(at, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat held {};
    struct stat named {};
    if (fd < 0
        || (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(at, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, held)))
        return fd;
    ::close(fd);
    errno = EEXIST;
    return -1;
}

// Takes away such a leftover, or with unread also one this user may not read (another writer's).
// True where nothing stands there now.
bool Sweep(int at, const QByteArray& name, bool unread = false)
{
    const TOpenFd left(Leftover(at, name));
    return left >= 0
               ? ::unlinkat(at, name.constData(), 0) == 0
               : errno == ENOENT || (unread && errno == EACCES && ::unlinkat(at, name.constData(), 0) == 0);
}

// Makes name in the open folder at by make (-1 with EEXIST where anything stands there): a leftover there is
// taken away first, or with over replaced by it while held. Where something else stays (a save under way
// holds it, or this user cannot take it away), tried again for a moment. What make gave, or -1 with errno.
int Exclusively(int at, const QByteArray& name, const std::function<int()>& make,
                const std::function<int()>& over = {})
{
    for (int attempt = 0;; ++attempt) {
        const int made = make();
        if (made >= 0 || errno != EEXIST || attempt == 50)
            return made;
        const TOpenFd left(Leftover(at, name));
        if (left >= 0 && over)
            return over();
        if (!(left >= 0 ? ::unlinkat(at, name.constData(), 0) == 0 : errno == ENOENT))
            ::usleep(10000);
        errno = EEXIST;
    }
}

// A new temporary file beside the file target in the open folder at, under the temporary name, made
// exclusively (never through a link put there) with mode less the umask (status: as made); fd is -1, with
// errno, where none can be made. Locked while it lives: one under its name nobody holds is a leftover
// (swept), and one a sweep took before its lock is given up. A name it has goes with it.
struct TTemporary {
    TTemporary(int folder, const QByteArray& target, mode_t mode)
        : at(folder), name(NameBeside(target, kTemporaryMark))
    {
        fd = Exclusively(at, name, [&] {
            const int made =
                ::openat(at, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            const bool locked = made >= 0 && ::flock(made, LOCK_EX | LOCK_NB) == 0;
            const int cause = errno;
            if (made < 0 || (locked && ::fstat(made, &status) == 0 && status.st_nlink > 0))
                return made;
            ::close(made);
            if (!locked && cause != EWOULDBLOCK) // a file system that keeps no locks
                ::unlinkat(at, name.constData(), 0);
            errno = locked || cause == EWOULDBLOCK ? EEXIST : cause;
            return -1;
        });
        if (fd < 0)
            name.clear();
    }
    ~TTemporary()
    {
        if (!name.isEmpty())
            ::unlinkat(at, name.constData(), 0);
    }
    TTemporary(const TTemporary&) = delete;
    TTemporary& operator=(const TTemporary&) = delete;

    // Renamed to to while still open, so that its lock holds until it has its new name, replacing what stands
    // there; with kept, a name it keeps while it lives, taken only over what no save holds. False with errno.
    bool Rename(const QByteArray& to, bool kept = false)
    {
        const auto move = [&](unsigned flags) {
            return ::renameat2(at, name.constData(), at, to.constData(), flags);
        };
        const auto noReplace = [&] {
            const int moved = move(RENAME_NOREPLACE);
            return moved != 0 && errno == EINVAL ? move(0) : moved; // a file system that cannot keep it
        };
        if ((kept ? Exclusively(at, to, noReplace, [&] { return move(0); }) : move(0)) != 0)
            return false;
        name = kept ? to : QByteArray();
        return true;
    }

    int at;
    QByteArray name;
    TOpenFd fd; // closed after its name went
    struct stat status {};
};

// Gives the filled temporary file what the file it is to replace (old, with carried) has beside
// its bytes: owner, group, mode (set-ID and sticky bits too) and attributes, none it has not (a
// default list of the folder's goes). True only where the temporary file then shows exactly those
// (made.status: as it is then): chmod drops the set-group-ID bit silently for one outside the
// file's group, some file systems refuse lists, one who is not the owner (nor root) cannot give
// it, a label or a file capability is the system's to give. Else it keeps as much of them as its
// maker could give, never more open than the file (no group bits or list without the file's
// group): kept beside the file while that is written in place, it opens to the file's writers.
bool Carry(TTemporary& made, const struct stat& old, const std::optional<TAttributes>& carried,
           const std::optional<QByteArray>& names)
{
    const int fd = made.fd;
    struct stat& now = made.status;
    const bool owners = now.st_uid != old.st_uid || now.st_gid != old.st_gid;
    if (owners && ::fchown(fd, now.st_uid == old.st_uid ? uid_t(-1) : old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), old.st_gid); // the group at least, where he is in it
    if (owners && ::fstat(fd, &now) != 0)
        return false;
    const bool group = now.st_gid == old.st_gid;
    const TAttributes all = carried.value_or(TAttributes());
    const auto has = [&](const char* name) {
        return (group || std::strcmp(name, "system.posix_acl_access") != 0)
               && std::any_of(all.begin(), all.end(), [&](const auto& kept) { return kept.first == name; });
    };
    bool exact = names && carried;
    bool changed = owners || !all.empty();
    for (const char* name = names ? names->constData() : ""; names && name < names->constEnd();
         name += std::strlen(name) + 1) {
        if (!has(name))
            exact = ::fremovexattr(fd, name) == 0 && exact;
        changed = changed || !has(name);
    }
    for (const auto& [name, value] : all) {
        if (has(name.constData()))
            exact =
                ::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0 && exact;
    }
    const mode_t mode = old.st_mode & (now.st_uid == old.st_uid ? 07777 : 0777) & (group ? 07777 : 07707);
    const auto list = std::find_if(all.begin(), all.end(),
                                   [](const auto& kept) { return kept.first == "system.posix_acl_access"; });
    return ((!changed && (now.st_mode & 07777) == mode) || ::fchmod(fd, mode) == 0) && exact
           && ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && group
           && (now.st_mode & 07777) == (old.st_mode & 07777)
           && (list == all.end() || TAccess::ListOfOpen(fd) == list->second);
}

// Why a save or a record goes into no file of another user's in a sticky folder others may write:
// it may have been put there for this one to fill, whatever the kernel's rule for such files says.
QString OthersFileText(uid_t owner)
{
    return Lang3Q("sie gehört %1: In einem Ordner, in dem auch andere Namen anlegen, wird in die Datei "
                  "eines anderen nichts geschrieben",
                  "it belongs to %1: in a folder where others too add names, nothing is written into another "
                  "user's file",
                  "il appartient à %1 : dans un dossier où d'autres aussi créent des noms, rien n'est "
                  "écrit dans le fichier d'un autre").arg(UserName(owner));
}

// Why one who may write the file cannot save it: its new content is made in its folder.
QString ClosedFolderText(const TInFolder& file)
{
    return Lang3Q("in ihren Ordner \"%1\", wo ihr neuer Inhalt liegt, bis sie ganz geschrieben ist, dürfen "
                  "Sie nichts legen",
                  "you may not put anything into its folder \"%1\", where its new content is kept until the "
                  "file is written whole",
                  "vous n'avez pas le droit de déposer quoi que ce soit dans son dossier \"%1\", où son "
                  "nouveau contenu est gardé jusqu'à ce que le fichier soit écrit en entier")
        .arg(file.Beside({}));
}

// Why nothing could be made under name beside the file: what stands there is held by a save under
// way, or is what this user cannot take away, naming whose it is.
QString TakenText(const TInFolder& file, const QByteArray& name)
{
    struct stat there {};
    const bool found = ::fstatat(file.folder, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    return Lang3Q("\"%1\", wo ihr neuer Inhalt entsteht, ist von %2 belegt (ein Speichern, das noch läuft, "
                  "oder etwas, das sich nicht entfernen lässt)",
                  "\"%1\", where its new content is made, is taken by %2 (a save still under way, or "
                  "something that cannot be taken away)",
                  "\"%1\", où son nouveau contenu est créé, est occupé par %2 (un enregistrement encore "
                  "en cours, ou quelque chose qui ne peut pas être retiré)")
        .arg(file.Beside(name), UserName(found ? there.st_uid : ::geteuid()));
}

bool StickyForOthers(const struct stat& folder, const struct stat& file)
{
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & 022) && file.st_uid != ::geteuid()
           && file.st_uid != folder.st_uid;
}

// Opens the file in its folder to write into it as it stands (flags: O_APPEND, O_CREAT | O_EXCL ...), never
// through a link, judged as opened: a regular file (a FIFO or a device gets nothing) that, once open, still
// stands under the name, is the file looked at where one was, and is its only name where others may add names
// to the folder (another's hard link put there, even one taken away meanwhile, would carry the write
// elsewhere); in a sticky folder others may write, only this user's or the folder owner's. -1 with errno and
// *reason (naming the file's owner where this user may not write it) otherwise; seen: the file opened.
int OpenToWriteInto(const TInFolder& file, int flags, struct stat* seen, QString* reason,
                    const struct stat* looked = nullptr)
{
    const int fd = ::openat(file.folder, file.name.constData(),
                            O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666);
    struct stat folder {};
    struct stat named {};
    const int cause = fd < 0 ? errno
                      : ::fstat(fd, seen) != 0 || ::fstat(file.folder, &folder) != 0 ? errno
                      : !S_ISREG(seen->st_mode) ? ENXIO
                      : ::fstatat(file.folder, file.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0
                              || !SameFile(named, *seen) || (looked && !SameFile(*looked, *seen)) ? ESTALE
                      : (named.st_nlink != 1 || (looked && looked->st_nlink != 1))
                              && !OthersWhoMayAdd(file.folder, file.Beside({})).isEmpty() ? EMLINK
                      : 0;
    const bool others = cause == 0 && StickyForOthers(folder, *seen);
    if (cause == 0 && !others)
        return fd;
    if (fd >= 0)
        ::close(fd);
    const bool refused = cause == EACCES && file.Look(seen) && seen->st_uid != ::geteuid();
    *reason = others ? OthersFileText(seen->st_uid)
              : refused ? Lang3Q("sie gehört %1, und Sie dürfen sie nicht schreiben; speichern Sie unter "
                                 "einem anderen Namen",
                                 "it belongs to %1, and you may not write it; save under another name",
                                 "il appartient à %1, et vous n'avez pas le droit de l'écrire ; "
                                 "enregistrez sous un autre nom").arg(UserName(seen->st_uid))
              : cause == ENXIO ? NotRegularFileText(QDir::toNativeSeparators(file.path))
              : cause == EMLINK ? Lang3Q("sie hat noch einen anderen Namen (eine harte Verknüpfung)",
                                         "it has another name as well (a hard link)",
                                         "il a aussi un autre nom (un lien physique)")
              : cause == ESTALE ? Lang3Q("sie wurde während des Speicherns ersetzt",
                                         "it was replaced while it was being saved",
                                         "il a été remplacé pendant l'enregistrement")
                                : SystemErrorText(cause);
    errno = others ? EPERM : cause;
    return -1;
}

// Copies the bytes from up to to of the open file in into out, at the same places; false with errno.
bool CopyRange(int in, int out, loff_t from, loff_t to)
{
    for (loff_t read = from, written = from; written < to;) {
        const ssize_t n = ::copy_file_range(in, &read, out, &written, size_t(to - written), 0);
        if (n <= 0)
            return (errno = n == 0 ? EIO : errno), false;
    }
    return true;
}

// Writes the bytes of the filled temporary file into the file as it stands (old: as looked at), which
// so keeps its owner, group, mode, lists, attributes and inode; only the very file looked at. Room is
// made before an old byte is overwritten (reserved, the part beyond the old end written first and
// cut back where it fails): a full disk changes nothing. From then until the file is whole and
// synced, its new content stands whole beside it (kKeptMark), named by the reason of a failure and
// told by the file's next open after a kill (UnendedSaveOf). temporary.status: the file written.
bool WriteInPlace(TTemporary& temporary, const TInFolder& file, const struct stat& old, QString* reason)
{
    struct stat seen {};
    const TOpenFd fd(OpenToWriteInto(file, 0, &seen, reason, &old));
    if (fd < 0)
        return false;
    const off_t size = ::lseek(temporary.fd, 0, SEEK_END);
    const off_t before = seen.st_size;
    const auto failed = [&](int cause) {
        *reason = SystemErrorText(cause);
        return false;
    };
    if (size < 0 || (size > before && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, before, size - before) != 0
                     && (errno == ENOSPC || errno == EDQUOT)))
        return failed(errno);
    // Kept under its name until the file is whole, which reaches the disk before an old byte is
    // overwritten (a power loss keeps it too).
    const QByteArray kept = NameBeside(file.name, kKeptMark);
    if (!temporary.Rename(kept, true))
        return (*reason = errno == EEXIST ? TakenText(file, kept) : SystemErrorText(errno)), false;
    if (const TOpenFd folder(::openat(file.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder >= 0)
        (void)::fsync(folder);
    // From the first old byte overwritten until the file is synced, the new content is kept.
    const auto damaged = [&](int cause) {
        temporary.name.clear();
        *reason = Lang3Q("%1; ihr neuer Inhalt steht ganz in \"%2\"", "%1; its new content stands whole in \"%2\"",
                         "%1 ; son nouveau contenu se trouve en entier dans \"%2\"")
                      .arg(SystemErrorText(cause), file.Beside(kept));
        return false;
    };
    if (size > before && !CopyRange(temporary.fd, fd, before, size)) {
        const int cause = errno;
        return ::ftruncate(fd, before) == 0 ? failed(cause) : damaged(cause);
    }
    // Cut to the new length also where it was not shorter: the file may have grown since it was
    // looked at (another writer's longer save), and no tail of that may stay.
    if (!CopyRange(temporary.fd, fd, 0, std::min(size, before)) || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)
        return damaged(errno);
    (void)::fstat(fd, &temporary.status);
    return true;
}

// The file under its name in its open folder (with mark, what a save keeps beside it), opened once
// for reading (never through a link; nothing is open where it is no regular file); found: its
// status and carried attributes.
TOpenedFile OpenLooked(const TInFolder& file, TReadFile* found, const char* mark = nullptr)
{
    TOpenedFile opened = TOpenedFile::Open(QFile::decodeName(mark ? NameBeside(file.name, mark) : file.name),
                                           TNameLinks::Refuse, TRealPath::NotAsked, file.folder);
    if (found)
        *found = {opened.Status(), opened.IsOpen() ? CarriedOf(opened.Handle()) : std::nullopt, false, {}};
    return opened;
}

// Whether kept, opened as what a save keeps beside the file opened, is the file's own: a regular file
// of this user's, the file owner's or root's, or of one the file lets write (named in its list, by
// its group where it has the file's, as one of all). Anything else there is another's, put there
// by one who may not write the file: it is no save of the file.
bool KeptCounts(const TOpenedFile& kept, const TOpenedFile& file)
{
    const struct stat& by = kept.Status();
    if (!S_ISREG(by.st_mode) || !file.IsOpen())
        return false;
    if (by.st_uid == ::geteuid() || by.st_uid == file.Status().st_uid || by.st_uid == 0)
        return true;
    const TAccess access = TAccess::OfOpen(file.Handle());
    const std::vector<TAccess::TEntry> named = access.NamedWriters();
    const auto namesBy = [&](const auto& e) { return e.tag == TAccess::kUser && e.id == by.st_uid; };
    return (access.Others() & TAccess::kWrite)
           || ((access.OwningGroup() & TAccess::kWrite) && by.st_gid == file.Status().st_gid)
           || std::any_of(named.begin(), named.end(), namesBy);
}

// Whether what stands under a name seen (now; null where nothing does) is another file than seen, or with
// whole (a save, not an append), the file written since (its size and time, as editors tell "changed since
// reading"); seen then tells what was found. Another file, or none, is the person's to choose.
bool Differs(TSeenFile* seen, const struct stat* now, bool whole)
{
    if (!seen || !seen->seen)
        return false;
    const struct stat& was = *seen->seen;
    if (now && SameFile(was, *now)
        && (!whole || (was.st_size == now->st_size && was.st_mtim.tv_sec == now->st_mtim.tv_sec
                       && was.st_mtim.tv_nsec == now->st_mtim.tv_nsec)))
        return false;
    seen->differs = true;
    seen->found = now ? std::optional(*now) : std::nullopt;
    return true;
}

// Replaces the file under its name in the open folder by what fill writes, whole or not at all (read: the
// file as just read, else it is looked at here), so that it changes its bytes and nothing else: by a new file
// that carries exactly what it has beside them (Carry), else written in place (WriteInPlace). A new file is
// made as any other; with mode, a new file with those permissions replaces whatever stands there (a copy with
// its source's). What a save killed midway kept beside the file goes once it is whole. seen: see TSeenFile.
bool Save(const TInFolder& file, const TFill& fill, QString* error, const TReadFile* read = nullptr,
          std::optional<mode_t> mode = std::nullopt, TSeenFile* seen = nullptr)
{
    QString reason;
    TReadFile looked;
    // A link under the name, or what cannot be looked at, is no file to save into.
    if (const int cause = read || mode ? 0 : OpenLooked(file, &looked).Error();
        cause != 0 && cause != ENOENT && !S_ISREG(looked.status.st_mode))
        return Fails(error, cause == ELOOP ? SymbolicLinkText() : SystemErrorText(cause));
    const bool sweep = !read || read->unended;
    read = read ? read : &looked;
    const bool exists = S_ISREG(read->status.st_mode);
    if (Differs(seen, exists ? &read->status : nullptr, true))
        return Fails(error, ChangedSinceSeenText(file.path, *seen));
    // Never more open than the file it becomes, from its first moment: where one stands there, its writer's
    // until it has all that file has; while empty, as readable as the file to its group where no list says
    // more (its attributes, read once for this and Carry, show one the folder gave it), so they sweep what a
    // kill left.
    const auto isList = [](const auto& kept) { return kept.first == "system.posix_acl_access"; };
    const bool listed = !read->carried || std::any_of(read->carried->begin(), read->carried->end(), isList);
    TTemporary temporary(file.folder, file.name,
                         mode.value_or(exists ? 0600 | (listed ? 0 : read->status.st_mode & 040) : 0666));
    const std::optional<QByteArray> names =
        exists && temporary.fd >= 0 ? AttributeNames(temporary.fd) : std::nullopt;
    if (exists && !mode && temporary.fd >= 0 && (temporary.status.st_mode & 040)
        && (temporary.status.st_gid != read->status.st_gid || !names
            || names->contains("system.posix_acl_access")))
        (void)::fchmod(temporary.fd, temporary.status.st_mode & 0700);
    // One who may write the file, but not add its new content beside it to be kept while it is
    // written in place, is told that rather than a bare "permission denied".
    if (temporary.fd < 0 && exists && errno == EACCES
        && ::faccessat(file.folder, file.name.constData(), W_OK, AT_EACCESS) == 0)
        reason = ClosedFolderText(file);
    bool saved = temporary.fd >= 0 && fill(temporary.fd, &reason);
    if (saved && ::fsync(temporary.fd) != 0)
        saved = Fails(&reason, SystemErrorText(errno));
    if (saved && exists && !Carry(temporary, read->status, read->carried, names)) {
        saved = WriteInPlace(temporary, file, read->status, &reason);
    } else if (saved) {
        saved = (exists || !seen || ::fstat(temporary.fd, &temporary.status) == 0)
                && temporary.Rename(file.name);
        // The file is whole: what a save killed midway kept beside it goes.
        if (saved && sweep)
            Sweep(file.folder, NameBeside(file.name, kKeptMark), true);
    }
    if (saved && seen)
        *seen = {seen->name, temporary.status, false, {}};
    return saved || Fails(error, !reason.isEmpty() ? reason
                                 : errno == EEXIST ? TakenText(file, NameBeside(file.name, kTemporaryMark))
                                                   : SystemErrorText(errno));
}

// Fills a file with what remains to be read of in (named source in a reason), telling progress
// the bytes copied after each piece; it stops the copy by returning false.
TFill CopyFrom(QFile& in, const QString& source, const TCopyProgress& progress = {})
{
    return [&in, source, progress](int fd, QString* reason) {
        char chunk[65536];
        for (qint64 copied = 0;;) {
            errno = 0;
            const qint64 n = in.read(chunk, sizeof chunk);
            if (n < 0) {
                *reason = QDir::toNativeSeparators(source) + QStringLiteral(": ") + FailureText(in, errno);
                return false;
            }
            if (n == 0)
                return true;
            if (!WriteAllBytes(fd, chunk, n, reason))
                return false;
            copied += n;
            if (progress && !progress(copied)) {
                *reason = Lang3Q("abgebrochen", "cancelled", "annulé");
                return false;
            }
        }
    };
}

// Saves into the file the name stands for (see Save), reached by the walk with links (those of a
// name just chosen, where none was seen, judged: TLinkPolicy::FollowFixed).
bool SaveWalked(const QString& fileName, TLinkPolicy links, QString* error, const TFill& fill,
                std::optional<mode_t> mode = std::nullopt, TSeenFile* seen = nullptr)
{
    TInFolder file;
    QString why;
    if (seen && !seen->For(fileName)->seen && links == TLinkPolicy::Follow)
        links = TLinkPolicy::FollowFixed;
    if (OpenInFolder(fileName, links, &file, &why))
        return Save(file, fill, error, nullptr, mode, seen);
    return Fails(error, why);
}

// Reads the file opened (shown as fileName; a link refused where refuseLinks) as ReadWholeFile.
bool ReadOpenedFile(const TOpenedFile& opened, const QString& fileName, bool refuseLinks,
                    qint64 maxBytes, QByteArray* out, QString* error)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    const auto unreadable = [&](const QString& reason) {
        return Fails(error, Lang3Q("Die Datei \"%1\" kann nicht gelesen werden.",
                                   "The file \"%1\" cannot be read.", "Impossible de lire le fichier \"%1\".")
                                    .arg(shown) + u'\n' + reason);
    };
    const auto tooLarge = [&] {
        return Fails(error, Lang3Q("Die Datei \"%1\" ist zu groß (mehr als %2 Bytes).",
                                   "The file \"%1\" is too large (more than %2 bytes).",
                                   "Le fichier \"%1\" est trop volumineux (plus de %2 octets).")
                                .arg(shown).arg(maxBytes));
    };
    if (!opened.IsOpen()) {
        switch (opened.Error()) {
        case 0:
            return Fails(error, NotRegularFileText(shown));
        case ENOENT:
        case ENOTDIR:
            return Fails(error, Lang3Q("Die Datei \"%1\" existiert nicht.", "The file \"%1\" does not exist.",
                                       "Le fichier \"%1\" n'existe pas.").arg(shown));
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
    // Read straight into the result, a byte more than the size found, so that a file that did not grow
    // meanwhile takes two reads. It may grow while it is read: never read past the limit.
    QByteArray bytes(qsizetype(opened.Status().st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes)
                return tooLarge();
            bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(qint64(got) * 2, 65536), maxBytes + 1)));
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

bool OpenFileDevice(QFile& file, QIODevice::OpenMode mode, QString* reason)
{
    errno = 0;
    if (file.open(mode))
        return true;
    if (reason)
        *reason = FailureText(file, errno);
    return false;
}

bool WriteAllBytes(int fd, const char* data, qint64 size, QString* reason)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n <= 0 && !(n < 0 && errno == EINTR))
            return (*reason = SystemErrorText(n < 0 ? errno : EIO)), false;
        done += std::max<ssize_t>(n, 0);
    }
    return true;
}

QString ChangedSinceSeenText(const QString& fileName, const TSeenFile& seen)
{
    return Lang3Q("\"%1\" ist nicht mehr die Datei, wie sie hier geöffnet oder gespeichert wurde (%2).",
                  "\"%1\" is no longer the file as it was opened or saved here (%2).",
                  "\"%1\" n'est plus le fichier tel qu'il a été ouvert ou enregistré ici (%2).")
        .arg(QDir::toNativeSeparators(fileName),
             seen.found ? Lang3Q("sie gehört %1", "it belongs to %1", "il appartient à %1")
                              .arg(UserName(seen.found->st_uid))
                        : Lang3Q("verschoben oder gelöscht", "moved or removed", "déplacé ou supprimé"));
}

QString SaveRefusedText(const TInFolder& file, const struct stat& folder, const struct stat* target)
{
    // Root replaces any file (he may give it its owner back). The new content is made beside the
    // file: in a folder of the user's own (as most are) without asking the system.
    const uid_t self = ::geteuid();
    if (target && self != 0 && StickyForOthers(folder, *target))
        return OthersFileText(target->st_uid);
    const bool adds = self == 0 || (folder.st_uid == self && (folder.st_mode & 0300) == 0300)
                      || ::faccessat(file.folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
    return adds ? QString() : ClosedFolderText(file);
}

bool RemoveFile(const QString& fileName, QString* error)
{
    TInFolder file;
    QString why;
    if (OpenInFolder(fileName, TLinkPolicy::Refuse, &file, &why) && ::unlinkat(file.folder, file.name.constData(), 0) == 0)
        return true;
    return Fails(error, file.folder < 0 ? why : SystemErrorText(errno));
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

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

bool WriteKeepingOwner(const TInFolder& file, const QByteArray& bytes, QString* error, const TReadFile* read)
{
    return Save(file, BytesFill(bytes), error, read);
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

bool OpenInFolder(const QString& fileName, TLinkPolicy links, TInFolder* file, QString* why, bool make)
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
    // A walk that judges the links on the way takes none as reached before.
    if (const int before =
            folder.isEmpty() || links == TLinkPolicy::FollowFixed ? -1 : ReachedBefore(folder, &walked);
        before >= 0) {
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
        const TOpenFd opened(::openat(file->folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (opened < 0 || ::fstat(opened, &seen) != 0 || !S_ISLNK(seen.st_mode))
            return failed(opened < 0 ? errno : ENOTDIR);
        char target[4096];
        const ssize_t got = ::readlinkat(opened, "", target, sizeof target);
        const int cause = got < 0 ? errno : ENAMETOOLONG;
        const QString link = QDir::toNativeSeparators(QFile::decodeName(walked + '/' + name));
        if (seen.st_uid != ::geteuid() && seen.st_uid != 0)
            return failed(0, Lang3Q("\"%1\" ist eine symbolische Verknüpfung von %2; ihr wird nicht "
                                    "gefolgt, da nur eigene Verknüpfungen zu einer Datei führen dürfen",
                                    "\"%1\" is a symbolic link of %2's; it is not followed, since "
                                    "only links of one's own may lead to a file",
                                    "\"%1\" est un lien symbolique de %2 ; il n'est pas suivi, car "
                                    "seuls ses propres liens peuvent mener à un fichier")
                                 .arg(link, UserName(seen.st_uid)));
        // One of a name just chosen, where others may rename it, may lead elsewhere than its maker put it.
        const QString here = QFile::decodeName(walked.isEmpty() ? QByteArray("/") : walked);
        if (const QString verdict =
                links == TLinkPolicy::FollowFixed ? OthersWhoMayAdd(file->folder, here, true) : "";
            !verdict.isEmpty())
            return failed(0, QStringLiteral("\"%1\": %2").arg(link, verdict));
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

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error,
                    TLinkPolicy links, TSeenFile* seen)
{
    return SaveWalked(fileName, links, error, BytesFill(bytes), std::nullopt, seen);
}

bool CopyWholeFile(const QString& source, const QString& target, QString* error, TSeenFile* seen)
{
    QFile in(source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return Fails(error, QDir::toNativeSeparators(source) + QStringLiteral(": ") + FailureText(in, errno));
    return SaveWalked(target, TLinkPolicy::Follow, error, CopyFrom(in, source), std::nullopt, seen);
}

bool CopyOpenedFile(const TOpenedFile& source, const QString& target, QString* error,
                    const TCopyProgress& progress)
{
    QFile in;
    if (!source.IsOpen() || !in.open(source.Handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
        || !in.seek(0))
        return Fails(error, QDir::toNativeSeparators(source.RealPath()) + QStringLiteral(": ")
                                + (source.IsOpen() ? in.errorString() : SystemErrorText(EBADF)));
    // Nobody else may write it, whatever the source allowed (a program copied is fit to start).
    return SaveWalked(target, TLinkPolicy::Refuse, error, CopyFrom(in, source.RealPath(), progress),
                      source.Status().st_mode & 0755);
}

bool WriteImageFile(const QString& fileName, const QImage& image, const char* format, QString* error,
                    TLinkPolicy links, TSeenFile* seen)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (image.isNull() || !writer.write(image))
            return Fails(error, image.isNull() ? Lang3Q("kein Bild", "no picture", "pas d'image")
                                               : writer.errorString());
    }
    return WriteWholeFile(fileName, bytes, error, links, seen);
}

bool AppendToFile(const QString& fileName, const QByteArray& bytes, QString* error, TSeenFile* seen)
{
    // Reached by the walk, as a whole file is written: a link is followed only where nobody but
    // this user (and root) could have made it.
    TInFolder found;
    QString reason;
    const bool fresh = seen && !seen->For(fileName)->seen;
    if (!OpenInFolder(fileName, fresh ? TLinkPolicy::FollowFixed : TLinkPolicy::Follow, &found, &reason))
        return Fails(error, reason);
    // Opened as it stands, else made anew where none was seen: a file under the name is looked at
    // before anything goes into it.
    int fd = -1;
    struct stat opened {};
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = OpenToWriteInto(found, O_APPEND, &opened, &reason);
        if (fd < 0 && errno == ENOENT && !(seen && seen->seen))
            fd = OpenToWriteInto(found, O_APPEND | O_CREAT | O_EXCL, &opened, &reason);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    const bool gone = fd < 0 && errno == ENOENT;
    const TOpenFd closed(fd);
    if ((fd >= 0 || gone) && Differs(seen, gone ? nullptr : &opened, false))
        return Fails(error, ChangedSinceSeenText(found.path, *seen));
    if (fd < 0)
        return Fails(error, reason);
    const bool written = WriteAllBytes(fd, bytes.constData(), bytes.size(), &reason);
    if (!written)
        (void)::ftruncate(fd, opened.st_size);
    if (seen && ::fstat(fd, &opened) == 0)
        *seen = {seen->name, opened, false, {}};
    return written || Fails(error, reason);
}

QString CannotWriteText(const QString& fileName, const QString& reason)
{
    QString text = Lang3Q("Die Datei \"%1\" kann nicht geschrieben werden.",
                          "The file \"%1\" cannot be written.", "Impossible d'écrire le fichier \"%1\".")
                       .arg(QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + u')';
    return text;
}

QString SystemErrorText(int error)
{
    // The system's own texts come in the language of its locale, which need not be the program's.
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
        {EDQUOT, "Ihr Speicherkontingent ist erschöpft", "Disk quota exceeded", "Quota de disque dépassé"},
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
                  "\"%1\" n'est pas un fichier ordinaire.").arg(shown);
}

QString SymbolicLinkText()
{
    return Lang3Q("der Name ist eine symbolische Verknüpfung", "the name is a symbolic link",
                  "le nom est un lien symbolique");
}

bool ReadWholeFile(const QString& fileName, qint64 maxBytes, QByteArray* out, QString* error,
                   TLinkPolicy links, TSeenFile* seen)
{
    // Opened once and judged as opened: what is not a regular file (a pipe, a device) is never
    // opened, even when the name comes to lead there while it is looked at.
    const bool refuseLinks = links == TLinkPolicy::Refuse;
    const TOpenedFile opened = TOpenedFile::Open(
        fileName, refuseLinks ? TNameLinks::Refuse : TNameLinks::Follow, TRealPath::NotAsked);
    if (!ReadOpenedFile(opened, fileName, refuseLinks, maxBytes, out, error))
        return false;
    if (seen)
        *seen = {fileName, opened.Status(), false, {}};
    return true;
}

bool ReadWholeFile(const TInFolder& file, qint64 maxBytes, QByteArray* out, QString* error, TReadFile* found)
{
    const TOpenedFile opened = OpenLooked(file, found);
    if (!ReadOpenedFile(opened, file.path, true, maxBytes, out, error))
        return false;
    // The whole content a write killed midway kept beside the file, where it is the file's own, is
    // read rather than the file, which may hold parts of two; where it cannot be read, the file
    // is read as it stands, and a write waits (found->keptUnread).
    const TOpenedFile kept = OpenLooked(file, nullptr, kKeptMark);
    if (found)
        found->unended = kept.Error() != ENOENT;
    if (KeptCounts(kept, opened)
        && !(kept.IsOpen() && ReadOpenedFile(kept, file.path, true, maxBytes, out, nullptr)) && found)
        found->keptUnread =
            Lang3Q("\"%1\" hält den ganzen Inhalt eines nicht beendeten Schreibens der Datei durch %2, den "
                   "dieser Benutzer nicht lesen darf; sie wird geschrieben, sobald %2 sie das nächste Mal "
                   "schreibt",
                   "\"%1\" holds the whole content of a write of the file by %2 that did not end, which this "
                   "user may not read; the file is written once %2 next writes it",
                   "\"%1\" contient le contenu entier d'une écriture du fichier par %2 qui n'a pas abouti, "
                   "que cet utilisateur ne peut pas lire ; le fichier sera écrit dès que %2 l'écrira de "
                   "nouveau")
                .arg(file.Beside(NameBeside(file.name, kKeptMark)), UserName(kept.Status().st_uid));
    return true;
}

std::optional<TUnendedSave> UnendedSaveOf(const QString& fileName, const QByteArray& current, qint64 maxBytes)
{
    TInFolder file;
    QString why;
    if (!OpenInFolder(fileName, TLinkPolicy::Follow, &file, &why))
        return std::nullopt;
    const TOpenedFile kept = OpenLooked(file, nullptr, kKeptMark);
    if (!KeptCounts(kept, OpenLooked(file, nullptr)))
        return std::nullopt;
    TUnendedSave unended{file.Beside(NameBeside(file.name, kKeptMark)), {}, {}};
    if (ReadOpenedFile(kept, unended.kept, true, maxBytes, &unended.bytes, nullptr)
        && unended.bytes == current) {
        Sweep(file.folder, NameBeside(file.name, kKeptMark));
        return std::nullopt;
    }
    const uid_t by = kept.Status().st_uid;
    unended.text = Lang3Q("Ein Speichern von \"%1\" wurde nicht beendet: Die Datei kann ihren Inhalt von "
                          "davor oder Teile von beidem enthalten. Der ganze Inhalt, den es schrieb, steht in "
                          "\"%2\"%3.",
                          "A save of \"%1\" did not end: the file may hold its content from before it, or "
                          "parts of both. The whole content that save was writing stands in \"%2\"%3.",
                          "Un enregistrement de \"%1\" n'a pas abouti : le fichier peut contenir son contenu "
                          "d'avant, ou des parties des deux. Le contenu entier qu'il écrivait se trouve "
                          "dans \"%2\"%3.")
                       .arg(QDir::toNativeSeparators(file.path), unended.kept,
                            by == ::geteuid() ? QString() : QStringLiteral(" (%1)").arg(UserName(by)));
    return unended;
}
