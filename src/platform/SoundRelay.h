#pragma once
// The sound of the media process's media, played by the program: the process has no connection
// to the sound server (PulseAudio), which would take any command of its protocol from it, also
// one that loads a module of the server's or changes the user's output. Instead, each medium it
// is handed comes with a socket of its own, on which the process asks for a stream, writes the
// sound it decoded and asks the few things playing needs (sound_wire). Here a thread a medium
// reads those asks, judges each before it is used (a kind it knows, at most 0.1 s of sound at
// once; anything else ends that medium's sound only), and plays on the program's one connection
// (platform/SoundConnection.h), waited for at most 2 s, a stream on it a medium, as 16-bit stereo
// at 48 kHz. A Write is answered once the server took it, so the
// process's playing is paced by the server's buffer of 0.1 s. The window's thread never waits
// for the server: it only makes the sockets, and ends the threads, whose every wait gives up
// at once then.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

class TSoundRelay {
public:
    TSoundRelay();
    // Every medium's sound ends; the threads are joined (their waits give up at once).
    ~TSoundRelay();
    TSoundRelay(const TSoundRelay&) = delete;
    TSoundRelay& operator=(const TSoundRelay&) = delete;
    // A medium's sound: the process's end of its socket, which the caller owns and hands over;
    // -1 when none could be made (the medium then plays without sound). A sound the medium had
    // ends.
    int Add(uint32_t medium);
    // The medium's sound ends (the medium was closed), whatever the process does with its end:
    // the program keeps nothing of a medium that is gone.
    void End(uint32_t medium);
    // Streams whose thread still runs.
    size_t Streams();

    struct TStream;

private:
    // Ends the medium's sound and lets the threads of the streams that ended go (with m_mutex
    // held).
    void LetEndedGo(uint32_t medium);

    std::mutex m_mutex;
    std::list<std::unique_ptr<TStream>> m_streams;
};
