#pragma once
// One counter of the 8254 chips on a Meilhaus ME-1400, ME-4600 or ME-8100 card, through the
// counter functions of the card's library. The load register sets the counter's start value and
// mode on a falling edge of "|LD"; the counter register reads the count in every step and then
// pauses 10 ms while the circuit keeps stepping.

#include "hardware/transport/DriverDevice.h"

class TVendorLibrary;

enum class TMe8254Card : uint8_t { Me1400, Me4600, Me8100 };

// The 16-bit start value of a load: limited to 0 .. 65535, rounded halves to even.
uint16_t Me8254StartValue(Extended value);
// The mode word of a load: the 8254 mode, on the ME-4600 with its library's counter code.
int32_t Me8254ModeWord(TMe8254Card card, int32_t mode);

class TME8254Port : public TIOPort {
public:
    TV_CLASS_NAME(TME8254Port)
    TMe8254Card CounterCard = TMe8254Card::Me1400;
    int32_t CounterNo = 0;
    int32_t CounterMode = 0;
};

class TME8254LadeRegister : public TME8254Port {
public:
    TV_CLASS_NAME(TME8254LadeRegister)
    TME8254LadeRegister();
    bool LastLoad = false; // "|LD" in the last step; kept from run to run
    void MachEsJetzt() override;
};

class TME8254CounterRegister : public TME8254Port {
public:
    TV_CLASS_NAME(TME8254CounterRegister)
    TME8254CounterRegister();
    void MachEsJetzt() override;
};

class TME8254 : public TDriverDevice {
public:
    TV_CLASS_NAME(TME8254)
    static const TDeviceDescription Description;
    TME8254();

    TMe8254Card CounterCard = TMe8254Card::Me1400;
    int32_t CounterNo = 0;
    int32_t CounterMode = 0;
    uint8_t ClockSource = 0; // ME-1400: 0 SUB D, 1 1 MHZ, 2 10 MHZ, 3 PREVIOUS
    int32_t DlgType = 0, DlgCard = 0, DlgCounter = 0, DlgMode = 0, DlgSource = 0;

    // The library of the chosen card type.
    TVendorLibrary& Library() const;
    // Loads it; when it is missing, the driver-needed message once per run, false.
    bool CheckLibrary();

    void PropagateAddress() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    // Sets the ME-1400's clock source.
    void SimStart() override;
    QString StatusMessage() const override;
    QString NeededLibrary() const override;
};
