#include "SoundOutput.h"

#include "MediaDecoder.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

void TSoundOutput::TWaker::Wake()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_changes;
    }
    m_changed.notify_all();
}

void TSoundOutput::TWaker::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

namespace {

// How long the server may take to answer: one that hangs, or of which only the socket is left,
// leaves the media to play without sound.
constexpr std::chrono::milliseconds kAnswerMost(2000);
// How long a new stream may take: a server that answers sets up many at once one after another
// (a hundred players started together took more than 2 s on a busy machine, and those after
// played without sound). A medium's own thread waits for it, not the process's.
constexpr std::chrono::milliseconds kStreamMost(10000);
// How long a medium waits for the server to read its stream before it looks again at what the
// program asked: a stream that waits its turn keeps the medium where it is.
constexpr std::chrono::milliseconds kTurnMost(250);

// The process's connection, made once before any medium plays; null without one.
pa_threaded_mainloop* g_loop = nullptr;
pa_context* g_context = nullptr;

// The connection locked for a scope: its thread calls no callback meanwhile.
class TLocked {
public:
    TLocked() { pa_threaded_mainloop_lock(g_loop); }
    ~TLocked() { pa_threaded_mainloop_unlock(g_loop); }
    TLocked(const TLocked&) = delete;
    TLocked& operator=(const TLocked&) = delete;
};

} // namespace

template <class TDone>
bool TSoundOutput::TWaker::Until(TDone done, std::chrono::milliseconds most)
{
    const auto deadline = std::chrono::steady_clock::now() + most;
    for (;;) {
        uint64_t seen;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped)
                return false;
            seen = m_changes;
        }
        {
            const TLocked locked;
            if (done())
                return true;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_until(lock, deadline, [&] { return m_stopped || m_changes != seen; })) {
            lock.unlock();
            const TLocked locked;
            return done();
        }
    }
}

void TSoundOutput::Connect()
{
    static TWaker waker;
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop)
        return;
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Tavrinol");
    if (context)
        pa_context_set_state_callback(context, &TWaker::OnContext, &waker);
    // The media process starts no sound server of its own.
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (context)
            pa_context_unref(context);
        pa_threaded_mainloop_free(loop);
        return;
    }
    g_loop = loop;
    if (pa_threaded_mainloop_start(loop) >= 0 &&
        waker.Until([context] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) ||
                                       pa_context_get_state(context) == PA_CONTEXT_READY; },
                    kAnswerMost)) {
        const TLocked locked;
        if (pa_context_get_state(context) == PA_CONTEXT_READY) {
            g_context = context;
            return;
        }
    }
    pa_threaded_mainloop_stop(loop);
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_threaded_mainloop_free(loop);
    g_loop = nullptr;
}

bool TSoundOutput::Connected()
{
    return g_context != nullptr;
}

std::unique_ptr<TSoundOutput> TSoundOutput::Open(TWaker& waker)
{
    if (!g_context)
        return nullptr;
    std::unique_ptr<TSoundOutput> output(new TSoundOutput(waker));
    {
        const TLocked locked;
        if (pa_context_get_state(g_context) != PA_CONTEXT_READY)
            return nullptr;
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = kSoundRate;
        spec.channels = kSoundChannels;
        pa_buffer_attr buffer{};
        buffer.maxlength = uint32_t(-1);
        buffer.tlength = uint32_t(kSoundRate * kSoundChannels * 2 * kBufferMs / 1000);
        buffer.prebuf = uint32_t(-1);
        buffer.minreq = uint32_t(-1);
        buffer.fragsize = uint32_t(-1);
        output->m_stream = pa_stream_new(g_context, "medium", &spec, nullptr);
        if (!output->m_stream)
            return nullptr;
        pa_stream_set_state_callback(output->m_stream, &TWaker::OnStream, &output->m_waker);
        pa_stream_set_write_callback(output->m_stream, &TWaker::OnWritable, &output->m_waker);
        const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                             PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(output->m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0)
            return nullptr;
    }
    pa_stream* stream = output->m_stream;
    if (!output->m_waker.Until([stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; }, kStreamMost))
        return nullptr;
    const TLocked locked;
    return output->Good() ? std::move(output) : nullptr;
}

TSoundOutput::~TSoundOutput()
{
    if (!m_stream)
        return;
    const TLocked locked;
    if (m_asking) {
        pa_operation_cancel(m_asking);
        pa_operation_unref(m_asking);
    }
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY || pa_stream_get_state(m_stream) == PA_STREAM_CREATING)
        pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
}

// Asked with the connection locked.
bool TSoundOutput::Good() const
{
    return pa_context_get_state(g_context) == PA_CONTEXT_READY && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

TSoundOutput::TWritten TSoundOutput::Write(const int16_t* samples, size_t frames)
{
    const auto room = [this] {
        const size_t size = pa_stream_writable_size(m_stream);
        return size == size_t(-1) ? size_t(0) : size;
    };
    if (!m_waker.Until([&] { return !Good() || room() > 0; }, kTurnMost)) {
        if (Answers())
            return TWritten::NotYet;
        const TLocked locked;
        return Good() ? TWritten::Unanswered : TWritten::Gone;
    }
    const TLocked locked;
    if (!Good())
        return TWritten::Gone;
    // All at once, though the server may have asked for less: it holds more than it asks for,
    // and a medium that waits its turn keeps its sound whole.
    if (pa_stream_write(m_stream, samples, frames * kSoundChannels * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return TWritten::Gone;
    return TWritten::All;
}

int64_t TSoundOutput::LatencyMs()
{
    const TLocked locked;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &latency, &negative) < 0 || negative)
        return 0;
    return int64_t(latency / 1000);
}

namespace {

// Runs an operation of a stream to its end, or for at most the server's answer's time.
// Whether it ended.
template <class TStart>
bool Await(TSoundOutput::TWaker& waker, TStart start)
{
    pa_operation* operation;
    {
        const TLocked locked;
        operation = start(&TSoundOutput::TWaker::OnDone, &waker);
    }
    if (!operation)
        return false;
    waker.Until([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }, kAnswerMost);
    const TLocked locked;
    const bool ended = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    // Its callback is not called once it is cancelled: the waker may go.
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return ended;
}

} // namespace

// Asks the server where the stream stands: whether it answers at all.
bool TSoundOutput::Answers()
{
    return Await(m_waker, [this](pa_stream_success_cb_t done, void* waker) {
        return Good() ? pa_stream_update_timing_info(m_stream, done, waker) : nullptr;
    });
}

TSoundOutput::TWritten TSoundOutput::Answering()
{
    const TLocked locked;
    if (!Good())
        return TWritten::Gone;
    if (!m_asking)
        m_asking = pa_stream_update_timing_info(m_stream, &TWaker::OnDone, &m_waker);
    if (!m_asking)
        return TWritten::Gone;
    const pa_operation_state_t state = pa_operation_get_state(m_asking);
    if (state == PA_OPERATION_RUNNING)
        return TWritten::NotYet;
    pa_operation_unref(m_asking);
    m_asking = nullptr;
    return state == PA_OPERATION_DONE ? TWritten::All : TWritten::NotYet;
}

void TSoundOutput::Flush()
{
    Await(m_waker, [this](pa_stream_success_cb_t done, void* waker) {
        return Good() ? pa_stream_flush(m_stream, done, waker) : nullptr;
    });
}

void TSoundOutput::Drain()
{
    Await(m_waker, [this](pa_stream_success_cb_t done, void* waker) {
        return Good() ? pa_stream_drain(m_stream, done, waker) : nullptr;
    });
}
