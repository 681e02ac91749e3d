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
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

QString FolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

QString Beside(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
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
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return false;
    }
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray child(entry->d_name);
        if (child != "." && child != "..")
            names.push_back(child);
    }
    bool all = true;
    for (const QByteArray& child : names)
        all = RemoveEntry(::dirfd(entries), child, depth + 1) && all;
    ::closedir(entries);
    return all && ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0;
}

// Renames from to to in folder unless to exists; false with errno set.
bool RenameNoReplace(int folder, const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(folder, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a folder renamed over another entry replaces at most an
    // empty folder (of the user's own: another's in a sticky folder stays).
    return ::renameat(folder, from.constData(), folder, to.constData()) == 0;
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
    if (const passwd* entry = ::getpwuid(m_beforeStatus.st_uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(m_beforeStatus.st_uid);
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
                       .arg(QDir::toNativeSeparators(Beside(m_parent.RealPath(), name)),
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
    const QString folder = Beside(m_parent.RealPath(), m_name);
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

bool TCompiledFolder::PutInPlace(QString* why, QString* aside)
{
    aside->clear();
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
    // exchange, what stood there is put aside first.
    bool exchanged = ::renameat2(parent, made.constData(), parent, name.constData(), RENAME_EXCHANGE) == 0;
    if (!exchanged && (errno == EINVAL || errno == ENOSYS)) {
        const QByteArray old = made + ".old";
        exchanged = RenameNoReplace(parent, name, old);
        if (exchanged && !RenameNoReplace(parent, made, name)) {
            RenameNoReplace(parent, old, name);
            return changed();
        }
        if (exchanged)
            m_newName = QString::fromLocal8Bit(old);
    }
    if (!exchanged)
        return changed();
    m_placed = true;
    // What now has the temporary name is what was judged at the name, unless the user changed
    // it meanwhile: only a folder an earlier compile made is removed.
    const QByteArray old = QFile::encodeName(m_newName);
    struct stat info {};
    const bool same = ::fstatat(parent, old.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
                      && info.st_dev == m_beforeStatus.st_dev && info.st_ino == m_beforeStatus.st_ino;
    if (same && m_before == TBefore::EarlierCompile && RemoveEntry(parent, old, 0))
        return true;
    for (int n = 1; n < 1000; ++n) {
        const QString kept = m_name + QStringLiteral(".old-%1").arg(n);
        if (RenameNoReplace(parent, old, QFile::encodeName(kept))) {
            *aside = QDir::toNativeSeparators(Beside(m_parent.RealPath(), kept));
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    *aside = QDir::toNativeSeparators(Beside(m_parent.RealPath(), m_newName));
    return true;
}

void TCompiledFolder::Discard()
{
    if (m_newName.isEmpty() || m_placed)
        return;
    m_new = TJudgedFolder();
    RemoveEntry(m_parent.Handle(), QFile::encodeName(m_newName), 0);
    m_newName.clear();
}
