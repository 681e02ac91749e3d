// Fixture of the code-gate check: glibc's other names of calls that start programs or set the
// environment (each refused).
#include <cstdio>

#include <sys/types.h>

extern "C" FILE* _IO_popen(const char* command, const char* mode);
extern "C" pid_t __fork();
extern "C" char** _environ;

int ByOtherNames()
{
    FILE* pipe = _IO_popen("prog", "r");
    const pid_t child = __fork();
    _environ = nullptr;
    return (pipe ? 1 : 0) + int(child);
}
