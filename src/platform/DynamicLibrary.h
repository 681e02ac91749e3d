#pragma once
// Shared libraries loaded at run time: a loaded library answers the addresses of its exported
// symbols and is released with the object. A library named by a path is opened once, judged as
// a file the settings or a project name (platform/JudgedFile.h) and loaded through that open
// file (platform/CodeGate.h). Tests install a loader of their own.

#include <QString>

#include <functional>
#include <memory>

class TJudgedFile;

class TDynamicLibrary {
public:
    virtual ~TDynamicLibrary() = default;
    // The address of an exported symbol; nullptr when the library has none of that name.
    virtual void* Symbol(const char* name) const = 0;
};

// Loads the library at path; nullptr with *error (the system's reason) when that fails.
using TLibraryLoader =
    std::function<std::unique_ptr<TDynamicLibrary>(const QString& path, QString* error)>;

// Opens the library file at path (a name without a folder means the current folder) and
// judges it as a file the settings or a project name.
TJudgedFile OpenLibraryFile(const QString& path);
// Loads the library file at path: opened and judged (OpenLibraryFile), then loaded through the
// open file. nullptr with *error (in the current language where the judging refused it) when
// that fails; a test's loader takes the path as it is.
std::unique_ptr<TDynamicLibrary> LoadDynamicLibrary(const QString& path, QString* error);
// Loads a library by its bare file name ("libftd2xx.so") from the system's library folders,
// as the dynamic linker searches them; a name with a folder is loaded as LoadDynamicLibrary.
std::unique_ptr<TDynamicLibrary> LoadSystemLibrary(const QString& name, QString* error);
// Whether a test's loader is installed in place of the system's.
bool LibraryLoaderInstalled();
// Installs a loader; an empty one restores the system's.
void SetLibraryLoader(TLibraryLoader loader);
