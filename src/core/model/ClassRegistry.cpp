/*
 * Maps class names to factories and builds stored objects back from them. Registration goes
 * through Add, which settles duplicates; components and devices then also enter ordered lists,
 * since the hash itself has no order. A stream reader takes a name with ReadClassName, bounded by
 * the longest registered name, and passes it to one of the create calls. A name that cannot be
 * resolved ends in EClassNotFound.
 */
#include "core/model/ClassRegistry.h"

#include "core/model/Iobt.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace {
QString NotFoundMessage(const QString& className)
{
    QString text = Lang3Q("Klasse %s nicht gefunden", "Class %s not found", "Classe %s introuvable");
    return text.replace(QLatin1String("%s"), QuotedHead(className));
}
} // namespace

QString ReadClassName(TReader& reader, int longest)
{
    bool tooLong = false;
    const QString name = reader.ReadString(longest, &tooLong);
    // The ellipsis marks the name as cut off; its head alone could equal a registered name, so it
    // is never returned for lookup.
    if (tooLong)
        throw EClassNotFound(name + u'…');
    return name;
}

EClassNotFound::EClassNotFound(const QString& className)
    : std::runtime_error(NotFoundMessage(className).toStdString()), m_className(className)
{
}

bool TClassRegistry::Add(const char* name, Factory factory, std::type_index type,
                         const TComponentDescription* description)
{
    const QString key = QString::fromLatin1(name);
    const auto it = m_entries.constFind(key);
    if (it != m_entries.constEnd()) {
        // The same name with the same type is a repeat and keeps the first entry; false tells
        // AddComponent not to list the description a second time.
        if (it->type == type)
            return false;
        throw std::logic_error(std::string("class name registered twice: ") + name);
    }
    m_entries.insert(key, Entry{factory, type, description});
    // Stored names are read only up to this length, so it has to grow with every new entry.
    m_longestName = std::max(m_longestName, int(key.size()));
    return true;
}

void TClassRegistry::AddComponent(const TComponentDescription& description,
                                  const char* className, Factory factory, std::type_index type)
{
    if (!description.Name || std::string(description.Name) != className)
        throw std::logic_error(std::string("description names another class than ") + className);
    if (Add(className, factory, type, &description))
        m_components.push_back(&description);
}

void TClassRegistry::AddDevice(const TDeviceDescription& description, const TClassEntry& device)
{
    if (!description.Name || std::string(description.Name) != device.Name)
        throw std::logic_error(std::string("description names another class than ") + device.Name);
    for (const TClassEntry& port : description.Ports)
        Add(port.Name, port.Make, std::type_index(*port.Type));
    // Checks every older name before any is inserted, so a conflict leaves m_storedNames as it
    // was. Keys are upper case, so spellings that differ only in case collide; a name already
    // leading to this same device passes.
    for (const char* stored : description.LegacyNames) {
        const QString key = QString::fromLatin1(stored).toUpper();
        const auto it = m_storedNames.constFind(key);
        if (it != m_storedNames.constEnd() && *it != QLatin1String(device.Name))
            throw std::logic_error(std::string("older name of two devices: ") + stored);
    }
    Add(device.Name, device.Make, std::type_index(*device.Type));
    // Looked up only after the last insert into m_entries, because an insert may rehash and leave
    // an earlier reference dangling.
    Entry& entry = *m_entries.find(QString::fromLatin1(device.Name));
    // A device that already has its description was registered before; leaving here keeps it from
    // appearing twice in m_devices.
    if (entry.device)
        return;
    entry.device = &description;
    m_devices.push_back(&description);
    for (const char* stored : description.LegacyNames) {
        const QString key = QString::fromLatin1(stored).toUpper();
        m_storedNames.insert(key, QString::fromLatin1(device.Name));
        m_longestName = std::max(m_longestName, int(key.size()));
    }
}

const TDeviceDescription* TClassRegistry::DeviceDescriptionOf(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : it->device;
}

QString TClassRegistry::DeviceClassOfStoredName(const QString& storedName) const
{
    return m_storedNames.value(storedName.toUpper());
}

const TComponentDescription* TClassRegistry::DescriptionOf(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : it->description;
}

std::vector<TClassRegistry::TPaletteGroup> TClassRegistry::ComponentsByCategory() const
{
    std::vector<TPaletteGroup> groups;
    // One pass over the components per row gives palette order outside and registration order
    // inside each group; rows without components are dropped.
    for (int row = 0; row < PaletteCategoryCount; ++row) {
        TPaletteGroup group{TPaletteCategory(row), {}};
        for (const TComponentDescription* d : m_components)
            if (d->Category == group.Category)
                group.Components.push_back(d);
        if (!group.Components.empty())
            groups.push_back(std::move(group));
    }
    return groups;
}

bool TClassRegistry::IsRegistered(const QString& name) const
{
    return m_entries.contains(name);
}

int TClassRegistry::Count() const
{
    return int(m_entries.size());
}

std::unique_ptr<TPersistentObject> TClassRegistry::CreateByName(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        throw EClassNotFound(name);
    return it->factory();
}

std::unique_ptr<TBauteil> TClassRegistry::CreateBoardItem(const QString& name) const
{
    std::unique_ptr<TPersistentObject> object = CreateByName(name);
    // The cast comes before ownership is released: when the class is not a board item, the
    // unique_ptr still owns the object and frees it as the exception leaves.
    auto* item = dynamic_cast<TBauteil*>(object.get());
    if (!item)
        throw EClassNotFound(name);
    object.release();
    return std::unique_ptr<TBauteil>(item);
}

TClassRegistry& ClassRegistry()
{
    // Constructed on the first call, so registration does not depend on the initialisation order
    // of static objects.
    static TClassRegistry registry;
    return registry;
}

void RegisterCoreBaseClasses(TClassRegistry& registry)
{
    registry.RegisterClass<TBauteil>();
    registry.RegisterClass<TIOBauteil>();
}

QStringList TClassRegistry::Names() const
{
    QStringList names = m_entries.keys();
    names.sort();
    return names;
}
