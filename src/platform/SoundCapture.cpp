#include "platform/SoundCapture.h"

#include "platform/SoundConnection.h"

#include <pulse/context.h>
#include <pulse/stream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// What is kept for the reader: a second.
constexpr size_t kKeptBytes = size_t(kRate) * kChannels * sizeof(int16_t);
// How much the server hands over at a time.
constexpr pa_usec_t kFragmentUs = 20000;
// How often a recording whose stream went asks for it anew.
constexpr std::chrono::seconds kAskAgainEvery(1);

} // namespace

struct TSoundCapture::TState {
    const std::string source;
    // The reader's and the connection's thread's.
    std::mutex mutex;
    std::vector<char> ring = std::vector<char>(kKeptBytes);
    size_t first = 0, held = 0;
    // Set on the connection's thread when it has no stream: none could be made (no connection
    // then), or it went (the server ended, or the source); the reader then has the connection
    // made anew, and the stream is made on it.
    std::atomic<bool> lost{false};
    // The reader's alone.
    std::chrono::steady_clock::time_point askedAgain{};
    // The connection's thread alone.
    pa_stream* stream = nullptr;
    bool running = false;
    bool ended = false;

    explicit TState(std::string name) : source(std::move(name)) {}

    void Keep(const char* data, size_t size)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (size > kKeptBytes) {
            data += size - kKeptBytes;
            size = kKeptBytes;
        }
        // The oldest goes where the newest has no room.
        const size_t over = held + size > kKeptBytes ? held + size - kKeptBytes : 0;
        first = (first + over) % kKeptBytes;
        held -= over;
        for (size_t at = (first + held) % kKeptBytes; size > 0;) {
            const size_t part = std::min(size, kKeptBytes - at);
            std::memcpy(ring.data() + at, data, part);
            data += part;
            size -= part;
            held += part;
            at = (at + part) % kKeptBytes;
        }
    }
    void Cork()
    {
        if (stream && pa_stream_get_state(stream) == PA_STREAM_READY)
            if (pa_operation* done = pa_stream_cork(stream, running ? 0 : 1, nullptr, nullptr))
                pa_operation_unref(done);
    }
    // On the connection's thread: the stream, where there is none and the connection answers.
    void Connect();
};

namespace {

// The recordings on the connection: those whose stream went are given one anew once it answers.
// The connection's thread alone.
std::vector<std::weak_ptr<TSoundCapture::TState>>& Recordings()
{
    // Kept for the program's life, as the connection's thread is.
    static auto* const recordings = new std::vector<std::weak_ptr<TSoundCapture::TState>>;
    static bool listening = false;
    if (!listening) {
        listening = true;
        TSoundConnection::Get().Listen([] {
            std::erase_if(*recordings, [](const auto& r) { return r.expired(); });
            for (const auto& recording : *recordings)
                if (const auto state = recording.lock())
                    state->Connect();
        });
    }
    return *recordings;
}

} // namespace

void TSoundCapture::TState::Connect()
{
    if (ended || stream)
        return;
    pa_context* context = TSoundConnection::Get().Context();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kRate;
    spec.channels = kChannels;
    stream = context ? pa_stream_new(context, "audio input", &spec, nullptr) : nullptr;
    lost = !stream;
    if (!stream)
        return;
    pa_stream_set_state_callback(
        stream,
        [](pa_stream* s, void* self) {
            auto* state = static_cast<TState*>(self);
            if (PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
                return state->Cork();
            // The server or the source went: the reader asks for the stream anew.
            EndSoundStream(state->stream);
            state->lost = true;
        },
        this);
    pa_stream_set_read_callback(
        stream,
        [](pa_stream* s, size_t, void* self) {
            const void* data = nullptr;
            size_t size = 0;
            while (pa_stream_peek(s, &data, &size) == 0 && size > 0) {
                // A hole (data null) is what the server lost: nothing to keep.
                if (data)
                    static_cast<TState*>(self)->Keep(static_cast<const char*>(data), size);
                pa_stream_drop(s);
            }
        },
        this);
    pa_buffer_attr buffer{};
    buffer.maxlength = uint32_t(-1);
    buffer.fragsize = uint32_t(pa_usec_to_bytes(kFragmentUs, &spec));
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    if (pa_stream_connect_record(stream, source.c_str(), &buffer, flags) < 0) {
        EndSoundStream(stream);
        lost = true;
    }
}

TSoundCapture::TSoundCapture(std::string source) : m_state(std::make_shared<TState>(std::move(source)))
{
    TSoundConnection::Get().Run([state = m_state] {
        Recordings().push_back(state);
        state->Connect();
    });
}

TSoundCapture::~TSoundCapture()
{
    TSoundConnection::Get().Run([state = m_state] {
        state->ended = true;
        EndSoundStream(state->stream);
    });
}

void TSoundCapture::Start()
{
    TSoundConnection::Get().Run([state = m_state] {
        state->running = true;
        state->Cork();
    });
}

void TSoundCapture::Stop()
{
    TSoundConnection::Get().Run([state = m_state] {
        state->running = false;
        state->Cork();
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->first = state->held = 0;
    });
}

int64_t TSoundCapture::Read(char* data, int64_t most)
{
    TState& state = *m_state;
    if (state.lost) {
        // Without waiting or allocating: the connection is made anew if its last try is a second
        // past, and its thread called to make the stream, at most once a second.
        const auto now = std::chrono::steady_clock::now();
        if (now - state.askedAgain >= kAskAgainEvery) {
            state.askedAgain = now;
            TSoundConnection::Get().Demand();
            TSoundConnection::Get().Nudge();
        }
    }
    const std::lock_guard<std::mutex> lock(state.mutex);
    size_t size = std::min(state.held, size_t(std::max<int64_t>(most, 0)));
    const size_t read = size;
    while (size > 0) {
        const size_t part = std::min(size, kKeptBytes - state.first);
        std::memcpy(data, state.ring.data() + state.first, part);
        data += part;
        size -= part;
        state.first = (state.first + part) % kKeptBytes;
        state.held -= part;
    }
    return int64_t(read);
}
