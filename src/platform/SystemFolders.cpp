/*
 * Both folder names resolve to one folder, worked out afresh on each call from a replaceable root,
 * so a new root takes effect at the next call.
 */
#include "platform/SystemFolders.h"

#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString& Root()
{
    static QString root;
    return root;
}

QString ConfigFolder()
{
    QString folder = Root();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/tavrinol");
    // The "-" only stands for a file name, making the folder itself the parent.
    EnsureFolderFor(QDir(folder).filePath(QStringLiteral("-")));
    // "/tmp/x//" becomes "/tmp/x"; a lone "/" stays.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

QString WindowsFolder() { return ConfigFolder(); }

QString SystemFolder() { return ConfigFolder(); }

void SetSystemFolderRoot(const QString& folder) { Root() = folder; }
