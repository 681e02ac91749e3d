#pragma once
// The Korvan eight-relay USB board on the CH341 chip: the relay byte is clocked bit by bit into
// the board's shift register through the chip's output lines and latched with one strobe,
// whenever a relay pin changes and in the first step of a run.

#include "hardware/usbdev/Ch341Device.h"

class TKORVAN_TOVREL_Port : public TIOPort {
public:
    TV_CLASS_NAME(TKORVAN_TOVREL_Port)
    TKORVAN_TOVREL_Port();
};

class TKORVAN_TOVREL : public TCh341Device {
public:
    TV_CLASS_NAME(TKORVAN_TOVREL)
    static const TDeviceDescription Description;
    TKORVAN_TOVREL();

    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    TIOPort& Port() const { return *Ports.front(); }
    void Send(uint8_t relays);

    uint16_t m_lastRelays = 0; // the last byte sent; above 0xFF: none sent this run
};
