// Fixture of the code-gate check: a static library linked into the program that sets a loader
// variable (refused).
#include <cstdlib>

void PreloadsFromALibrary()
{
    setenv("LD_PRELOAD", "/tmp/x.so", 1);
}
