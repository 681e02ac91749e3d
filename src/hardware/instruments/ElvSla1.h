#pragma once
// The ELV SLA1 on a COM port: it sends the values of its four measured channels on its own, in
// DLE-escaped frames.

#include "hardware/instruments/ModuleProtocol.h"
#include "hardware/instruments/SerialInstrument.h"

class TELV_SLA1DInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TELV_SLA1DInPort)
    TELV_SLA1DInPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    TSla1Reader m_reader;
};

class TELV_SLA1 : public TSerialInstrument {
public:
    TV_CLASS_NAME(TELV_SLA1)
    static const TDeviceDescription Description;
    TELV_SLA1();
    void getKonfigData() override;
};
