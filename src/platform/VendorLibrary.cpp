/*
 * Turns a Windows library name into candidate shared objects, loads the first one that works and
 * resolves the registered entry names into addresses. Entries register while a family's object is
 * constructed, so the names are complete before Load runs. m_names and m_addresses run in
 * parallel, and an entry's index is valid in both. Each object also enters itself in a list that
 * FreeVendorLibraries walks at program end.
 */
#include "platform/VendorLibrary.h"

#include "platform/Context.h"
#include "platform/DynamicLibrary.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <algorithm>

namespace {

// Makers' libraries for Linux that export the entry points of their Windows libraries.
struct TLinuxLibrary {
    const char* windowsName;
    // Tried from left to right.
    const char* linuxNames;  // blank-separated
};

// The first row whose Windows name matches is used, so a name belongs here only once.
const TLinuxLibrary kLinuxLibraries[] = {
    {"FTD2XX.dll", "libftd2xx.so libftd2xx.so.1"}, // FTDI's D2XX library
    {"UIO88.DLL", "libftd2xx.so libftd2xx.so.1"},  // ELV's copy of it for the IO88 board
    {"iowkit.dll", "libiowkit.so libiowkit.so.1"}, // Code Mercenaries' IO-Warrior kit
    {"ljackuw.dll", "libljacklm.so"},                // LabJack's U12 library
    {"LIBAD4.dll", "libad4.so"},                     // BMC's measurement library
};

// The objects alive now, not owned. Being created inside the first constructor call, the list
// outlives even library objects that are static.
std::vector<TVendorLibrary*>& Libraries()
{
    static std::vector<TVendorLibrary*> libraries;
    return libraries;
}

// The user's choice of a shared object for a Windows library name.
QString UserLibraryFor(const QString& windowsName)
{
    // Without a program folder there is no settings file to look in, and only the table above
    // counts.
    if (Ctx().ProgramFolder.isEmpty())
        return {};
    const TIniFile ini(ProgramPath(QStringLiteral("Settings\\LIBRARIES.INI")));
    return ini.ReadString(QStringLiteral("Libraries"), windowsName, QString()).trimmed();
}

} // namespace

QStringList VendorLibraryLinuxNames(const QString& windowsName)
{
    for (const TLinuxLibrary& entry : kLinuxLibraries)
        if (windowsName.compare(QLatin1String(entry.windowsName), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.linuxNames).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {};
}

QString VendorLibraryHint(const QString& windowsName)
{
    const QStringList names = VendorLibraryLinuxNames(windowsName);
    QString text;
    if (names.isEmpty())
        text = Lang3Q("Unter Linux braucht das Gerät eine Bibliothek mit den Funktionen von %1.",
                      "On Linux the device needs a library with the functions of %1.",
                      "Sous Linux, l'appareil a besoin d'une bibliothèque offrant les "
                      "fonctions de %1.")
                   .arg(windowsName);
    else
        text = Lang3Q("Unter Linux sucht das Gerät an Stelle von %1 die Bibliothek %2.",
                      "On Linux the device looks for the library %2 in place of %1.",
                      "Sous Linux, l'appareil cherche la bibliothèque %2 à la place de %1.")
                   .arg(windowsName, names.join(QStringLiteral(", ")));
    return text + QLatin1Char('\r')
           + Lang3Q("Eine andere Datei nennt Settings\\LIBRARIES.INI im Abschnitt [Libraries] "
                    "mit der Zeile %1=Datei.",
                    "Settings\\LIBRARIES.INI can name another file in the section [Libraries] "
                    "with the line %1=file.",
                    "Settings\\LIBRARIES.INI peut nommer un autre fichier dans la section "
                    "[Libraries] avec la ligne %1=fichier.")
                 .arg(windowsName);
}

// Runs before the members of the derived class are constructed, so their AddEntry calls find the
// name lists ready.
TVendorLibrary::TVendorLibrary(QString windowsName, bool unloadAtExit)
    : m_windowsName(std::move(windowsName)), m_unloadAtExit(unloadAtExit)
{
    Libraries().push_back(this);
}

// BeforeFree does not run from here, since the derived part is already gone; a family that relies
// on it has to be released through Free first.
TVendorLibrary::~TVendorLibrary()
{
    auto& all = Libraries();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Keeps the pointer, not a copy, so the name must outlive the library, as a string literal does.
// An entry added after Load stays empty until the library is freed and loaded again.
size_t TVendorLibrary::AddEntry(const char* name)
{
    m_names.push_back(name);
    m_addresses.push_back(nullptr);
    return m_names.size() - 1;
}

QStringList TVendorLibrary::Candidates() const
{
    QStringList files;
    const QString user = UserLibraryFor(m_windowsName);
    if (!user.isEmpty()) {
        // A name with a folder is a file (a relative one under the program folder); a bare
        // name is looked for in the program folder, then where the system keeps libraries.
        if (user.contains(QLatin1Char('/')) || user.contains(QLatin1Char('\\'))) {
            files << ResolvePath(user, Ctx().ProgramFolder);
        } else {
            // Joined without a separator, so the folder has to end in one. A bare "libx.so" gives
            // two candidates: the one in the program folder, then the plain name.
            files << Ctx().ProgramFolder + user << user;
        }
    }
    // Added even when the user names a file, so an entry that fails to load falls back to these.
    files << VendorLibraryLinuxNames(m_windowsName);
    return files;
}

bool TVendorLibrary::Load()
{
    // AfterLoad is not run a second time.
    if (m_library)
        return true;
    const QStringList files = Candidates();
    QStringList reasons;
    for (const QString& file : files) {
        QString reason;
        auto library = LoadSystemLibrary(file, &reason);
        if (!library) {
            // Kept for each failed candidate, but shown only if none loads.
            if (!reason.isEmpty())
                reasons << reason;
            continue;
        }
        m_library = std::move(library);
        m_loadedFrom = file;
        m_lastError.clear();
        // A missing symbol does not fail the load; only that entry stays empty. The addresses must
        // be filled before AfterLoad, which may already call them.
        for (size_t i = 0; i < m_names.size(); ++i)
            m_addresses[i] = m_library->Symbol(m_names[i]);
        AfterLoad();
        return true;
    }
    m_lastError = (files.isEmpty()
                       ? Lang3Q("Für %1 gibt es auf diesem System keine Bibliothek.",
                                "There is no library for %1 on this system.",
                                "Il n'y a pas de bibliothèque pour %1 sur ce système.")
                             .arg(m_windowsName)
                       : Lang3Q("%1 kann nicht geladen werden.", "%1 cannot be loaded.",
                                "%1 ne peut pas être chargé.")
                             .arg(m_windowsName));
    if (!reasons.isEmpty())
        m_lastError += QLatin1Char('\n') + reasons.join(QLatin1Char('\n'));
    return false;
}

void TVendorLibrary::Free()
{
    // BeforeFree may still call entries, so it comes first; the addresses are cleared before the
    // library goes, so none points into unloaded code.
    if (m_library)
        BeforeFree();
    std::fill(m_addresses.begin(), m_addresses.end(), nullptr);
    m_library.reset();
    m_loadedFrom.clear();
}

void FreeVendorLibraries()
{
    // BeforeFree must not create or destroy a TVendorLibrary here, as that would change the list
    // during the walk.
    for (TVendorLibrary* library : Libraries())
        if (library->UnloadAtExit())
            library->Free();
}
