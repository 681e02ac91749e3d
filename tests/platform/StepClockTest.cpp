#include "platform/StepClock.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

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

} // namespace
