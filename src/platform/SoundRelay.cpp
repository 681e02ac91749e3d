#include "platform/SoundRelay.h"

#include "platform/SoundConnection.h"
#include "platform/SoundWire.h"

#include <pulse/context.h>
#include <pulse/stream.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long the server may take to answer: one that hangs leaves the media to play without sound.
constexpr std::chrono::milliseconds kRelayAnswerMost(2000);
// How long a new stream may take: a server that answers sets up many at once one after another
// (a hundred players started together took more than 2 s on a busy machine, and those after
// played without sound).
constexpr std::chrono::milliseconds kRelayStreamMost(10000);
// How long a Write waits for the server to read its stream before the server is asked whether
// it answers at all: a stream that waits its turn keeps the medium where it is.
constexpr std::chrono::milliseconds kRelayTurnMost(250);
// Silence the server's buffer holds before it plays.
constexpr int64_t kRelayBufferMs = 100;

// Tells a waiting thread that something of its stream (or of the connection) changed. Each
// medium has its own: a hundred media waiting on one condition would all be woken by every
// stream's request for sound. Stopped at the end: every wait on the server then gives up at once.
class TRelayWaker {
public:
    void Wake()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_changes;
        }
        m_changed.notify_all();
    }
    void Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }
    // Waits until done(), asked with the connection locked, holds, or `most` passed, or the
    // waker is stopped; whether it holds (never once stopped).
    template <class TDone>
    bool Until(TDone done, std::chrono::milliseconds most);

    // Whether it was stopped.
    bool Stopped()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopped;
    }

    static void OnStream(pa_stream*, void* waker) { static_cast<TRelayWaker*>(waker)->Wake(); }
    static void OnWritable(pa_stream*, size_t, void* waker) { static_cast<TRelayWaker*>(waker)->Wake(); }
    static void OnDone(pa_stream*, int, void* waker) { static_cast<TRelayWaker*>(waker)->Wake(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_changes = 0;
    bool m_stopped = false;
};

template <class TDone>
bool TRelayWaker::Until(TDone done, std::chrono::milliseconds most)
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
            const TSoundConnection::TLocked locked;
            if (done())
                return true;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_until(lock, deadline, [&] { return m_stopped || m_changes != seen; })) {
            lock.unlock();
            const TSoundConnection::TLocked locked;
            return done();
        }
    }
}

// Receives all of size bytes; false when the socket ended first, or when what came carried
// descriptors (no medium hands any over: they are dropped unread, and the stream ends).
bool Receive(int fd, void* bytes, size_t size)
{
    auto* at = static_cast<uint8_t*>(bytes);
    while (size > 0) {
        iovec io{at, size};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        const ssize_t n = ::recvmsg(fd, &message, MSG_WAITALL | MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || (message.msg_flags & MSG_CTRUNC))
            return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

// Sends an answer without waiting: the process asks one thing at a time and reads each answer,
// so there is always room for it; one that does not read its answers ends its stream, and the
// relay never stands still with the process's sends queued.
bool Answer(int fd, int64_t answer)
{
    ssize_t n;
    do
        n = ::send(fd, &answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof answer);
}

} // namespace

namespace {

// One medium's stream on the connection.
class TRelayedStream {
public:
    // context: a reference the stream lets go.
    TRelayedStream(pa_context* context, TRelayWaker& waker) : m_context(context), m_waker(waker) {}
    ~TRelayedStream();
    TRelayedStream(const TRelayedStream&) = delete;
    TRelayedStream& operator=(const TRelayedStream&) = delete;
    // Whether the server took the stream within 10 s.
    bool Open();
    // Whether it still plays on a connection that answers.
    bool Stands();
    sound_wire::TWritten Write(const int16_t* samples, size_t frames);
    sound_wire::TWritten Answering();
    int64_t LatencyMs();
    void Flush();
    void Drain();

private:
    bool Good() const;   // asked with the connection locked
    // Why it no longer plays: the stream went, or its server (asked with the connection locked).
    sound_wire::TWritten Lost() const;
    bool Answers();
    // Runs an operation of the stream to its end, or for at most the server's answer's time.
    template <class TStart>
    bool Await(TStart start);

    pa_context* m_context;
    TRelayWaker& m_waker;
    pa_stream* m_stream = nullptr;
    pa_operation* m_asking = nullptr;   // Answering's question, while not answered
    bool m_answered = false;            // and whether the server answered it
};

bool TRelayedStream::Open()
{
    {
        const TSoundConnection::TLocked locked;
        if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return false;
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = sound_wire::kRate;
        spec.channels = sound_wire::kChannels;
        pa_buffer_attr buffer{};
        buffer.maxlength = uint32_t(-1);
        buffer.tlength = uint32_t(sound_wire::kRate * sound_wire::kFrameBytes * kRelayBufferMs / 1000);
        buffer.prebuf = uint32_t(-1);
        buffer.minreq = uint32_t(-1);
        buffer.fragsize = uint32_t(-1);
        m_stream = pa_stream_new(m_context, "medium", &spec, nullptr);
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(m_stream, &TRelayWaker::OnStream, &m_waker);
        pa_stream_set_write_callback(m_stream, &TRelayWaker::OnWritable, &m_waker);
        const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                             PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0)
            return false;
    }
    pa_stream* stream = m_stream;
    if (!m_waker.Until([stream] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; },
                       kRelayStreamMost))
        return false;
    const TSoundConnection::TLocked locked;
    return Good();
}

TRelayedStream::~TRelayedStream()
{
    const TSoundConnection::TLocked locked;
    if (m_asking) {
        pa_operation_cancel(m_asking);
        pa_operation_unref(m_asking);
    }
    EndSoundStream(m_stream);
    pa_context_unref(m_context);
}

bool TRelayedStream::Good() const
{
    return pa_context_get_state(m_context) == PA_CONTEXT_READY && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

bool TRelayedStream::Stands()
{
    const TSoundConnection::TLocked locked;
    return Good();
}

sound_wire::TWritten TRelayedStream::Lost() const
{
    return pa_context_get_state(m_context) == PA_CONTEXT_READY ? sound_wire::TWritten::Gone : sound_wire::TWritten::Ended;
}

sound_wire::TWritten TRelayedStream::Write(const int16_t* samples, size_t frames)
{
    const auto room = [this] {
        const size_t size = pa_stream_writable_size(m_stream);
        return size == size_t(-1) ? size_t(0) : size;
    };
    if (!m_waker.Until([&] { return !Good() || room() > 0; }, kRelayTurnMost)) {
        if (Answers())
            return sound_wire::TWritten::NotYet;
        const TSoundConnection::TLocked locked;
        return Good() ? sound_wire::TWritten::Unanswered : Lost();
    }
    const TSoundConnection::TLocked locked;
    if (!Good())
        return Lost();
    // All at once, though the server may have asked for less: it holds more than it asks for,
    // and a medium that waits its turn keeps its sound whole.
    if (pa_stream_write(m_stream, samples, frames * sound_wire::kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return sound_wire::TWritten::Gone;
    return sound_wire::TWritten::All;
}

int64_t TRelayedStream::LatencyMs()
{
    const TSoundConnection::TLocked locked;
    pa_usec_t latency = 0;
    int negative = 0;
    if (!Good() || pa_stream_get_latency(m_stream, &latency, &negative) < 0 || negative)
        return 0;
    return int64_t(latency / 1000);
}

template <class TStart>
bool TRelayedStream::Await(TStart start)
{
    pa_operation* operation;
    {
        const TSoundConnection::TLocked locked;
        operation = Good() ? start(&TRelayWaker::OnDone, &m_waker) : nullptr;
    }
    if (!operation)
        return false;
    m_waker.Until([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
                  kRelayAnswerMost);
    const TSoundConnection::TLocked locked;
    const bool ended = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    // Its callback is not called once it is cancelled: the waker may go.
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return ended;
}

bool TRelayedStream::Answers()
{
    return Await([this](pa_stream_success_cb_t done, void* waker) {
        return pa_stream_update_timing_info(m_stream, done, waker);
    });
}

sound_wire::TWritten TRelayedStream::Answering()
{
    const TSoundConnection::TLocked locked;
    if (!Good())
        return Lost();
    if (!m_asking) {
        // The question ends unanswered where the library gives it up (after 30 s): the server
        // still stands stopped, and is asked again.
        m_answered = false;
        const auto done = [](pa_stream*, int answered, void* self) {
            static_cast<TRelayedStream*>(self)->m_answered = answered != 0;
            static_cast<TRelayedStream*>(self)->m_waker.Wake();
        };
        m_asking = pa_stream_update_timing_info(m_stream, done, this);
    }
    if (!m_asking)
        return sound_wire::TWritten::Gone;
    const pa_operation_state_t state = pa_operation_get_state(m_asking);
    if (state == PA_OPERATION_RUNNING)
        return sound_wire::TWritten::NotYet;
    pa_operation_unref(m_asking);
    m_asking = nullptr;
    return state == PA_OPERATION_DONE && m_answered ? sound_wire::TWritten::All : sound_wire::TWritten::NotYet;
}

void TRelayedStream::Flush()
{
    Await([this](pa_stream_success_cb_t done, void* waker) { return pa_stream_flush(m_stream, done, waker); });
}

void TRelayedStream::Drain()
{
    Await([this](pa_stream_success_cb_t done, void* waker) { return pa_stream_drain(m_stream, done, waker); });
}

} // namespace

struct TSoundRelay::TStream {
    uint32_t medium = 0;
    std::mutex lock;   // socket, which the stream's thread closes as it ends
    int socket = -1;   // the program's end; -1 once closed
    TRelayWaker waker;
    std::atomic<bool> done{false};
    std::thread thread;

    // Ends the stream whatever the process does: its waits give up, its socket ends.
    void End()
    {
        waker.Stop();
        TSoundConnection::Get().Interrupt();
        const std::lock_guard<std::mutex> held(lock);
        if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
    }
};

namespace {

// Answers one medium's asks until the process closes its end, asks what no medium may, or the
// relay ends.
void Serve(int socket, TRelayWaker& waker)
{
    TSoundConnection& connection = TSoundConnection::Get();
    std::vector<int16_t> samples(size_t(sound_wire::kMostFrames) * sound_wire::kChannels);
    std::unique_ptr<TRelayedStream> stream;
    for (;;) {
        sound_wire::TAsk ask{};
        if (!Receive(socket, &ask, sizeof ask))
            return;
        int64_t answer = 0;
        const auto kind = sound_wire::TKind(ask.kind);
        if (kind == sound_wire::TKind::Open) {
            // Asked at each play: a stream that still plays is kept; one whose server went (ended
            // or started again) is made anew on the connection, made anew where it was lost.
            if (stream && stream->Stands()) {
                if (!Answer(socket, int64_t(sound_wire::TOpened::Playing)))
                    return;
                continue;
            }
            stream.reset();
            pa_context* context = nullptr;
            const TSoundServerAnswer server = connection.Await([&waker] { return waker.Stopped(); }, &context);
            if (server == TSoundServerAnswer::Answers) {
                stream = std::make_unique<TRelayedStream>(context, waker);
                if (!stream->Open())
                    stream.reset();
                answer = int64_t(stream ? sound_wire::TOpened::Playing : sound_wire::TOpened::Refused);
            } else {
                answer = int64_t(server == TSoundServerAnswer::Silent ? sound_wire::TOpened::Unanswered
                                                                      : sound_wire::TOpened::NoOutput);
            }
        } else if (!stream) {
            return;   // no stream, or a kind no medium asks
        } else if (kind == sound_wire::TKind::Write) {
            if (ask.frames == 0 || ask.frames > sound_wire::kMostFrames ||
                !Receive(socket, samples.data(), ask.frames * sound_wire::kFrameBytes))
                return;
            answer = int64_t(stream->Write(samples.data(), ask.frames));
        } else if (kind == sound_wire::TKind::Answering) {
            answer = int64_t(stream->Answering());
        } else if (kind == sound_wire::TKind::Latency) {
            answer = stream->LatencyMs();
        } else if (kind == sound_wire::TKind::Flush) {
            stream->Flush();
        } else if (kind == sound_wire::TKind::Drain) {
            stream->Drain();
        } else {
            return;
        }
        if (!Answer(socket, answer))
            return;
    }
}

} // namespace

TSoundRelay::TSoundRelay() = default;

TSoundRelay::~TSoundRelay()
{
    for (const auto& stream : m_streams)
        stream->End();
    for (const auto& stream : m_streams)
        stream->thread.join();
}

void TSoundRelay::LetEndedGo(uint32_t medium)
{
    for (const auto& stream : m_streams)
        if (stream->medium == medium)
            stream->End();
    // Those that ended: the join waits for nothing.
    for (auto at = m_streams.begin(); at != m_streams.end();) {
        if ((*at)->done) {
            (*at)->thread.join();
            at = m_streams.erase(at);
        } else {
            ++at;
        }
    }
}

int TSoundRelay::Add(uint32_t medium)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    LetEndedGo(medium);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return -1;
    auto stream = std::make_unique<TStream>();
    stream->medium = medium;
    stream->socket = pair[0];
    TStream* served = stream.get();
    try {
        stream->thread = std::thread([served] {
            Serve(served->socket, served->waker);
            // The process learns that the sound ended, and what it sent and was not read goes.
            {
                const std::lock_guard<std::mutex> held(served->lock);
                ::close(served->socket);
                served->socket = -1;
            }
            served->done = true;
        });
    } catch (const std::system_error&) {
        ::close(pair[0]);
        ::close(pair[1]);
        return -1;
    }
    m_streams.push_back(std::move(stream));
    return pair[1];
}

void TSoundRelay::End(uint32_t medium)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    LetEndedGo(medium);
}

size_t TSoundRelay::Streams()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    size_t running = 0;
    for (const auto& stream : m_streams)
        running += stream->done ? 0 : 1;
    return running;
}
