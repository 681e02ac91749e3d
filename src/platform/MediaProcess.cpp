#include "platform/MediaProcess.h"

#include "platform/Clock.h"
#include "platform/CodeGate.h"
#include "platform/FileIO.h"
#include "platform/JudgedFile.h"
#include "platform/SoundRelay.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one read of the socket takes at most, so that a process that sends without pause does
// not hold the window: bytes, and messages (each of which a medium judges).
constexpr size_t kMostReadAtOnce = size_t(8) << 20;
constexpr size_t kMostMessagesAtOnce = 1024;
// The fault records read when the process is lost: one a faulting thread, of which a process
// that ends by its faults has a few; more are not read, however many it wrote.
constexpr size_t kMostFaultRecords = 64;
// A process is started at most once in this time: a medium played at every step of a run,
// whose process ends at once each time, starts no process at every step.
constexpr int64_t kStartEveryMs = 1000;

int64_t NowMs()
{
    IClock& clock = Clock();
    return clock.PerformanceCounter() / (clock.PerformanceFrequency() / 1000);
}

TMediaProcess*& TheProcess()
{
    static TMediaProcess* process = nullptr;
    return process;
}

// The most descriptors a message hands over: a medium's file and its sound's socket.
constexpr size_t kMostDescriptors = 2;

void CloseAll(std::vector<int>& descriptors)
{
    for (const int fd : descriptors)
        if (fd >= 0)
            ::close(fd);
    descriptors.clear();
}

void NonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The resident memory of a process, in bytes; 0 when it cannot be read.
int64_t ResidentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// The program tests start in tvmedia's place; empty: tvmedia.
QString& ProgramForTesting()
{
    static QString file;
    return file;
}

} // namespace

QString MediaProgramFile()
{
    if (!ProgramForTesting().isEmpty())
        return ProgramForTesting();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tvmedia");
}

void SetMediaProgramForTesting(const QString& file)
{
    ProgramForTesting() = file;
}

TMediaProcessBounds& MediaProcessBounds()
{
    static TMediaProcessBounds bounds;
    return bounds;
}

TMediaProcess& TMediaProcess::Instance()
{
    // Made once and kept: it ends with the program (End), not with the static objects.
    if (!TheProcess())
        TheProcess() = new TMediaProcess;
    return *TheProcess();
}

void TMediaProcess::EndRunning()
{
    if (TheProcess())
        TheProcess()->End();
}

TMediaProcess::TMediaProcess() = default;

TMediaProcess::~TMediaProcess()
{
    End();
}

qint64 TMediaProcess::Pid() const
{
    return m_child ? m_child->Pid() : 0;
}

uint32_t TMediaProcess::Add(TMediaProcessClient* client)
{
    const uint32_t medium = m_next++;
    m_clients[medium] = client;
    return medium;
}

void TMediaProcess::Remove(uint32_t medium)
{
    if (m_clients.erase(medium) == 0)
        return;
    m_deadlines.erase(medium);
    m_lastOut.erase(medium);
    if (m_sound)
        m_sound->End(medium);
    if (m_child)
        QueueMessage(0, media_wire::TWriter(uint8_t(media_wire::TToWorker::Close), medium).Done());
}

bool TMediaProcess::Send(uint32_t medium, const std::vector<uint8_t>& message)
{
    if (!m_child && !Start())
        return false;
    QueueMessage(medium, message);
    return true;
}

bool TMediaProcess::Open(uint32_t medium, const std::vector<uint8_t>& message, int file)
{
    if (!m_child && !Start())
        return false;
    const int sound = m_sound->Add(medium);
    if (sound < 0) {
        m_startError = SystemErrorText(errno);
        return false;
    }
    // A copy the program could not make (out of descriptors) is not queued: its message would
    // never go, and every later one would wait behind it.
    const int copy = ::fcntl(file, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) {
        m_startError = SystemErrorText(errno);
        ::close(sound);
        m_sound->End(medium);
        return false;
    }
    QueueMessage(medium, message, {copy, sound});
    return true;
}

bool TMediaProcess::SendLatest(uint32_t medium, const std::vector<uint8_t>& message)
{
    if (!m_child)
        return false;
    // Where a message says its kind: after its length.
    constexpr size_t kKindAt = 4;
    const auto last = m_lastOut.find(medium);
    if (last != m_lastOut.end() && last->second >= m_outFirst) {
        TOutgoing& waiting = m_out[size_t(last->second - m_outFirst)];
        if (waiting.sent == 0 && waiting.bytes.size() == message.size() && waiting.bytes[kKindAt] == message[kKindAt]) {
            std::copy(message.begin(), message.end(), waiting.bytes.begin());
            return false;
        }
    }
    QueueMessage(medium, message);
    return true;
}

void TMediaProcess::Expect(uint32_t medium, int ms)
{
    if (ms <= 0 || !m_clients.count(medium)) {
        m_deadlines.erase(medium);
        return;
    }
    const int64_t deadline = NowMs() + ms;
    const auto [at, fresh] = m_deadlines.try_emplace(medium, deadline);
    if (!fresh)
        at->second = std::min(at->second, deadline);
}

int64_t TMediaProcess::StartWaitMs() const
{
    if (m_child || m_startedAt < 0)
        return 0;
    return std::max<int64_t>(0, m_startedAt + kStartEveryMs - NowMs());
}

bool TMediaProcess::Start()
{
    const TJudgedFile program = TJudgedFile::Open(MediaProgramFile(), TJudgeRule::Installed);
    int pair[2] = {-1, -1}, faults[2] = {-1, -1}, pings[2] = {-1, -1};
    const auto closeAll = [&](int side) {
        for (const int* fds : {pair, faults, pings})
            if (fds[side] >= 0)
                ::close(fds[side]);
    };
    // The pings on a socket of their own, a packet each: their answers wait behind no medium's
    // messages.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0 || ::pipe2(faults, O_CLOEXEC) != 0 ||
        ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pings) != 0) {
        m_startError = SystemErrorText(errno);
        closeAll(0);
        closeAll(1);
        return false;
    }
    QString error;
    m_child = StartChildProgram(program, {}, &error, {pair[1], faults[1], pings[1]});
    closeAll(1);
    if (!m_child) {
        closeAll(0);
        m_startError = error;
        return false;
    }
    m_startError.clear();
    m_startedAt = NowMs();
    m_sound = std::make_unique<TSoundRelay>();
    m_socket = pair[0];
    m_faults = faults[0];
    m_pings = pings[0];
    NonBlocking(m_socket);
    NonBlocking(m_faults);
    NonBlocking(m_pings);
    m_readable = new QSocketNotifier(qintptr(m_socket), QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, [this] { Read(); });
    m_writable = new QSocketNotifier(qintptr(m_socket), QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, [this] { Write(); });
    m_watch = new QTimer(this);
    connect(m_watch, &QTimer::timeout, this, [this] { Watch(); });
    m_watch->start(MediaProcessBounds().watchEveryMs);
    m_pingSent = m_pongAt = NowMs();
    return true;
}

void TMediaProcess::QueueMessage(uint32_t medium, const std::vector<uint8_t>& message, std::vector<int> descriptors)
{
    size_t sent = 0;
    if (m_out.empty() && m_socket >= 0) {
        sent = SendSome(message.data(), message.size(), descriptors);
        if (sent > 0)
            CloseAll(descriptors);
        if (sent == message.size())
            return;
    }
    if (medium != 0)
        m_lastOut[medium] = m_outFirst + m_out.size();
    m_out.push_back({message, sent, std::move(descriptors)});
    if (m_writable)
        m_writable->setEnabled(true);
}

size_t TMediaProcess::SendSome(const uint8_t* bytes, size_t size, const std::vector<int>& descriptors)
{
    iovec io{const_cast<uint8_t*>(bytes), size};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)];
    if (!descriptors.empty()) {
        const size_t count = std::min(descriptors.size(), kMostDescriptors);
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * count);
        std::memcpy(CMSG_DATA(c), descriptors.data(), sizeof(int) * count);
    }
    for (;;) {
        const ssize_t n = ::sendmsg(m_socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0)
            return size_t(n);
        if (errno != EINTR)
            break;
    }
    // Full: written when the socket takes more. Gone: the reading side learns it.
    m_writable->setEnabled(errno == EAGAIN || errno == EWOULDBLOCK);
    return 0;
}

void TMediaProcess::Write()
{
    while (m_socket >= 0 && !m_out.empty()) {
        TOutgoing& out = m_out.front();
        const size_t n = SendSome(out.bytes.data() + out.sent, out.bytes.size() - out.sent, out.descriptors);
        if (n == 0)
            return;
        CloseAll(out.descriptors);
        out.sent += n;
        if (out.sent == out.bytes.size()) {
            m_out.pop_front();
            ++m_outFirst;
        }
    }
    if (m_writable)
        m_writable->setEnabled(false);
}

void TMediaProcess::Read()
{
    size_t bytes = 0;
    size_t left = kMostMessagesAtOnce;
    while (TakeMessages(left)) {
        if (left == 0 || bytes >= kMostReadAtOnce) {
            // Its share for now taken: the rest comes after what else the window has to do.
            QTimer::singleShot(0, this, [this] { Read(); });
            return;
        }
        uint8_t chunk[65536];
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0)
            return Lose(TMediaLoss::Ended, {});
        bytes += size_t(n);
        m_in.insert(m_in.end(), chunk, chunk + n);
    }
}

bool TMediaProcess::TakeMessages(size_t& left)
{
    size_t at = 0;
    while (m_socket >= 0 && left > 0 && m_in.size() - at >= media_wire::kHeaderSize) {
        media_wire::THead head;
        if (!media_wire::ReadHead(m_in.data() + at, media_wire::kMostToProgram, &head)) {
            Lose(TMediaLoss::BadAnswer, {});
            return false;
        }
        if (m_in.size() - at < 4 + size_t(head.length))
            break;
        media_wire::TReader content(m_in.data() + at + media_wire::kHeaderSize,
                                    head.length + 4 - media_wire::kHeaderSize);
        at += 4 + head.length;
        --left;
        const auto kind = media_wire::TToProgram(head.kind);
        if (kind == media_wire::TToProgram::Layers) {
            if (!TakeLayers(head, content)) {
                Lose(TMediaLoss::BadAnswer, {});
                return false;
            }
            continue;
        }
        const auto client = m_clients.find(head.medium);
        if (client == m_clients.end())
            continue;   // a medium closed meanwhile
        if (!client->second->MediaMessage(kind, content)) {
            Lose(TMediaLoss::BadAnswer, {head.medium});
            return false;
        }
    }
    if (m_socket < 0)
        return false;
    m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(at));
    return true;
}

bool TMediaProcess::TakeLayers(const media_wire::THead& head, media_wire::TReader& content)
{
    const uint8_t filter = content.U8(), notDumpable = content.U8(), landlock = content.U8();
    if (head.medium != 0 || !content.Whole() || m_layersTold || filter > 1 || notDumpable > 1)
        return false;
    m_layersTold = true;
    m_layers = {notDumpable != 0, landlock, filter != 0};
    return true;
}

void TMediaProcess::Watch()
{
    if (!m_child)
        return;
    const TMediaProcessBounds& bounds = MediaProcessBounds();
    const int64_t now = NowMs();
    std::vector<uint32_t> waiting;
    for (const auto& [medium, deadline] : m_deadlines)
        waiting.push_back(medium);
    // The answer to the ping, read before it is judged (at most one waits: one ping is asked at
    // a time); a packet that is no answer ends the process.
    uint8_t pong[media_wire::kHeaderSize + 1];
    const ssize_t got = ::recv(m_pings, pong, sizeof pong, MSG_DONTWAIT);
    if (got > 0) {
        media_wire::THead head;
        if (got != ssize_t(media_wire::kHeaderSize) || !media_wire::ReadHead(pong, media_wire::kHeaderSize - 4, &head) ||
            media_wire::TToProgram(head.kind) != media_wire::TToProgram::Pong)
            return Lose(TMediaLoss::BadAnswer, {});
        if (head.medium == m_ping)
            m_pongAt = now;
    }
    if (m_pongAt < m_pingSent && now - m_pingSent > bounds.answerMs)
        return Lose(TMediaLoss::Hung, waiting);
    std::vector<uint32_t> late;
    for (const auto& [medium, deadline] : m_deadlines)
        if (now > deadline)
            late.push_back(medium);
    if (!late.empty())
        return Lose(TMediaLoss::Hung, late);
    if (ResidentBytes(m_child->Pid()) > bounds.memoryBytes)
        return Lose(TMediaLoss::Memory, waiting);
    if (now - m_pingSent >= bounds.pingEveryMs && m_pongAt >= m_pingSent) {
        m_pingSent = now;
        media_wire::TWriter ping(uint8_t(media_wire::TToWorker::Ping), ++m_ping);
        const std::vector<uint8_t>& message = ping.Done();
        // Unsent (the process gone), it is not answered.
        [[maybe_unused]] const ssize_t sent = ::send(m_pings, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }
}

void TMediaProcess::Lose(TMediaLoss why, const std::vector<uint32_t>& atFault)
{
    std::unordered_set<uint32_t> named(atFault.begin(), atFault.end());
    if (m_child)
        m_child->End(0);
    // A fault of the process names the medium it came from (the first records only, and only
    // media it has).
    m_faultRecordsRead = 0;
    if (m_faults >= 0) {
        uint32_t records[kMostFaultRecords][2];
        const ssize_t got = ::read(m_faults, records, sizeof records);
        m_faultRecordsRead = got > 0 ? size_t(got) / sizeof records[0] : 0;
        for (size_t i = 0; i < m_faultRecordsRead; ++i)
            if (m_clients.count(records[i][0]))
                named.insert(records[i][0]);
    }
    // A loss no medium is named for is told to every medium waiting for the process (and those
    // are not opened anew in the next one, which could be lost the same way again).
    if (named.empty())
        for (const auto& [medium, deadline] : m_deadlines)
            named.insert(medium);
    LetGo();
    // Each medium learns of it; one that opens anew meanwhile starts the next process.
    const auto clients = m_clients;
    for (const auto& [medium, client] : clients)
        if (m_clients.count(medium))
            client->MediaLost(named.count(medium) ? why : TMediaLoss::Again);
}

void TMediaProcess::End()
{
    if (!m_child)
        return;
    // Nothing of it needs to be kept: it is ended at once, also one stopped or that does not
    // read its socket (the program's end does not wait for it).
    m_child->End(0);
    LetGo();
}

void TMediaProcess::LetGo()
{
    delete m_readable;
    delete m_writable;
    delete m_watch;
    m_readable = m_writable = nullptr;
    m_watch = nullptr;
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_faults >= 0)
        ::close(m_faults);
    if (m_pings >= 0)
        ::close(m_pings);
    m_socket = m_faults = m_pings = -1;
    m_child.reset();
    // Its media's sound ends with it (the relay's waits give up at once).
    m_sound.reset();
    m_in.clear();
    for (TOutgoing& out : m_out)
        CloseAll(out.descriptors);
    m_out.clear();
    m_lastOut.clear();
    m_deadlines.clear();
    m_layers = {};
    m_layersTold = false;
}
