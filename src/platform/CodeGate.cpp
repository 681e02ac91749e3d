#include "platform/CodeGate.h"

#include "platform/Context.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileIO.h"
#include "platform/JudgedFile.h"
#include "platform/OpenedFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

class TSharedObject : public TDynamicLibrary {
public:
    explicit TSharedObject(void* handle) : m_handle(handle) {}
    ~TSharedObject() override { dlclose(m_handle); }
    void* Symbol(const char* name) const override { return dlsym(m_handle, name); }

private:
    void* m_handle;
};

QString LoaderReason()
{
    const char* reason = dlerror();
    return reason ? QString::fromLocal8Bit(reason) : QString();
}

// A name for the open file that the loader was never given before: it keeps every name an
// object was asked for by (also one that found an object it held as the same file) and would
// answer a name it knows with that object, so a descriptor number used again gets another
// spelling of its path (a slash more, which the system reads as one).
std::string FreshDescriptorPath(int fd)
{
    static std::map<int, int> uses;
    int& used = uses[fd];
    return "/proc/self/fd/" + std::string(size_t(used++), '/') + std::to_string(fd);
}

// --- Starting programs ---------------------------------------------------------------------

void RetryClose(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

pid_t WaitFor(pid_t pid, int* status, int options)
{
    for (;;) {
        const pid_t got = ::waitpid(pid, status, options);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// What a start needs, made before the fork: the child may only call what is safe after a fork
// in a program with threads.
struct TStart {
    int program = -1;
    std::vector<QByteArray> strings;
    std::vector<char*> argv;
    QByteArray folder;
    int folderHandle = -1;  // an open folder to start in, in place of folder
    bool detached = false;
    int output = -1;  // the child's standard output; -1: this program's
    bool quiet = false;  // its standard error goes nowhere
    std::vector<int> handed;  // given to the child as 3, 4 ...; no other one above them
    int openMost = 0;  // the highest descriptor number there may be, for a child handed some
};

TStart MakeStart(const TJudgedFile& program, const QStringList& arguments)
{
    TStart start;
    start.program = program.Handle();
    start.strings.push_back(QFile::encodeName(program.RealPath()));
    for (const QString& argument : arguments)
        start.strings.push_back(argument.toLocal8Bit());
    for (QByteArray& s : start.strings)
        start.argv.push_back(s.data());
    start.argv.push_back(nullptr);
    return start;
}

[[noreturn]] void ChildFails(int report, int error)
{
    [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
    ::_exit(127);
}

// Forks and starts the program through its open file (a script's interpreter reads it as
// /dev/fd/N, so the handle stays open across the start). The pid of the started program, or
// -1 with *error. A detached program is started by a child that ends at once, in a session of
// its own, and belongs to no one here.
pid_t Spawn(const TStart& start, QString* error)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (error)
            *error = SystemErrorText(errno);
        return -1;
    }
    const int empty = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            ::signal(signal, SIG_DFL);
        KeepUsualOpenFileLimit();
        if (start.detached) {
            ::setsid();
            const pid_t again = ::fork();
            if (again != 0)
                ::_exit(again < 0 ? 127 : 0);
        }
        if (!start.folder.isEmpty() && ::chdir(start.folder.constData()) != 0)
            ChildFails(report[1], errno);
        if (start.folderHandle >= 0 && ::fchdir(start.folderHandle) != 0)
            ChildFails(report[1], errno);
        // A child handed descriptors (the media process) writes to nothing of this program's:
        // its output and errors go nowhere, whatever this program's lead to (a file, a terminal).
        if (empty >= 0) {
            ::dup2(empty, STDIN_FILENO);
            if (start.quiet || !start.handed.empty())
                ::dup2(empty, STDERR_FILENO);
            if (!start.handed.empty())
                ::dup2(empty, STDOUT_FILENO);
        }
        if (start.output >= 0)
            ::dup2(start.output, STDOUT_FILENO);
        // The handed descriptors, the program's and the report's out of the way of the numbers
        // the handed ones get, then those to theirs (open across the start).
        int program = start.program;
        int failures = report[1];
        int moved[8];
        const size_t handed = start.handed.size() < 8 ? start.handed.size() : 8;
        if (handed > 0) {
            program = ::fcntl(start.program, F_DUPFD_CLOEXEC, 64);
            failures = ::fcntl(report[1], F_DUPFD_CLOEXEC, 64);
            if (program < 0 || failures < 0)
                ChildFails(report[1], errno);
        }
        for (size_t i = 0; i < handed; ++i)
            if ((moved[i] = ::fcntl(start.handed[i], F_DUPFD_CLOEXEC, 64)) < 0)
                ChildFails(failures, errno);
        for (size_t i = 0; i < handed; ++i)
            if (::dup2(moved[i], int(3 + i)) < 0)
                ChildFails(failures, errno);
        // Every other descriptor above them ends at the start (also those this program was given
        // open by whoever started it), but the program's own file.
        if (handed > 0 && ::close_range(unsigned(3 + handed), ~0u, CLOSE_RANGE_CLOEXEC) != 0)
            for (int fd = int(3 + handed); fd <= start.openMost; ++fd)
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(program, F_SETFD, 0);
        ::fexecve(program, start.argv.data(), environ);
        ChildFails(failures, errno);
    }
    const int forkError = errno;
    RetryClose(report[1]);
    RetryClose(empty);
    if (pid < 0) {
        RetryClose(report[0]);
        if (error)
            *error = SystemErrorText(forkError);
        return -1;
    }
    if (start.detached) {
        int status = 0;
        WaitFor(pid, &status, 0);
    }
    // The report's end closes at the start; an error number comes when it failed.
    int childError = 0;
    ssize_t got;
    do
        got = ::read(report[0], &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    RetryClose(report[0]);
    if (got == ssize_t(sizeof childError)) {
        if (!start.detached) {
            int status = 0;
            WaitFor(pid, &status, 0);
        }
        if (error)
            *error = SystemErrorText(childError);
        return -1;
    }
    return pid;
}

QString CannotStartText(const TJudgedFile& program, const QString& reason)
{
    return Lang3Q("\"%1\" kann nicht gestartet werden: %2", "\"%1\" cannot be started: %2",
                  "\"%1\" ne peut pas être lancé : %2")
        .arg(program.RealPath(), reason);
}

qint64 NowMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

// --- Libraries -------------------------------------------------------------------------------

std::unique_ptr<TDynamicLibrary> LoadLibraryFile(const TJudgedFile& file, QString* error,
                                                 TLibraryLife life)
{
    if (!file.IsOpen()) {
        if (error)
            *error = file.Reason();
        return nullptr;
    }
    const std::string name = FreshDescriptorPath(file.Handle());
    const int flags = RTLD_NOW | RTLD_LOCAL | (life == TLibraryLife::Process ? RTLD_NODELETE : 0);
    void* handle = dlopen(name.c_str(), flags);
    const QString reason = handle ? QString() : LoaderReason();
    if (!handle) {
        if (error)
            *error = QString(reason).replace(QString::fromStdString(name), file.RealPath());
        return nullptr;
    }
    return std::make_unique<TSharedObject>(handle);
}

void KeepQtPluginsInQtsFolder()
{
    QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
}

void SetEnvironmentVariable(TEnvironmentVariable variable, const QByteArray& value)
{
    switch (variable) {
    case TEnvironmentVariable::NoWebEngineSandbox:
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", value);
        return;
    }
}

std::unique_ptr<TDynamicLibrary> LoadInstalledLibrary(const QString& bareName, QString* error,
                                                      TLibraryLife life)
{
    if (bareName.isEmpty() || bareName.contains(u'/') || bareName != VisibleName(bareName)) {
        if (error)
            *error = Lang3Q("\"%1\" ist kein Bibliotheksname.", "\"%1\" is no library name.",
                            "\"%1\" n'est pas un nom de bibliothèque.")
                         .arg(VisibleName(bareName));
        return nullptr;
    }
    const int flags = RTLD_NOW | RTLD_LOCAL | (life == TLibraryLife::Process ? RTLD_NODELETE : 0);
    void* handle = dlopen(QFile::encodeName(bareName).constData(), flags);
    if (!handle) {
        if (error)
            *error = LoaderReason();
        return nullptr;
    }
    return std::make_unique<TSharedObject>(handle);
}

// --- Programs --------------------------------------------------------------------------------

namespace {

bool StartDetached(const TJudgedFile& program, TStart start, QString* error)
{
    start.detached = true;
    QString reason;
    if (Spawn(start, &reason) < 0) {
        if (error)
            *error = CannotStartText(program, reason);
        return false;
    }
    return true;
}

} // namespace

bool StartDetachedProgram(const TJudgedFile& program, const QStringList& arguments,
                          const QString& folder, QString* error)
{
    if (!program.IsOpen()) {
        if (error)
            *error = program.Reason();
        return false;
    }
    TStart start = MakeStart(program, arguments);
    start.folder = QFile::encodeName(folder);
    return StartDetached(program, std::move(start), error);
}

bool StartDetachedProgram(const TJudgedFile& program, const QStringList& arguments,
                          const TJudgedFolder& folder, QString* error)
{
    if (!program.IsOpen() || !folder.IsOpen()) {
        if (error)
            *error = program.IsOpen() ? folder.Reason() : program.Reason();
        return false;
    }
    TStart start = MakeStart(program, arguments);
    start.folderHandle = folder.Handle();
    return StartDetached(program, std::move(start), error);
}

TChildProgram::~TChildProgram() = default;

bool TChildProgram::Running()
{
    if (m_ended)
        return false;
    int status = 0;
    if (WaitFor(pid_t(m_pid), &status, WNOHANG) != 0)
        m_ended = true;
    return !m_ended;
}

void TChildProgram::End(int graceMs)
{
    if (!Running())
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    const qint64 until = NowMs() + graceMs;
    while (NowMs() < until) {
        if (!Running())
            return;
        ::usleep(10000);
    }
    ::kill(pid_t(m_pid), SIGKILL);
    int status = 0;
    WaitFor(pid_t(m_pid), &status, 0);
    m_ended = true;
}

std::unique_ptr<TChildProgram> StartChildProgram(const TJudgedFile& program,
                                                 const QStringList& arguments, QString* error,
                                                 const std::vector<int>& handed)
{
    if (!program.IsOpen()) {
        if (error)
            *error = program.Reason();
        return nullptr;
    }
    QString reason;
    TStart start = MakeStart(program, arguments);
    start.handed = handed;
    start.openMost = int(std::clamp<long>(::sysconf(_SC_OPEN_MAX), 1024, 65536));
    const pid_t pid = Spawn(start, &reason);
    if (pid < 0) {
        if (error)
            *error = CannotStartText(program, reason);
        return nullptr;
    }
    return std::make_unique<TChildProgram>(pid);
}

std::optional<QByteArray> ProgramOutput(const TJudgedFile& program, const QStringList& arguments,
                                        int timeoutMs)
{
    int pipe[2];
    if (!program.IsOpen() || ::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    TStart start = MakeStart(program, arguments);
    start.output = pipe[1];
    start.quiet = true;
    const pid_t pid = Spawn(start, nullptr);
    ::close(pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        return std::nullopt;
    }
    QByteArray output;
    const qint64 until = NowMs() + timeoutMs;
    bool ended = false;
    for (;;) {
        const qint64 left = until - NowMs();
        if (left <= 0)
            break;
        pollfd wait {pipe[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended = true;
            break;
        }
        output.append(buffer, got);
    }
    ::close(pipe[0]);
    int status = 0;
    while (ended && WaitFor(pid, &status, WNOHANG) == 0) {
        if (NowMs() >= until) {
            ended = false;
            break;
        }
        ::usleep(5000);
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        WaitFor(pid, &status, 0);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

// --- The desktop -----------------------------------------------------------------------------

bool OpenWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QStringList SplitCommandLine(const QString& line)
{
    return QProcess::splitCommand(line);
}
