#pragma once
// The sound of a medium played by the media process. The process has no connection to the sound
// server: the program hands each medium a socket of its own (platform/SoundRelay.h), on which
// the medium asks for a stream and writes its sound as 16-bit stereo at 48 kHz, and the program
// plays it. Each ask waits for the program's answer; a Write is answered once the server took
// it, which paces the playing by the server's buffer of 0.1 s.

#include "platform/SoundWire.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class TSoundOutput {
public:
    // A medium's socket for its sound, which it owns. Stopped when its medium is closed: every
    // ask then gives up at once, so a close never waits for a server that is slow or hung.
    class TSocket {
    public:
        explicit TSocket(int fd) : m_fd(fd) {}
        ~TSocket();
        TSocket(const TSocket&) = delete;
        TSocket& operator=(const TSocket&) = delete;
        void Stop();
        // Asks, with the frames of a Write; the answer, or false when the socket is gone.
        bool Ask(sound_wire::TKind kind, int64_t* answer, const int16_t* samples = nullptr, uint32_t frames = 0);

    private:
        std::mutex m_mutex;
        int m_fd;
        bool m_stopped = false;
    };

    // The medium's stream, asked at each play: the one it has while that still plays, else one
    // made anew; null when there is none (why: Refused, NoOutput or Unanswered), the server does
    // not take it within 10 s, or the socket is stopped.
    static std::unique_ptr<TSoundOutput> Open(TSocket& socket, sound_wire::TOpened* why);
    using TWritten = sound_wire::TWritten;
    // Writes frames of interleaved stereo samples (at most kMostFrames), all of them or none.
    TWritten Write(const int16_t* samples, size_t frames);
    // Whether the server answers again, asked without waiting: All once it answered, NotYet
    // while it does not, Gone or Ended when the stream or the server went.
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
    explicit TSoundOutput(TSocket& socket) : m_socket(socket) {}
    TWritten Asked(sound_wire::TKind kind, const int16_t* samples = nullptr, uint32_t frames = 0);

    TSocket& m_socket;
};
