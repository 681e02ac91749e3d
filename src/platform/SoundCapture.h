#pragma once
// A recording on the program's one connection to the sound server (platform/SoundConnection.h):
// 16-bit stereo at 44100 frames a second (left first) from one of the server's sources, kept
// for the reader in a ring of one second, of which the oldest goes when it is full. The window's
// thread never waits: the stream is made, started, stopped and ended on the connection's thread,
// and a read takes what has come.

#include <cstdint>
#include <memory>
#include <string>

class TSoundCapture {
public:
    // The source by its server's name; recording starts corked. Without a connection (or a
    // source that went) it records nothing until they are back, asked for anew by its reads.
    explicit TSoundCapture(std::string source);
    ~TSoundCapture();
    TSoundCapture(const TSoundCapture&) = delete;
    TSoundCapture& operator=(const TSoundCapture&) = delete;

    void Start();
    // Stops, and what was recorded and not read goes.
    void Stop();
    // Recorded bytes that have come, at most most of them; 0 when none. Never waits and
    // allocates nothing: a step's.
    int64_t Read(char* data, int64_t most);

    struct TState;

private:
    std::shared_ptr<TState> m_state;
};
