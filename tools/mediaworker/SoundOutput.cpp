/*
 * Carries a medium's sound requests over its socket as strict question and answer: Ask sends a
 * header, with samples after it for a write, then blocks until a 64-bit answer has come back. The
 * stream's operations are thin wrappers that turn this number into a result, or a broken exchange
 * into a harmless default. Since answers carry no tag, asks on one socket must follow one another.
 */
#include "SoundOutput.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

using sound_wire::TKind;
using sound_wire::TOpened;

TSoundOutput::TSocket::~TSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TSoundOutput::TSocket::Stop()
{
    // Shutting down wakes a thread blocked in Ask, while the descriptor stays reserved until the
    // destructor closes it.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

bool TSoundOutput::TSocket::Ask(TKind kind, int64_t* answer, const int16_t* samples, uint32_t frames)
{
    {
        // Held for the check alone: kept during the blocking calls below, it would make Stop wait
        // for them. A Stop that comes just after the check still makes those calls fail.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped || m_fd < 0)
            return false;
    }
    sound_wire::TAsk ask{uint32_t(kind), frames};
    iovec parts[2] = {{&ask, sizeof ask}, {const_cast<int16_t*>(samples), size_t(frames) * sound_wire::kFrameBytes}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = samples ? 2 : 1;
    size_t left = sizeof ask + (samples ? parts[1].iov_len : 0);
    while (left > 0) {
        const ssize_t n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        left -= size_t(n);
        // What was sent of the parts is passed over.
        size_t sent = size_t(n);
        // If the header took 8 bytes and 20 were sent, the header part is dropped and the samples
        // start 12 bytes further on.
        while (sent > 0 && message.msg_iovlen > 0) {
            const size_t of = std::min(sent, message.msg_iov->iov_len);
            message.msg_iov->iov_base = static_cast<uint8_t*>(message.msg_iov->iov_base) + of;
            message.msg_iov->iov_len -= of;
            sent -= of;
            if (message.msg_iov->iov_len == 0) {
                ++message.msg_iov;
                --message.msg_iovlen;
            }
        }
    }
    auto* at = reinterpret_cast<uint8_t*>(answer);
    for (size_t got = 0; got < sizeof *answer;) {
        const ssize_t n = ::recv(m_fd, at + got, sizeof *answer - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

std::unique_ptr<TSoundOutput> TSoundOutput::Open(TSocket& socket, TOpened* why)
{
    int64_t answer = int64_t(TOpened::Refused);
    if (!socket.Ask(TKind::Open, &answer))
        answer = int64_t(TOpened::Refused);
    *why = answer == int64_t(TOpened::NoOutput) || answer == int64_t(TOpened::Unanswered) ? TOpened(answer)
                                                                                            : TOpened::Refused;
    // On success why holds Refused, so it means something only when null is returned.
    if (answer != int64_t(TOpened::Playing))
        return nullptr;
    return std::unique_ptr<TSoundOutput>(new TSoundOutput(socket));
}

TSoundOutput::TWritten TSoundOutput::Asked(TKind kind, const int16_t* samples, uint32_t frames)
{
    int64_t answer = 0;
    // The range check relies on All being the lowest result and Ended the highest.
    if (!m_socket.Ask(kind, &answer, samples, frames) || answer < int64_t(TWritten::All) ||
        answer > int64_t(TWritten::Ended))
        return TWritten::Gone;
    return TWritten(answer);
}

TSoundOutput::TWritten TSoundOutput::Write(const int16_t* samples, size_t frames)
{
    if (frames == 0 || frames > sound_wire::kMostFrames)
        return TWritten::Gone;
    return Asked(TKind::Write, samples, uint32_t(frames));
}

TSoundOutput::TWritten TSoundOutput::Answering()
{
    return Asked(TKind::Answering);
}

int64_t TSoundOutput::LatencyMs()
{
    int64_t answer = 0;
    // A failed ask counts as no delay.
    return m_socket.Ask(TKind::Latency, &answer) && answer > 0 ? answer : 0;
}

void TSoundOutput::Flush()
{
    int64_t answer = 0;
    // The answer is unused but has to be read, or the next ask would take it for its own.
    m_socket.Ask(TKind::Flush, &answer);
}

void TSoundOutput::Drain()
{
    int64_t answer = 0;
    m_socket.Ask(TKind::Drain, &answer);
}
