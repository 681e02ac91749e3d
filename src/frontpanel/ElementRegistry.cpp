/*
 * Keeps factories under upper-cased class names, so that a name read from a project finds its
 * factory whatever its case, while the entry keeps the registered spelling for lists. Registration
 * has to come before pages are loaded, since creating an element under an unknown name throws. The
 * pairing check creates an object of each component class to learn which element it names, then
 * looks that name up.
 */
#include "frontpanel/ElementRegistry.h"

#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "frontpanel/FP_Element.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

void TElementRegistry::Register(const QString& name, Factory factory)
{
    m_entries.insert(name.toUpper(), Entry{name, std::move(factory)});
    // Does not shrink when an entry is replaced, so it stays an upper bound for the class names
    // LoadElements reads.
    m_longestName = std::max(m_longestName, int(name.size()));
}

bool TElementRegistry::IsRegistered(const QString& name) const
{
    return m_entries.contains(name.toUpper());
}

int TElementRegistry::Count() const
{
    return static_cast<int>(m_entries.size());
}

QStringList TElementRegistry::Names() const
{
    QStringList names;
    for (const Entry& entry : m_entries)
        names << entry.name;
    // The hash has no fixed order; sorting makes the list the same on each run.
    names.sort();
    return names;
}

QString TElementRegistry::RegisteredName(const QString& name) const
{
    const auto it = m_entries.constFind(name.toUpper());
    return it == m_entries.constEnd() ? QString() : it->name;
}

TFP_Element* TElementRegistry::CreateElement(const QString& name, QWidget* owner) const
{
    const auto it = m_entries.constFind(name.toUpper());
    if (it == m_entries.constEnd() || !it->factory)
        throw EClassNotFound(name);
    return it->factory(owner);
}

QStringList TElementRegistry::UnpairedComponents(const TClassRegistry& classes) const
{
    QStringList unpaired;
    for (const QString& name : classes.Names()) {
        const std::unique_ptr<TPersistentObject> object = classes.CreateByName(name);
        const auto* component = dynamic_cast<const TIOBauteil*>(object.get());
        if (component && !component->ElementClass().isEmpty() &&
            !IsRegistered(component->ElementClass()))
            unpaired << name + QStringLiteral(": ") + component->ElementClass();
    }
    return unpaired;
}

void TElementRegistry::CheckComponentElements(const TClassRegistry& classes) const
{
    const QStringList unpaired = UnpairedComponents(classes);
    if (!unpaired.isEmpty())
        throw std::logic_error(
            ("components with an unknown front-panel element: " +
             unpaired.join(QStringLiteral(", ")))
                .toStdString());
}

TElementRegistry& ElementRegistry()
{
    static TElementRegistry registry;
    return registry;
}
