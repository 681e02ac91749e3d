#pragma once
// The passes of events a run takes while it computes.

#include <cstdint>

// One pass of the events a run lets run while it computes (its preparation, a step, a device's
// wait inside a step): timers, device and socket notifications, queued calls, repaints. A
// person's clicks and keys are held back for the event loop the run returns to between steps:
// a question they lead to is asked there with the person's own answer, and a dialog they open
// does not hold a step.
void PassEventsHoldingInput();

// Whether a pass inside a step held a person's input back that the event loop has not yet had a
// turn for.
bool InputHeldInAStep();

// The same, for a runner that would step again at once (a zero-interval timer, which the loop
// serves before its input in each turn, also inside the run's own passes): it does not step while
// this holds, as the waits of the next steps would hold the input back again, for as long as the
// run. Asked from a loop itself (outside any pass, or in a dialog's loop started inside one) it
// also counts that turn as the input's.
bool HeldInputWaitsForTheLoop();

// Lets pending events run during a long preparation so that the progress window repaints. The
// walks call it once per item or segment; it passes them on at most every 40 ms. User input
// stays queued until the preparation is over, so no command can reach the half-built run.
class TEventPump {
public:
    static constexpr uint32_t kIntervalMs = 40;
    // Processes pending events when the interval has passed since the last time (the first
    // call only starts counting).
    void Pump();

private:
    bool m_started = false;
    uint32_t m_last = 0;
};
