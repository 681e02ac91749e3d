#pragma once
// The sound of the media played by the media process, into the system's sound server
// (PulseAudio): one connection for the whole process, made before the process bounds what it
// may do, and on it one stream a playing medium, as 16-bit stereo at 48 kHz. A connection maps
// a pool of shared memory of tens of megabytes, so a connection a medium took the process's
// address space at about fifty media; streams on one connection cost the server's buffers only.
// Writing waits while the server's buffer of 0.1 s is full, which paces the playing.

#include <cstddef>
#include <cstdint>
#include <memory>

struct pa_stream;

class TSoundOutput {
public:
    // Connects the process to the sound server, waiting at most 2 s. Without a server, or with
    // one that does not answer, every medium of the process plays without sound. Called once,
    // before any medium plays.
    static void Connect();
    // Whether the process has that connection.
    static bool Connected();
    // A stream on that connection; null when there is none, or the server does not take the
    // stream within 10 s.
    static std::unique_ptr<TSoundOutput> Open();
    ~TSoundOutput();
    enum class TWritten { All, NotYet, Gone };
    // Writes frames of interleaved stereo samples, all of them or none. NotYet: the server
    // answers but has read nothing of this stream for a while; it mixes only so many streams
    // that hold sound at once (32 in PulseAudio), and this one waits its turn. Gone: the server
    // or the stream went, or the server does not answer within 2 s.
    TWritten Write(const int16_t* samples, size_t frames);
    // What was written and is not yet heard, in ms.
    int64_t LatencyMs();
    // Drops what is not yet heard.
    void Flush();
    // Waits until everything written is heard (at most 2 s).
    void Drain();
    // Silence written after the last sound so that the server plays all of it: it starts only
    // once its buffer holds this much.
    static constexpr int64_t kBufferMs = 100;

    class TWaker;

private:
    TSoundOutput();
    bool Good() const;
    bool Answers();

    pa_stream* m_stream = nullptr;
    std::unique_ptr<TWaker> m_waker;
};
