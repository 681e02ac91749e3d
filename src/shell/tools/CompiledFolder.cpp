#include "shell/tools/CompiledFolder.h"

#include "platform/Context.h"
#include "platform/FileIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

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

// Removes from the open folder earlier what the open folder made holds anew: a file (or link)
// for a file, a folder for a folder once this took out of it what made holds; a folder that
// keeps an entry then stays, and so does every entry made does not hold. Never follows a link.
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
            ::unlinkat(earlier, name.constData(), 0);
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
    folder->m_parent = TJudgedFolder::OpenAbove(FolderOf(full), folder->m_name, TMissingFolders::Make);
    if (!folder->m_parent.IsOpen()) {
        *why = folder->m_parent.Reason();
        return nullptr;
    }
    const TJudgedFolder before = folder->m_parent.OpenFolder(folder->m_name);
    if (!before.IsOpen()) {
        if (!before.Missing()) {
            *why = before.Reason();
            return nullptr;
        }
        return folder;
    }
    folder->m_before = MarkedByCompile(before) ? TBefore::EarlierCompile : TBefore::OtherFolder;
    folder->m_beforeStatus = before.Status();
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

QString TCompiledFolder::AsideName() const
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = m_name + QStringLiteral(".old-%1").arg(n);
        struct stat info {};
        if (::fstatat(m_parent.Handle(), QFile::encodeName(name).constData(), &info,
                      AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return name;
    }
    return QString();
}

bool TCompiledFolder::MakeNew(QString* why)
{
    Discard();
    for (int tries = 0; tries < 100; ++tries) {
        const QString name = u'.' + m_name + QStringLiteral(".tavrinol-new-")
                             + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (::mkdirat(m_parent.Handle(), QFile::encodeName(name).constData(), 0755) != 0) {
            if (errno == EEXIST)
                continue;
            *why = Lang3Q("Der Ordner \"%1\" kann nicht angelegt werden: %2",
                          "The folder \"%1\" cannot be made: %2",
                          "Le dossier \"%1\" ne peut pas être créé : %2")
                       .arg(QDir::toNativeSeparators(ChildPath(m_parent.RealPath(), name)),
                            SystemErrorText(errno));
            return false;
        }
        m_newName = name;
        m_new = m_parent.OpenFolder(name);
        if (!m_new.IsOpen()) {
            *why = m_new.Reason();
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
    // The descriptor's number whole ("/proc/self/fd/6", not the start of ".../fd/61"), also
    // once the new folder is closed: a message may come after a stop.
    if (m_newPath.isEmpty())
        return text;
    const QRegularExpression path(QRegularExpression::escape(m_newPath) + QStringLiteral("(?![0-9])"));
    return text.replace(path, Shown());
}

bool TCompiledFolder::PutInPlace(QString* why)
{
    m_kept.clear();
    m_keptInPart = false;
    const int parent = m_parent.Handle();
    const QByteArray made = QFile::encodeName(m_newName);
    const QByteArray name = QFile::encodeName(m_name);
    // The mark tells a later compile that this folder is one a compile made.
    QString reason;
    if (!WriteWholeFile(PathOf(QString::fromLatin1(kCompiledFolderMark)),
                        QByteArray::number(quint64(m_new.Status().st_ino)), &reason,
                        TLinkPolicy::Refuse)) {
        *why = CannotWriteText(Shown(QString::fromLatin1(kCompiledFolderMark)), reason);
        return false;
    }
    const auto changed = [&] {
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
            if (!RenameNoReplace(parent, earlier, name))
                m_kept = QDir::toNativeSeparators(ChildPath(m_parent.RealPath(), QFile::decodeName(earlier)));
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
    RemoveEntry(m_parent.Handle(), QFile::encodeName(m_newName), 0);
    m_newName.clear();
}
