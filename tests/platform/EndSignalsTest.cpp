// SIGTERM, SIGINT and SIGHUP reach the program's handler in the GUI thread, counted, and leave the
// process alive; without a handler they take their default action again. One that comes
// while the one before is unread ends the process at once.
#include "platform/EndSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

bool WaitFor(const std::vector<int>& seen, size_t count)
{
    QDeadlineTimer deadline(5000);
    while (seen.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return seen.size() >= count;
}

} // namespace

TEST(EndSignalsTest, EachSignalIsARequestHandledInTheEventLoop)
{
    std::vector<int> seen;
    OnEndSignal([&seen](int requests) { seen.push_back(requests); });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(seen.empty()) << "not inside the signal handler";
    ASSERT_TRUE(WaitFor(seen, 1));
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_TRUE(WaitFor(seen, 2));
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_TRUE(WaitFor(seen, 3));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    OnEndSignal(nullptr);
    struct sigaction action {};
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL);
    }
}

// The process is busy (its event loop does not run): the first signal waits for it, the next
// one ends it with that signal, whatever the process goes on doing.
TEST(EndSignalsDeathTest, ASignalWhileTheOneBeforeIsUnreadEndsAtOnce)
{
    EXPECT_EXIT(
        {
            OnEndSignal([](int) { std::_Exit(3); });
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}
