// Fixture of the code-gate check: starting programs outside the gate (each refused).
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <unistd.h>
#include <wordexp.h>

int StartsPrograms(char** argv, char** env, pid_t* pid)
{
    // Each of these starts a program by its name.
    QProcess::startDetached(QStringLiteral("prog"));
    execv("/bin/prog", argv);
    posix_spawn(pid, "/bin/prog", nullptr, nullptr, argv, env);
    int status = std::system("prog");
    if (fork() == 0)
        QDesktopServices::openUrl(QUrl(QStringLiteral("file:///tmp/x")));
    fexecve(3, argv, env);
    if (FILE* pipe = popen("prog", "r"))
        status += pclose(pipe);
    // wordexp runs the $(...) of the words it expands.
    wordexp_t words;
    status += wordexp("$(prog)", &words, 0);
    return status;
}
