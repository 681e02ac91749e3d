#pragma once
// The sound of the media played by the media process, into the system's sound server
// (PulseAudio): one connection for the whole process, made before the process bounds what it
// may do, and on it one stream a playing medium, as 16-bit stereo at 48 kHz. A connection maps
// a pool of shared memory of tens of megabytes, so a connection a medium took the process's
// address space at about fifty media; streams on one connection cost the server's buffers only.
// Writing waits while the server's buffer of 0.1 s is full, which paces the playing.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

struct pa_context;
struct pa_operation;
struct pa_stream;

class TSoundOutput {
public:
    class TWaker;
    // Connects the process to the sound server, waiting at most 2 s. Without a server, or with
    // one that does not answer, every medium of the process plays without sound. Called once,
    // before any medium plays.
    static void Connect();
    // Whether the process has that connection.
    static bool Connected();
    // A stream on that connection, whose waits `waker` wakes; null when there is none, the server
    // does not take the stream within 10 s, or the waker is stopped. The waker outlives the stream.
    static std::unique_ptr<TSoundOutput> Open(TWaker& waker);
    ~TSoundOutput();
    enum class TWritten { All, NotYet, Unanswered, Gone };
    // Writes frames of interleaved stereo samples, all of them or none. NotYet: the server
    // answers but has read nothing of this stream for a while; it mixes only so many streams
    // that hold sound at once (32 in PulseAudio), and this one waits its turn. Unanswered: the
    // server does not answer within 2 s (stalled); the stream stands. Gone: the server or the
    // stream went.
    TWritten Write(const int16_t* samples, size_t frames);
    // Whether the server answers again, asked without waiting: All once it answered, NotYet
    // while it does not, Gone when the server or the stream went.
    TWritten Answering();
    // What was written and is not yet heard, in ms.
    int64_t LatencyMs();
    // Drops what is not yet heard.
    void Flush();
    // Waits until everything written is heard (at most 2 s).
    void Drain();
    // Silence written after the last sound so that the server plays all of it: it starts only
    // once its buffer holds this much.
    static constexpr int64_t kBufferMs = 100;

private:
    explicit TSoundOutput(TWaker& waker) : m_waker(waker) {}
    bool Good() const;
    bool Answers();

    pa_stream* m_stream = nullptr;
    TWaker& m_waker;
    pa_operation* m_asking = nullptr;   // Answering's question, while not answered
};

// Tells a medium's thread that something of its stream (or of the connection) changed. Each
// medium has its own: a hundred media waiting on the server's one condition would all be woken
// by every stream's request for sound. Stopped when its medium is closed: every wait on the
// server then gives up at once, so a close never waits for a server that is slow or hung.
class TSoundOutput::TWaker {
public:
    void Wake();
    void Stop();
    // Waits until done(), asked with the connection locked, holds, or `most` passed, or the
    // waker is stopped; whether it holds (never once stopped).
    template <class TDone>
    bool Until(TDone done, std::chrono::milliseconds most);

    static void OnStream(pa_stream*, void* waker) { static_cast<TWaker*>(waker)->Wake(); }
    static void OnWritable(pa_stream*, size_t, void* waker) { static_cast<TWaker*>(waker)->Wake(); }
    static void OnDone(pa_stream*, int, void* waker) { static_cast<TWaker*>(waker)->Wake(); }
    static void OnContext(pa_context*, void* waker) { static_cast<TWaker*>(waker)->Wake(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_changes = 0;
    bool m_stopped = false;
};
