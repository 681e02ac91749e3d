#pragma once
// Kolter's ISA A/D cards: the AD12LC (12 bits, an 8255 whose port A is also an 8-bit digital
// port) and the ADGVT 12/16 (16 bits shifted out bit by bit through its control register).
// Both convert their 16 channels in turn, one action per step.

#include "hardware/framework/kit/Chip8255.h"
#include "hardware/kolter/KolterAdPort.h"

// --- AD12LC --------------------------------------------------------------------------------------

class TAD12AInPort : public TKolterAdPort {
public:
    TV_CLASS_NAME(TAD12AInPort)
    TAD12AInPort();

    bool Unipolar = true;
    // Raw range 0 .. 4095 over 0 .. 5 V (unipolar) or -2.5 .. 2.5 V.
    void SetUnipolar(bool unipolar);

    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    bool Ready() override;
    void Select(uint8_t channel) override;
    void Start() override;
    uint16_t ReadResult() override;
};

// The 8255's port A as the card's digital port P1..P8.
class TAD12DigitalPort : public T8255PortA {
public:
    TV_CLASS_NAME(TAD12DigitalPort)
    TAD12DigitalPort();
    void SetAsInput();
    void SetAsOutput();

private:
    void Rename();
};

class TAD12LC : public TIOInterface {
public:
    TV_CLASS_NAME(TAD12LC)
    static const TDeviceDescription Description;
    TAD12LC();

    QStringList DirList, PolarityList;
    int32_t DigitalChoice = 0; // 0 input, 1 output
    int32_t AnalogChoice = 0;  // 0 unipolar, 1 bipolar
    int32_t ControlByte = 0x98;

    TAD12AInPort& Analog() const;
    TAD12DigitalPort& Digital() const;

    int32_t GrantPortAccess() override;
    // While running: the control word to the chip, a fresh conversion, the pins to 0.
    void ResetPins() override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};

// --- ADGVT 12/16 ---------------------------------------------------------------------------------

class TADGVTAInPort : public TKolterAdPort {
public:
    TV_CLASS_NAME(TADGVTAInPort)
    TADGVTAInPort();

    int32_t Range = 2; // 0 +/- 3.3 V, 1 +/- 5 V, 2 (and any other) +/- 10 V
    void SetRange(int32_t r);

    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    bool Ready() override;
    void Select(uint8_t channel) override;
    void Start() override;
    uint16_t ReadResult() override;

private:
    // The card needs each control value held for six bus cycles.
    void Control(uint8_t value);
};

class TADGVT : public TIOInterface {
public:
    TV_CLASS_NAME(TADGVT)
    static const TDeviceDescription Description;
    TADGVT();

    int32_t RangeChoice = 0;
    QStringList RangeList;

    TADGVTAInPort& Analog() const;

    int32_t GrantPortAccess() override;
    void PropagateAddress() override;
    void ResetPins() override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplySettings() override;
};
