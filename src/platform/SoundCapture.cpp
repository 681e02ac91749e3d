#include "platform/SoundCapture.h"

#include "platform/SoundConnection.h"

#include <pulse/context.h>
#include <pulse/stream.h>

#include <algorithm>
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

} // namespace

struct TSoundCapture::TState {
    // The reader's and the connection's thread's.
    std::mutex mutex;
    std::vector<char> ring = std::vector<char>(kKeptBytes);
    size_t first = 0, held = 0;
    // The connection's thread alone.
    pa_stream* stream = nullptr;
    bool running = false;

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
};

TSoundCapture::TSoundCapture(std::string source) : m_state(std::make_shared<TState>())
{
    TSoundConnection::Get().Run([state = m_state, source = std::move(source)] {
        pa_context* context = TSoundConnection::Get().Context();
        if (!context)
            return;
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = kRate;
        spec.channels = kChannels;
        state->stream = pa_stream_new(context, "audio input", &spec, nullptr);
        if (!state->stream)
            return;
        TState* const held = state.get();
        pa_stream_set_state_callback(
            state->stream, [](pa_stream*, void* s) { static_cast<TState*>(s)->Cork(); }, held);
        pa_stream_set_read_callback(
            state->stream,
            [](pa_stream* stream, size_t, void* s) {
                const void* data = nullptr;
                size_t size = 0;
                while (pa_stream_peek(stream, &data, &size) == 0 && size > 0) {
                    // A hole (data null) is what the server lost: nothing to keep.
                    if (data)
                        static_cast<TState*>(s)->Keep(static_cast<const char*>(data), size);
                    pa_stream_drop(stream);
                }
            },
            held);
        pa_buffer_attr buffer{};
        buffer.maxlength = uint32_t(-1);
        buffer.fragsize = uint32_t(pa_usec_to_bytes(kFragmentUs, &spec));
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
        if (pa_stream_connect_record(state->stream, source.c_str(), &buffer, flags) < 0)
            EndSoundStream(state->stream);
    });
}

TSoundCapture::~TSoundCapture()
{
    TSoundConnection::Get().Run([state = m_state] { EndSoundStream(state->stream); });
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
