#pragma once
// The Voltcraft IR-365 RF thermometer on a COM port: it sends its readings on its own, as
// frames of 14 nibbles.

#include "hardware/instruments/SerialInstrument.h"

class TIR365RFPort : public TSerialPort {
public:
    TV_CLASS_NAME(TIR365RFPort)
    TIR365RFPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    std::string m_nibbles;
};

class TIR365RF : public TSerialInstrument {
public:
    TV_CLASS_NAME(TIR365RF)
    static const TDeviceDescription Description;
    TIR365RF();
};
