/*
 * Measures waiting times in counter ticks, so that a step can compare instead of block.
 */
#include "hardware/framework/kit/StepDeadline.h"

#include "platform/Clock.h"

#include <cmath>
#include <limits>

int64_t ClockMs()
{
    IClock& clock = Clock();
    const int64_t counter = clock.PerformanceCounter();
    const int64_t frequency = clock.PerformanceFrequency();
    // Whole seconds and the remainder are converted separately: 25,000,000 ticks at 10,000,000 per
    // second give 2000 + 500 = 2500 ms.
    return counter / frequency * 1000 + counter % frequency * 1000 / frequency;
}

void TStepDeadline::Start(double ms)
{
    // Written as a negation so that NaN is also due at once.
    if (!(ms > 0.0)) {
        m_due = std::numeric_limits<int64_t>::min();
        return;
    }
    IClock& clock = Clock();
    m_due = clock.PerformanceCounter()
            + std::llround(ms * double(clock.PerformanceFrequency()) / 1000.0);
}
