/*
 * Chooses the program's data folder by trying a write beside the executable and falling back to a
 * per-user folder, then stores the choice in the shared context.
 */
#include "platform/ProgramFolder.h"

#include "platform/Context.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString WithSlash(QString folder)
{
    // The root folder still ends in a slash after cleanPath, so adding one unconditionally would
    // give "//".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Tries a real write: permission bits alone miss read-only mounts and ACLs.
bool CanWriteIn(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Qt replaces the X's to get an unused name, so no existing file is overwritten, and the probe
    // is deleted on return.
    QTemporaryFile probe(WithSlash(folder) + QStringLiteral(".write-test-XXXXXX"));
    return probe.open();
}

} // namespace

QString DetermineProgramFolder(const QString& executableDir)
{
    const QString dir = QDir::cleanPath(QDir(executableDir).absolutePath());
    if (CanWriteIn(dir))
        return WithSlash(dir);
    QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (user.isEmpty())
        user = QDir::homePath() + QStringLiteral("/.local/share/tavrinol");
    EnsureFolderFor(QDir(user).filePath(QStringLiteral("-")));
    return WithSlash(QDir::cleanPath(user));
}

void InitProgramFolder()
{
    Ctx().ProgramFolder = DetermineProgramFolder(QCoreApplication::applicationDirPath());
}
