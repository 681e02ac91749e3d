#pragma once
// The simpler Kolter port cards: Opto-3 (16 opto outputs and inputs), DAC-4 (4 analogue
// outputs at the fixed address 300h), PCI-DAC 416/412 (4 analogue outputs of 16 bits, 2
// digital outputs) and PCI-COUNTER (three signed 24-bit counters, 3 digital outputs). Every
// step writes the outputs, changed or not, and reads the inputs anew.

#include "hardware/framework/device/IoInterface.h"

#include <QPointer>

class QComboBox;

// --- Opto-3 --------------------------------------------------------------------------------------

class TOpto3DOutPort : public TDOutPort {
public:
    TV_CLASS_NAME(TOpto3DOutPort)
    TOpto3DOutPort();
    void MachEsJetzt() override;
};

class TOpto3DInPort : public TDInPort {
public:
    TV_CLASS_NAME(TOpto3DInPort)
    TOpto3DInPort();
    void MachEsJetzt() override;
};

class TOpto3 : public TIOInterface {
public:
    TV_CLASS_NAME(TOpto3)
    static const TDeviceDescription Description;
    TOpto3();

    int32_t GrantPortAccess() override;
    void getKonfigData() override;
    void ApplySettings() override;
};

// --- DAC-4 ---------------------------------------------------------------------------------------

class TDAC4AOutPort : public TAOutPort {
public:
    TV_CLASS_NAME(TDAC4AOutPort)
    TDAC4AOutPort();
    void MachEsJetzt() override;
};

class TDAC4 : public TIOInterface {
public:
    TV_CLASS_NAME(TDAC4)
    static const TDeviceDescription Description;
    TDAC4();

    int32_t GrantPortAccess() override;
    // No settings: a box tells what the card offers.
    int32_t ExecuteDialog() override;
    void ApplySettings() override;
    void SimStart() override;
};

// --- PCI-DAC 416/412 ------------------------------------------------------------------------------

class TDAC416AOutPort : public TAOutPort {
public:
    TV_CLASS_NAME(TDAC416AOutPort)
    TDAC416AOutPort();

    uint8_t Range = 0; // 0: 2.5 V, 1: 5 V, 2: 10 V
    bool Unipolar = false;
    // The pin ranges of range r with the current polarity; raw range 0 .. 65535.
    void SetRange(uint8_t r);

    void MachEsJetzt() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};

class TDAC416DOutPort : public TDOutPort {
public:
    TV_CLASS_NAME(TDAC416DOutPort)
    TDAC416DOutPort();
    void MachEsJetzt() override;
};

class TDAC416 : public TIOInterface {
public:
    TV_CLASS_NAME(TDAC416)
    static const TDeviceDescription Description;
    TDAC416();

    int32_t RangeChoice = 0;
    int32_t ModeChoice = 0; // 0 unipolar, 1 bipolar
    QStringList RangeList;
    QStringList ModeList;
    QPointer<QComboBox> RangeCombo;
    QPointer<QComboBox> ModeCombo;

    TDAC416AOutPort& Analog() const;

    int32_t GrantPortAccess() override;
    void getKonfigData() override;
    void ApplySettings() override;

private:
    // The range or mode row changed: the pin editor shows the new ranges at once.
    void RangeChanged();
};

// --- PCI-COUNTER ----------------------------------------------------------------------------------

class TCounter1CounterPort : public TDInPort {
public:
    TV_CLASS_NAME(TCounter1CounterPort)
    TCounter1CounterPort();
    void MachEsJetzt() override;
};

class TCounter1DigitalPort : public TDOutPort {
public:
    TV_CLASS_NAME(TCounter1DigitalPort)
    TCounter1DigitalPort();
    void MachEsJetzt() override;
};

class TCounter1 : public TIOInterface {
public:
    TV_CLASS_NAME(TCounter1)
    static const TDeviceDescription Description;
    TCounter1();

    int32_t OscChoice = 0;
    QStringList OscList;
    int32_t Oscillator = 2; // 0 external, 1 4 MHz, 2 20 MHz

    int32_t GrantPortAccess() override;
    // The oscillator and the cleared counters go to the card, then the pins to 0.
    void ResetPins() override;
    void SimStart() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};
