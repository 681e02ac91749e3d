// DDE between program instances over local sockets: items advised and poked, a topic that is
// not served, a second instance on the same service, a partner that goes away, a partner of
// another user, a partner whose queue of connections is full and one that stops reading.
#include "platform/DdeConversation.h"
#include "platform/RuntimeFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Lets the server's events run until the condition holds (at most 5 s).
template <class F>
bool PumpUntil(F condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

const QString kService = QStringLiteral("TAVRINOLTEST%1").arg(getpid());

sockaddr_un Address(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

// A plain socket connected to the path, or -1.
int RawPeer(const QString& path, int flags = 0)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    const sockaddr_un address = Address(path);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Expects the peer that runs as the user at the other end to be another user.
struct TOtherUser {
    TOtherUser() { SetLocalPeerUid(geteuid() + 1); }
    ~TOtherUser() { SetLocalPeerUid(std::nullopt); }
};

} // namespace

TEST(DdeConversationTest, ClientIsAdvisedOfItemsAndPokesThem)
{
    auto server = std::make_unique<TLocalDdeServer>(kService, QStringLiteral("DDE"));
    ASSERT_TRUE(server->Serving());
    server->SetItem(QStringLiteral("MAIN_DDES1_S0"), QStringLiteral("0"));

    TLocalDdeConversation client;
    EXPECT_FALSE(client.Link(kService, QStringLiteral("OTHER"))); // a topic nobody serves
    ASSERT_TRUE(client.Link(kService.toLower(), QStringLiteral("dde")));
    client.Advise(QStringLiteral("main_ddes1_s0"));
    EXPECT_TRUE(PumpUntil([&] { return client.ItemText(QStringLiteral("MAIN_DDES1_S0")) == QStringLiteral("0"); }));
    const QString text = QString::fromUtf8("Grüße\n1 2%");
    server->SetItem(QStringLiteral("MAIN_DDES1_S0"), text);
    EXPECT_TRUE(PumpUntil([&] { return client.ItemText(QStringLiteral("MAIN_DDES1_S0")) == text; }));

    EXPECT_TRUE(client.Poke(QStringLiteral("MAIN_DDES1_S0"), QStringLiteral("42")));
    EXPECT_TRUE(client.Poke(QStringLiteral("NO_SUCH_ITEM"), QStringLiteral("x")));
    EXPECT_TRUE(PumpUntil([&] { return server->ItemText(QStringLiteral("MAIN_DDES1_S0")) == QStringLiteral("42"); }));
    EXPECT_FALSE(server->HasItem(QStringLiteral("NO_SUCH_ITEM"))); // a poke makes no item
    EXPECT_TRUE(PumpUntil([&] { return client.ItemText(QStringLiteral("MAIN_DDES1_S0")) == QStringLiteral("42"); }));

    // A second instance with the same service leaves it to the first.
    TLocalDdeServer second(kService, QStringLiteral("DDE"));
    EXPECT_FALSE(second.Serving());

    // The partner goes away: the client is told once and is no longer linked.
    int closed = 0;
    client.OnClosed = [&] { ++closed; };
    server.reset();
    EXPECT_TRUE(PumpUntil([&] { return !client.Linked(); }));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(client.Poke(QStringLiteral("MAIN_DDES1_S0"), QStringLiteral("1")));
    EXPECT_EQ(client.ItemText(QStringLiteral("MAIN_DDES1_S0")), QStringLiteral("42"));

    // The name is free again for the next instance.
    TLocalDdeServer third(kService, QStringLiteral("DDE"));
    EXPECT_TRUE(third.Serving());
}

TEST(DdeConversationTest, APartnerOfAnotherUserIsRefusedAtBothEnds)
{
    TLocalDdeServer server(kService, QStringLiteral("USERS"));
    ASSERT_TRUE(server.Serving());
    server.SetItem(QStringLiteral("V"), QStringLiteral("secret"));
    const QString served = DdeSocketName(kService, QStringLiteral("USERS"));
    const QString partnerName = DdeSocketName(kService, QStringLiteral("PARTNER"));
    QLocalServer partner;
    ASSERT_TRUE(partner.listen(partnerName));
    {
        TOtherUser other;
        // The server's end: a peer of another user is let go and told nothing.
        QLocalSocket peer;
        peer.connectToServer(served);
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write("ADVISE V\n");
        peer.flush();
        EXPECT_TRUE(PumpUntil([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_FALSE(peer.readAll().contains("secret"));
        // The client's end: a partner of another user is no partner.
        TLocalDdeConversation client;
        EXPECT_FALSE(client.Link(kService, QStringLiteral("PARTNER")));
        EXPECT_FALSE(client.Linked());
    }
    TLocalDdeConversation client;
    EXPECT_TRUE(client.Link(kService, QStringLiteral("PARTNER")));
    EXPECT_TRUE(client.Link(kService, QStringLiteral("USERS")));
    client.Advise(QStringLiteral("V"));
    EXPECT_TRUE(PumpUntil([&] { return client.ItemText(QStringLiteral("V")) == QStringLiteral("secret"); }));
}

// A partner that takes no connections: the link does not wait for it and comes once it does.
TEST(DdeConversationTest, APartnerWithAFullQueueIsMissingUntilItTakesConnections)
{
    const QString path = DdeSocketName(kService, QStringLiteral("FULL"));
    QFile::remove(path);
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = Address(path);
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 0), 0);
    std::vector<int> waiting;
    for (int fd; waiting.size() < 64 && (fd = RawPeer(path, SOCK_NONBLOCK)) >= 0;)
        waiting.push_back(fd);
    ASSERT_LT(waiting.size(), 64u) << "the queue never filled";

    TLocalDdeConversation client;
    EXPECT_FALSE(client.Link(kService, QStringLiteral("FULL")));
    for (int fd : waiting) {
        close(fd);
        close(accept(listening, nullptr, nullptr));
    }
    EXPECT_TRUE(client.Link(kService, QStringLiteral("FULL")));
    client.Close();
    close(listening);
    QFile::remove(path);
}

// A partner that asks to be told of an item and then reads nothing: what waits for it stays
// bounded, and once it reads again it gets the item's newest text.
TEST(DdeConversationTest, APartnerThatStopsReadingHoldsBoundedBytesAndGetsTheNewestText)
{
    TLocalDdeServer server(kService, QStringLiteral("SLOW"));
    ASSERT_TRUE(server.Serving());
    server.SetItem(QStringLiteral("V"), QStringLiteral("0"));
    const int peer = RawPeer(DdeSocketName(kService, QStringLiteral("SLOW")));
    ASSERT_GE(peer, 0);
    ASSERT_EQ(write(peer, "ADVISE V\n", 9), 9);
    ASSERT_TRUE(PumpUntil([&] { return server.UnsentBytes() == 0; }));

    const QString filler(4000, QLatin1Char('x'));
    const qint64 line = 4000 + 20;
    qint64 most = 0;
    for (int i = 1; i <= 1000; ++i) { // 4 MB of changes
        server.SetItem(QStringLiteral("V"), filler + QString::number(i));
        if (i % 50 == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        most = std::max(most, server.UnsentBytes());
    }
    EXPECT_LE(most, kDdeMostUnsent + 2 * line);

    QByteArray received;
    const QByteArray last = "DATA V " + (filler + QStringLiteral("1000")).toUtf8() + "\n";
    EXPECT_TRUE(PumpUntil([&] {
        char buffer[65536];
        pollfd p{peer, POLLIN, 0};
        while (poll(&p, 1, 0) == 1) {
            const ssize_t got = read(peer, buffer, sizeof buffer);
            if (got <= 0)
                break;
            received.append(buffer, got);
        }
        return received.endsWith(last);
    }));
    close(peer);
}
