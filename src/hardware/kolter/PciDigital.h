#pragma once
// Kolter's digital PCI card in its five configurations: 8 or 16 relays, relays with 16 opto
// inputs, 16 TTL inputs and outputs, 16 opto inputs and outputs. The outputs are written as
// one word at the base address in every step, the inputs read as two bytes at base + 4 and
// base + 5.

#include "hardware/framework/device/IoInterface.h"

#include <QPointer>

class QComboBox;

// 16 relays R1..R16: the pins as one word at base + 0 (R9..R16 in base + 1).
class TRel16Port : public TDOutPort {
public:
    TV_CLASS_NAME(TRel16Port)
    TRel16Port();
    void MachEsJetzt() override;
};

// 8 relays Re1..Re8: their byte as a word at base + 0 (high byte 0).
class TRel8Port : public TDOutPort {
public:
    TV_CLASS_NAME(TRel8Port)
    TRel8Port();
    void MachEsJetzt() override;
};

class TTTL16OutPort : public TRel16Port {
public:
    TV_CLASS_NAME(TTTL16OutPort)
    TTTL16OutPort();
};

class TOpto16OutPort : public TRel16Port {
public:
    TV_CLASS_NAME(TOpto16OutPort)
    TOpto16OutPort();
};

// 16 TTL inputs: base + 4 gives pins 0..7, base + 5 pins 8..15, a set bit is high.
class TTTL16InPort : public TDInPort {
public:
    TV_CLASS_NAME(TTTL16InPort)
    TTTL16InPort();
    void MachEsJetzt() override;
};

// 16 opto inputs at the same registers, low-active: a clear bit is high.
class TOpto16InPort : public TDInPort {
public:
    TV_CLASS_NAME(TOpto16InPort)
    TOpto16InPort();
    void MachEsJetzt() override;
};

class TPCIDigitalkarte : public TIOInterface {
public:
    TV_CLASS_NAME(TPCIDigitalkarte)
    static const TDeviceDescription Description;
    TPCIDigitalkarte();

    int32_t TypeChoice = 4;
    QStringList TypeList;
    QPointer<QComboBox> TypeCombo;
    int32_t CardType = 4;

    // Replaces the ports by those of configuration type (0..4); any other type leaves none.
    void BuildPorts(int32_t type);

    int32_t GrantPortAccess() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

private:
    // The type row changed while the dialog is open: the pin editor shows the new ports.
    void TypeChanged();
};
