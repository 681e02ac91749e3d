#pragma once
// The poll that BMC's meM controls need while a module runs: at most every 50 ms, on the
// program's clock.

#include "platform/Clock.h"

#include <cstdint>

class TMemPoll {
public:
    void Start() { m_last = Clock().TickCount(); }
    // Calls poll when more than 50 ms have passed since the last one (a clock that went back
    // starts the wait again).
    template <class TControl>
    void Step(TControl& control)
    {
        const uint32_t now = Clock().TickCount();
        if (now < m_last)
            m_last = now;
        if (now - m_last > 50) {
            control.Poll();
            m_last = now;
        }
    }

private:
    uint32_t m_last = 0;
};
