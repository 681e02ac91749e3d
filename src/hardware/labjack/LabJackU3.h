#pragma once
// The LabJack U3 through the UD library: 16 flexible lines (FIO, EIO), each a digital input, a
// digital output or an analogue input against a negative channel; four digital lines (CIO),
// two analogue outputs, the buzzer, up to two timers and two counters on the lines from the
// pin offset on.

#include "hardware/labjack/LabJackUDDevice.h"

// Pin settings of the U3 lines: Params[1] the dialog group (0 flexible, 1 CIO, 2 DAC, 99
// other), Params[2] the mode (0 digital in, 1 digital out, 2 analogue in, 3 analogue out,
// 4 buzzer, 5 timer or counter pin), Params[3] the negative channel of an analogue input.
class TU3FlexiblePort : public TLJPort {
public:
    TV_CLASS_NAME(TU3FlexiblePort)
    char Letter = 0;

    // Makes the port of the letter (T, B, D, C, F, E) an input port with its pins.
    void SetPortLetter(char letter);
    int32_t Offset() const;
    void SimStart() override;
    void AddRequests() override;
    void MachEsJetzt() override;
};

class TLabJack_U3 : public TLabJackUDDevice {
public:
    TV_CLASS_NAME(TLabJack_U3)
    static const TDeviceDescription Description;
    TLabJack_U3();

    int32_t PinOffset = 4; // 0..7 FIO0..7, 8..15 EIO0..7

    void getKonfigData() override;
    // The record and the rows after the address rows.
    void DescribeSettings(TSettingsFields& fields) override;
    void readFromStream(TReader& reader) override;
    void SimStop() override;

    // "4 MHz" .. "48 MHz / Divisor"; the value sent is the index + 10.
    static const QStringList& ClockBaseNames();

protected:
    void QueueLineSettings() override;
    int32_t FirstTimerLine() const override { return PinOffset; }
    int32_t ClockBaseValue() const override { return ClockBase + 10; }
    TPin* LinePin(int32_t line) const override;

private:
    TU3FlexiblePort* Port(char letter) const;
    static void ConfigurePin(TPin& pin);
};
