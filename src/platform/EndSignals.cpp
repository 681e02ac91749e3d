#include "platform/EndSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};  // [1]: written by the signal handler, [0]: read in the GUI thread
// Requests written into the pipe and not yet read: more than none means the GUI thread is busy.
std::atomic<int> g_unread{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct TEndSignalState {
    std::function<void(int)> Handler;
    std::unique_ptr<QSocketNotifier> Notifier;
    int Requests = 0;
};

TEndSignalState& State()
{
    static TEndSignalState state;
    return state;
}

extern "C" void WriteEndRequest(int signal)
{
    const int saved = errno;
    if (g_unread.fetch_add(1) > 0) {
        // The GUI thread has not taken up the request before and may never do so (a long
        // job, a hung device): this one ends the program at once, by the signal's own action.
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(signal, &sa, nullptr);
        ::raise(signal);
        errno = saved;
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void ReadEndRequests()
{
    char bytes[16];
    const ssize_t got = ::read(g_pipe[0], bytes, sizeof bytes);
    if (got > 0)
        g_unread.fetch_sub(int(got));
    TEndSignalState& s = State();
    for (ssize_t k = 0; k < got; ++k) {
        ++s.Requests;
        if (s.Handler)
            s.Handler(s.Requests);
    }
}

void SetAction(void (*action)(int))
{
    struct sigaction sa {};
    sa.sa_handler = action;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &sa, nullptr);
}

} // namespace

void OnEndSignal(std::function<void(int requests)> handler)
{
    TEndSignalState& s = State();
    s.Requests = 0;
    if (!handler) {
        SetAction(SIG_DFL);
        s.Notifier.reset();
        s.Handler = nullptr;
        return;
    }
    s.Handler = std::move(handler);
    if (g_pipe[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
            return;
    }
    if (!s.Notifier) {
        s.Notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(s.Notifier.get(), &QSocketNotifier::activated, s.Notifier.get(),
                         [] { ReadEndRequests(); });
    }
    SetAction(WriteEndRequest);
}
