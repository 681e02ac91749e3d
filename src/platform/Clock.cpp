#include "platform/Clock.h"

#include "platform/StepClock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {
TSystemClock g_systemClock;
std::atomic<IClock*> g_clock{nullptr};
std::atomic<uint64_t> g_generation{0};

int64_t SteadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

int64_t TSystemClock::PerformanceCounter()
{
    return SteadyNs();
}

uint32_t TSystemClock::TickCount()
{
    // The monotonic clock counts from system start, as the tick count does; it wraps at 2^32 ms.
    return static_cast<uint32_t>(static_cast<uint64_t>(SteadyNs() / 1000000));
}

QDateTime TSystemClock::LocalTime()
{
    return QDateTime::currentDateTime();
}

TFakeClock::TFakeClock(QDateTime start)
    : m_start(std::move(start))
{
}

IClock& Clock()
{
    IClock* installed = g_clock.load();
    return installed ? *installed : g_systemClock;
}

void SetClock(IClock* clock)
{
    g_clock.store(clock);
    g_generation.fetch_add(1);
}

int64_t CoarseCounter()
{
    if (IClock* installed = g_clock.load())
        return installed->PerformanceCounter();
    // The same base as the monotonic clock of PerformanceCounter, updated once a timer tick.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

uint64_t ClockGeneration()
{
    return g_generation.load(std::memory_order_relaxed);
}
