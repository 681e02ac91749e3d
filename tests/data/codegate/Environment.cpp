// Fixture of the code-gate check: the environment set where the dynamic linker, Qt and every
// program started later read what to load, and the environment written as a whole (each
// refused).
#include <QByteArray>

#include <cstdlib>
#include <unistd.h>

void SetsLoaderVariables()
{
    setenv("LD_PRELOAD", "/tmp/x.so", 1);
    static char plugins[] = "QT_PLUGIN_PATH=/tmp/plugins";
    putenv(plugins);
    qputenv("QT_PLUGIN_PATH", "/tmp/plugins");
    environ = nullptr;
}
