// Fixture of the code-gate check: a shared library of the build that the fixture's module links,
// which starts a program (refused, read through the library's own link).
#include <spawn.h>

int SpawnsFromALibrary()
{
    pid_t child = 0;
    char* arguments[] = {nullptr};
    return posix_spawnp(&child, "prog", nullptr, nullptr, arguments, nullptr);
}
