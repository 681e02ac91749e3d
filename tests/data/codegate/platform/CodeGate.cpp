// Fixture of the code-gate check: the gate itself may load code and start programs.
#include <dlfcn.h>

void* Load(const char* judged)
{
    return dlopen(judged, RTLD_NOW);
}
