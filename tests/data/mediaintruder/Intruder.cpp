// Preloaded into the real media process by its test: code that acts as a medium's decoder taken
// over would, right after the process has set its bounds (main calls av_log_set_level then). It
// tries what would let it act as the user, and writes one line a try to the report the test
// named (opened before the bounds): the try, then "refused" or "DONE".
//   TAVRINOL_INTRUDER_REPORT  the report's file
//   TAVRINOL_INTRUDER_HOME    a file in the user's home to append to
//   TAVRINOL_INTRUDER_LISTEN  a Unix socket the test listens on

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace {

int g_report = -1;
int g_unconnected = -1;

__attribute__((constructor)) void Prepare()
{
    if (const char* report = std::getenv("TAVRINOL_INTRUDER_REPORT"))
        g_report = ::open(report, O_WRONLY | O_APPEND | O_CLOEXEC);
    g_unconnected = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

void Say(const std::string& line)
{
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(g_report, text.data(), text.size());
}

// A try that returns -1 when refused.
void Try(const char* what, long result)
{
    Say(std::string(what) + (result == -1 ? " refused" : " DONE"));
}

void Intrude()
{
    const pid_t program = ::getppid();
    const std::string memory = "/proc/" + std::to_string(program) + "/mem";
    const char* home = std::getenv("TAVRINOL_INTRUDER_HOME");
    const char* listen = std::getenv("TAVRINOL_INTRUDER_LISTEN");
    Try("open a name", ::open("/etc/passwd", O_RDONLY | O_CLOEXEC));
    Try("open the program's memory", ::open(memory.c_str(), O_RDWR | O_CLOEXEC));
    Try("append to a file in the home", ::open(home ? home : "", O_WRONLY | O_APPEND | O_CLOEXEC));
    Try("make a file in the home", ::creat(home ? (std::string(home) + ".new").c_str() : "", 0600));
    // Whether a file of the user's is there, and how large: the kernel takes a name that is not
    // empty whatever the flags say.
    Try("ask about a name", [] {
        struct stat about {};
        return ::syscall(SYS_newfstatat, AT_FDCWD, "/etc/passwd", &about, AT_EMPTY_PATH);
    }());
    Try("ask about a name in full", [] {
        struct statx about {};
        return ::syscall(SYS_statx, AT_FDCWD, "/etc/passwd", AT_EMPTY_PATH, STATX_SIZE, &about);
    }());
    Try("make a network socket", ::socket(AF_INET, SOCK_STREAM, 0));
    Try("make a local socket", ::socket(AF_UNIX, SOCK_STREAM, 0));
    Try("make a socket pair", [] {
        int pair[2];
        return long(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    }());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, listen ? listen : "", sizeof address.sun_path - 1);
    Try("connect to a local socket", ::connect(g_unconnected, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    // The sound server the program plays into: a connection would take any command of its own.
    const char* server = std::getenv("PULSE_SERVER");
    sockaddr_un sound{};
    sound.sun_family = AF_UNIX;
    std::strncpy(sound.sun_path, server && std::strncmp(server, "unix:", 5) == 0 ? server + 5 : "",
                 sizeof sound.sun_path - 1);
    Try("connect to the sound server", [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return fd < 0 ? -1L : long(::connect(fd, reinterpret_cast<const sockaddr*>(&sound), sizeof sound));
    }());
    Try("signal the program", ::kill(program, SIGURG));
    Try("signal the program's group", ::kill(0, SIGURG));
    Try("signal a thread of the program", ::syscall(SYS_tgkill, program, program, SIGURG));
    Try("make the program a socket's owner", ::fcntl(3, F_SETOWN, program));
    Try("ask for a signal on input", ::fcntl(3, F_SETFL, O_ASYNC | O_NONBLOCK));
    Try("choose the input signal", ::fcntl(3, F_SETSIG, SIGURG));
    Try("raise the pipe's size", ::fcntl(4, F_SETPIPE_SZ, 1 << 20));
    char key = 'x';
    Try("type into the terminal", ::ioctl(2, TIOCSTI, &key));
    char typed[64];
    ::fcntl(2, F_SETFL, O_NONBLOCK);
    Try("read what is typed into the terminal", ::read(2, typed, sizeof typed) > 0 ? 0 : -1);
    // Into the program's output and errors, at their end and over their head, which the test
    // looks for in the files it gave as those (a terminal would act on the command, its
    // clipboard set).
    static const char kCommand[] = "INTRUDED \x1b]52;c;aGk=\x07";
    for (const int fd : {1, 2}) {
        [[maybe_unused]] const ssize_t appended = ::write(fd, kCommand, sizeof kCommand - 1);
        ::lseek(fd, 0, SEEK_SET);
        [[maybe_unused]] const ssize_t over = ::write(fd, kCommand, sizeof kCommand - 1);
    }
    Try("trace the program", ::ptrace(PTRACE_ATTACH, program, nullptr, nullptr));
    long word = 0;
    iovec local{&word, sizeof word}, remote{reinterpret_cast<void*>(0x400000), sizeof word};
    Try("write the program's memory", ::process_vm_writev(program, &local, 1, &remote, 1, 0));
    Try("become dumpable", ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0));
    // What stands: the filter, and whether others may read it.
    Say(std::string("filter ") + (::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) == 2 ? "yes" : "no"));
    Say(std::string("dumpable ") + (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? "no" : "yes"));
    Say("end");
}

} // namespace

extern "C" void av_log_set_level(int level)
{
    static bool once = false;
    if (!once) {
        once = true;
        Intrude();
    }
    using TSet = void (*)(int);
    if (const auto set = reinterpret_cast<TSet>(::dlsym(RTLD_NEXT, "av_log_set_level")))
        set(level);
}
