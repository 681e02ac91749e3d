#pragma once
// Element classes by name: a page creates the elements it reads from a project by their
// stored class names. Names are looked up without regard to case. Registration is explicit:
// the program's start enters every element class once (RegisterFrontPanelElements,
// shell/mainwindow/RegisterElements.h), one register function per element folder. A component
// names its element by that stored name (TIOBauteil::ElementClass); the tests and the class
// table tool check every component's name against this registry.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TClassRegistry;
class TFP_Element;

class TElementRegistry {
public:
    // Creates a new element with `owner` as its parent widget (completed with
    // AfterConstruction).
    using Factory = std::function<TFP_Element*(QWidget* owner)>;

    // Enters element class T under its class name (FP_CLASS_NAME).
    template <class T>
    void RegisterElement()
    {
        Register(QString::fromLatin1(T::StaticClassName()), [](QWidget* owner) -> TFP_Element* {
            T* element = new T(owner);
            element->AfterConstruction();
            return element;
        });
    }
    // Enters a factory under name; a name taken already is replaced.
    void Register(const QString& name, Factory factory);

    bool IsRegistered(const QString& name) const;
    int Count() const;
    // The length of the longest registered name.
    int LongestName() const { return m_longestName; }
    // Every registered name, sorted.
    QStringList Names() const;
    // The name as registered (its case), or empty for a name that is not registered.
    QString RegisteredName(const QString& name) const;

    // A new element of the class registered under name (any case), parented to owner; throws
    // EClassNotFound (core/model/ClassRegistry.h) for a name that is not registered.
    TFP_Element* CreateElement(const QString& name, QWidget* owner) const;

    // The component classes of `classes` whose element class is not registered here, each as
    // "TComponent: TElement"; empty when every component pairs with a registered element.
    QStringList UnpairedComponents(const TClassRegistry& classes) const;
    // Throws std::logic_error naming every unpaired component.
    void CheckComponentElements(const TClassRegistry& classes) const;

private:
    struct Entry {
        QString name;
        Factory factory;
    };
    QHash<QString, Entry> m_entries;  // key: the name in upper case
    int m_longestName = 0;
};

// The registry of the running program.
TElementRegistry& ElementRegistry();
