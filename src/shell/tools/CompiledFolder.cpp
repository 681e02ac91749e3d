#include "shell/tools/CompiledFolder.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/WriteTurn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

QString FolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

QString DescriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// Whether the open folder holds the mark a compile gave it (its own inode number, written by
// the user or root): a folder made elsewhere or copied here does not.
bool MarkedByCompile(const TJudgedFolder& folder)
{
    const int fd = ::openat(folder.Handle(), kCompiledFolderMark,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    char text[32] = {};
    const bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                      && (info.st_uid == ::geteuid() || info.st_uid == 0)
                      && ::read(fd, text, sizeof text - 1) > 0;
    ::close(fd);
    return read && QByteArray(text) == QByteArray::number(quint64(folder.Status().st_ino));
}

// The names in the open folder (its "." and ".." left out).
std::vector<QByteArray> Names(int folder)
{
    std::vector<QByteArray> names;
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!entries) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(entries);
    return names;
}

// Removes name in folder and, for a folder, all in it; never follows a link. False when
// something stays.
bool RemoveEntry(int folder, const QByteArray& name, int depth)
{
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT;
    if (depth > 200)
        return false;
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool all = true;
    for (const QByteArray& child : Names(fd))
        all = RemoveEntry(fd, child, depth + 1) && all;
    ::close(fd);
    return all && ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0;
}

// Renames from to to in folder unless to exists; false with errno set. Where the file system
// knows no such rename, a folder is moved onto an empty folder made for it first: that one is
// the user's, so nothing of anyone else's is replaced.
bool RenameNoReplace(int folder, const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::mkdirat(folder, to.constData(), 0700) != 0)
        return false;
    if (::renameat(folder, from.constData(), folder, to.constData()) == 0)
        return true;
    const int error = errno;
    ::unlinkat(folder, to.constData(), AT_REMOVEDIR);
    errno = error;
    return false;
}

// Takes away name in the open folder where it is what a settings writer's turn leaves beside
// its file: an empty regular file of the user's, never reached through a link.
void RemoveLockFile(int folder, const QByteArray& name)
{
    struct stat info {};
    if (!name.isEmpty() && ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_size == 0)
        ::unlinkat(folder, name.constData(), 0);
}

// The name of the lock file of the turn of name in the open folder, where the turn keeps it
// beside the file; empty where it keeps it elsewhere.
QByteArray LockFileBeside(int folder, const QByteArray& name)
{
    const QString in = DescriptorPath(folder) + u'/';
    const QString lock = TWriteTurn::LockFileName(in + QFile::decodeName(name), TLinkPolicy::Refuse);
    if (!lock.startsWith(in) || lock.indexOf(u'/', in.size()) >= 0)
        return QByteArray();
    return QFile::encodeName(lock.mid(in.size()));
}

// Removes from the open folder earlier what the open folder made holds anew: a file (or link)
// for a file, with the lock file the turns of its writers left beside it, a folder for a folder
// once this took out of it what made holds; a folder that keeps an entry then stays, and so
// does every entry made does not hold. Never follows a link.
void RemoveWhatIsMadeAnew(int earlier, int made, int depth)
{
    for (const QByteArray& name : Names(made)) {
        struct stat was {};
        struct stat is {};
        if (::fstatat(earlier, name.constData(), &was, AT_SYMLINK_NOFOLLOW) != 0
            || ::fstatat(made, name.constData(), &is, AT_SYMLINK_NOFOLLOW) != 0
            || S_ISDIR(was.st_mode) != S_ISDIR(is.st_mode))
            continue;
        if (!S_ISDIR(was.st_mode)) {
            if (::unlinkat(earlier, name.constData(), 0) == 0)
                RemoveLockFile(earlier, LockFileBeside(earlier, name));
            continue;
        }
        if (depth > 200)
            continue;
        const int from = ::openat(earlier, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int anew = ::openat(made, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (from >= 0 && anew >= 0) {
            RemoveWhatIsMadeAnew(from, anew, depth + 1);
            ::unlinkat(earlier, name.constData(), AT_REMOVEDIR);  // only when it is empty now
        }
        for (const int fd : {from, anew})
            if (fd >= 0)
                ::close(fd);
    }
}

// Moves name from one open folder to another under the same name unless it stands there
// already; false with errno set. Where the file system knows no rename that refuses to replace,
// the name is looked at first: the folders are the user's, written by no one else.
bool MoveNoReplace(int from, const QByteArray& name, int to)
{
    if (::renameat2(from, name.constData(), to, name.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info {};
    if (::fstatat(to, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(from, name.constData(), to, name.constData()) == 0;
}

// 0 when the user may make entries in the folder (name in folder; "." for the folder itself),
// else why not (errno).
int MayMakeIn(int folder, const char* name)
{
    return ::faccessat(folder, name, W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The mount an entry lies on (name in folder; "" for the folder itself): the system's number
// of the mount where it tells one, else its file system's device.
quint64 MountOf(int folder, const char* name)
{
    struct statx info {};
    const int flags = AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH);
    if (::statx(folder, name, flags, STATX_MNT_ID, &info) != 0)
        return 0;
    if (info.stx_mask & STATX_MNT_ID)
        return info.stx_mnt_id;
    return (quint64(info.stx_dev_major) << 32) | info.stx_dev_minor;
}

QString Quoted(const QString& path)
{
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

// Why the folder to be made cannot be made in folder, with what the user can do.
QString CannotMakeText(const QString& made, const QString& folder, int error)
{
    QString text = Lang3Q("Der Ordner %1 kann nicht angelegt werden: im Ordner %2 dürfen Sie "
                          "nichts anlegen (%3).",
                          "The folder %1 cannot be made: you may not make anything in the folder "
                          "%2 (%3).",
                          "Le dossier %1 ne peut pas être créé : vous ne pouvez rien créer dans le "
                          "dossier %2 (%3).")
                       .arg(Quoted(made), Quoted(folder), SystemErrorText(error))
                   + u'\n';
    if (error == EACCES || error == EPERM)
        return text + Lang3Q("Abhilfe: einen Ordner nehmen, in dem Sie Ordner anlegen dürfen, "
                             "oder diesen für sich anlegen lassen:\nsudo install -d -o %1 \\\n%2",
                             "To mend it: use a folder in which you may make folders, or have "
                             "this one made for you:\nsudo install -d -o %1 \\\n%2",
                             "Pour y remédier : utilisez un dossier où vous pouvez créer des "
                             "dossiers, ou faites créer celui-ci pour vous :\n"
                             "sudo install -d -o %1 \\\n%2")
                          .arg(UserName(::geteuid()), Quoted(made));
    return text + Lang3Q("Abhilfe: einen Ordner auf einem Datenträger nehmen, auf den Sie "
                         "schreiben dürfen.",
                         "To mend it: use a folder on a medium you may write to.",
                         "Pour y remédier : utilisez un dossier sur un support où vous pouvez "
                         "écrire.");
}

} // namespace

std::unique_ptr<TCompiledFolder> TCompiledFolder::Judge(const QString& path, QString* why)
{
    const QString full = QDir::cleanPath(QDir(QString(path).replace(u'\\', u'/')).absolutePath());
    std::unique_ptr<TCompiledFolder> folder(new TCompiledFolder);
    folder->m_name = QFileInfo(full).fileName();
    if (folder->m_name.isEmpty()) {
        // The root folder is no folder to compile into.
        *why = Lang3Q("\"%1\" ist kein Ordner, in den compiliert werden kann.",
                      "\"%1\" is no folder to compile into.",
                      "\"%1\" n'est pas un dossier où compiler.")
                   .arg(QDir::toNativeSeparators(full));
        return nullptr;
    }
    // A folder to be made is made where the user may make folders: told, with what he can do,
    // before anything is made on the way. (Looked at by name only for the message; what is made
    // goes by the judged walk.)
    QString existing = full;
    for (struct stat info {}; ::lstat(QFile::encodeName(existing).constData(), &info) != 0
                              && errno == ENOENT && existing != QLatin1String("/");)
        existing = FolderOf(existing);
    if (existing != full) {
        if (const int error = MayMakeIn(AT_FDCWD, QFile::encodeName(existing).constData())) {
            *why = CannotMakeText(full, existing, error);
            return nullptr;
        }
    }
    // Another could put a link at a name the compile writes, or his program under the
    // program's name.
    const auto refused = [why](const QString& reason) {
        *why = Lang3Q("Der Compiler schreibt nur in einen eigenen Ordner, in den niemand sonst "
                      "schreiben kann.\n",
                      "The compiler writes only into a folder of your own that no one else can "
                      "write to.\n",
                      "Le compilateur n'écrit que dans un dossier à vous, où personne d'autre ne "
                      "peut écrire.\n")
               + reason;
        return nullptr;
    };
    folder->m_parent = TJudgedFolder::OpenAbove(FolderOf(full), folder->m_name, TMissingFolders::Make);
    if (!folder->m_parent.IsOpen())
        return refused(folder->m_parent.Reason());
    TJudgedFolder before = folder->m_parent.OpenFolder(folder->m_name);
    const int parent = folder->m_parent.Handle();
    if (!before.IsOpen()) {
        if (!before.Missing())
            return refused(before.Reason());
        if (const int error = MayMakeIn(parent, ".")) {
            *why = CannotMakeText(full, folder->m_parent.RealPath(), error);
            return nullptr;
        }
        return folder;
    }
    folder->m_before = MarkedByCompile(before) ? TBefore::EarlierCompile : TBefore::OtherFolder;
    folder->m_beforeStatus = before.Status();
    // Made beside and put in place whole where the user may make and rename entries above it
    // and the folder lies on the file system of the folder above it (one mounted there cannot be
    // renamed); else made inside it.
    const bool mounted = MountOf(before.Handle(), "") != MountOf(parent, "")
                         || before.Status().st_dev != folder->m_parent.Status().st_dev;
    const int above = MayMakeIn(parent, ".");
    if (!mounted && above == 0)
        return folder;
    folder->m_way = TWay::Inside;
    const QString shown = folder->Shown();
    const QString whole =
        mounted ? Lang3Q("er ist ein Einhängepunkt, ein eigener Datenträger",
                         "it is a mount point, a file system of its own",
                         "c'est un point de montage, un système de fichiers à part")
                : Lang3Q("im Ordner %1 darüber dürfen Sie nichts anlegen (%2)",
                         "you may not make anything in the folder %1 above it (%2)",
                         "vous ne pouvez rien créer dans le dossier %1 au-dessus (%2)")
                      .arg(Quoted(folder->m_parent.RealPath()), SystemErrorText(above));
    if (const int error = MayMakeIn(before.Handle(), ".")) {
        const bool own = before.Status().st_uid == ::geteuid();
        *why = Lang3Q("Der Ordner %1 lässt sich nicht als Ganzes ersetzen: %2. In ihn dürfen Sie "
                      "auch nicht schreiben (%3).",
                      "The folder %1 cannot be replaced whole: %2. Nor may you write into it (%3).",
                      "Le dossier %1 ne peut pas être remplacé en entier : %2. Vous ne pouvez pas "
                      "non plus y écrire (%3).")
                   .arg(Quoted(shown), whole, SystemErrorText(error))
               + u'\n'
               + (own ? Lang3Q("Abhilfe: chmod u+w \\\n%1", "To mend it: chmod u+w \\\n%1",
                               "Pour y remédier : chmod u+w \\\n%1")
                            .arg(Quoted(shown))
                      : Lang3Q("Abhilfe: einen eigenen Ordner nehmen, in den Sie schreiben "
                               "dürfen.",
                               "To mend it: use a folder of your own that you may write to.",
                               "Pour y remédier : utilisez un dossier à vous où vous pouvez "
                               "écrire."));
        return nullptr;
    }
    // What lies in it is moved aside into a folder in it: each entry must let itself be moved
    // (a folder needs the user's write, and none may be a mount point).
    const quint64 mount = MountOf(before.Handle(), "");
    for (const QByteArray& name : Names(before.Handle())) {
        if (folder->IsAsideName(name))
            continue;
        struct stat info {};
        if (::fstatat(before.Handle(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISDIR(info.st_mode))
            continue;
        int error = MountOf(before.Handle(), name.constData()) != mount
                            || info.st_dev != before.Status().st_dev
                        ? EBUSY
                        : 0;
        if (!error && ::faccessat(before.Handle(), name.constData(), W_OK, AT_EACCESS) != 0)
            error = errno;
        if (error) {
            *why = Lang3Q("Der Ordner %1 lässt sich nicht als Ganzes ersetzen: %2. Was darin "
                          "liegt, wird deshalb beim Compilieren in einen Ordner darin verschoben, "
                          "aber dies lässt sich nicht verschieben (%3):\n%4",
                          "The folder %1 cannot be replaced whole: %2. So what lies in it is moved "
                          "into a folder in it when compiling, but this cannot be moved (%3):\n%4",
                          "Le dossier %1 ne peut pas être remplacé en entier : %2. Ce qu'il "
                          "contient est donc déplacé dans un dossier à l'intérieur lors de la "
                          "compilation, mais ceci ne peut pas être déplacé (%3) :\n%4")
                       .arg(Quoted(shown), whole, SystemErrorText(error),
                            Quoted(ChildPath(shown, VisibleName(QFile::decodeName(name)))))
                   + u'\n'
                   + Lang3Q("Abhilfe: in einen neuen Ordner darin compilieren, etwa:\n%1",
                            "To mend it: compile into a new folder in it, such as:\n%1",
                            "Pour y remédier : compilez dans un nouveau dossier à l'intérieur, "
                            "par exemple :\n%1")
                         .arg(Quoted(ChildPath(shown, folder->m_name)));
            return nullptr;
        }
    }
    folder->m_at = std::move(before);
    return folder;
}

TCompiledFolder::~TCompiledFolder()
{
    if (!m_placed)
        Discard();
}

QString TCompiledFolder::OwnerName() const
{
    return UserName(m_beforeStatus.st_uid);
}

bool TCompiledFolder::IsAsideName(const QByteArray& name) const
{
    const QByteArray prefix = QFile::encodeName(m_name) + ".old-";
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

QString TCompiledFolder::AsideName() const
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = m_name + QStringLiteral(".old-%1").arg(n);
        struct stat info {};
        if (::fstatat(Home().Handle(), QFile::encodeName(name).constData(), &info,
                      AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return name;
    }
    return QString();
}

bool TCompiledFolder::MakeNew(QString* why)
{
    Discard();
    const TJudgedFolder& home = Home();
    for (int tries = 0; tries < 100; ++tries) {
        const QString name = u'.' + m_name + QStringLiteral(".tavrinol-new-")
                             + QString::number(QRandomGenerator::global()->generate64(), 36);
        // Made inside, it is gone once its entries are moved out: for the user alone.
        if (::mkdirat(home.Handle(), QFile::encodeName(name).constData(),
                      m_way == TWay::Inside ? 0700 : 0755) != 0) {
            if (errno == EEXIST)
                continue;
            *why = (m_way == TWay::Inside
                        ? Lang3Q("In den Ordner \"%1\" kann nicht geschrieben werden: %2",
                                 "The folder \"%1\" cannot be written into: %2",
                                 "Impossible d'écrire dans le dossier \"%1\" : %2")
                        : Lang3Q("Der Ordner \"%1\" kann nicht angelegt werden: %2",
                                 "The folder \"%1\" cannot be made: %2",
                                 "Le dossier \"%1\" ne peut pas être créé : %2"))
                       .arg(Shown(), SystemErrorText(errno));
            return false;
        }
        m_newName = name;
        m_newReal = ChildPath(home.RealPath(), name);
        m_new = home.OpenFolder(name, true);
        if (!m_new.IsOpen()) {
            *why = ShownText(m_new.Reason());
            Discard();
            return false;
        }
        m_newPath = DescriptorPath(m_new.Handle());
        return true;
    }
    *why = CannotWriteText(Shown());
    return false;
}

QString TCompiledFolder::PathOf(const QString& name) const
{
    return m_newPath + u'/' + name;
}

QString TCompiledFolder::Shown(const QString& name) const
{
    const QString folder = ChildPath(m_parent.RealPath(), m_name);
    return QDir::toNativeSeparators(name.isEmpty() ? folder : folder + u'/' + name);
}

QString TCompiledFolder::ShownText(QString text) const
{
    // The descriptor's number whole ("/proc/self/fd/6", not the start of ".../fd/61"), and the
    // temporary name whole, also once the new folder is closed: a message may come after a stop.
    for (const QString& path : {m_newReal, m_newPath}) {
        if (path.isEmpty())
            continue;
        const QRegularExpression at(QRegularExpression::escape(path) + QStringLiteral("(?![0-9a-z])"));
        text.replace(at, Shown());
    }
    return text;
}

void TCompiledFolder::RemoveTurnLockFile(const QString& lockFile) const
{
    if (!m_new.IsOpen() || !lockFile.startsWith(m_newPath + u'/'))
        return;
    const QStringList steps = lockFile.mid(m_newPath.size() + 1).split(u'/');
    int folder = ::dup(m_new.Handle());
    for (qsizetype i = 0; folder >= 0 && i + 1 < steps.size(); ++i) {
        const int next = ::openat(folder, QFile::encodeName(steps[i]).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    if (folder < 0)
        return;
    RemoveLockFile(folder, QFile::encodeName(steps.last()));
    ::close(folder);
}

bool TCompiledFolder::PutInPlace(QString* why)
{
    m_kept.clear();
    m_keptInPart = false;
    // The mark tells a later compile that the folder at the name is one a compile made.
    const TJudgedFolder& placed = m_way == TWay::Inside ? m_at : m_new;
    QString reason;
    if (!WriteWholeFile(PathOf(QString::fromLatin1(kCompiledFolderMark)),
                        QByteArray::number(quint64(placed.Status().st_ino)), &reason,
                        TLinkPolicy::Refuse)) {
        *why = CannotWriteText(Shown(QString::fromLatin1(kCompiledFolderMark)), ShownText(reason));
        return false;
    }
    return m_way == TWay::Inside ? PutInside(why) : PutBeside(why);
}

bool TCompiledFolder::PutBeside(QString* why)
{
    const int parent = m_parent.Handle();
    const QByteArray made = QFile::encodeName(m_newName);
    const QByteArray name = QFile::encodeName(m_name);
    const auto changed = [&] {
        if (errno != EEXIST && errno != ENOTEMPTY && errno != ENOENT && errno != ENOTDIR) {
            *why = Lang3Q("Der compilierte Ordner konnte nicht an die Stelle des Ordners \"%1\" "
                          "gestellt werden: %2",
                          "The compiled folder could not be put in the place of the folder "
                          "\"%1\": %2",
                          "Le dossier compilé n'a pas pu être mis à la place du dossier \"%1\" : "
                          "%2")
                       .arg(Shown(), SystemErrorText(errno));
            return false;
        }
        *why = Lang3Q("An der Stelle des Ordners \"%1\" steht inzwischen etwas anderes; der "
                      "compilierte Ordner wurde nicht an seinen Platz gestellt.",
                      "Something else stands in the place of the folder \"%1\" by now; the "
                      "compiled folder was not put in its place.",
                      "Autre chose se trouve désormais à la place du dossier \"%1\" ; le dossier "
                      "compilé n'a pas été mis à sa place.")
                   .arg(Shown());
        return false;
    };
    if (m_before == TBefore::Nothing) {
        if (!RenameNoReplace(parent, made, name))
            return changed();
        m_placed = true;
        return true;
    }
    // Exchanged whole, so that the name never stands empty; where the file system cannot
    // exchange, what stood there goes aside first.
    QByteArray earlier = made;
    if (::renameat2(parent, made.constData(), parent, name.constData(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return changed();
        earlier = MoveAside(name);
        if (earlier.isEmpty())
            return changed();
        if (!RenameNoReplace(parent, made, name)) {
            const int error = errno;
            if (!RenameNoReplace(parent, earlier, name))
                m_kept = QDir::toNativeSeparators(ChildPath(m_parent.RealPath(), QFile::decodeName(earlier)));
            errno = error;
            return changed();
        }
    }
    m_placed = true;
    // Of the folder an earlier compile made (the very one judged, unless the user changed it
    // meanwhile) what the new one holds anew goes; what else it holds, what the compiled
    // program or the user put there since, is kept. A folder left empty goes.
    if (m_before == TBefore::EarlierCompile) {
        const int fd = ::openat(parent, earlier.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        m_keptInPart = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == m_beforeStatus.st_dev
                       && info.st_ino == m_beforeStatus.st_ino;
        if (m_keptInPart)
            RemoveWhatIsMadeAnew(fd, m_new.Handle(), 0);
        if (fd >= 0)
            ::close(fd);
        if (::unlinkat(parent, earlier.constData(), AT_REMOVEDIR) == 0)
            return true;
    }
    if (earlier == made) {
        const QByteArray aside = MoveAside(earlier);
        if (!aside.isEmpty())
            earlier = aside;
    }
    m_kept = QDir::toNativeSeparators(ChildPath(m_parent.RealPath(), QFile::decodeName(earlier)));
    return true;
}

bool TCompiledFolder::PutInside(QString* why)
{
    const int at = m_at.Handle();
    const int made = m_new.Handle();
    const QByteArray madeName = QFile::encodeName(m_newName);
    const std::vector<QByteArray> written = Names(made);
    // An earlier compile's folder still (the user may have changed it meanwhile): what the new
    // compile writes anew goes from what is moved aside.
    const bool earlier = m_before == TBefore::EarlierCompile && MarkedByCompile(m_at);
    std::vector<QByteArray> standing;
    for (const QByteArray& name : Names(at))
        if (name != madeName && !IsAsideName(name))
            standing.push_back(name);
    // In the order of their names, whatever order the file system lists them in.
    std::sort(standing.begin(), standing.end());

    // Every move is noted, so that a move that fails takes all back: the folder is then as it
    // was, with the new folder in it until it is discarded.
    struct TMove {
        int from;
        int to;
        QByteArray name;
    };
    std::vector<TMove> moves;
    int aside = -1;
    QByteArray asideName;
    const auto fail = [&](const QByteArray& name, int error) {
        for (auto move = moves.rbegin(); move != moves.rend(); ++move)
            ::renameat(move->to, move->name.constData(), move->from, move->name.constData());
        if (aside >= 0) {
            ::close(aside);
            // Only when empty: where something could not be moved back, the user is told where.
            if (::unlinkat(at, asideName.constData(), AT_REMOVEDIR) != 0)
                m_kept = Shown(QFile::decodeName(asideName));
        }
        *why = Lang3Q("\"%1\" lässt sich nicht verschieben (%2); der compilierte Ordner wurde "
                      "nicht an seinen Platz gestellt.",
                      "\"%1\" cannot be moved (%2); the compiled folder was not put in its place.",
                      "\"%1\" ne peut pas être déplacé (%2) ; le dossier compilé n'a pas été mis "
                      "à sa place.")
                   .arg(Shown(VisibleName(QFile::decodeName(name))), SystemErrorText(error));
        return false;
    };
    if (!standing.empty()) {
        for (int n = 1; n < 1000 && aside < 0; ++n) {
            const QByteArray name = QFile::encodeName(m_name + QStringLiteral(".old-%1").arg(n));
            if (std::find(written.begin(), written.end(), name) != written.end())
                continue;
            if (::mkdirat(at, name.constData(), m_at.Status().st_mode & 0755) != 0) {
                if (errno == EEXIST)
                    continue;
                return fail(name, errno);
            }
            asideName = name;
            aside = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (aside < 0)
                return fail(name, errno);
        }
        if (aside < 0)
            return fail(QFile::encodeName(m_name + QStringLiteral(".old-1")), EEXIST);
        for (const QByteArray& name : standing) {
            if (!MoveNoReplace(at, name, aside))
                return fail(name, errno);
            moves.push_back({at, aside, name});
        }
    }
    for (const QByteArray& name : written) {
        if (!MoveNoReplace(made, name, at))
            return fail(name, errno);
        moves.push_back({made, at, name});
    }
    m_placed = true;
    ::unlinkat(at, madeName.constData(), AT_REMOVEDIR);
    // What the new compile wrote anew goes from an earlier compile's folder; a folder left
    // empty goes.
    if (aside >= 0) {
        if (earlier)
            RemoveWhatIsMadeAnew(aside, at, 0);
        ::close(aside);
        if (::unlinkat(at, asideName.constData(), AT_REMOVEDIR) != 0) {
            m_kept = Shown(QFile::decodeName(asideName));
            m_keptInPart = earlier;
        }
    }
    // From now on the folder written is the one at the name.
    m_new = std::move(m_at);
    m_newPath = DescriptorPath(m_new.Handle());
    m_newName.clear();
    return true;
}

QByteArray TCompiledFolder::MoveAside(const QByteArray& from) const
{
    for (int n = 1; n < 1000; ++n) {
        const QByteArray aside = QFile::encodeName(m_name + QStringLiteral(".old-%1").arg(n));
        if (RenameNoReplace(m_parent.Handle(), from, aside))
            return aside;
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    return QByteArray();
}

void TCompiledFolder::Discard()
{
    if (m_newName.isEmpty() || m_placed)
        return;
    m_new = TJudgedFolder();
    RemoveEntry(Home().Handle(), QFile::encodeName(m_newName), 0);
    m_newName.clear();
}
