// The program's side of the media's sound: what the media process asks on a medium's socket is
// judged before it is used. An ask of a kind no medium asks, too much sound at once, or sound
// before a stream ends that medium's sound only (its socket is closed), and the others still
// answer; without a sound server a stream is answered as no output.

#include "common/SoundServer.h"

#include "platform/SoundRelay.h"
#include "platform/SoundWire.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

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

TEST(SoundRelayTest, WhatAMediumAsksIsJudgedAndAWrongAskEndsItsSoundOnly)
{
    TSoundServer server;
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    qputenv("PULSE_SERVER", server.Address().toUtf8());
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
        {"a second stream", {{uint32_t(sound_wire::TKind::Open), 0, true}, {uint32_t(sound_wire::TKind::Open), 0, false}}},
    };
    TSoundRelay relay;
    const int other = relay.Add();
    ASSERT_GE(other, 0);
    int64_t answer = -1;
    ASSERT_TRUE(Ask(other, uint32_t(sound_wire::TKind::Open), 0, &answer));
    EXPECT_EQ(answer, int64_t(sound_wire::TOpened::Playing));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = relay.Add();
        ASSERT_GE(fd, 0);
        for (const TStep& step : c.steps)
            EXPECT_EQ(Ask(fd, step.kind, step.frames, &answer), step.answered) << step.kind;
        ::close(fd);
        // The medium that plays beside it still plays.
        ASSERT_TRUE(Ask(other, uint32_t(sound_wire::TKind::Write), 960, &answer));
        EXPECT_NE(answer, int64_t(sound_wire::TWritten::Gone));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return relay.Streams() == 1; }, 10000)) << relay.Streams();
    ::close(other);
    qunsetenv("PULSE_SERVER");
}

TEST(SoundRelayTest, WithoutASoundServerAStreamIsAnsweredAsNoOutput)
{
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    TSoundRelay relay;
    const int fd = relay.Add();
    ASSERT_GE(fd, 0);
    int64_t answer = -1;
    ASSERT_TRUE(Ask(fd, uint32_t(sound_wire::TKind::Open), 0, &answer));
    EXPECT_EQ(answer, int64_t(sound_wire::TOpened::NoOutput));
    ::close(fd);
    qunsetenv("PULSE_SERVER");
}

} // namespace
