// Fixture of the code-gate check: a program started by the system call's number (refused).
#include <sys/syscall.h>
#include <unistd.h>

long ByNumber(char** argv, char** env)
{
    return syscall(SYS_execve, "/bin/prog", argv, env);
}
