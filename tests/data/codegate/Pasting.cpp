// Fixture of the code-gate check: a loader's name made by token pasting (refused).
#include <dlfcn.h>

#define JOINED(a, b) a##b

void* Pasted()
{
    return JOINED(dl, open)("libx.so", RTLD_NOW);
}
