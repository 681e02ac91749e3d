#include "hardware/framework/kit/StepDeadline.h"

#include "platform/Clock.h"

#include <cmath>
#include <limits>

void TStepDeadline::Start(double ms)
{
    if (!(ms > 0.0)) {
        m_due = std::numeric_limits<int64_t>::min();
        return;
    }
    IClock& clock = Clock();
    m_due = clock.PerformanceCounter()
            + std::llround(ms * double(clock.PerformanceFrequency()) / 1000.0);
}
