#pragma once
// The LabJack UE9 over USB or Ethernet through the UD library: 14 analogue inputs with polarity
// and range, two analogue outputs, the digital ports F, E, C and M; and as "Timer/Counter" up
// to six timers and two counters, which take FIO lines from FIO0 on.

#include "hardware/labjack/LabJackUDDevice.h"

// Port letter + "IO" + n on the channels from the port's offset; every pin an input or an
// output of its own, read or written in every step unless disabled or taken by a timer.
class TLJDigitalPort : public TLJPort {
public:
    TV_CLASS_NAME(TLJDigitalPort)
    TLJDigitalPort() = default;
    char Letter = 0;

    // Names the port and makes its pins (8 for F and E, 4 for C, 3 for M).
    void SetPortLetter(char letter);
    int32_t Offset() const;
    void AddRequests() override;
    void MachEsJetzt() override;
};

class TLabJack_UE9AINPort : public TLJPort {
public:
    TV_CLASS_NAME(TLabJack_UE9AINPort)
    TLabJack_UE9AINPort();
    // Sets every input's range in the module.
    void SimStart() override;
    void AddRequests() override;
    void MachEsJetzt() override;
};

class TLabJack_UE9AOutPort : public TLJDigitalPort {
public:
    TV_CLASS_NAME(TLabJack_UE9AOutPort)
    TLabJack_UE9AOutPort();
    void SimStart() override;
    void AddRequests() override;
};

class TLabJack_UE9CounterTimerPort : public TLJPort {
public:
    TV_CLASS_NAME(TLabJack_UE9CounterTimerPort)
    TLabJack_UE9CounterTimerPort();
};

class TLabJack_UE9 : public TLabJackUDDevice {
public:
    TV_CLASS_NAME(TLabJack_UE9)
    static const TDeviceDescription Description;
    TLabJack_UE9();

    void getKonfigData() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    TPin* LinePin(int32_t line) const override;
    TLJDigitalPort* PortF() const;

private:
    static void ConfigurePin(TPin& pin);
};

class TLabJack_UE9_Timer_Counter : public TLabJack_UE9 {
public:
    TV_CLASS_NAME(TLabJack_UE9_Timer_Counter)
    static const TDeviceDescription Description;
    TLabJack_UE9_Timer_Counter();

    void getKonfigData() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};

// The clock base names of the UE9.
const QStringList& UE9ClockBaseNames();
