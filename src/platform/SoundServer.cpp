#include "platform/SoundServer.h"

#include <QTimer>

#include <pulse/context.h>
#include <pulse/mainloop.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::milliseconds kAnswerMost(2000);
// How often the window's thread looks whether the answer came.
constexpr int kLookEveryMs = 20;

// Connects to the server and waits at most kAnswerMost for it to take the connection; whether
// it did.
bool Answers()
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tavrinol");
    bool answers = false;
    // No sound server is started for the question.
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerMost;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            answers = state == PA_CONTEXT_READY;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (answers || !PA_CONTEXT_IS_GOOD(state) || left.count() <= 0 ||
                pa_mainloop_prepare(loop, int(left.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_disconnect(context);
    }
    if (context)
        pa_context_unref(context);
    pa_mainloop_free(loop);
    return answers;
}

// The asks waiting for the answer; the window's thread alone touches them.
std::vector<std::function<void(bool)>>& Waiting()
{
    static std::vector<std::function<void(bool)>> waiting;
    return waiting;
}

// The asking thread writes the answer where it lives on after the program no longer looks;
// the window's thread looks for it by a timer, so that no thread calls into the window's.
struct TAsking {
    std::atomic<bool> done{false};
    bool answers = false;
};

void LookForAnswer(const std::shared_ptr<TAsking>& asking)
{
    QTimer::singleShot(kLookEveryMs, [asking] {
        if (!asking->done.load(std::memory_order_acquire)) {
            LookForAnswer(asking);
            return;
        }
        std::vector<std::function<void(bool)>> waiting;
        waiting.swap(Waiting());
        for (const auto& answered : waiting)
            answered(asking->answers);
    });
}

} // namespace

void AskSoundServer(std::function<void(bool answers)> answered)
{
    Waiting().push_back(std::move(answered));
    if (Waiting().size() > 1)
        return;   // asked already
    auto asking = std::make_shared<TAsking>();
    std::thread([asking] {
        asking->answers = Answers();
        asking->done.store(true, std::memory_order_release);
    }).detach();
    LookForAnswer(asking);
}
