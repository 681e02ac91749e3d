#pragma once
// One medium of the media process, played in a thread of its own: opened, then paused at its
// start, played, paused, sought and closed as the program says, its pictures, positions and
// end sent back. The sound is handed to the program, which plays it, as the medium plays, and the
// position is that of the sound heard; without sound (or without a server) the clock runs on
// its own. A medium that ends plays all of its sound first, to its last sample.

#include "MediaDecoder.h"
#include "Sender.h"
#include "SoundOutput.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The medium the current thread works on, for the report of a fault that ends the process.
uint32_t CurrentMedium();

class TMediaSession {
public:
    // sound: the medium's socket for its sound (owned; -1 for none).
    TMediaSession(uint32_t medium, TSender& sender, TMediumBytes bytes, int sound, std::string reader,
                  std::string ending, int boxWidth, int boxHeight);
    // Ends the thread.
    ~TMediaSession();
    void Command(media_wire::TToWorker kind, int64_t value = 0, int width = 0, int height = 0);

private:
    struct TCommand {
        media_wire::TToWorker kind;
        int64_t value;
        int width, height;
    };
    void Run(TMediumBytes bytes);

    uint32_t m_medium;
    TSender& m_sender;
    TSender::TChannel m_channel;
    TSoundOutput::TSocket m_sound;   // stopped by the close: no wait on the server holds it
    std::string m_reader, m_ending;
    int m_boxWidth, m_boxHeight;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TCommand> m_commands;
    bool m_quit = false;
    std::atomic<bool> m_closed{false};   // for FFmpeg's reading, which asks without the lock
    std::thread m_thread;
};
