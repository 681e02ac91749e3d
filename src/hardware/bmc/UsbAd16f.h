#pragma once
// BMC's USB-AD16f module on the LIBADX control: 16 analog inputs that choose their range
// themselves, 2 analog outputs, 4 digital inputs and 4 digital outputs. Each port exchanges at
// most every 50 ms; the inputs are read one channel per exchange, skipping the channels the
// circuit does not use.

#include "hardware/bmc/BmcDevice.h"

// The analog inputs. A channel's range (0 the finest .. 3 the widest) steps down before a
// reading while the last value allows it and up after it while the reading overflows.
class TAD16f_AnalogIn : public TLibadxControlPort {
public:
    TV_CLASS_NAME(TAD16f_AnalogIn)
    TAD16f_AnalogIn();
    uint8_t Ranges[16];
    uint8_t ScanPosition = 0;
    void MachEsJetzt() override;
};

class TAD16f_AnalogOut : public TLibadxControlPort {
public:
    TV_CLASS_NAME(TAD16f_AnalogOut)
    TAD16f_AnalogOut();
    // Every output is written in the first exchange of a run.
    void SimStart() override;
    void MachEsJetzt() override;
};

class TAD16f_DigitalIn : public TLibadxControlPort {
public:
    TV_CLASS_NAME(TAD16f_DigitalIn)
    TAD16f_DigitalIn();
    void MachEsJetzt() override;
};

class TAD16f_DigitalOut : public TLibadxControlPort {
public:
    TV_CLASS_NAME(TAD16f_DigitalOut)
    TAD16f_DigitalOut();
    // Every output is written in the first exchange of a run.
    void SimStart() override;
    void MachEsJetzt() override;
};

class TAD16f : public TBMC_Device {
public:
    TV_CLASS_NAME(TAD16f)
    static const TDeviceDescription Description;
    TAD16f();

    TAD16f_AnalogIn& AnalogInputs() const { return static_cast<TAD16f_AnalogIn&>(*Ports[0]); }
    // An empty address becomes "usbbase".
    void getKonfigData() override;
};
