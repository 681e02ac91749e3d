#pragma once
// The ChromoFlex LED controller on a (virtual) COM port: a falling edge of CLK sends one USP3
// frame with the address, command and data text of the pins.

#include "hardware/instruments/SerialInstrument.h"

class TChromoFlexOutPort : public TSerialPort {
public:
    TV_CLASS_NAME(TChromoFlexOutPort)
    TChromoFlexOutPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TChromoFlex : public TSerialInstrument {
public:
    TV_CLASS_NAME(TChromoFlex)
    static const TDeviceDescription Description;
    TChromoFlex();
};
