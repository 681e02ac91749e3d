#include "SoundOutput.h"

#include "MediaDecoder.h"

#include <pulse/simple.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// How long a sound server may take to take a stream: one that does not answer (it hangs, or
// only its socket is left) leaves the medium to play without sound.
constexpr auto kConnectMost = std::chrono::seconds(2);

pa_simple* Connect()
{
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = kSoundRate;
    spec.channels = kSoundChannels;
    pa_buffer_attr buffer{};
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(kSoundRate * kSoundChannels * 2 * TSoundOutput::kBufferMs / 1000);
    buffer.prebuf = uint32_t(-1);
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    int error = 0;
    return pa_simple_new(nullptr, "Tavrinol", PA_STREAM_PLAYBACK, nullptr, "medium", &spec, nullptr, &buffer, &error);
}

// A connection made in a thread of its own, which the medium waits for only so long.
struct TConnecting {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, abandoned = false;
    pa_simple* stream = nullptr;
};

} // namespace

std::unique_ptr<TSoundOutput> TSoundOutput::Open()
{
    auto connecting = std::make_shared<TConnecting>();
    std::thread([connecting] {
        pa_simple* stream = Connect();
        const std::lock_guard<std::mutex> lock(connecting->mutex);
        if (connecting->abandoned && stream)
            pa_simple_free(stream);
        else
            connecting->stream = stream;
        connecting->finished = true;
        connecting->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(connecting->mutex);
    if (!connecting->done.wait_for(lock, kConnectMost, [&] { return connecting->finished; })) {
        connecting->abandoned = true;
        return nullptr;
    }
    return connecting->stream ? std::unique_ptr<TSoundOutput>(new TSoundOutput(connecting->stream)) : nullptr;
}

TSoundOutput::~TSoundOutput()
{
    pa_simple_free(m_stream);
}

bool TSoundOutput::Write(const int16_t* samples, size_t frames)
{
    int error = 0;
    return pa_simple_write(m_stream, samples, frames * kSoundChannels * sizeof(int16_t), &error) == 0;
}

int64_t TSoundOutput::LatencyMs()
{
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
    return latency == pa_usec_t(-1) ? 0 : int64_t(latency / 1000);
}

void TSoundOutput::Flush()
{
    int error = 0;
    pa_simple_flush(m_stream, &error);
}

void TSoundOutput::Drain()
{
    int error = 0;
    pa_simple_drain(m_stream, &error);
}
