// The listening socket of the TCP servers: one thread however many peers, the most peers and
// the refusal beyond them, a pause instead of a busy loop when no descriptor is left, and the
// address it listens on.
#include "comm/CommTestSupport.h"
#include "common/ThreadNames.h"

#include "comm/tcp/Socket.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>

namespace {

// A plain peer: a blocking socket connected to address:port from the address from (any when
// none), with a receive buffer of that size (the system's when 0), or -1.
int Peer(const char* address, uint16_t port, const char* from = nullptr, int window = 0)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (window > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, address, &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WaitUntil(const std::function<bool()>& done)
{
    return StepUntil({}, done);
}

// Counts the bytes every connection brought.
struct TCounting {
    std::atomic<int> Bytes{0};
    TTcpListener::THandler Handler()
    {
        return [this](TTcpSocket&, std::vector<uint8_t>& pending) {
            Bytes += int(pending.size());
            pending.clear();
            return true;
        };
    }
};

} // namespace

TEST(TcpListenerTest, ManyPeersAreServedByOneThread)
{
    TCounting counting;
    TTcpListener listener(counting.Handler(), TTcpListenerLimits{200, 4096});
    const uint16_t port = FreePort();
    const qsizetype before = ThreadNames().size();
    ASSERT_TRUE(listener.Listen(port));
    std::vector<int> peers;
    for (int i = 0; i < 100; ++i) {
        peers.push_back(Peer("127.0.0.1", port));
        ASSERT_GE(peers.back(), 0);
        ASSERT_EQ(send(peers.back(), "x", 1, MSG_NOSIGNAL), 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return counting.Bytes == 100 && listener.ConnectionCount() == 100; }));
    EXPECT_EQ(ThreadNames().size(), before + 1);
    for (int fd : peers)
        close(fd);
    EXPECT_TRUE(WaitUntil([&] { return listener.ConnectionCount() == 0; }));
    listener.Stop();
    EXPECT_EQ(ThreadNames().size(), before);
}

// With the most peers connected a newcomer takes the place of the peer silent longest of the
// address holding the most places (its own on a tie): idle peers of one address lock nobody out.
TEST(TcpListenerTest, BeyondTheMostPeersANewOneReplacesTheIdlestOfTheBusiestAddress)
{
    TCounting counting;
    TTcpListener listener(counting.Handler(), TTcpListenerLimits{4, 4096});
    const uint16_t port = FreePort();
    ASSERT_TRUE(listener.Listen(port, QStringLiteral("*")));
    std::vector<int> peers;  // in the order they came
    const auto come = [&](const char* from) {
        peers.push_back(Peer("127.0.0.1", port, from));
        ASSERT_GE(peers.back(), 0);
        const int before = counting.Bytes;
        ASSERT_EQ(send(peers.back(), "x", 1, MSG_NOSIGNAL), 1);
        ASSERT_TRUE(WaitUntil([&] { return counting.Bytes == before + 1; }));
    };
    const auto ended = [&](size_t i) {
        char byte = 0;
        return WaitUntil([&] { return recv(peers[i], &byte, 1, MSG_DONTWAIT) == 0; });
    };
    for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3"})
        come(from);
    ASSERT_EQ(listener.ConnectionCount(), 4);
    // Three of .2, one of .3: a second one of .3 takes the place of .2's oldest.
    come("127.0.0.3");
    EXPECT_TRUE(ended(0));
    // Two each, and .3's first peer is now silent longest: a newcomer of .2 still replaces its
    // own address's idlest.
    for (size_t i : {1, 2}) {
        const int before = counting.Bytes;
        ASSERT_EQ(send(peers[i], "y", 1, MSG_NOSIGNAL), 1);
        ASSERT_TRUE(WaitUntil([&] { return counting.Bytes == before + 1; }));
    }
    come("127.0.0.2");
    EXPECT_TRUE(ended(1));
    EXPECT_TRUE(WaitUntil([&] { return listener.ConnectionCount() == 4; }));
    EXPECT_EQ(listener.ReplacedCount(), 2);
    for (size_t i : {2, 3, 4, 5})
        EXPECT_EQ(send(peers[i], "z", 1, MSG_NOSIGNAL), 1);
    EXPECT_TRUE(WaitUntil([&] { return listener.ConnectionCount() == 4; }));
    for (int fd : peers)
        close(fd);
}

// Sending never waits for a peer: a peer that reads nothing is let go once it leaves more than
// the most unread bytes, and every message reaches the peer that reads, whole and in order.
TEST(TcpListenerTest, BroadcastLetsAPeerThatReadsNothingGoAndNeverWaits)
{
    TCounting counting;
    TTcpListener listener(counting.Handler(), TTcpListenerLimits{8, 4096, 2048});
    const uint16_t port = FreePort();
    ASSERT_TRUE(listener.Listen(port));
    const int silent = Peer("127.0.0.1", port, nullptr, 2048);
    const int reader = Peer("127.0.0.1", port);
    ASSERT_TRUE(WaitUntil([&] { return listener.ConnectionCount() == 2; }));
    std::vector<uint8_t> message(1000);
    std::vector<uint8_t> got;
    const auto read = [&] {
        uint8_t buffer[65536];
        for (ssize_t n; (n = recv(reader, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            got.insert(got.end(), buffer, buffer + n);
    };
    size_t sent = 0;
    for (; sent < 20000 && listener.DroppedCount() == 0; ++sent) { // up to 20 MB
        std::fill(message.begin(), message.end(), uint8_t(sent));
        listener.Broadcast(message);
        read();
    }
    EXPECT_EQ(listener.DroppedCount(), 1);
    // The dropped peer sees its connection end (after what its socket held).
    EXPECT_TRUE(WaitUntil([&] {
        uint8_t buffer[65536];
        for (;;) {
            const ssize_t n = recv(silent, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return n == 0 || errno == ECONNRESET;
        }
    }));
    EXPECT_TRUE(WaitUntil([&] {
        read();
        return got.size() >= sent * 1000;
    }));
    ASSERT_EQ(got.size(), sent * 1000);
    for (size_t at = 0; at < got.size(); at += 1000)
        ASSERT_EQ(std::count(got.begin() + ptrdiff_t(at), got.begin() + ptrdiff_t(at + 1000),
                             uint8_t(at / 1000)), 1000) << at;
    EXPECT_EQ(listener.ConnectionCount(), 1);
    close(silent);
    close(reader);
}

// With no descriptor left a waiting peer cannot be accepted: the listener pauses, longer each
// time, instead of trying again at once; with descriptors back the peer is taken.
TEST(TcpListenerTest, NoDescriptorLeftPausesTheAccepting)
{
    TCounting counting;
    TTcpListener listener(counting.Handler());
    const uint16_t port = FreePort();
    ASSERT_TRUE(listener.Listen(port));
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    int highest = 0;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System))
        highest = std::max(highest, name.toInt());
    rlimit none = old;
    none.rlim_cur = rlim_t(highest + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    std::vector<int> fillers;  // the free numbers below the limit taken too
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(peer, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const int failures = listener.AcceptFailures();
    for (int fd : fillers)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    ASSERT_TRUE(connected);
    EXPECT_GE(failures, 1);
    EXPECT_LE(failures, 10) << "a busy loop would have tried thousands of times";
    EXPECT_TRUE(WaitUntil([&] { return listener.ConnectionCount() == 1; }));
    close(peer);
}

TEST(TcpListenerTest, ItListensOnTheAddressGiven)
{
    TCounting counting;
    TTcpListener loopback(counting.Handler());
    TTcpListener every(counting.Handler());
    const uint16_t one = FreePort();
    ASSERT_TRUE(loopback.Listen(one, QStringLiteral("127.0.0.1")));
    const uint16_t two = FreePort();
    ASSERT_TRUE(every.Listen(two, QStringLiteral("*")));
    // 127.0.0.2 is this machine too, but not the address the first one listens on.
    EXPECT_EQ(Peer("127.0.0.2", one), -1);
    const int reached = Peer("127.0.0.2", two);
    EXPECT_GE(reached, 0);
    if (reached >= 0)
        close(reached);
    // Why a port cannot be listened on: an address of another machine, a port taken.
    TTcpListener nowhere(counting.Handler());
    TTcpListener::TFailure why{};
    EXPECT_FALSE(nowhere.Listen(FreePort(), QStringLiteral("192.0.2.1"), &why));
    EXPECT_EQ(why, TTcpListener::TFailure::NotThisMachine);
    TTcpListener taken(counting.Handler());
    EXPECT_FALSE(taken.Listen(one, QStringLiteral("127.0.0.1"), &why));
    EXPECT_EQ(why, TTcpListener::TFailure::InUse);
    // No address given: this machine alone.
    TTcpListener unnamed(counting.Handler());
    const uint16_t three = FreePort();
    ASSERT_TRUE(unnamed.Listen(three, QString()));
    EXPECT_EQ(Peer("127.0.0.2", three), -1);
    const int local = Peer("127.0.0.1", three);
    EXPECT_GE(local, 0);
    if (local >= 0)
        close(local);
}
