#include "SoundOutput.h"

#include "MediaDecoder.h"

#include <pulse/simple.h>

std::unique_ptr<TSoundOutput> TSoundOutput::Open()
{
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
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "Tavrinol", PA_STREAM_PLAYBACK, nullptr, "medium", &spec, nullptr, &buffer, &error);
    return stream ? std::unique_ptr<TSoundOutput>(new TSoundOutput(stream)) : nullptr;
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
