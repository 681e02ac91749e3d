#pragma once
// The CompuLAB (RS232) and SIOS interfaces of the module bus on a COM port: single-byte
// requests, one answer byte each. One request is outstanding at a time; the outputs go out
// before each new request and each step takes at most one answer byte. A module that does not
// answer within a second is asked again and told to the user once per run.

#include "hardware/modules/ModuleFaults.h"
#include "hardware/modules/ModuleExchange.h"
#include "hardware/modules/SerialModule.h"

class TCompuLabDOutPort : public TSerialDOutPort {
public:
    TV_CLASS_NAME(TCompuLabDOutPort)
    TCompuLabDOutPort();
    void MachEsJetzt() override;
};

class TCompuLabDInPort : public TSerialDInPort {
public:
    TV_CLASS_NAME(TCompuLabDInPort)
    TCompuLabDInPort();
    TPendingRequest Request;
    void MachEsJetzt() override;
    void TakeAnswer();
};

class TCompuLabAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TCompuLabAInPort)
    TCompuLabAInPort();
    TPendingRequest Request;
    bool NextIsA = false; // the next exchange is channel A
    void MachEsJetzt() override;
    void TakeAnswer();
};

class TCompuLab : public TSerialModule {
public:
    TV_CLASS_NAME(TCompuLab)
    static const TDeviceDescription Description;
    TCompuLab();

    int32_t Phase = 1; // 1 digital inputs, 2 analog inputs

    void MachEsJetzt() override;
    void ResetPins() override;
    void SimStart() override;
    QString StatusMessage() const override { return m_faults.Status(); }

private:
    TModuleFaults m_faults;
};

class TSiosDOutPort : public TSerialDOutPort {
public:
    TV_CLASS_NAME(TSiosDOutPort)
    TSiosDOutPort();
    void MachEsJetzt() override;
    void ResetPins() override;
};

class TSiosAOutPort : public TSerialPort {
public:
    TV_CLASS_NAME(TSiosAOutPort)
    TSiosAOutPort();
    bool NextIsA = false;
    void MachEsJetzt() override;
    void ResetPins() override;
};

class TSiosDInPort : public TSerialDInPort {
public:
    TV_CLASS_NAME(TSiosDInPort)
    TSiosDInPort();
    TPendingRequest Request;
    void MachEsJetzt() override;
    void ResetPins() override;
    void TakeAnswer();
};

class TSiosAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TSiosAInPort)
    TSiosAInPort();
    TPendingRequest Request;
    uint8_t Channel = 0; // the input the next request asks for
    void MachEsJetzt() override;
    void ResetPins() override;
    void TakeAnswer();
};

class TSios : public TSerialModule {
public:
    TV_CLASS_NAME(TSios)
    static const TDeviceDescription Description;
    TSios();

    int32_t Phase = 2;         // the index of the input port whose exchange runs
    bool OutputToggle = false; // the analog outputs go next

    void MachEsJetzt() override;
    void ResetPins() override;
    void SimStart() override;
    QString StatusMessage() const override { return m_faults.Status(); }

private:
    TModuleFaults m_faults;
};
