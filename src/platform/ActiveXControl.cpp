/*
 * Keeps two independent tables by class id: the makers that create controls, and the names of the
 * libraries. Each access goes through Key, so differently written forms of an id meet in one
 * entry.
 */
#include "platform/ActiveXControl.h"

#include <map>

namespace {

std::map<QString, TActiveXMaker>& Makers()
{
    // Created on first use, so a control can be registered even during static initialisation.
    static std::map<QString, TActiveXMaker> makers;
    return makers;
}

QString Key(const QString& classId)
{
    // Both " {ab-1} " and "AB-1" become "AB-1"; a brace without its partner is kept.
    QString key = classId.trimmed().toUpper();
    if (key.startsWith(QLatin1Char('{')) && key.endsWith(QLatin1Char('}')))
        key = key.mid(1, key.size() - 2);
    return key;
}

std::map<QString, QString>& Libraries()
{
    static std::map<QString, QString> libraries;
    return libraries;
}

} // namespace

void SetActiveXControlLibrary(const QString& classId, const QString& windowsName)
{
    Libraries()[Key(classId)] = windowsName;
}

QString ActiveXControlLibrary(const QString& classId)
{
    const auto it = Libraries().find(Key(classId));
    return it == Libraries().end() ? QString() : it->second;
}

void RegisterActiveXControl(const QString& classId, TActiveXMaker maker)
{
    // An empty maker removes the entry, so CreateActiveXControl can call what it finds without
    // testing it.
    if (maker)
        Makers()[Key(classId)] = std::move(maker);
    else
        Makers().erase(Key(classId));
}

bool ActiveXControlRegistered(const QString& classId)
{
    return Makers().count(Key(classId)) != 0;
}

std::unique_ptr<IActiveXControl> CreateActiveXControl(const QString& classId)
{
    const auto it = Makers().find(Key(classId));
    return it == Makers().end() ? nullptr : it->second();
}
