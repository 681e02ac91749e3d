/*
 * Keeps one PulseAudio context on a threaded mainloop, and lets other threads hand it work, wait
 * for the server's answer or ask for its device list. Requests are left under m_mutex and an
 * eventfd write wakes the loop's thread, where Woken starts a try to connect, runs the queued
 * work, starts a wanted listing and calls the listeners. Each try ends in Decided, which publishes
 * the answer, wakes the threads in Await and calls the listeners again. Device lists travel back
 * through m_devices, which a timer in the asking thread polls. The mainloop's lock is taken before
 * m_mutex, and no callback or work runs with m_mutex held.
 */
#include "platform/SoundConnection.h"

#include <QTimer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <pulse/thread-mainloop.h>

#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// How long the server may take to answer a connection or a question: one that hangs, or of which
// only the socket is left, is given up.
constexpr pa_usec_t kAnswerMost = 2 * PA_USEC_PER_SEC;
// The least time between two tries to connect.
constexpr std::chrono::seconds kTryEvery(1);
// How often the window's thread looks whether the devices are listed.
constexpr int kLookEveryMs = 20;

} // namespace

// Safe to call with null, and with a stream in whatever state: one still being created is left to
// end itself later, others are disconnected if still good and released here. The caller's pointer
// is null on return in both cases.
void EndSoundStream(pa_stream*& stream)
{
    if (!stream)
        return;
    // These callbacks carry pointers to the stream's owner, which may be destroyed once this
    // returns, so they go before either branch.
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (pa_stream_get_state(stream) == PA_STREAM_CREATING) {
        // The server has not answered its making yet and refuses to end it before: it would stay
        // in the server for the connection's life, one more each time, up to the most the server
        // takes. It ends once answered.
        pa_stream_set_state_callback(
            stream,
            [](pa_stream* answered, void*) {
                // Runs up to twice: on READY it disconnects, which later brings TERMINATED and a
                // second call that drops the last reference held here. If the creation fails, the
                // first call already releases it. It uses nothing of the former owner.
                const pa_stream_state_t state = pa_stream_get_state(answered);
                if (state == PA_STREAM_READY) {
                    pa_stream_disconnect(answered);
                } else if (!PA_STREAM_IS_GOOD(state)) {
                    pa_stream_set_state_callback(answered, nullptr, nullptr);
                    pa_stream_unref(answered);
                }
            },
            nullptr);
        stream = nullptr;
        return;
    }
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    // A stream that failed, ended or was never connected has nothing to disconnect and is only
    // released.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

TSoundConnection& TSoundConnection::Get()
{
    static TSoundConnection* const connection = new TSoundConnection;
    return *connection;
}

TSoundConnection::TSoundConnection()
{
    // m_loop stays null if the eventfd, the loop or its thread cannot be had. Demand, Run and
    // Await test for that and do without sound.
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    pa_threaded_mainloop* loop = m_wake >= 0 ? pa_threaded_mainloop_new() : nullptr;
    if (!loop)
        return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    const auto woken = [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
        uint64_t count = 0;
        // One read resets the counter to zero, so several nudges made before the thread wakes
        // become a single Woken.
        [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
        static_cast<TSoundConnection*>(self)->Woken();
    };
    if (!api->io_new(api, m_wake, PA_IO_EVENT_INPUT, woken, this) || pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        return;
    }
    m_loop = loop;
}

bool TSoundConnection::Demand()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_loop)
            return false;
        // A try under way or a standing connection needs no new one, so many callers at once share
        // the same try.
        if (m_connecting || m_answer == TSoundServerAnswer::Answers)
            return true;
        const auto now = std::chrono::steady_clock::now();
        // The second counts from the start of the last try: after one that failed at once at 0 s,
        // a call at 0.5 s gets false and one at 1 s tries again. After a silent server, given up
        // at 2 s, the next call may try immediately.
        if (m_tried && now - m_lastTry < kTryEvery)
            return false;
        m_tried = true;
        m_lastTry = now;
        m_connecting = true;
    }
    Nudge();
    return true;
}

bool TSoundConnection::Connecting() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_connecting;
}

void TSoundConnection::Run(std::function<void()> work)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_loop)
            return;
        m_work.push_back(std::move(work));
    }
    Nudge();
}

void TSoundConnection::Nudge()
{
    const uint64_t one = 1;
    ssize_t n;
    // Only an interrupted write is repeated. If the counter were full, the write would fail
    // without blocking, and the wake-up would be pending anyway.
    do
        n = ::write(m_wake, &one, sizeof one);
    while (n < 0 && errno == EINTR);
}

void TSoundConnection::Listen(std::function<void()> listener)
{
    Run([this, listener = std::move(listener)] { m_listeners.push_back(listener); });
}

void TSoundConnection::Woken()
{
    std::vector<std::function<void()>> work;
    bool connect;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The work is taken out and run without m_mutex, since it may itself call Run, as Listen's
        // callers do. What it adds waits for the next wake-up, which Run's own nudge brings.
        work.swap(m_work);
        // m_connecting is the request and m_trying the deadline of a try already begun, so a nudge
        // during a try does not start it over.
        connect = m_connecting && !m_trying;
    }
    if (connect)
        Connect();
    for (const auto& w : work)
        w();
    ListDevices();
    for (const auto& listener : m_listeners)
        listener();
}

void TSoundConnection::LetGo()
{
    if (m_trying)
        pa_threaded_mainloop_get_api(m_loop)->time_free(m_trying);
    m_trying = nullptr;
    if (m_context) {
        // What of it a relay's stream still holds goes with that stream.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        // Disconnecting changes the state at once. With the callback still set, OnState would
        // announce Absent in the middle of letting go.
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    // Nobody is told here: the callers follow with a Decided of their own, which also ends a
    // listing still open on the old context.
    m_ready = false;
}

void TSoundConnection::Connect()
{
    LetGo();
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_context = pa_context_new(api, "Tavrinol");
    if (!m_context)
        return Decided(TSoundServerAnswer::Absent);
    pa_context_set_state_callback(m_context, &TSoundConnection::OnState, this);
    // No sound server is started for the program.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return Decided(TSoundServerAnswer::Absent);
    m_trying = pa_context_rttime_new(
        m_context, pa_rtclock_now() + kAnswerMost,
        [](pa_mainloop_api* a, pa_time_event* e, const struct timeval*, void* self) {
            auto* connection = static_cast<TSoundConnection*>(self);
            // m_trying is cleared along with the freed event, or LetGo would free it a second
            // time. The disconnected context stays in m_context until the next Connect lets it go;
            // Context() gives null meanwhile, as m_ready is false.
            a->time_free(e);
            connection->m_trying = nullptr;
            // It took the connection and did not answer: given up.
            pa_context_set_state_callback(connection->m_context, nullptr, nullptr);
            pa_context_disconnect(connection->m_context);
            connection->Decided(TSoundServerAnswer::Silent);
        },
        this);
}

void TSoundConnection::OnState(pa_context* context, void* self)
{
    auto* connection = static_cast<TSoundConnection*>(self);
    if (context != connection->m_context)
        return;
    const pa_context_state_t state = pa_context_get_state(context);
    // The steps between connecting and ready decide nothing yet. READY, FAILED and TERMINATED go
    // on, so this handles both the end of a try and a later loss, when m_trying is already null.
    if (state != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
        return;
    if (connection->m_trying) {
        pa_threaded_mainloop_get_api(connection->m_loop)->time_free(connection->m_trying);
        connection->m_trying = nullptr;
    }
    // Set before Decided, whose listeners ask Context() and make their streams on it.
    connection->m_ready = state == PA_CONTEXT_READY;
    connection->Decided(connection->m_ready ? TSoundServerAnswer::Answers : TSoundServerAnswer::Absent);
}

void TSoundConnection::Decided(TSoundServerAnswer answer)
{
    // Asked of a server that went: no devices.
    if (!m_ready && m_listing)
        EndListing(answer);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_answer = answer;
        // Cleared before ListDevices, which puts off its work while a try is under way.
        m_connecting = false;
    }
    m_decided.notify_all();
    ListDevices();
    for (const auto& listener : m_listeners)
        listener();
}

void TSoundConnection::ListDevices()
{
    TSoundServerAnswer answer;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_devicesWanted || m_connecting || m_listing)
            return;
        answer = m_answer;
    }
    // Without a server the answer is an empty list that carries the reason, Absent or Silent.
    if (!m_ready) {
        auto devices = std::make_shared<TSoundDevices>();
        devices->server = answer;
        return Listed(std::move(devices));
    }
    m_listing = true;
    m_listed = TSoundDevices{TSoundServerAnswer::Answers, {}, {}, {}};
    m_listOps[0] = pa_context_get_sink_info_list(
        m_context,
        [](pa_context*, const pa_sink_info* info, int last, void* self) {
            auto* connection = static_cast<TSoundConnection*>(self);
            // The callback comes once per device with last 0, then once more with last nonzero for
            // the end or an error; that final call closes this half of the listing.
            if (last == 0 && info)
                connection->m_listed.outputs << QString::fromUtf8(info->description);
            else
                connection->ListDone(0);
        },
        this);
    m_listOps[1] = pa_context_get_source_info_list(
        m_context,
        [](pa_context*, const pa_source_info* info, int last, void* self) {
            auto* connection = static_cast<TSoundConnection*>(self);
            if (last == 0 && info) {
                // A sink's monitor records what the program plays: no recording device.
                if (info->monitor_of_sink == PA_INVALID_INDEX) {
                    connection->m_listed.inputs << QString::fromUtf8(info->description);
                    connection->m_listed.inputNames.emplace_back(info->name);
                }
            } else {
                connection->ListDone(1);
            }
        },
        this);
    // A server that stops answering while it is asked is given up.
    m_listDeadline = pa_context_rttime_new(
        m_context, pa_rtclock_now() + kAnswerMost,
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            static_cast<TSoundConnection*>(self)->EndListing(TSoundServerAnswer::Silent);
        },
        this);
}

void TSoundConnection::ListDone(int which)
{
    pa_operation_unref(m_listOps[which]);
    m_listOps[which] = nullptr;
    // Sinks are 0 and sources 1, so 1 - which is the other question. Whichever finishes first
    // returns here, and the second ends the listing.
    if (m_listOps[1 - which])
        return;
    EndListing(TSoundServerAnswer::Answers);
}

void TSoundConnection::EndListing(TSoundServerAnswer answer)
{
    for (pa_operation*& operation : m_listOps)
        if (operation) {
            // A cancelled operation calls back no more, so a late reply cannot reach ListDone
            // after its slot was cleared.
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
            operation = nullptr;
        }
    if (m_listDeadline)
        pa_threaded_mainloop_get_api(m_loop)->time_free(m_listDeadline);
    m_listDeadline = nullptr;
    m_listing = false;
    auto devices = std::make_shared<TSoundDevices>();
    // With any other answer the devices gathered so far are dropped, so a partial list is not
    // passed on.
    if (answer == TSoundServerAnswer::Answers)
        *devices = std::move(m_listed);
    devices->server = answer;
    Listed(std::move(devices));
}

void TSoundConnection::Listed(std::shared_ptr<TSoundDevices> devices)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_devices = std::move(devices);
    m_devicesWanted = false;
}

TSoundServerAnswer TSoundConnection::Await(const std::function<bool()>& stopped, pa_context** context)
{
    *context = nullptr;
    // The result is not needed: when no try is due, m_connecting is false and the wait below ends
    // at once with the last answer.
    Demand();
    TSoundServerAnswer answer;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_loop)
            return TSoundServerAnswer::Absent;
        m_decided.wait(lock, [&] { return !m_connecting || stopped(); });
        // Still connecting after the wait means that stopped() ended it.
        if (m_connecting)
            return TSoundServerAnswer::Absent;
        answer = m_answer;
    }
    if (answer != TSoundServerAnswer::Answers)
        return answer;
    // m_mutex was released above, because the connection's lock must not be taken while it is
    // held.
    const TLocked locked;
    *context = Context();
    if (!*context)
        return TSoundServerAnswer::Absent;   // lost meanwhile
    // The caller's own reference keeps the context valid even if LetGo drops the connection's.
    pa_context_ref(*context);
    return answer;
}

void TSoundConnection::Interrupt()
{
    // Between an Await's look at its stopped() and its wait, which hold the lock, this notice
    // would be lost.
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_decided.notify_all();
}

TSoundConnection::TLocked::TLocked()
{
    // Needs an existing loop, and must not be used on the loop's own thread, where PulseAudio
    // forbids taking this lock.
    pa_threaded_mainloop_lock(Get().Loop());
}

TSoundConnection::TLocked::~TLocked()
{
    pa_threaded_mainloop_unlock(Get().Loop());
}

void TSoundConnection::ForgetForTesting()
{
    if (!m_loop)
        return;
    {
        const TLocked locked;
        LetGo();
        Decided(TSoundServerAnswer::Absent);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Lifts the one-second wait, so the next Demand tries immediately.
    m_tried = false;
}

void TSoundConnection::AskDevices(std::function<void(const TSoundDevices&)> answered)
{
    m_asked.push_back(std::move(answered));
    if (m_asked.size() > 1)
        return;   // asked already
    // Demand comes before the wish for devices: with m_connecting set first, ListDevices waits for
    // the new try and does not report the previous answer.
    Demand();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_devicesWanted = true;
    }
    Nudge();
    LookForDevices();
}

void TSoundConnection::LookForDevices()
{
    QTimer::singleShot(kLookEveryMs, [this] {
        std::shared_ptr<TSoundDevices> devices;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            devices.swap(m_devices);
            // Without a loop nothing is listed: no devices.
            if (!devices && !m_loop)
                devices = std::make_shared<TSoundDevices>();
        }
        if (!devices)
            return LookForDevices();
        std::vector<std::function<void(const TSoundDevices&)>> asked;
        // Emptied before the answers are given, so a callback that asks again counts as the first
        // and starts a new round.
        asked.swap(m_asked);
        for (const auto& answer : asked)
            answer(*devices);
    });
}
