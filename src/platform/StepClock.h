#pragma once
// One reading of the program's clock per step of the circuit. Code that checks a deadline in
// every step (the port cards' settling and conversion times) reads the clock through StepNow():
// within one step every caller gets the first reading taken in that step, so a step reads the
// clock once however many deadlines it checks. That reading is never later than the true time:
// a deadline checked against it is never seen early, at most one step late. Outside a step
// StepNow() reads the clock.

#include <atomic>
#include <cstdint>

namespace stepclock {
extern std::atomic<uint64_t> Current; // the step under way, 0 outside a step
extern std::atomic<uint64_t> Read;    // the step Reading was taken in
extern std::atomic<int64_t> Reading;
extern std::atomic<uint64_t> LastStep; // the number of the last step begun
// Reads the clock; within a step the reading is kept for the step's later callers.
int64_t TakeReading(uint64_t step);
} // namespace stepclock

// The performance counter (Clock()), read once per step.
inline int64_t StepNow()
{
    const uint64_t step = stepclock::Current.load(std::memory_order_relaxed);
    if (step != 0 && stepclock::Read.load(std::memory_order_relaxed) == step)
        return stepclock::Reading.load(std::memory_order_relaxed);
    return stepclock::TakeReading(step);
}

// Counts the installs of a clock (SetClock), so that readings kept from one clock are not taken
// for another's.
uint64_t ClockGeneration();

// The counter of the clock in use to a few milliseconds, for checks that need no more and run
// in every step: of the system clock its coarse reading (a fraction of the cost of an exact
// one), of an installed clock its own counter.
int64_t CoarseCounter();

// The local time of day in milliseconds (0 .. 86 399 999). Asking the system for the local time
// makes it look at the time-zone file, too dear for a check in every step; so the local time is
// read at most once a second and carried on by CoarseCounter() in between (a few milliseconds
// late at most).
int StepLocalMsOfDay();

// Marks one step of the circuit for StepNow() while it lives. A step nested in another (a
// device waiting inside its step steps the circuit) gets a reading of its own. Inline: it
// costs the step a few plain loads and stores, and nothing reads the clock until a component
// asks.
class TClockStep {
public:
    TClockStep() : m_outer(stepclock::Current.load(std::memory_order_relaxed))
    {
        const uint64_t step = stepclock::LastStep.load(std::memory_order_relaxed) + 1;
        stepclock::LastStep.store(step, std::memory_order_relaxed);
        stepclock::Current.store(step, std::memory_order_relaxed);
    }
    ~TClockStep() { stepclock::Current.store(m_outer, std::memory_order_relaxed); }
    TClockStep(const TClockStep&) = delete;
    TClockStep& operator=(const TClockStep&) = delete;

private:
    uint64_t m_outer;
};
