/*
 * Implements TCP sockets whose waits are bounded by poll, and a listener that serves its peers
 * from one thread. Received bytes collect in a connection's Pending store, from which the handler
 * takes them on the listener's thread. Broadcast appends to the Unsent queues, sends what the
 * sockets take at once and wakes the thread through a pipe for the rest. While the thread runs, it
 * alone adds or removes connections; other code only marks them Closed, and the closing pass of a
 * round takes them out. m_lock covers the changes to the list and the Unsent queues.
 */
#include "comm/tcp/Socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void SetBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// A monotonic clock, so that setting the system time neither stretches nor cuts a running
// deadline.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Connects one resolved address within timeoutMs (less when cancel is set meanwhile); the
// descriptor or -1.
int ConnectAddress(const addrinfo& address, int timeoutMs, const std::atomic<bool>* cancel)
{
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC,
                          address.ai_protocol);
    if (fd < 0)
        return -1;
    // Non-blocking, so that connect returns at once with EINPROGRESS and poll can bound the wait.
    SetBlocking(fd, false);
    int result = connect(fd, address.ai_addr, address.ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
        result = -1;
        const int64_t end = SteadyMs() + timeoutMs;
        for (int64_t now = SteadyMs(); now < end && !(cancel && *cancel); now = SteadyMs()) {
            pollfd p{fd, POLLOUT, 0};
            // With a cancel flag the wait is cut into slices, because poll itself does not notice
            // the flag. Without one a single poll covers the whole remaining time.
            const int wait = int(cancel ? std::min<int64_t>(end - now, TTcpSocket::kConnectSliceMs)
                                        : end - now);
            const int ready = poll(&p, 1, wait);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready == 1) {
                // A refused connection also makes the socket ready, so only SO_ERROR tells success
                // from failure.
                int error = 0;
                socklen_t length = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
                    result = 0;
                break;
            }
        }
    }
    // Refusal, timeout and cancel all end here with result not 0, and the descriptor must be
    // closed because no owner has it yet.
    if (result != 0) {
        close(fd);
        return -1;
    }
    SetBlocking(fd, true);
    const int one = 1;
    // Short messages leave at once instead of waiting to be joined with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The numeric address of a connected peer, without its port.
QByteArray PeerAddress(int fd)
{
    // Several connections from one machine give the same text, which MakeRoomFor relies on to
    // count places per address. The text is empty when the peer can no longer be named.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char text[INET6_ADDRSTRLEN] = {};
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return QByteArray();
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text,
                  sizeof text);
    return QByteArray(text);
}

} // namespace

TTcpSocket::~TTcpSocket()
{
    Close();
}

// Drops the old connection first, so a failed attempt leaves the socket unconnected. The timeout
// applies to each resolved address: a name with two unreachable addresses and 1000 ms can take
// 2000 ms, and the name lookup comes on top.
bool TTcpSocket::Connect(const QString& host, uint16_t port, int timeoutMs,
                         const std::atomic<bool>* cancel)
{
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray name = host.trimmed().toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (name.isEmpty() || getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0)
        return false;
    int fd = -1;
    for (addrinfo* a = found; a && fd < 0 && !(cancel && *cancel); a = a->ai_next)
        fd = ConnectAddress(*a, timeoutMs, cancel);
    freeaddrinfo(found);
    if (fd < 0)
        return false;
    m_broken = false;
    m_fd = fd;
    return true;
}

// Sends all of the data or marks the connection broken: after a partial message the peer could no
// longer tell where the next one begins. kSendWaitMs bounds the waiting of the whole call, counted
// from its start and not restarted by progress.
bool TTcpSocket::Send(const uint8_t* data, size_t count)
{
    const int fd = m_fd.load();
    if (fd < 0 || m_broken)
        return false;
    const auto start = std::chrono::steady_clock::now();
    while (count > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would by
        // default end the process.
        const ssize_t sent = send(fd, data, count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            count -= size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The peer does not take what was sent: wait a little, never long.
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start).count();
            pollfd p{fd, POLLOUT, 0};
            if (waited < kSendWaitMs && poll(&p, 1, int(kSendWaitMs - waited)) >= 0)
                continue;
        }
        m_broken = true;
        return false;
    }
    return true;
}

// Returns the number of bytes, 0 when nothing came in time, or -1 when the connection is gone. An
// orderly end by the peer, for which recv returns 0, is therefore turned into -1.
int TTcpSocket::Receive(uint8_t* buffer, size_t max, int timeoutMs)
{
    const int fd = m_fd.load();
    if (fd < 0 || m_broken)
        return -1;
    // A recv of zero bytes would return 0 and look like the peer's end.
    if (max == 0)
        return 0;
    pollfd p{fd, POLLIN, 0};
    // A negative timeout would make poll wait without limit, so it counts as no wait.
    const int ready = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return 0;
    const ssize_t got = ready < 0 ? -1 : recv(fd, buffer, max, MSG_DONTWAIT);
    if (got > 0)
        return int(got);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    m_broken = true;
    return -1;
}

// Throws away what has already arrived. The limit of kPurgeBytes ends the loop even when the peer
// sends as fast as it is read.
void TTcpSocket::Purge()
{
    uint8_t scratch[4096];
    size_t dropped = 0;
    while (dropped < kPurgeBytes) {
        const int got = Receive(scratch, std::min(sizeof scratch, kPurgeBytes - dropped), 0);
        if (got <= 0)
            break;
        dropped += size_t(got);
    }
}

// Ends the traffic but keeps the descriptor open, so that its number cannot be reused while
// another thread still works with it. Close gives it back.
void TTcpSocket::Shutdown()
{
    const int fd = m_fd.load();
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
    m_broken = true;
}

void TTcpSocket::Close()
{
    // The exchange lets only one of two simultaneous callers see the descriptor, so it is closed
    // once.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        close(fd);
    m_broken = false;
}

// --- Listener ------------------------------------------------------------------------------------

namespace {

// The pause doubles from failure to failure: 50, 100, 200, 400, 800, 1600, then 2000 ms.
constexpr int kFirstAcceptPauseMs = 50;
constexpr int kLongestAcceptPauseMs = 2000;
// Limits a round, so that a rush of newcomers does not hold up the connected peers. Those left
// waiting make the next poll return at once.
constexpr int kAcceptsPerRound = 16;

} // namespace

TTcpListener::TTcpListener(THandler handler, TLimits limits)
    : m_handler(std::move(handler)), m_limits(limits)
{
}

TTcpListener::~TTcpListener()
{
    Stop();
}

// Binds the first resolved address that works and starts the thread. When already listening it
// returns true without looking at the port or address; another one needs Stop first. An empty
// address or "0" is reachable from this machine only.
bool TTcpListener::Listen(uint16_t port, const QString& address, TFailure* why)
{
    if (m_fd >= 0)
        return true;
    const auto fail = [why](TFailure failure) {
        if (why)
            *why = failure;
        return false;
    };
    const auto failure = [](int error) {
        switch (error) {
        case EADDRINUSE: return TFailure::InUse;
        case EACCES:
        case EPERM: return TFailure::NotPermitted;
        case EADDRNOTAVAIL: return TFailure::NotThisMachine;
        default: return TFailure::Other;
        }
    };
    QString host = address.trimmed();
    if (host.isEmpty() || host == QStringLiteral("0"))
        host = QStringLiteral("127.0.0.1");
    // "0.0.0.0" and "::" name every interface by themselves.
    const bool every = host == QStringLiteral("*");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    // A null name together with AI_PASSIVE yields the wildcard address.
    if (getaddrinfo(every ? nullptr : name.constData(), service.constData(), &hints, &found) != 0)
        return fail(TFailure::NotThisMachine);
    int fd = -1;
    int lastError = 0;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        const int one = 1;
        // Allows binding again while old connections of the port are still in TIME_WAIT after a
        // restart.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 64) != 0) {
            // Saved before close, which may overwrite errno.
            lastError = errno;
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd < 0)
        return fail(failure(lastError));
    // Non-blocking at both ends: the drain loop in Serve stops at an empty pipe, and Wake does not
    // hang on a full one.
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(fd);
        return fail(TFailure::Other);
    }
    m_fd = fd;
    // All of this must be set before the thread starts, because Serve reads it without a lock.
    m_stop = false;
    m_replaced = 0;
    m_dropped = 0;
    m_backoffMs = 0;
    m_acceptAgainMs = 0;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

// Each round polls, accepts, sends and reads, offers waiting bytes again after a wake, and finally
// removes closed connections.
void TTcpListener::Serve()
{
    std::vector<pollfd> polled;
    while (!m_stop) {
        const int64_t now = SteadyMs();
        const bool accepting = now >= m_acceptAgainMs;
        polled.clear();
        polled.push_back({m_wakePipe[0], POLLIN, 0});
        // poll ignores a descriptor of -1, so during an accept pause a waiting peer does not wake
        // the thread.
        polled.push_back({accepting ? m_fd : -1, POLLIN, 0});
        {
            // Broadcast may be growing an Unsent queue on another thread.
            std::lock_guard<std::mutex> guard(m_lock);
            for (const auto& c : m_connections) {
                // A connection whose handler took nothing of a full store is not read meanwhile.
                const bool room = c->Pending.size() < m_limits.MostPending;
                const short events =
                    short((room ? POLLIN : 0) | (c->Unsent.empty() ? 0 : POLLOUT));
                polled.push_back({c->Socket.Descriptor(), events, 0});
            }
        }
        // During a pause poll must return when it ends, since nothing else would resume accepting.
        const int timeout = accepting ? -1 : int(m_acceptAgainMs - now);
        if (poll(polled.data(), nfds_t(polled.size()), timeout) < 0 && errno != EINTR)
            break;
        if (m_stop)
            break;
        bool woken = false;
        if (polled[0].revents & POLLIN) {
            char drain[64];
            // Several wakes that piled up are answered by one round.
            while (read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
            woken = true;
        }
        if (polled[1].revents & POLLIN)
            AcceptNew();
        // The connections polled are the first ones of the list (AcceptNew only appends).
        for (size_t i = 2; i < polled.size(); ++i) {
            if (polled[i].revents & POLLOUT)
                SendUnsent(*m_connections[i - 2]);
            // Hang-ups and errors go to ReadFrom too, as poll reports them even when not asked
            // for.
            if (polled[i].revents & ~POLLOUT)
                ReadFrom(*m_connections[i - 2], polled[i].revents);
        }
        // The handler may have left bytes in the store earlier; a wake gives it another chance
        // without new data from the peer. A false return closes the connection.
        if (woken)
            for (const auto& c : m_connections)
                if (!c->Closed && !c->Pending.empty() && !m_handler(c->Socket, c->Pending))
                    c->Closed = true;
        // The closed ones go; their peers see the end at once.
        std::vector<std::unique_ptr<TConnection>> closed;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            for (auto it = m_connections.begin(); it != m_connections.end();) {
                if ((*it)->Closed || !(*it)->Socket.Connected()) {
                    // Moved out under the lock, but shut down and destroyed after it, which keeps
                    // the lock short.
                    closed.push_back(std::move(*it));
                    it = m_connections.erase(it);
                } else {
                    ++it;
                }
            }
            m_members = m_connections.size();
        }
        for (auto& c : closed)
            c->Socket.Shutdown();
    }
}

void TTcpListener::AcceptNew()
{
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // No more peers, an interruption or a peer that already gave up: the next poll
            // decides, without a pause.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                return;
            // No descriptor or no memory left: try again later, and later each time, instead of
            // being woken by the same waiting peer at once.
            ++m_acceptFailures;
            m_backoffMs = m_backoffMs == 0 ? kFirstAcceptPauseMs
                                           : std::min(2 * m_backoffMs, kLongestAcceptPauseMs);
            m_acceptAgainMs = SteadyMs() + m_backoffMs;
            return;
        }
        m_backoffMs = 0;
        const QByteArray address = PeerAddress(fd);
        MakeRoomFor(address);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The system keeps no more for a peer than the listener does: one that stops reading is
        // noticed after a bounded amount and ties up little memory.
        const int sendBuffer = int(std::min<size_t>(m_limits.MostUnsent, 1 << 24));
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        // Only the append needs the lock; MakeRoomFor above reads the list on the one thread that
        // changes it.
        std::lock_guard<std::mutex> guard(m_lock);
        m_connections.push_back(std::make_unique<TConnection>(fd, address, SteadyMs()));
        m_members = m_connections.size();
    }
}

// When the places are used up, closes the longest silent connection of the address that holds the
// most. With a limit of 4, A holding 3 and B holding 1, a newcomer from B costs A a place. With 2
// each, a newcomer from B replaces one of B's own, because only a larger count moves the choice.
void TTcpListener::MakeRoomFor(const QByteArray& address)
{
    std::map<QByteArray, int> held;
    int open = 0;
    for (const auto& c : m_connections)
        if (!c->Closed) {
            ++held[c->Address];
            ++open;
        }
    if (open < m_limits.MostConnections)
        return;
    // The address with the most places gives one up; the newcomer's own when it has as many.
    QByteArray giver = address;
    int most = held.count(address) ? held[address] : 0;
    for (const auto& [holder, count] : held)
        if (count > most) {
            giver = holder;
            most = count;
        }
    TConnection* idlest = nullptr;
    for (const auto& c : m_connections)
        if (!c->Closed && c->Address == giver && (!idlest || c->LastHeardMs < idlest->LastHeardMs))
            idlest = c.get();
    if (!idlest)
        return;
    // Marked connections no longer count as open, so a second newcomer in the same round frees a
    // further place.
    idlest->Closed = true;  // shut by the round's closing pass: its peer sees the end
    ++m_replaced;
}

void TTcpListener::ReadFrom(TConnection& c, short events)
{
    // The inner min keeps the unsigned subtraction from wrapping round. With a limit of 20000 and
    // 15000 bytes pending, at most 5000 are read.
    const size_t room = m_limits.MostPending - std::min(m_limits.MostPending, c.Pending.size());
    if (room == 0) {
        // Not read while full; a peer that went away meanwhile is let go.
        if (events & (POLLHUP | POLLERR))
            c.Closed = true;
        return;
    }
    uint8_t buffer[16384];
    // One read per round gives the other peers their turn; poll reports what remains again.
    const int got = c.Socket.Receive(buffer, std::min(sizeof buffer, room), 0);
    if (got < 0) {
        c.Closed = true;
        return;
    }
    if (got == 0)
        return;
    // MakeRoomFor picks the idlest connection by this time, so only received bytes count as
    // activity, not sent ones.
    c.LastHeardMs = SteadyMs();
    c.Pending.insert(c.Pending.end(), buffer, buffer + got);
    if (!m_handler(c.Socket, c.Pending))
        c.Closed = true;
}

void TTcpListener::Wake()
{
    if (m_wakePipe[1] < 0)
        return;
    const char wake = 1;
    // The result may be ignored: a full pipe means that a wake is already waiting.
    [[maybe_unused]] const ssize_t written = write(m_wakePipe[1], &wake, 1);
}

// The handler must not call this, since it runs on the very thread that is joined here. Afterwards
// Listen can start again.
void TTcpListener::Stop()
{
    if (m_fd < 0)
        return;
    // Set before the wake, so that the woken thread sees it and leaves its loop.
    m_stop = true;
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& connection : m_connections)
            connection->Socket.Shutdown();
        m_connections.clear();
        m_members = 0;
    }
    // Closed only after the join, because the thread polls these descriptors until it ends.
    close(m_fd);
    close(m_wakePipe[0]);
    close(m_wakePipe[1]);
    m_fd = -1;
    m_wakePipe[0] = m_wakePipe[1] = -1;
}

// Hands the peer what its socket takes now; true when nothing is left or the peer is gone.
// Under m_lock.
namespace {
bool SendNow(int fd, std::vector<uint8_t>& unsent, bool& broken)
{
    size_t done = 0;
    while (done < unsent.size()) {
        const ssize_t sent =
            send(fd, unsent.data() + done, unsent.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // A full socket buffer is no error; the rest stays queued in order.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        broken = true;
        break;
    }
    unsent.erase(unsent.begin(), unsent.begin() + ptrdiff_t(done));
    return unsent.empty() || broken;
}
} // namespace

void TTcpListener::SendUnsent(TConnection& c)
{
    // Broadcast appends to the same queue from outside this thread.
    std::lock_guard<std::mutex> guard(m_lock);
    bool broken = false;
    SendNow(c.Socket.Descriptor(), c.Unsent, broken);
    if (broken)
        c.Closed = true;
}

// Queues the message whole for a connection or not at all. With MostUnsent at 1000 and 900 bytes
// waiting, 100 more still fit, while 200 cost the peer its connection.
void TTcpListener::Broadcast(const uint8_t* data, size_t count)
{
    if (count == 0)
        return;
    bool waiting = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& c : m_connections) {
            if (c->Closed || !c->Socket.Connected())
                continue;
            if (c->Unsent.size() + count > m_limits.MostUnsent) {
                // It has not read what it was sent: let it go rather than wait or cut a message,
                // and at once (reset), so that its unread bytes are not kept either.
                const linger abort{1, 0};
                setsockopt(c->Socket.Descriptor(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                c->Closed = true;
                ++m_dropped;
                continue;
            }
            // Only a queue that was empty is sent from here; one that already waits is left to the
            // thread, which watches for room in its socket.
            const bool idle = c->Unsent.empty();
            c->Unsent.insert(c->Unsent.end(), data, data + count);
            bool broken = false;
            if (idle)
                SendNow(c->Socket.Descriptor(), c->Unsent, broken);
            if (broken)
                c->Closed = true;
            waiting = waiting || !c->Unsent.empty();
        }
    }
    // The listener's thread sends the rest as the peers read it; closed ones it lets go.
    if (waiting)
        Wake();
}

// Connections marked Closed but not yet removed are left out, so the result can be lower than
// m_members.
int TTcpListener::ConnectionCount()
{
    if (m_members.load() == 0)
        return 0;  // an idle listener costs the step no lock
    std::lock_guard<std::mutex> guard(m_lock);
    int count = 0;
    for (auto& connection : m_connections)
        if (!connection->Closed && connection->Socket.Connected())
            ++count;
    return count;
}


