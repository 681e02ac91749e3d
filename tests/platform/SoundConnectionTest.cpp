// The program's one connection to the sound server is made anew at most once a second, however
// often something asks for it: a run whose sound modules, audio inputs and media ask at every
// step makes no connection at every step.

#include "platform/SoundConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A server that takes every connection and ends it at once (as one that is ending would),
// counting them.
TEST(SoundConnectionTest, AConnectionThatEndsIsTriedAgainAtMostOnceASecond)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("native")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 64), 0);
    std::atomic<int> taken{0};
    std::atomic<bool> done{false};
    std::thread ending([&] {
        while (!done) {
            pollfd waiting{listening, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                ++taken;
                ::close(fd);
            }
        }
    });
    qputenv("PULSE_SERVER", "unix:" + path);
    TSoundConnection::Get().ForgetForTesting();
    // Asked every 5 ms for 3.5 s.
    QElapsedTimer asking;
    asking.start();
    while (asking.elapsed() < 3500) {
        TSoundConnection::Get().Demand();
        QTest::qWait(5);
    }
    done = true;
    ending.join();
    ::close(listening);
    EXPECT_GE(taken, 3) << "not tried again";
    EXPECT_LE(taken, 5);
    qunsetenv("PULSE_SERVER");
}

} // namespace
