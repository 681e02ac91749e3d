#include "platform/StepClock.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <optional>

namespace {

TEST(StepClockTest, OneReadingPerStepAndNestedStepsReadAnew)
{
    TScopedFakeClock fake;
    fake.clock.AdvanceNs(10);
    EXPECT_EQ(StepNow(), 10);
    {
        TClockStep step;
        fake.clock.AdvanceNs(5);
        EXPECT_EQ(StepNow(), 15); // the step's first reading ...
        fake.clock.AdvanceNs(5);
        EXPECT_EQ(StepNow(), 15); // ... stays for the whole step
        {
            TClockStep nested;
            EXPECT_EQ(StepNow(), 20);
            fake.clock.AdvanceNs(5);
            EXPECT_EQ(StepNow(), 20);
        }
        // The nested step's reading is newer; the outer step reads again, never older.
        EXPECT_EQ(StepNow(), 25);
    }
    fake.clock.AdvanceNs(5);
    EXPECT_EQ(StepNow(), 30);
    std::optional<TClockStep> next(std::in_place);
    EXPECT_EQ(StepNow(), 30);
    fake.clock.AdvanceNs(5);
    next.reset();
    next.emplace();
    EXPECT_EQ(StepNow(), 35); // a new step takes a reading of its own
}

// A fake clock that counts how often it is asked for the local time.
class TCountingClock : public TFakeClock {
public:
    using TFakeClock::TFakeClock;
    QDateTime LocalTime() override
    {
        ++LocalReads;
        return TFakeClock::LocalTime();
    }
    int LocalReads = 0;
};

// The local time for checks in every step: read from the clock at most once a second, carried on
// by the counter in between, always the clock's own time of day (to the millisecond), and read
// anew for a clock installed in the meantime.
TEST(StepClockTest, LocalTimeIsReadOnceASecondAndFollowsTheClock)
{
    TCountingClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58, 500)));
    SetClock(&clock);
    const int start = QTime(23, 59, 58, 500).msecsSinceStartOfDay();
    EXPECT_EQ(StepLocalMsOfDay(), start);
    struct Step {
        int advanceMs;
        int expectedMs; // after start; wraps at midnight
    };
    const Step steps[] = {{1, 1}, {400, 401}, {98, 499}, {500, 999}, {1, 1000}, {700, 1700}};
    for (const Step& s : steps) {
        clock.AdvanceMs(s.advanceMs);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(StepLocalMsOfDay(), (start + s.expectedMs) % 86400000) << s.expectedMs;
    }
    EXPECT_LE(clock.LocalReads, 2); // 1.7 s: the first reading and one a second later
    {
        TCountingClock other(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 30)));
        SetClock(&other);
        EXPECT_EQ(StepLocalMsOfDay(), QTime(12, 0, 30).msecsSinceStartOfDay());
        EXPECT_EQ(other.LocalReads, 1);
    }
    SetClock(nullptr);
}

} // namespace
