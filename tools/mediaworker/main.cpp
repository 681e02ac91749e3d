// The media process of Tavrinol: reads, decodes and plays the media of one program's media
// players, which talks to it over the socket it is started with (descriptor 3); a fault that
// ends it is reported on descriptor 4, naming the medium it worked on; the program's pings come
// on a socket of their own (descriptor 5), answered there by the main loop: no medium's message
// waiting to be sent stands before the answer. It has no connection to the sound server: each
// medium's sound goes to the program on a socket handed with the medium. Its standard output and
// errors lead nowhere (the program starts it so): what it has to say goes on its sockets, the
// layers that bound it first.
// It is started only by the program (platform/MediaProcess.cpp), which bounds its time and
// memory and starts it anew when it ends; a fault here ends no program, and what it may do is
// bounded before it reads a medium (platform/MediaSandbox.h).

#include "MediaSession.h"

#include "platform/MediaSandbox.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using media_wire::TToProgram;
using media_wire::TToWorker;

namespace {

constexpr int kSocket = 3;
constexpr int kFaults = 4;
constexpr int kPings = 5;
// The most media one process plays at once.
constexpr size_t kMostMedia = 256;
// The address space the process may take (not where the address sanitizer reserves its own).
constexpr rlim_t kMostAddressSpace = rlim_t(3) << 30;
// What that space holds besides memory in use: each thread's stack (three or four a medium
// playing: its own, FFmpeg's two for a video, the sound server's) and the C library's heaps
// for threads (64 MB each, up to eight a processor). At 8 MB a stack and a heap a thread,
// 16 media of a few kilobytes took the 3 GB, and FFmpeg's allocations failed.
constexpr size_t kThreadStack = size_t(2) << 20;
constexpr int kHeaps = 2;

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_before[std::size(kFaultSignals)];

// Names the medium the faulting thread worked on, then lets the fault take its course.
void ReportFault(int signal)
{
    const uint32_t record[2] = {CurrentMedium(), uint32_t(signal)};
    [[maybe_unused]] const ssize_t written = ::write(kFaults, record, sizeof record);
    for (size_t i = 0; i < std::size(kFaultSignals); ++i)
        if (kFaultSignals[i] == signal)
            ::sigaction(signal, &g_before[i], nullptr);
}

void Bound()
{
    if (!media_wire::kAddressSanitized) {
        const rlimit space{kMostAddressSpace, kMostAddressSpace};
        ::setrlimit(RLIMIT_AS, &space);
        ::mallopt(M_ARENA_MAX, kHeaps);
        pthread_attr_t threads;
        if (::pthread_attr_init(&threads) == 0) {
            ::pthread_attr_setstacksize(&threads, kThreadStack);
            ::pthread_setattr_default_np(&threads);
            ::pthread_attr_destroy(&threads);
        }
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
        struct sigaction report {};
        report.sa_handler = &ReportFault;
        report.sa_flags = SA_NODEFER;
        sigemptyset(&report.sa_mask);
        ::sigaction(kFaultSignals[i], &report, &g_before[i]);
    }
    ::signal(SIGPIPE, SIG_IGN);
}

class TWorker {
public:
    TWorker() : m_sender(kSocket) {}
    // The program first learns which layers bound the process.
    int Run(const media_sandbox::TLayers& layers);

private:
    void Take(const media_wire::THead& head, const uint8_t* content);
    void AnswerPing();

    TSender m_sender;
    std::map<uint32_t, std::unique_ptr<TMediaSession>> m_media;
    std::deque<int> m_files;   // descriptors received, in their order
};

int TWorker::Run(const media_sandbox::TLayers& layers)
{
    media_wire::TWriter told(uint8_t(TToProgram::Layers), 0);
    m_sender.Post(std::move(told.U8(layers.filter).U8(layers.notDumpable).U8(uint8_t(layers.landlock)).Done()));
    std::vector<uint8_t> buffer;
    for (;;) {
        pollfd ready[2] = {{kSocket, POLLIN, 0}, {kPings, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0)
            continue;
        if (ready[1].revents != 0)
            AnswerPing();
        if (ready[0].revents == 0)
            continue;
        uint8_t chunk[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
        iovec io{chunk, sizeof chunk};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(kSocket, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            ::_exit(0);   // the program is gone: nothing is kept
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                for (size_t i = 0; i < count; ++i) {
                    int fd;
                    std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                    m_files.push_back(fd);
                }
            }
        buffer.insert(buffer.end(), chunk, chunk + got);
        size_t at = 0;
        while (buffer.size() - at >= media_wire::kHeaderSize) {
            media_wire::THead head;
            if (!media_wire::ReadHead(buffer.data() + at, media_wire::kMostToWorker, &head))
                ::_exit(3);
            if (buffer.size() - at < 4 + size_t(head.length))
                break;
            Take(head, buffer.data() + at + media_wire::kHeaderSize);
            at += 4 + head.length;
        }
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(at));
    }
}

// One ping (a packet of a head alone) answered by its number; without waiting, as only one is
// asked at a time.
void TWorker::AnswerPing()
{
    uint8_t ping[media_wire::kHeaderSize + 1];
    const ssize_t got = ::recv(kPings, ping, sizeof ping, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
        ::_exit(0);   // the program is gone
    media_wire::THead head;
    if (got != ssize_t(media_wire::kHeaderSize) || !media_wire::ReadHead(ping, media_wire::kHeaderSize - 4, &head) ||
        TToWorker(head.kind) != TToWorker::Ping)
        return;
    media_wire::TWriter pong(uint8_t(TToProgram::Pong), head.medium);
    const std::vector<uint8_t>& answer = pong.Done();
    [[maybe_unused]] const ssize_t sent = ::send(kPings, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void TWorker::Take(const media_wire::THead& head, const uint8_t* content)
{
    media_wire::TReader r(content, head.length + 4 - media_wire::kHeaderSize);
    const auto kind = TToWorker(head.kind);
    if (kind == TToWorker::Open) {
        // Its file, then the socket for its sound.
        TMediumBytes bytes;
        int sound = -1;
        for (int* fd : {&bytes.fd, &sound})
            if (!m_files.empty()) {
                *fd = m_files.front();
                m_files.pop_front();
            }
        bytes.size = r.I64();
        const std::string reader = r.Text();
        const std::string ending = r.Text();
        const int width = r.U16(), height = r.U16();
        const uint32_t judged = r.U32();
        if (const uint8_t* data = r.Bytes(judged))
            bytes.judged.assign(data, data + judged);
        m_media.erase(head.medium);
        if (!r.Whole() || bytes.fd < 0 || sound < 0 || m_media.size() >= kMostMedia) {
            for (const int fd : {bytes.fd, sound})
                if (fd >= 0)
                    ::close(fd);
            media_wire::TWriter failed(uint8_t(TToProgram::Failed), head.medium);
            m_sender.Post(std::move(failed.U8(uint8_t(media_wire::TFault::Unreadable)).U32(0).U32(0).Done()));
            return;
        }
        m_media[head.medium] =
            std::make_unique<TMediaSession>(head.medium, m_sender, std::move(bytes), sound, reader, ending, width, height);
        return;
    }
    const auto medium = m_media.find(head.medium);
    if (medium == m_media.end())
        return;
    switch (kind) {
    case TToWorker::Close:
        m_media.erase(medium);
        break;
    case TToWorker::Seek:
        medium->second->Command(kind, r.I64());
        break;
    case TToWorker::Resize: {
        const int width = r.U16();
        medium->second->Command(kind, 0, width, r.U16());
        break;
    }
    case TToWorker::Play:
    case TToWorker::Pause:
        medium->second->Command(kind);
        break;
    default:
        break;
    }
}

bool IsSocket(int fd)
{
    struct stat s {};
    return ::fstat(fd, &s) == 0 && S_ISSOCK(s.st_mode);
}

} // namespace

int main()
{
    if (!IsSocket(kSocket) || !IsSocket(kPings)) {
        std::fputs("tvmedia plays the media of Tavrinol's media players; Tavrinol starts it.\n", stderr);
        return 2;
    }
    Bound();
    // Before any medium is read: what FFmpeg is made to do with one stays in this process.
    const media_sandbox::TLayers layers = media_sandbox::Enter();
    av_log_set_level(AV_LOG_QUIET);
    TWorker worker;
    return worker.Run(layers);
}
