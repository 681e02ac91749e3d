#include "hardware/framework/kit/StepDeadline.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(StepDeadlineTest, InsideAStepTheDeadlineIsSeenFromTheNextStepNeverEarly)
{
    TScopedFakeClock fake;
    TStepDeadline deadline;
    EXPECT_TRUE(deadline.Due()); // never started

    deadline.Start(1.0);
    fake.clock.AdvanceNs(999999);
    EXPECT_FALSE(deadline.Due());
    fake.clock.AdvanceNs(1);
    EXPECT_TRUE(deadline.Due()); // outside a step: the clock as it reads now

    {
        TClockStep step;
        deadline.Start(0.5); // from a fresh reading, not the step's
        EXPECT_FALSE(deadline.Due());
        fake.clock.AdvanceMs(1);
        EXPECT_FALSE(deadline.Due()); // passed during the step: not seen in it
        TStepDeadline now;
        now.Start(0.0);
        EXPECT_TRUE(now.Due()); // no time to wait: due at once, also inside a step
    }
    TClockStep next;
    EXPECT_TRUE(deadline.Due());
}

// Milliseconds on the clock stay exact once the counter in nanoseconds times 1000 no longer
// fits (about 107 days after the counter's start).
TEST(StepDeadlineTest, ClockMillisecondsStayExactAfterMonthsOfUptime)
{
    TScopedFakeClock fake;
    EXPECT_EQ(ClockMs(), 0);
    fake.clock.AdvanceNs(999999);
    EXPECT_EQ(ClockMs(), 0);
    fake.clock.AdvanceNs(1);
    EXPECT_EQ(ClockMs(), 1);
    const int64_t days200 = int64_t(200) * 86400 * 1000;
    fake.clock.AdvanceMs(days200 - 1);
    EXPECT_EQ(ClockMs(), days200);
    fake.clock.AdvanceNs(1500000);
    EXPECT_EQ(ClockMs(), days200 + 1);
}

} // namespace
