#pragma once
// The CH341A USB interface chip for a circuit: the settings choose one function of the chip's
// library (memory and EPP transfers, status and input lines, output lines, I2C, EEPROM, SPI);
// every falling edge on "|CLK" performs it once with the parameters on the write pins and puts
// the answer on the read pins, "ERR" high when it failed.

#include "hardware/usbdev/Ch341Device.h"

#include <array>

class TCH341APort : public TIOPort {
public:
    TV_CLASS_NAME(TCH341APort)
    TCH341APort();
    // Pins: wa, wb, wc, wd, $w, |CLK from the circuit; ra, rb, rc, rd, $r, ERR to it.
    enum : int32_t { Wa, Wb, Wc, Wd, TextOut, Clock, Ra, Rb, Rc, Rd, TextIn, Err };
};

class TCH341A : public TCh341Device {
public:
    TV_CLASS_NAME(TCH341A)
    static const TDeviceDescription Description;
    TCH341A();

    // The functions offered, by index.
    static const QStringList& FunctionNames();
    static constexpr size_t kBufferSize = 1000;

    int32_t FunctionIndex = 0;

    void DescribeSettings(TSettingsFields& fields) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    TCH341APort& Port() const;
    // Performs the chosen function; whether the library reported success.
    bool Perform(TCH341APort& port);
    void SetReadText(TCH341APort& port, int64_t length);

    bool m_clockHigh = false;
    std::array<uint8_t, kBufferSize> m_buffer{};
};
