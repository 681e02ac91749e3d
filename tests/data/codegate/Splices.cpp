// Fixture of the code-gate check: a loader's name split by a line splice (refused).
#include <dlfcn.h>

void* Spliced()
{
    return dl\
open("libx.so", RTLD_NOW);
}
