#include "platform/NameInFolder.h"

#include "platform/ControlCharacters.h"

#include <algorithm>

QString PathInFolder(const QString& folder, const QString& stored)
{
    const bool control = HasControlCharacter(stored);
    const qsizetype slash = std::max(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\'));
    const QString name = stored.mid(slash + 1);
    if (control || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}
