#pragma once
// The Korvan USB ADC on the CH341 chip's I2C bus: eight single-ended and four differential
// inputs of a 12-bit converter, one channel a step, each switching between the converter's two
// ranges by itself. Channels can be disabled per pin, and a minimum delay between requests
// slows the scan.

#include "hardware/usbdev/Ch341Device.h"
#include "hardware/usbdev/KorvanProtocol.h"

class TKORVAN_ADC_Port : public TIOPort {
public:
    TV_CLASS_NAME(TKORVAN_ADC_Port)
    TKORVAN_ADC_Port();

    // The pin's channel-disabled flag (kept with the pin).
    static bool Disabled(const TPin& pin) { return pin.Params[0] != 0; }

    int64_t LastRequest = 0;
    korvan::TAdcScanner Scan;
};

class TKORVAN_ADC : public TCh341Device {
public:
    TV_CLASS_NAME(TKORVAN_ADC)
    static const TDeviceDescription Description;
    TKORVAN_ADC();

    int32_t RefCmp = 4095;     // millivolts of the converter's full scale
    int32_t RequestDelay = 0;  // minimum milliseconds between two requests

    void getKonfigData() override;
    void ApplySettings() override;
    void DescribeSettings(TSettingsFields& fields) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    TKORVAN_ADC_Port& Port() const { return static_cast<TKORVAN_ADC_Port&>(*Ports.front()); }
    void InstallPinConfiguration();
    int32_t Transfer(int32_t ch);
};
