#pragma once
// The one way the media process's messages reach the program: queued, and written whole, in
// their order, by a thread of its own. Only that thread waits on the program: the main loop
// (which takes the program's commands and ends media) never does, and a medium's thread waits
// only while its own last message still waits to go, which its close ends at once.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class TSender {
public:
    // A medium's way to the program: at most one of its messages waits in the queue.
    class TChannel {
        friend class TSender;
        bool m_shut = false;
        bool m_waiting = false;
        std::condition_variable m_room;   // where its thread waits: woken alone when its message is taken
    };

    explicit TSender(int fd);
    TSender(const TSender&) = delete;
    TSender& operator=(const TSender&) = delete;

    // From a medium's thread; nothing is sent once its channel is shut.
    void Send(TChannel& channel, std::vector<uint8_t> message);
    // From the main loop: never waits.
    void Post(std::vector<uint8_t> message);
    // Before a medium ends: what of it still waits is not sent, nothing it sends later is, and its
    // thread waits here no longer. What is being written goes out whole, before whatever comes
    // next under its number.
    void Shut(TChannel& channel);

private:
    struct TWaiting {
        TChannel* channel;   // none for the main loop's
        std::vector<uint8_t> message;
    };
    void Run();

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<TWaiting> m_queue;
    std::thread m_thread;
};
