#pragma once
// Kolter's analogue PCI card in four configurations: A/D, A/D with D/A, D/A, and the ADGVT
// variant. 16 A/D channels converted in turn (select, start, read across steps), 4 D/A
// channels of 12 bits written every step, one digital output and one digital input.

#include "hardware/kolter/KolterAdPort.h"

#include <QPointer>

class QComboBox;

class TPCIAnalogADInPort : public TKolterAdPort {
public:
    TV_CLASS_NAME(TPCIAnalogADInPort)
    TPCIAnalogADInPort();
    // The jumper range r (0..5, any other is 0) on all 16 pins.
    void SetRange(int32_t r);

protected:
    bool Ready() override;
    void Select(uint8_t channel) override;
    void Start() override;
    uint16_t ReadResult() override;
};

class TPCIAnalogDAOutPort : public TAOutPort {
public:
    TV_CLASS_NAME(TPCIAnalogDAOutPort)
    TPCIAnalogDAOutPort();
    void MachEsJetzt() override;
};

class TPCIAnalogDOutPort : public TDOutPort {
public:
    TV_CLASS_NAME(TPCIAnalogDOutPort)
    TPCIAnalogDOutPort();
    void MachEsJetzt() override;
};

class TPCIAnalogDInPort : public TDInPort {
public:
    TV_CLASS_NAME(TPCIAnalogDInPort)
    TPCIAnalogDInPort();
    void MachEsJetzt() override;
};

class TPCIAnalogkarte : public TIOInterface {
public:
    TV_CLASS_NAME(TPCIAnalogkarte)
    static const TDeviceDescription Description;
    TPCIAnalogkarte();

    QStringList RangeList, TypeList;
    int32_t RangeChoice = 0, TypeChoice = 1;
    QPointer<QComboBox> TypeCombo, RangeCombo;
    int32_t CardType = 1; // 0 PCI-AD, 1 PCI-AD/DA, 2 PCI-DA, 3 PCI-ADGVT
    int32_t Range = 0;

    // Replaces the ports by those of configuration type.
    void BuildPorts(int32_t type);
    // The A/D port; nullptr for the type without one.
    TPCIAnalogADInPort* AdPort() const;

    int32_t GrantPortAccess() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

private:
    void TypeChanged();
    void RangeChanged();
};
