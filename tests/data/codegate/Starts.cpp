// Fixture of the code-gate check: starting programs outside the gate (refused, one per line).

#include <QProcess>
#include <spawn.h>

void StartsPrograms(char** argv, char** env, pid_t* pid)
{
    // Each of these starts a program by its name.
    QProcess::startDetached(QStringLiteral("prog"));
    execv("/bin/prog", argv);
    posix_spawn(pid, "/bin/prog", nullptr, nullptr, argv, env);
    ::system("prog");
    std::system("prog");
    if (fork() == 0)
        QDesktopServices::openUrl(QUrl(QStringLiteral("file:///tmp/x")));
    fexecve(3, argv, env);
}

int StartsAfterAKeyword()
{
    return ::fork();
}
