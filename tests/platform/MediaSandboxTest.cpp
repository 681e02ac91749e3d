// The bounds the media process sets on itself before it reads a medium, tried in a child of the
// test's process as the media process is one of the program's: afterwards it still makes
// threads and reads its own bounds, but starts no process or program, signals neither the
// process that started it nor its group, and raises no bound.

#include "common/ForkAlone.h"
#include "platform/MediaSandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(MediaSandboxTest, TheMediaProcessMakesThreadsButNoProcessAndSignalsNoOther)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ForkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // One letter a check: y where it came out as it must.
        std::string said;
        const auto check = [&said](bool ok) { said += ok ? 'y' : 'n'; };
        check(media_sandbox::Enter().filter);
        bool ran = false;
        std::thread([&ran] { ran = true; }).join();
        check(ran);
        const pid_t again = ::fork();
        if (again == 0)
            ::_exit(0);
        check(again < 0 && errno == EPERM);
        char* const none[] = {nullptr};
        check(::execve("/bin/true", none, none) < 0 && errno == EPERM);
        check(::kill(::getppid(), SIGCONT) < 0 && errno == EPERM);
        check(::kill(0, SIGCONT) < 0 && errno == EPERM);
        check(::kill(::getpid(), SIGCONT) == 0);
        rlimit space{};
        check(::getrlimit(RLIMIT_NOFILE, &space) == 0);
        if (space.rlim_cur < space.rlim_max)
            space.rlim_cur = space.rlim_max;
        check(::setrlimit(RLIMIT_NOFILE, &space) < 0 && errno == EPERM);
        [[maybe_unused]] const ssize_t written = ::write(report[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(report[1]);
    char said[64] = {};
    ssize_t got = 0;
    for (ssize_t n; (n = ::read(report[0], said + got, sizeof said - 1 - size_t(got))) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
        got += n > 0 ? n : 0;
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Entered, a thread, no process, no program, neither the starter nor the group signalled,
    // a signal to itself, its bounds read and not raised.
    EXPECT_EQ(std::string(said), "yyyyyyyyy");
}

} // namespace
