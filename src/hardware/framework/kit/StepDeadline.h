#pragma once
// A moment on the program's clock that a card waits for across its steps: a conversion time,
// a latch's settling time, an answer's time-out. The step asks whether it has come and returns
// at once when it has not, so that no step blocks.

#include "platform/StepClock.h"

#include <cstdint>

// Milliseconds on the program's clock (Clock()); exact for any counter, also after months of
// uptime, where the counter in nanoseconds times 1000 would overflow.
int64_t ClockMs();

class TStepDeadline {
public:
    // Due ms milliseconds from now (a fresh reading of the clock); at once for ms <= 0.
    void Start(double ms);
    // Whether the moment has come (a deadline never started has). Asked in every step, so it
    // takes the step's shared clock reading: the moment is never seen early, at most in the
    // step after it came.
    bool Due() const { return StepNow() >= m_due; }

private:
    int64_t m_due = 0;
};
