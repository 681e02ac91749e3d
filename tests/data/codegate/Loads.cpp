// Fixture of the code-gate check: loading code outside the gate (each refused).
#include <QCoreApplication>
#include <QLibrary>
#include <QPluginLoader>
#include <QString>

#include <dlfcn.h>

void* LoadsCode()
{
    // Each of these loads a library by a name that may mean another file by then.
    QLibrary library(QStringLiteral("libx.so"));
    QPluginLoader loader(QStringLiteral("plugin.so"));
    QCoreApplication::addLibraryPath(QStringLiteral("/tmp/plugins"));
    QCoreApplication::setLibraryPaths({QStringLiteral("/tmp/plugins")});
    return dlopen("libx.so", RTLD_NOW);
}
