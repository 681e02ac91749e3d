#pragma once
// The Korvan USB DAC on the CH341 chip: two 12-bit outputs (0 to 4.095 V, 1 mV a step), sent as
// serial converter frames through the chip's SPI bit stream whenever either changes.

#include "hardware/usbdev/Ch341Device.h"

class TKORVAN_DAC_Port : public TIOPort {
public:
    TV_CLASS_NAME(TKORVAN_DAC_Port)
    TKORVAN_DAC_Port();

    int32_t LastA = -1;
    int32_t LastB = -1;
};

class TKORVAN_DAC : public TCh341Device {
public:
    TV_CLASS_NAME(TKORVAN_DAC)
    static const TDeviceDescription Description;
    TKORVAN_DAC();

    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    TKORVAN_DAC_Port& Port() const { return static_cast<TKORVAN_DAC_Port&>(*Ports.front()); }
};
