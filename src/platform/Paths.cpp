#include "platform/Paths.h"

#include "platform/FileIO.h"
#include "platform/Context.h"
#include "platform/JudgedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool HasDrivePrefix(const QString& s)
{
    return s.size() >= 2 && s.at(1) == u':' && s.at(0).unicode() < 128 && s.at(0).isLetter();
}

// Whether nobody but the user and root may add names to folder (one all may write, as /tmp, is
// told by its mode alone, before any group is looked into).
bool OwnFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    const bool own = fd >= 0 && ::fstat(fd, &info) == 0 && !(info.st_mode & S_IWOTH)
                     && OthersWhoMayAdd(fd, folder).isEmpty();
    if (fd >= 0)
        ::close(fd);
    return own;
}

// The entry of folder whose name equals name without regard to case; name itself when it
// exists as written or when nothing matches.
QString MatchComponent(const QString& folder, const QString& name)
{
    const QString exact = folder.isEmpty() ? name : folder + name;
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return name;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (!OwnFolder(dir.path()))
        return name;
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    const QString key = FileNameKey(name);
    for (const QString& entry : entries) {
        if (FileNameKey(entry) == key)
            return entry;
    }
    return name;
}

} // namespace

QString FileNameKey(const QString& name)
{
    return name.toCaseFolded();
}

QString ResolvePath(const QString& stored, const QString& baseFolder)
{
    QString path = stored;
    path.replace(u'\\', u'/');
    if (HasDrivePrefix(path))
        path.remove(0, 2);
    if (path.isEmpty())
        return baseFolder;

    QString base;
    if (!path.startsWith(u'/') && !baseFolder.isEmpty()) {
        base = baseFolder;
        base.replace(u'\\', u'/');
        if (!base.endsWith(u'/'))
            base += u'/';
    }

    const bool trailingSlash = path.endsWith(u'/');
    QString result;
    if (path.startsWith(u'/')) {
        result = QStringLiteral("/");
        // Keep a UNC-like double slash as it was written.
        if (path.startsWith(QStringLiteral("//")))
            result = QStringLiteral("//");
    } else {
        result = base;
    }

    // The base folder is taken as it is; only the stored part is matched, and only where it does
    // not exist as written (a file written again exists: one look).
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (const QString written = result + parts.join(u'/') + (trailingSlash && !parts.isEmpty() ? "/" : "");
        QFileInfo::exists(written))
        return written;
    bool exists = true; // the folder reached so far exists
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QString name = part;
        if (exists && part != u"." && part != u"..") {
            name = MatchComponent(result, part);
            exists = QFileInfo(result.isEmpty() ? name : result + name).isDir();
        } else if (exists) {
            exists = QFileInfo(result.isEmpty() ? name : result + name).isDir();
        }
        result += name;
        if (i + 1 < parts.size() || trailingSlash)
            result += u'/';
    }
    return result;
}

QString ProgramPath(const QString& relative)
{
    return ResolvePath(relative, Ctx().ProgramFolder);
}

bool EnsureFolderFor(const QString& filePath, QString* error)
{
    TInFolder file;
    QString why;
    if (OpenInFolder(filePath, TLinkPolicy::Refuse, &file, &why, true))
        return true;
    if (error) {
        // The walk's refusals say what they refuse; a folder that could not be reached or made
        // is named.
        *error = file.error == 0 || file.error == EISDIR
                     ? why
                     : Lang3Q("Der Ordner \"%1\" kann nicht angelegt werden.",
                              "The folder \"%1\" cannot be created.",
                              "Impossible de créer le dossier \"%1\".")
                           .arg(QDir::toNativeSeparators(QFileInfo(filePath).absolutePath()));
    }
    return false;
}
