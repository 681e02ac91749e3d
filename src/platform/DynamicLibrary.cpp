/*
 * Chooses how a library is loaded. An installed loader takes over both load functions; without
 * one, LoadDynamicLibrary and names with a slash go through OpenLibraryFile and LoadLibraryFile,
 * and bare names in LoadSystemLibrary go to LoadInstalledLibrary.
 */
#include "platform/DynamicLibrary.h"

#include "platform/CodeGate.h"
#include "platform/JudgedFile.h"

namespace {

TLibraryLoader& Loader()
{
    static TLibraryLoader loader;
    return loader;
}

std::unique_ptr<TDynamicLibrary> LoadJudged(const QString& path, QString* error)
{
    const TJudgedFile file = OpenLibraryFile(path);
    return LoadLibraryFile(file, error);
}

} // namespace

TJudgedFile OpenLibraryFile(const QString& path)
{
    return TJudgedFile::Open(path.contains(u'/') ? path : QStringLiteral("./") + path,
                             TJudgeRule::Named);
}

std::unique_ptr<TDynamicLibrary> LoadDynamicLibrary(const QString& path, QString* error)
{
    if (Loader())
        return Loader()(path, error);
    // An empty path fails with an empty error and opens nothing; an installed loader, asked first,
    // does receive it.
    if (path.isEmpty()) {
        if (error)
            error->clear();
        return nullptr;
    }
    return LoadJudged(path, error);
}

std::unique_ptr<TDynamicLibrary> LoadSystemLibrary(const QString& name, QString* error)
{
    if (Loader())
        return Loader()(name, error);
    if (name.contains(u'/'))
        return LoadJudged(name, error);
    return LoadInstalledLibrary(name, error);
}

bool LibraryLoaderInstalled()
{
    return bool(Loader());
}

void SetLibraryLoader(TLibraryLoader loader)
{
    Loader() = std::move(loader);
}
