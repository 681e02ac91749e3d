#pragma once
// The HYGROSENS relay card with watchdog on a parallel port: 8 relays written through the data
// register and latched by a strobe pulse of 2 ms on the control register, and 4 mains-voltage
// inputs read from the status register. The relay byte and its pulse are repeated every 5 ms
// while the circuit runs, changed or not: the card's watchdog drops the relays when they stop.
// The pulse spans steps on the program's clock; no step waits for it.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/framework/device/IoInterface.h"

namespace watchdogrel {
constexpr uint16_t kData = 0;
constexpr uint16_t kStatus = 1;
constexpr uint16_t kControl = 2;
constexpr uint32_t kIntervalMs = 5; // a new write only when more than this has passed
constexpr double kPulseMs = 2.0;
// Inputs 1..4 (bit 0..3) from the status register: bits 5, 4, 7 (inverted), 3.
constexpr uint8_t InputsFromStatus(uint8_t s)
{
    return uint8_t((s >> 5 & 1) | (s >> 4 & 1) << 1 | ((s & 0x80) ? 0 : 1) << 2 | (s >> 3 & 1) << 3);
}
} // namespace watchdogrel

class TWatchdogRelOutPort : public TDOutPort {
public:
    TV_CLASS_NAME(TWatchdogRelOutPort)
    TWatchdogRelOutPort();

    uint32_t LastWrite = 0; // tick count of the last relay write

    void SimStart() override;
    void MachEsJetzt() override;
    // Ends a strobe pulse that is still high (at the end of a run).
    void EndPulse();

private:
    bool m_pulseHigh = false;
    TStepDeadline m_pulseEnd;
};

class TWatchdogRelInPort : public TDInPort {
public:
    TV_CLASS_NAME(TWatchdogRelInPort)
    TWatchdogRelInPort();
    void MachEsJetzt() override;
};

class TWatchdogRel : public TIOInterface {
public:
    TV_CLASS_NAME(TWatchdogRel)
    static const TDeviceDescription Description;
    TWatchdogRel();

    int32_t GrantPortAccess() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void SimStop() override;
};
