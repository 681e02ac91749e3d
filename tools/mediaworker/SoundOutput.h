#pragma once
// The sound of a medium played by the media process, into the system's sound server
// (PulseAudio's simple interface, as 16-bit stereo at 48 kHz): writing blocks while the
// server's buffer of 0.1 s is full, which paces the playing.

#include <cstddef>
#include <cstdint>
#include <memory>

struct pa_simple;

class TSoundOutput {
public:
    // Connected to the sound server; null when there is none, or it does not answer within 2 s.
    static std::unique_ptr<TSoundOutput> Open();
    ~TSoundOutput();
    // Writes frames of interleaved stereo samples; false when the server is gone.
    bool Write(const int16_t* samples, size_t frames);
    // What was written and is not yet heard, in ms.
    int64_t LatencyMs();
    // Drops what is not yet heard.
    void Flush();
    // Waits until everything written is heard.
    void Drain();
    // Silence written after the last sound so that the server plays all of it: it starts only
    // once its buffer holds this much.
    static constexpr int64_t kBufferMs = 100;

private:
    explicit TSoundOutput(pa_simple* stream) : m_stream(stream) {}
    pa_simple* m_stream;
};
