/*
 * Moves finished messages from several threads onto one socket. Send and Post append to a queue
 * under m_mutex and wake Run, which takes the front message under that lock but writes it with the
 * lock released, so a slow reader holds up no one who is merely queueing. The same mutex guards
 * the flags of every channel.
 */
#include "Sender.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>

TSender::TSender(int fd) : m_fd(fd)
{
    // Lives as long as the process, which ends by _exit.
    m_thread = std::thread([this] { Run(); });
    m_thread.detach();
}

void TSender::Send(TChannel& channel, std::vector<uint8_t> message)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Run clears m_waiting when it takes a message, before writing it, so a channel can have one
    // message being written and a second one queued.
    channel.m_room.wait(lock, [&] { return channel.m_shut || !channel.m_waiting; });
    if (channel.m_shut)
        return;
    channel.m_waiting = true;
    m_queue.push_back({&channel, std::move(message)});
    m_work.notify_one();
}

void TSender::Post(std::vector<uint8_t> message)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back({nullptr, std::move(message)});
    m_work.notify_one();
}

void TSender::Shut(TChannel& channel)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        channel.m_shut = true;
        // With its entries gone, Run no longer reaches this channel, which may then be destroyed.
        std::erase_if(m_queue, [&](const TWaiting& w) { return w.channel == &channel; });
    }
    channel.m_room.notify_one();
}

void TSender::Run()
{
    for (;;) {
        std::vector<uint8_t> message;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [this] { return !m_queue.empty(); });
            TWaiting& first = m_queue.front();
            message = std::move(first.message);
            if (first.channel) {
                first.channel->m_waiting = false;
                first.channel->m_room.notify_one();
            }
            m_queue.pop_front();
        }
        size_t done = 0;
        // One send may accept just part of a message; the rest is offered again from done.
        while (done < message.size()) {
            const ssize_t n = ::send(m_fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;   // the program is gone; the main loop ends the process when it reads that
            done += size_t(n);
        }
    }
}
