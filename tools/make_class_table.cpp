// Writes docs/class-names.md: every class name that projects store (board items, components,
// devices, the older component names of devices, front-panel elements) with its meaning in
// English, taken from what each class says of itself: a component's description, a device's
// description, an element's hint and the component that owns the element. The source folder
// comes from the TV_CLASS_NAME / FP_CLASS_NAME line that names the class. A test compares the
// committed file with what this prints now, so the table cannot fall behind the registries.
//
// Usage: make_class_table <src folder> <output file>

#include "core/board/BoardHooks.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "core/model/Translator.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "shell/mainwindow/RegisterElements.h"
#include "frontpanel/FP_Element.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Fonts.h"
#include "shell/Composition.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "shell/palette/PaletteCategories.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct TClassRow {
    QString Name;
    QString Kind;
    QString Meaning;
    QString Palette;
    QString PairsWith;
    QString Folder;
};

// A one-line text for a table cell: line breaks become blanks, a bar is escaped.
QString CellText(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    text.replace(QStringLiteral("|"), QStringLiteral("\\|"));
    return text.simplified();
}

QString Code(const QString& name)
{
    return name.isEmpty() ? QString() : u'`' + name + u'`';
}

// The English text of t; a text given in German only holds for every language.
QString EnglishOf(const TText3& t)
{
    return CellText(t.In(1));
}

QString PaletteOf(TPaletteCategory category)
{
    if (category == TPaletteCategory::None)
        return QString();
    // A caption doubles "&" to show it (the menu's mnemonic sign).
    return EnglishOf(PaletteCategoryInfo(int(category)).Caption).replace(QStringLiteral("&&"),
                                                                          QStringLiteral("&"));
}

// Class name -> folder under src/ of the line that gives the class its stored name: a
// TV_CLASS_NAME or FP_CLASS_NAME line, or the use of a macro that passes its first parameter
// on to one of them (a family of classes declared by one macro).
QHash<QString, QString> ClassFolders(const QString& sourceFolder)
{
    QStringList files;
    QDirIterator it(sourceFolder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort(); // the first file in name order wins, whatever the file system's order
    QList<std::pair<QString, QString>> texts; // folder, text
    const QDir root(QDir(sourceFolder).absolutePath());
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            texts.append({root.dirName() + u'/' +
                              root.relativeFilePath(QFileInfo(path).absolutePath()),
                          QString::fromUtf8(file.readAll())});
    }
    QStringList macros{QStringLiteral("TV_CLASS_NAME"), QStringLiteral("FP_CLASS_NAME")};
    static const QRegularExpression wrapper(
        QStringLiteral(R"(#define\s+(\w+)\(\s*(\w+)\s*[,)]((?:[^\n]*\\\n)*[^\n]*))"));
    for (const auto& [folder, text] : texts) {
        for (const auto& match : wrapper.globalMatch(text)) {
            const QRegularExpression passes(QStringLiteral(R"(\b(?:TV|FP)_CLASS_NAME\(%1\))")
                                                .arg(match.captured(2)));
            if (match.captured(1) != macros[0] && match.captured(1) != macros[1] &&
                passes.match(match.captured(3)).hasMatch())
                macros << match.captured(1);
        }
    }
    const QRegularExpression declaration(
        QStringLiteral(R"(\b(?:%1)\(\s*(T\w+))").arg(macros.join(u'|')));
    QHash<QString, QString> folders;
    for (const auto& [folder, text] : texts) {
        for (const auto& match : declaration.globalMatch(text)) {
            if (!folders.contains(match.captured(1)))
                folders.insert(match.captured(1), folder);
        }
    }
    return folders;
}

QString JoinCodes(QStringList names)
{
    names.removeDuplicates();
    names.sort();
    for (QString& name : names)
        name = Code(name);
    return names.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_class_table <src folder> <output file>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SetUpFonts(TFontScope::StandInsOnly);
    QApplication app(argc, argv);
    const QString sourceFolder = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QHash<QString, QString> folders = ClassFolders(sourceFolder);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "no class names found under %s\n", qPrintable(sourceFolder));
        return 1;
    }

    ResetContext();
    Ctx().CurrentLanguage = 1; // English: an element's hint is set in the current language
    BuildTranslationTable();
    InstallHooks();
    TElementRegistry& elements = ElementRegistry();
    RegisterFrontPanelElements(elements);
    TClassRegistry& registry = ClassRegistry();
    RegisterComponentClasses(registry);
    // The table names only elements that exist: an unknown pairing fails here as at start-up.
    try {
        elements.CheckComponentElements(registry);
    } catch (const std::logic_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    std::vector<TClassRow> rows;
    // Element class (upper case, as elements are looked up) -> the components that own one.
    QHash<QString, QStringList> owners;
    for (const QString& name : registry.Names()) {
        TClassRow row{name, {}, {}, {}, {}, folders.value(name)};
        if (const TComponentDescription* d = registry.DescriptionOf(name)) {
            row.Kind = QStringLiteral("component");
            row.Meaning = EnglishOf(d->TypeName);
            row.Palette = PaletteOf(d->Category);
        } else if (const TDeviceDescription* d = registry.DeviceDescriptionOf(name)) {
            row.Kind = QStringLiteral("device");
            row.Meaning = EnglishOf(d->PaletteName);
            row.Palette = PaletteOf(d->Category);
        }
        const std::unique_ptr<TPersistentObject> object = registry.CreateByName(name);
        if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) {
            const QString element = component->ElementClass();
            if (!element.isEmpty()) {
                row.PairsWith = Code(elements.RegisteredName(element));
                owners[element.toUpper()] << name;
            }
        }
        if (row.Kind.isEmpty()) {
            // Port classes of devices are registered but never stored by name.
            const auto* item = dynamic_cast<TBauteil*>(object.get());
            if (!item)
                continue;
            row.Kind = QStringLiteral("board item");
            // Without a description an item names itself by its type name or its hint.
            const auto* component = dynamic_cast<TIOBauteil*>(object.get());
            const QString own = component ? component->GetTypeName() : QString();
            row.Meaning = CellText((own.isEmpty() ? item->GetHint() : own).section(u'\r', 0, 0));
            if (row.Meaning.isEmpty())
                row.Meaning = QStringLiteral("base class, no type name of its own");
        }
        rows.push_back(row);
    }
    for (const TDeviceDescription* d : registry.Devices()) {
        for (const char* legacy : d->LegacyNames) {
            TClassRow row;
            row.Name = QString::fromLatin1(legacy);
            row.Folder = folders.value(row.Name);
            row.PairsWith = Code(QString::fromLatin1(d->Name));
            if (row.Name == QLatin1String(kHardwareClassName)) {
                // The name every hardware component is stored under; the device class follows.
                row.Kind = QStringLiteral("board item");
                row.Meaning =
                    QStringLiteral("hardware component; its record names the device class");
            } else {
                row.Kind = QStringLiteral("older name");
                row.Meaning =
                    QStringLiteral("hardware component with the device %1 (%2)")
                        .arg(Code(QString::fromLatin1(d->Name)), EnglishOf(d->PaletteName));
            }
            rows.push_back(row);
        }
    }
    QWidget page;
    for (const QString& name : elements.Names()) {
        TClassRow row{name, QStringLiteral("element"), {}, {}, {}, folders.value(name)};
        const QStringList owning = owners.value(name.toUpper());
        row.PairsWith = JoinCodes(owning);
        std::unique_ptr<TFP_Element> element(elements.CreateElement(name, &page));
        row.Meaning = CellText(element->Hint);
        if (row.Meaning.isEmpty()) {
            QStringList types;
            for (const QString& owner : owning)
                types << EnglishOf(registry.DescriptionOf(owner)->TypeName);
            types.removeDuplicates();
            if (!types.isEmpty())
                row.Meaning = QStringLiteral("element of: ") + types.join(QStringLiteral("; "));
            else if (dynamic_cast<TDesign*>(element.get()))
                row.Meaning = QStringLiteral("front-panel page (no hint, no component)");
            else if (TDesign::IsDecorElement(element.get()))
                row.Meaning = QStringLiteral("page decor (no hint, no component)");
            else
                row.Meaning = QStringLiteral("no hint, no component");
        }
        rows.push_back(row);
    }
    FreeTranslationTable();

    std::stable_sort(rows.begin(), rows.end(), [](const TClassRow& a, const TClassRow& b) {
        const int byName = QString::compare(a.Name, b.Name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.Kind < b.Kind;
    });
    std::map<QString, int> kinds;
    for (const TClassRow& row : rows)
        ++kinds[row.Kind];

    QString text;
    text += QStringLiteral(
        "# Stored class names\n\n"
        "<!-- Written by tools/make_class_table.cpp; do not edit. After a stored class is "
        "added or its description changed, write it anew from the repository's folder with "
        "`build/test/make_class_table src docs/class-names.md` (any build folder); the test "
        "`class_names_table` fails until then. -->\n\n"
        "Every class name that a project, macro or library file stores, in alphabetical order, "
        "with its meaning in English as the class gives it: a component's or device's type name, "
        "an element's hint (or, without one, the type of the component that owns it), the "
        "palette category that offers it, the class it pairs with (a component's front-panel "
        "element, an element's components, an older name's device) and the folder under `src/` "
        "that declares it. Older names are the component class names under which earlier "
        "projects stored a hardware component; reading maps them to the device. What the "
        "prefixes and German words mean: [glossary](glossary.md).\n\n");
    QStringList counts;
    for (const auto& [kind, count] : kinds)
        counts << QStringLiteral("%1 %2").arg(count).arg(kind);
    text += QStringLiteral("%1 names: %2.\n\n")
                .arg(rows.size())
                .arg(counts.join(QStringLiteral(", ")));
    text += QStringLiteral("| name | kind | meaning | palette | pairs with | folder |\n"
                           "|---|---|---|---|---|---|\n");
    for (const TClassRow& row : rows)
        text += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                    .arg(Code(row.Name), row.Kind, row.Meaning, row.Palette, row.PairsWith,
                         row.Folder.isEmpty() ? QString() : Code(row.Folder));

    QString error;
    if (!WriteWholeFile(output, text.toUtf8(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
