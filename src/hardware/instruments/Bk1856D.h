#pragma once
// The BK Precision 1856D frequency counter on a COM port: three-character commands for remote
// mode, function, gate time and hold, a display request in every step, and answer lines of a
// number and a unit.

#include "hardware/instruments/SerialInstrument.h"

class TControlPort : public TSerialPort {
public:
    TV_CLASS_NAME(TControlPort)
    TControlPort();
    void MachEsJetzt() override;

private:
    void Command(const char* text);
};

class TDataPort : public TSerialPort {
public:
    TV_CLASS_NAME(TDataPort)
    TDataPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    void Handle(const QByteArray& line);
    QByteArray m_line;
};

class TBK1856D : public TSerialInstrument {
public:
    TV_CLASS_NAME(TBK1856D)
    static const TDeviceDescription Description;
    TBK1856D();
};
