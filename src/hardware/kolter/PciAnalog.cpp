/*
 * Drives an analogue and digital I/O card through byte-wide registers at fixed offsets from one
 * base address. The card object owns the ports and replaces them when its configuration type
 * changes. The A/D port supplies only the hardware steps (select, start, poll, read) that its base
 * class puts in sequence, while the other ports do a whole transfer in MachEsJetzt. In the dialog,
 * the type and range rows act on the ports at once, and ApplySettings then settles the final
 * values. The A/D port has to stay first in Ports, because the range reaches it through AdPort.
 */
#include "hardware/kolter/PciAnalog.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/kolter/KolterRanges.h"
#include "hardware/framework/kit/FollowedComboRow.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

namespace {

// Offsets from the base address.
constexpr uint16_t kConvert = 0;   // write 1, 0: start; write 1/3, read: high/low result byte
constexpr uint16_t kStatus = 1;    // bit 0: conversion finished
constexpr uint16_t kChannel = 4;
constexpr uint16_t kDigitalOutRegister = 16;
constexpr uint16_t kDigitalInRegister = 17; // bit 1
constexpr uint16_t kDaTakeOver = 29;
constexpr uint16_t kDaLow = 32;     // + 8 i
constexpr uint16_t kDaHigh = 36;    // + 8 i
// Equals the highest offset in use, the high byte of the fourth D/A channel: 36 + 8 * 3 = 60.
constexpr uint16_t kSpan = 60;

constexpr double kSettleMs = 0.05;
constexpr double kGvtSettleMs = 0.3;
constexpr int32_t kDaOnly = 2;

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

TPCIAnalogADInPort::TPCIAnalogADInPort()
{
    Name = AnalogInputsName();
    SettleTime = kSettleMs;
    AddKolterAnalogPins(*this);
    SetRange(0);
    SetInput(true);
}

void TPCIAnalogADInPort::SetRange(int32_t r)
{
    SetKolterRange(*this, r);
}

bool TPCIAnalogADInPort::Ready()
{
    return PortReadByte(uint16_t(BaseAddress + kStatus)) & 0x01;
}

void TPCIAnalogADInPort::Select(uint8_t channel)
{
    PortWriteByte(uint16_t(BaseAddress + kChannel), channel);
}

// Pulses the convert register with 1 and then 0. ReadResult uses the same register to pick a
// result byte, so it has to wait until Ready reports the end of the conversion.
void TPCIAnalogADInPort::Start()
{
    PortWriteByte(uint16_t(BaseAddress + kConvert), 1);
    PortWriteByte(uint16_t(BaseAddress + kConvert), 0);
}

// Each write picks the half that the next read returns, so the write/read pairs must keep their
// order. A high byte of 0x0A and a low byte of 0x35 give 10 * 256 + 53 = 2613.
uint16_t TPCIAnalogADInPort::ReadResult()
{
    const uint16_t result = uint16_t(BaseAddress + kConvert);
    PortWriteByte(result, 1);
    const uint8_t high = PortReadByte(result);
    PortWriteByte(result, 3);
    const uint8_t low = PortReadByte(result);
    return uint16_t(high * 256 + low);
}

TPCIAnalogDAOutPort::TPCIAnalogDAOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    for (const char letter : {'A', 'B', 'C', 'D'}) {
        TPin& pin = AddPin(QStringLiteral("DAC %1 out").arg(QLatin1Char(letter)),
                           QStringLiteral("DA%1").arg(QLatin1Char(letter)), -10.0L, 10.0L, false);
        // 12-bit full scale: 4095 is 0xFFF, which MachEsJetzt splits into 0xFF and 0x0F.
        pin.RawMax = 4095;
    }
    SetInput(false);
}

// Channel i has its own register pair at 32 + 8 * i and 36 + 8 * i, so DAC B (i = 1) gets its low
// byte at 40 and its high byte at 44.
void TPCIAnalogDAOutPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    for (size_t i = 0; i < 4 && i < Pins.size(); ++i) {
        const int32_t raw = PinValueToRaw(*Pins[i]);
        PortWriteByte(uint16_t(BaseAddress + kDaLow + 8 * i), uint8_t(raw & 0xFF));
        PortWriteByte(uint16_t(BaseAddress + kDaHigh + 8 * i), uint8_t(raw >> 8));
    }
    // The value read is dropped; the access itself is what counts. It follows the loop so that
    // both halves of all channels are in place first.
    PortReadByte(uint16_t(BaseAddress + kDaTakeOver));
}

TPCIAnalogDOutPort::TPCIAnalogDOutPort()
{
    Name = Lang3Q("Digitalausgang", "Digital output", "Sortie digitale");
    ClearPins();
    AddPin(QStringLiteral("Digital Out"), QStringLiteral("DO"), 0.0L, 5.0L, false);
    SetInput(false);
}

// The threshold is exclusive: a pin at exactly 2.5 V writes 0, one at 2.6 V writes 1.
void TPCIAnalogDOutPort::MachEsJetzt()
{
    if (BaseAddress >= portcard::kFirstAddress && !Pins.empty())
        PortWriteByte(uint16_t(BaseAddress + kDigitalOutRegister),
                      GetPinValue(*Pins[0]) > 2.5L ? 1 : 0);
}

TPCIAnalogDInPort::TPCIAnalogDInPort()
{
    Name = Lang3Q("Digitaleingang", "Digital input", "Entrée digitale");
    ClearPins();
    AddPin(QStringLiteral("Digital In"), QStringLiteral("DI"), 0.0L, 5.0L, false);
    SetInput(true);
}

void TPCIAnalogDInPort::MachEsJetzt()
{
    // Only bit 1 counts: a register value of 0x02 or 0x03 sets the pin, 0x01 does not.
    if (BaseAddress >= portcard::kFirstAddress && !Pins.empty())
        SetPinDigital(*Pins[0], PortReadByte(uint16_t(BaseAddress + kDigitalInRegister)) & 0x02);
}

// --- Card ----------------------------------------------------------------------------------------

const TDeviceDescription TPCIAnalogkarte::Description{
    .Name = "TPCIAnalogkarte",
    .Ports = {ClassEntry<TPCIAnalogADInPort>(), ClassEntry<TPCIAnalogDAOutPort>(),
              ClassEntry<TPCIAnalogDOutPort>(), ClassEntry<TPCIAnalogDInPort>()},
    .Prefix = {"PCI-A-"},
    .PaletteName = {"Kolter\rPCI-Analogkarte", "Kolter\rPCI-AD/DA card", "Carte PCI-AN/NA\rKolter"},
    .Caption = {"Kolter PCI-Analog", "Kolter PCI-AD/DA", "Kolter PCI-AN/NA"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTPCI_Analog"}};

TPCIAnalogkarte::TPCIAnalogkarte()
{
    Describe(Description);
    Name = Lang3Q("Analoge Kolter PCI-Karte", "Analogue Kolter PCI card",
                  "Carte analogique PCI Kolter");
    CardType = 1;
    Range = 0;
    BuildPorts(CardType);
    // BuildPorts has already passed on an address, so the zero set here has to be propagated
    // again.
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

// Type 0 yields A/D, digital out and digital in; type 1 adds D/A after the A/D port; type 2 has
// D/A and the digital pair; type 3 has the A/D port alone. The old ports are dropped first, and
// with them any pin settings and pointers into them.
void TPCIAnalogkarte::BuildPorts(int32_t type)
{
    ClearPorts();
    if (type != kDaOnly) {
        auto ad = std::make_unique<TPCIAnalogADInPort>();
        // The port's constructor has set 0.05; this type waits 0.3 instead.
        if (type == 3)
            ad->SettleTime = kGvtSettleMs;
        Ports.push_back(std::move(ad));
    }
    if (type == 1 || type == kDaOnly)
        Ports.push_back(std::make_unique<TPCIAnalogDAOutPort>());
    // kDaOnly serves as the upper bound here: types 0, 1 and 2 have the digital pair, type 3 does
    // not.
    if (type >= 0 && type <= kDaOnly) {
        Ports.push_back(std::make_unique<TPCIAnalogDOutPort>());
        Ports.push_back(std::make_unique<TPCIAnalogDInPort>());
    }
    PropagateAddress();
}

// Looks at the first port only, which relies on BuildPorts adding the A/D port before the others.
// With type 2 the first port is the D/A port, so the cast gives nullptr and callers must check.
TPCIAnalogADInPort* TPCIAnalogkarte::AdPort() const
{
    return Ports.empty() ? nullptr : dynamic_cast<TPCIAnalogADInPort*>(Ports.front().get());
}

int32_t TPCIAnalogkarte::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, kSpan);
}

void TPCIAnalogkarte::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (TypeList.isEmpty())
        TypeList << QStringLiteral("PCI-AD") << QStringLiteral("PCI-AD/DA")
                 << QStringLiteral("PCI-DA") << QStringLiteral("PCI-ADGVT");
    if (RangeList.isEmpty())
        RangeList = KolterRangeList();
    // The choices and combo pointers are reset before the early return, so no pointer from an
    // earlier dialog stays in use.
    TypeChoice = CardType;
    TypeCombo = nullptr;
    RangeCombo = nullptr;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // Changing the type replaces the port objects, so the row is offered only while no simulation
    // runs.
    if (!DlgRuntimeMode && !DlgSimRunning) {
        TypeCombo = AddFollowedComboRow(*rows, Translate(QStringLiteral("Typ")), TypeChoice,
                                        TypeList, 150, [this] { TypeChanged(); });
    }
    portcard::AddBaseAddressRow(*this);
    RangeChoice = Range;
    RangeCombo = AddFollowedComboRow(
        *rows, Translate(QStringLiteral("Bereich")) + QStringLiteral(" [Jumper]"), RangeChoice,
        RangeList, 150, [this] { RangeChanged(); });
    // Brings the range row and pin editor into line with the current type once, as no user change
    // has triggered the callbacks yet.
    TypeChanged();
    RangeChanged();
}

void TPCIAnalogkarte::TypeChanged()
{
    // The comparison with CardType keeps the ports, and the edits made to them, when the type has
    // not really changed.
    if (!DlgRuntimeMode && !DlgSimRunning && TypeCombo && TypeCombo->currentIndex() != CardType) {
        CardType = TypeCombo->currentIndex();
        BuildPorts(CardType);
        BuildPinList();
    }
    if (CardType != kDaOnly) {
        if (TPCIAnalogADInPort* ad = AdPort())
            ad->SetRange(Range);
    }
    // The type row is created before the range row, so this can be null if the callback runs in
    // between.
    if (RangeCombo) {
        if (RangeCombo->currentIndex() != Range)
            RangeCombo->setCurrentIndex(Range);
        RangeCombo->setEnabled(CardType != kDaOnly); // a card without A/D inputs has no range
    }
    // The editor has to be given the list again, since the ports it showed may have been replaced.
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

// For the D/A-only type Range keeps its last value. After range 3, a switch to type 2 and on to
// type 0 applies range 3 to the new A/D port.
void TPCIAnalogkarte::RangeChanged()
{
    if (CardType == kDaOnly || !RangeCombo)
        return;
    Range = RangeCombo->currentIndex();
    if (TPCIAnalogADInPort* ad = AdPort())
        ad->SetRange(Range);
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TPCIAnalogkarte::ApplySettings()
{
    BaseAddress = HexToWord(AddressText);
    // The type row already built the ports while the dialog was open; building them again
    // would drop what the user changed in the pin editor.
    const bool rebuild = TypeChoice != CardType || Ports.empty();
    CardType = TypeChoice;
    if (rebuild)
        BuildPorts(CardType);
    if (CardType != kDaOnly) {
        Range = RangeChoice;
        if (TPCIAnalogADInPort* ad = AdPort())
            ad->SetRange(Range);
    }
    BuildPinList();
    // Needed even without a rebuild, because the existing ports still hold the address from before
    // the dialog.
    PropagateAddress();
    TIOInterface::ApplySettings();
}

void TPCIAnalogkarte::writeToStream(TWriter& writer)
{
    writer.WriteInteger(CardType);
    writer.WriteInteger(Range);
    TIOInterface::writeToStream(writer);
}

// Reads in the order of writeToStream: type, range, base class part. The type comes first because
// it decides which ports exist, and the range can be set only once the A/D port is there.
void TPCIAnalogkarte::readFromStream(TReader& reader)
{
    CardType = reader.ReadInteger();
    BuildPorts(CardType);
    Range = reader.ReadInteger();
    if (CardType != kDaOnly) {
        if (TPCIAnalogADInPort* ad = AdPort())
            ad->SetRange(Range);
    }
    TIOInterface::readFromStream(reader);
    // BuildPorts propagated the address held before loading; this passes on the one in force after
    // the base class has read its part.
    PropagateAddress();
}
