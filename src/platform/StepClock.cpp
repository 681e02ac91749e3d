#include "platform/StepClock.h"

#include "platform/Clock.h"

namespace stepclock {
// Relaxed: the circuit steps in one thread. Another thread asking meanwhile gets a reading taken
// no later than its own call, which still never shows a deadline early.
std::atomic<uint64_t> Current{0};
std::atomic<uint64_t> Read{0};
std::atomic<int64_t> Reading{0};
std::atomic<uint64_t> LastStep{0};

int64_t TakeReading(uint64_t step)
{
    const int64_t now = Clock().PerformanceCounter();
    if (step != 0) {
        Reading.store(now, std::memory_order_relaxed);
        Read.store(step, std::memory_order_relaxed);
    }
    return now;
}
} // namespace stepclock

int StepLocalMsOfDay()
{
    constexpr int64_t kMsPerDay = 86400000;
    struct TLocalReading {
        uint64_t clockGeneration = 0;
        bool valid = false;
        int64_t counter = 0; // CoarseCounter() when the local time was read
        int64_t msOfDay = 0;
    };
    thread_local TLocalReading last;
    IClock& clock = Clock();
    const int64_t now = CoarseCounter();
    const int64_t frequency = clock.PerformanceFrequency();
    const uint64_t generation = ClockGeneration();
    const int64_t elapsed = now - last.counter;
    if (!last.valid || last.clockGeneration != generation || elapsed < 0 || elapsed >= frequency) {
        last = {generation, true, now, clock.LocalTime().time().msecsSinceStartOfDay()};
        return int(last.msOfDay);
    }
    return int((last.msOfDay + elapsed * 1000 / frequency) % kMsPerDay);
}
