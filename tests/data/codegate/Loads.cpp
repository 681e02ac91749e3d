// Fixture of the code-gate check: loading code outside the gate (refused, one per line).
#include <QString>

#include <dlfcn.h>

void LoadsCode()
{
    // Each of these loads a library by a name that may mean another file by then.
    void* handle = dlopen("libx.so", RTLD_NOW);
    QLibrary library(QStringLiteral("libx.so"));
    QPluginLoader loader(QStringLiteral("plugin.so"));
}
