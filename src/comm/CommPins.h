#pragma once
// Pin helpers of the communication devices.

#include "hardware/framework/device/IoPort.h"

// A falling edge of a clock pin (stored level high, now low); the stored level follows the pin.
inline bool FallingEdge(const TPin* pin, bool& lastHigh)
{
    if (!pin)
        return false;
    const bool high = GetPinDigital(*pin);
    const bool edge = lastHigh && !high;
    lastHigh = high;
    return edge;
}

// Sets a status pin only when its value changes: an unchanged write would only renew the pin's
// time stamp, which nobody reads for these pins, at the cost of a clock reading in every step.
inline void SetStatusPin(TPin* pin, Extended value)
{
    if (pin && !SamePinValue(pin->Value, value))
        SetPinValue(*pin, value);
}
