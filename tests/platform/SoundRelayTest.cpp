// The program's side of the media's sound: what the media process asks on a medium's socket is
// judged before it is used. An ask of a kind no medium asks, too much sound at once, or sound
// before a stream ends that medium's sound only (its socket is closed), and the others still
// answer; without a sound server a stream is answered as no output.

#include "common/SoundServer.h"

#include "platform/SoundConnection.h"
#include "platform/SoundRelay.h"
#include "platform/SoundWire.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sends an ask (with frames of silence for a Write) and reads its answer; false when the relay
// ended the socket instead.
bool Ask(int fd, uint32_t kind, uint32_t frames, int64_t* answer)
{
    sound_wire::TAsk ask{kind, frames};
    if (::send(fd, &ask, sizeof ask, MSG_NOSIGNAL) != ssize_t(sizeof ask))
        return false;
    if (kind == uint32_t(sound_wire::TKind::Write) && frames > 0) {
        // At most what a Write may carry; a larger count is judged before its sound is read.
        const std::vector<int16_t> silence(size_t(std::min(frames, sound_wire::kMostFrames)) * sound_wire::kChannels);
        if (::send(fd, silence.data(), silence.size() * sizeof(int16_t), MSG_NOSIGNAL) < 0)
            return false;
    }
    return ::recv(fd, answer, sizeof *answer, MSG_WAITALL) == ssize_t(sizeof *answer);
}

// The program's connection made anew on the test's own server, once it takes players.
bool PlayOn(TSoundServer& server)
{
    if (!server.Ready())
        return false;
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    TSoundConnection::Get().ForgetForTesting();
    return true;
}

TEST(SoundRelayTest, WhatAMediumAsksIsJudgedAndAWrongAskEndsItsSoundOnly)
{
    TSoundServer server;
    ASSERT_TRUE(PlayOn(server)) << "PulseAudio (scripts/deps.sh) did not start";
    struct TStep {
        uint32_t kind, frames;
        bool answered;
    };
    const struct {
        const char* what;
        std::vector<TStep> steps;
    } cases[] = {
        {"plays", {{uint32_t(sound_wire::TKind::Open), 0, true}, {uint32_t(sound_wire::TKind::Write), 960, true}, {uint32_t(sound_wire::TKind::Latency), 0, true}}},
        {"an unknown kind", {{uint32_t(sound_wire::TKind::Open), 0, true}, {99, 0, false}}},
        {"more sound than a Write may carry",
         {{uint32_t(sound_wire::TKind::Open), 0, true}, {uint32_t(sound_wire::TKind::Write), sound_wire::kMostFrames + 1, false}}},
        {"an empty Write", {{uint32_t(sound_wire::TKind::Open), 0, true}, {uint32_t(sound_wire::TKind::Write), 0, false}}},
        {"sound before its stream", {{uint32_t(sound_wire::TKind::Write), 960, false}}},
        // Asked at each play: the stream that plays is kept, not made again.
        {"a stream asked again", {{uint32_t(sound_wire::TKind::Open), 0, true}, {uint32_t(sound_wire::TKind::Open), 0, true}, {uint32_t(sound_wire::TKind::Write), 960, true}}},
    };
    TSoundRelay relay;
    const int other = relay.Add(1);
    ASSERT_GE(other, 0);
    int64_t answer = -1;
    ASSERT_TRUE(Ask(other, uint32_t(sound_wire::TKind::Open), 0, &answer));
    EXPECT_EQ(answer, int64_t(sound_wire::TOpened::Playing));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = relay.Add(2);
        ASSERT_GE(fd, 0);
        for (const TStep& step : c.steps)
            EXPECT_EQ(Ask(fd, step.kind, step.frames, &answer), step.answered) << step.kind;
        // Its stream, if any, and the other's, nothing more.
        EXPECT_LE(server.Holds(QStringLiteral("sink-inputs")).size(), 2);
        ::close(fd);
        // The medium that plays beside it still plays.
        ASSERT_TRUE(Ask(other, uint32_t(sound_wire::TKind::Write), 960, &answer));
        EXPECT_NE(answer, int64_t(sound_wire::TWritten::Gone));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return relay.Streams() == 1; }, 10000)) << relay.Streams();
    ::close(other);
    qunsetenv("PULSE_SERVER");
}

// Nothing of a medium's sound stays in the program by what the process does with its end: a
// medium closed while the process keeps its socket, a process that hands descriptors over
// (which would stay in flight, counted against the user, while nobody reads them), or one that
// never reads its answers (which would make the relay stand still) ends that sound.
TEST(SoundRelayTest, AMediumsSoundLeavesNothingBehindWhateverTheProcessDoes)
{
    TSoundServer server;
    ASSERT_TRUE(PlayOn(server)) << "PulseAudio (scripts/deps.sh) did not start";
    TSoundRelay relay;
    int64_t answer = -1;
    const auto ended = [&relay] { return QTest::qWaitFor([&relay] { return relay.Streams() == 0; }, 10000); };
    {
        SCOPED_TRACE("closed while the process keeps its socket");
        const int fd = relay.Add(7);
        ASSERT_TRUE(Ask(fd, uint32_t(sound_wire::TKind::Open), 0, &answer));
        relay.End(7);
        EXPECT_TRUE(ended());
        ::close(fd);
    }
    {
        SCOPED_TRACE("a descriptor handed over");
        const int fd = relay.Add(8);
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC | O_NONBLOCK), 0);
        sound_wire::TAsk ask{uint32_t(sound_wire::TKind::Open), 0};
        iovec io{&ask, sizeof ask};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &pipe[1], sizeof(int));
        ASSERT_EQ(::sendmsg(fd, &message, MSG_NOSIGNAL), ssize_t(sizeof ask));
        ::close(pipe[1]);
        EXPECT_TRUE(ended());
        // The write end handed over is gone with the stream: the pipe reads its end.
        char byte = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ::read(pipe[0], &byte, 1) == 0; }, 10000));
        ::close(pipe[0]);
        ::close(fd);
    }
    {
        SCOPED_TRACE("answers never read");
        const int fd = relay.Add(9);
        ASSERT_TRUE(Ask(fd, uint32_t(sound_wire::TKind::Open), 0, &answer));
        const sound_wire::TAsk latency{uint32_t(sound_wire::TKind::Latency), 0};
        // Asks until the relay ends the socket (or the sends stand for 10 s).
        pollfd writable{fd, POLLOUT, 0};
        while (::send(fd, &latency, sizeof latency, MSG_NOSIGNAL | MSG_DONTWAIT) > 0
               || (errno == EAGAIN && ::poll(&writable, 1, 10000) > 0 && !(writable.revents & (POLLERR | POLLHUP)))) {
        }
        EXPECT_TRUE(ended());
        ::close(fd);
    }
    qunsetenv("PULSE_SERVER");
}

TEST(SoundRelayTest, WithoutASoundServerAStreamIsAnsweredAsNoOutput)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    TSoundConnection::Get().ForgetForTesting();
    TSoundRelay relay;
    const int fd = relay.Add(1);
    ASSERT_GE(fd, 0);
    int64_t answer = -1;
    ASSERT_TRUE(Ask(fd, uint32_t(sound_wire::TKind::Open), 0, &answer));
    EXPECT_EQ(answer, int64_t(sound_wire::TOpened::NoOutput));
    ::close(fd);
    qunsetenv("PULSE_SERVER");
}

// A medium's server stopped (SIGSTOP) for longer than the sound library waits for an answer
// (30 s): asked whether it answers again, the relay says not yet for as long as it is stopped,
// and yes once it goes on. The library's giving up the question was taken for an answer, and
// the medium took its silence for gone while the server still stood.
TEST(SoundRelayTest, AServerStoppedLongerThanTheLibraryWaitsIsNotTakenForAnswering)
{
    TSoundServer server;
    ASSERT_TRUE(PlayOn(server)) << "PulseAudio (scripts/deps.sh) did not start";
    TSoundRelay relay;
    const int fd = relay.Add(1);
    ASSERT_GE(fd, 0);
    int64_t answer = -1;
    ASSERT_TRUE(Ask(fd, uint32_t(sound_wire::TKind::Open), 0, &answer));
    ASSERT_EQ(answer, int64_t(sound_wire::TOpened::Playing));
    ASSERT_EQ(::kill(pid_t(server.Pid()), SIGSTOP), 0);
    QElapsedTimer stopped;
    stopped.start();
    const auto answering = [&] {
        return Ask(fd, uint32_t(sound_wire::TKind::Answering), 0, &answer) &&
               answer == int64_t(sound_wire::TWritten::All);
    };
    bool answered = false;
    while (!answered && stopped.elapsed() < 33000) {
        answered = answering();
        QTest::qWait(200);
    }
    ::kill(pid_t(server.Pid()), SIGCONT);
    EXPECT_FALSE(answered) << "answering after " << stopped.elapsed() << " ms stopped";
    EXPECT_TRUE(QTest::qWaitFor(answering, 10000)) << "not answering once it went on";
    ::close(fd);
    qunsetenv("PULSE_SERVER");
}

} // namespace
