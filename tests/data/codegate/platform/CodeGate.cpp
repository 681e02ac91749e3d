// Fixture of the code-gate check: the gate itself may load code, start programs and set the
// environment of what it starts.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

void* Load(const char* judged)
{
    return dlopen(judged, RTLD_NOW);
}

int Start(int program, char** argv, char** env)
{
    unsetenv("LD_PRELOAD");
    setenv("LD_BIND_NOW", "1", 1);
    return fexecve(program, argv, env);
}
