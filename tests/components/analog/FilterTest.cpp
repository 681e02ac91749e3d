// The shared sample-time setting (list, stored form, old numbering, validation) and the
// four-stage real-time low-pass filter.
#include "common/StreamBytes.h"
#include "components/analog/Filter.h"
#include "components/analog/SampleTime.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>
#include <functional>

namespace {

QByteArray StoredSampling(const char* real48Hex, int16_t index)
{
    return BytesOf([&](TWriter& w) {
        // The stored form is six bytes of time followed by the 16-bit index, so the text must hold
        // twelve hex digits. The temporary array lives until the end of the statement, so its
        // pointer is valid during the write.
        w.WriteBuffer(QByteArray::fromHex(real48Hex).constData(), 6);
        w.WriteRawInt16(index);
    });
}

class SampleTimeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetContext(); }
};

TEST_F(SampleTimeTest, EveryEntryHasItsCaptionTimeAndStoredBytes)
{
    struct TEntry {
        const char* caption;
        double seconds;
        const char* hex;
    } const entries[] = {
        {"Max", -1.0, "810000000080"},   {"1 ms", 0.001, "778d976e1203"},
        {"2 ms", 0.002, "788d976e1203"}, {"5 ms", 0.005, "79713d0ad723"},
        {"10 ms", 0.01, "7a713d0ad723"}, {"20 ms", 0.02, "7b713d0ad723"},
        {"50 ms", 0.05, "7ccdcccccc4c"}, {"100 ms", 0.1, "7dcdcccccc4c"},
        {"200 ms", 0.2, "7ecdcccccc4c"}, {"500 ms", 0.5, "800000000000"},
        {"1 s", 1, "810000000000"},      {"2 s", 2, "820000000000"},
        {"5 s", 5, "830000000020"},      {"10 s", 10, "840000000020"},
        {"30 s", 30, "850000000070"},    {"1 min", 60, "860000000070"},
        {"2 min", 120, "870000000070"},  {"5 min", 300, "890000000016"},
        {"10 min", 600, "8a0000000016"}, {"20 min", 1200, "8b0000000016"},
        {"30 min", 1800, "8b0000000061"},
    };
    ASSERT_EQ(SampleTimes::Captions().size(), SampleTimes::Count);
    // Both sizes are asserted first, because the loop uses one index for the captions and for the
    // entries here.
    ASSERT_EQ(std::size(entries), size_t(SampleTimes::Count));
    for (int i = 0; i < SampleTimes::Count; ++i) {
        SCOPED_TRACE(entries[i].caption);
        EXPECT_EQ(SampleTimes::Captions()[i], QString::fromUtf8(entries[i].caption));
        // The tolerance grows with the entry: 1e-14 s for 1 ms, 1.8e-8 s for 30 minutes. The
        // absolute value keeps it positive for the -1 of the first entry.
        EXPECT_NEAR(SampleTimes::Seconds(i), entries[i].seconds,
                    std::fabs(entries[i].seconds) * 1e-11);

        TSampleTime s;
        s.SetIndex(i);
        EXPECT_EQ(s.SampleIndex, i);
        EXPECT_EQ(BytesOf([&](TWriter& w) { s.Write(w); }),
                  StoredSampling(entries[i].hex, static_cast<int16_t>(i)));

        TSampleTime back;
        EXPECT_TRUE(ReadsWhole(StoredSampling(entries[i].hex, static_cast<int16_t>(i)),
                              [&](TReader& r) { back.Read(r, 44); }));
        EXPECT_EQ(back.SampleIndex, i);
        // Exact equality is asked for: a time read from the stream must be the very value that
        // SetIndex gives.
        EXPECT_EQ(back.SampleTime, s.SampleTime);
    }
}

TEST_F(SampleTimeTest, ReadingAppliesTheOldNumberingAndValidatesTheIndex)
{
    // Version 2 records get 7 added to their index. Stored index 14 becomes 21, one past the last
    // entry, so the entry is looked up by the stored time of 30 s, which is again 14. A time of 3
    // s lies between 2 s and 5 s and takes the nearer entry 11, but the time itself stays 3 s. A
    // time of 0 takes entry 0, although 1 ms is closer to it than -1.
    struct TCase {
        const char* name;
        const char* hex; // stored time
        int16_t index;
        uint8_t version;
        int16_t expectedIndex;
        double expectedTime;
    } const cases[] = {
        {"current file", "7dcdcccccc4c", 7, 44, 7, 0.1},
        {"old file moves 7 down", "7dcdcccccc4c", 0, 2, 7, 0.1},
        {"old file keeps its stored time", "810000000000", 3, 2, 10, 1.0},
        {"old index past the end: entry of the stored time", "850000000070", 14, 2, 14, 30.0},
        {"negative index: entry of the stored time", "7a713d0ad723", -3, 44, 4, 0.01},
        {"huge index, time between entries: nearest", "820000000040", 999, 44, 11, 3.0},
        {"huge index, every-step time", "810000000080", 999, 44, 0, -1.0},
        {"huge index, zero time", "000000000000", 999, 44, 0, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSampleTime s;
        EXPECT_TRUE(ReadsWhole(StoredSampling(c.hex, c.index),
                              [&](TReader& r) { s.Read(r, c.version); }));
        EXPECT_EQ(s.SampleIndex, c.expectedIndex);
        EXPECT_NEAR(s.SampleTime, c.expectedTime, 1e-12);
    }
    // The reader without a version rule never renumbers.
    TSampleTime s;
    // With the old numbering applied, index 10 would become 17.
    ReadsWhole(StoredSampling("810000000000", 10), [&](TReader& r) { s.Read(r); });
    EXPECT_EQ(s.SampleIndex, 10);
}

TEST_F(SampleTimeTest, AnIndexOutsideTheListKeepsTheSetting)
{
    TSampleTime s;
    s.SetIndex(9);
    // The list runs from 0 to Count - 1, so Count is the first index past its end.
    for (int bad : {-1, SampleTimes::Count, 1000}) {
        s.SetIndex(bad);
        EXPECT_EQ(s.SampleIndex, 9);
        EXPECT_EQ(s.SampleTime, 0.5);
    }
    // An index outside the list gives the same time as the entry "Max".
    EXPECT_EQ(SampleTimes::Seconds(-1), -1.0);
}

// --- TFilter -------------------------------------------------------------------------------

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override { ResetContext(); }
    // Time moves just when a test advances this clock, so the filter's coefficient is known
    // exactly for each step.
    TScopedFakeClock clock;
};

TEST_F(FilterTest, InactivePassesTheInputAndLeavesItsState)
{
    TFilter f;
    EXPECT_FALSE(f.Active);
    // The default is 2 * pi * 10, a corner frequency of 10 Hz.
    EXPECT_EQ(f.Omega, 62.83185307179586L);
    f.Reset();
    clock.clock.AdvanceMs(5);
    EXPECT_EQ(f.Step(3.25L), 3.25L);
    // The clock has moved 5 ms since the reset, so a count still at 0 shows that an inactive step
    // doesn't take the time.
    EXPECT_EQ(f.LastCount, 0);
    EXPECT_EQ(f.Stage[3], 0.0L);
}

TEST_F(FilterTest, FourChainedStagesEachMoveByTheCoefficient)
{
    TFilter f;
    f.Active = true;
    f.Omega = 100.0L;
    f.Reset();
    // The coefficient is Omega times the time since the last step, 100 * 0.001 s.
    clock.clock.AdvanceMs(1); // a = 0.1
    const Extended y = f.Step(1.0L);
    // Each stage takes a tenth of its input's step: 0.1, 0.01, 0.001, 0.0001.
    EXPECT_NEAR(static_cast<double>(f.Stage[0]), 0.1, 1e-15);
    // A stage takes the value its predecessor has just been given in the same step, 0.1 * 0.1.
    // With the predecessor's old value it would still be 0.
    EXPECT_NEAR(static_cast<double>(f.Stage[1]), 0.01, 1e-15);
    EXPECT_NEAR(static_cast<double>(y), 1e-4, 1e-15);

    // The step response rises steadily to the input and never passes it.
    Extended last = y;
    // 2000 steps of 1 ms are 200 times the filter's time constant of 10 ms, ample for all four
    // stages to settle.
    for (int i = 0; i < 2000; ++i) {
        clock.clock.AdvanceMs(1);
        const Extended now = f.Step(1.0L);
        ASSERT_GE(now, last);
        ASSERT_LE(now, 1.0L);
        last = now;
    }
    EXPECT_NEAR(static_cast<double>(last), 1.0, 1e-9);
}

TEST_F(FilterTest, APauseBetweenStepsCannotMakeItOvershootOrDiverge)
{
    // 10 Hz and pauses of 0.1 s to 10 s: the unlimited coefficient would be 6 to 628.
    for (const int pauseMs : {20, 100, 1000, 10000}) {
        SCOPED_TRACE(pauseMs);
        TFilter f;
        f.Active = true;
        f.Reset();
        for (int i = 0; i < 20; ++i) {
            clock.clock.AdvanceMs(pauseMs);
            // The input swings between -2 and 2. With a coefficient of at most 1, a stage ends
            // between its old value and its input, so the output can't leave that range.
            const Extended y = f.Step(i % 2 ? 2.0L : -2.0L);
            ASSERT_LE(std::fabs(static_cast<double>(y)), 2.0);
        }
        clock.clock.AdvanceMs(pauseMs);
        f.Step(1.5L);
        if (pauseMs >= 1000) {
            EXPECT_EQ(f.Stage[3], 1.5L); // a long pause settles every stage on the input
        }
    }
}

TEST_F(FilterTest, ResetClearsTheStagesAndTakesTheTimeBase)
{
    TFilter f;
    f.Active = true;
    clock.clock.AdvanceMs(50);
    f.Step(4.0L);
    // Makes sure the stages hold something, or the zeros checked after the reset would prove
    // nothing.
    ASSERT_NE(f.Stage[0], 0.0L);
    // Moves the clock on after the step, so that LastCount can match it below just when Reset
    // itself takes the time.
    clock.clock.AdvanceMs(7);
    f.Reset();
    EXPECT_EQ(f.LastCount, clock.clock.PerformanceCounter());
    for (Extended s : f.Stage)
        EXPECT_EQ(s, 0.0L);
}

TEST_F(FilterTest, RecordRoundTripAndStoredStageCountIsKeptInsideTheStages)
{
    TFilter f;
    f.IntParam = 7;
    f.Active = true;
    f.Omega = 12.5L;
    f.ByteParam = 3;
    f.StageCount = 2;
    const QByteArray data = BytesOf([&](TWriter& w) { f.WriteRecord(w); });
    // The order of the fields is part of the stored form. ByteParam and StageCount each take a
    // whole integer in the stream.
    const QByteArray expected = BytesOf([](TWriter& w) {
        w.WriteInteger(7);
        w.WriteBoolean(true);
        w.WriteFloat(12.5L);
        w.WriteInteger(3);
        w.WriteInteger(2);
    });
    EXPECT_EQ(data, expected);
    TFilter back;
    EXPECT_TRUE(ReadsWhole(data, [&](TReader& r) { back.ReadRecord(r); }));
    EXPECT_EQ(back.IntParam, 7);
    EXPECT_TRUE(back.Active);
    EXPECT_EQ(back.Omega, 12.5L);
    EXPECT_EQ(back.ByteParam, 3);
    EXPECT_EQ(back.StageCount, 2);

    // A stored count is limited to 0 to 4 on reading, as the filter has four stages: 100 becomes 4
    // and -5 becomes 0.
    for (const auto& [stored, kept] : {std::pair{100, 4}, std::pair{-5, 0}}) {
        // The value is captured under its own name because C++17 doesn't let a lambda capture a
        // structured binding directly.
        const QByteArray bad = BytesOf([&, stored = stored](TWriter& w) {
            w.WriteInteger(1);
            w.WriteBoolean(false);
            w.WriteFloat(1.0L);
            w.WriteInteger(0);
            w.WriteInteger(stored);
        });
        TFilter g;
        ReadsWhole(bad, [&](TReader& r) { g.ReadRecord(r); });
        EXPECT_EQ(g.StageCount, kept);
        g.Reset(); // must stay inside the four stages
    }
}

} // namespace
