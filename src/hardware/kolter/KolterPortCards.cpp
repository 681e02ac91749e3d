/*
 * Drives four I/O cards by port reads and writes: a digital card with 16 outputs and 16 inputs,
 * two analogue output cards with four channels each, and a three-channel counter. Each device
 * holds the base address and passes it to its ports, whose steps do nothing while it is below the
 * first permitted address. Settings go from the fields to dialog choices in getKonfigData and back
 * in ApplySettings; the DAC-4 has a fixed address and shows only an information box. Ranges and
 * the oscillator choice are stored after the base class data.
 */
#include "hardware/kolter/KolterPortCards.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/framework/kit/FollowedComboRow.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

#include <algorithm>
#include <array>

namespace {

// Pins described by the connector pins they lie on.
void AddConnectorPins(TIOPort& port, const char* prefix, const std::array<int, 16>& connector)
{
    // Existing pins go first, so the port ends up with exactly 16. The index gives the name and
    // the table the description: the first output is OA0, described as "Pin 11".
    port.ClearPins();
    for (int n = 0; n < 16; ++n)
        port.AddPin(QStringLiteral("Pin %1").arg(connector[size_t(n)]),
                    QLatin1String(prefix) + QString::number(n), 0.0L, 5.0L, false);
}

QString DigitalOutputsName()
{
    return Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
}

// Opto-3: output latches, the input bytes and the enable register.
constexpr uint16_t kOpto3Inputs = 0;
constexpr uint16_t kOpto3Outputs = 2;
constexpr uint16_t kOpto3Enable = 4;

// DAC-4.
constexpr uint16_t kDac4Base = 0x0300;

// PCI-DAC 416/412.
constexpr uint16_t kDac416Channel = 4; // channel i at base + 4 i
constexpr uint16_t kDac416Latch = 56;
constexpr uint16_t kDac416Digital = 60;

// PCI-COUNTER: counter i in the block base + 32 i.
constexpr uint16_t kCounterBlock = 32;
constexpr uint16_t kCounterOscillator = 248;
constexpr uint16_t kCounterDigital = 252;

} // namespace

// --- Opto-3 --------------------------------------------------------------------------------------

TOpto3DOutPort::TOpto3DOutPort()
{
    Name = DigitalOutputsName();
    AddConnectorPins(*this, "OA", {11, 30, 12, 31, 13, 32, 14, 33, 34, 16, 35, 17, 36, 18, 37, 19});
    SetInput(false);
}

void TOpto3DOutPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    // Both ports write the enable register before their own access, so neither depends on the
    // other having run first.
    PortWriteByte(uint16_t(BaseAddress + kOpto3Enable), 0);
    PortWriteWord(uint16_t(BaseAddress + kOpto3Outputs), GetPinsAsWord());
}

TOpto3DInPort::TOpto3DInPort()
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    AddConnectorPins(*this, "OI", {2, 21, 3, 22, 4, 23, 5, 24, 25, 7, 26, 8, 27, 9, 28, 10});
    SetInput(true);
}

void TOpto3DInPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    PortWriteByte(uint16_t(BaseAddress + kOpto3Enable), 0);
    const uint8_t low = PortReadByte(uint16_t(BaseAddress + kOpto3Inputs));
    const uint8_t high = PortReadByte(uint16_t(BaseAddress + kOpto3Inputs + 1));
    // The inputs are active low, hence the complement: low 0xFE and high 0xFF form 0xFFFE and give
    // 0x0001, only the first bit set. The cast cuts off the upper bits that the complement sets in
    // the wider int.
    SetPinsFromWord(uint16_t(~(low | (high << 8))));
}

const TDeviceDescription TOpto3::Description{
    .Name = "TOpto3",
    .Ports = {ClassEntry<TOpto3DOutPort>(), ClassEntry<TOpto3DInPort>()},
    .Prefix = {"Opto3-"},
    .PaletteName = {"Kolter\rOpto3"},
    .Caption = {"Kolter - Opto3"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTOpto_3"}};

TOpto3::TOpto3()
{
    Describe(Description);
    Name = Lang3Q("Kolter Opto-3 Karte", "Kolter Opto-3 card", "Carte Kolter Opto-3");
    Ports.push_back(std::make_unique<TOpto3DOutPort>());
    Ports.push_back(std::make_unique<TOpto3DInPort>());
    // Address 0 lies below the permitted range, so the ports stay idle until the dialog supplies a
    // real one.
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

int32_t TOpto3::GrantPortAccess()
{
    // The span takes in the input bytes at 0 and 1, the output word at 2 and 3 and the enable
    // register at 4.
    return portcard::GrantRange(BaseAddress, 6);
}

void TOpto3::getKonfigData()
{
    TIOInterface::getKonfigData();
    portcard::AddBaseAddressRow(*this);
}

void TOpto3::ApplySettings()
{
    BaseAddress = HexToWord(AddressText);
    // Needed after every change of address, because the ports write to and read from their own
    // copy.
    PropagateAddress();
    TIOInterface::ApplySettings();
}

// --- DAC-4 ---------------------------------------------------------------------------------------

TDAC4AOutPort::TDAC4AOutPort()
{
    Name = Lang3Q("DAC4 Analogausgänge", "DAC4 Analogue outputs", "Sorties analogiques DAC4");
    const QString channel = Lang3Q("Kanal ", "Channel ", "Canal ");
    for (int n = 1; n <= 4; ++n) {
        TPin& pin = AddPin(channel + QString::number(n), QStringLiteral("K%1").arg(n), -10.0L,
                           10.0L, false);
        // The raw codes end at 4095, the highest value of 12 bits.
        pin.RawMax = 4095;
    }
    SetInput(false);
}

void TDAC4AOutPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    // Each channel takes a 16-bit word, so the four lie at base + 0, 2, 4 and 6. The second
    // condition covers a port with fewer than four pins.
    for (size_t i = 0; i < 4 && i < Pins.size(); ++i)
        PortWriteWord(uint16_t(BaseAddress + 2 * i), uint16_t(PinValueToRaw(*Pins[i])));
    // Has to stay behind the loop: an earlier read would take over a mixture of new and old
    // values.
    PortReadByte(BaseAddress); // takes over the four values
}

const TDeviceDescription TDAC4::Description{
    .Name = "TDAC4",
    .Ports = {ClassEntry<TDAC4AOutPort>()},
    .Prefix = {"DAC4-"},
    .PaletteName = {"Kolter\rDAC-4"},
    .Caption = {"DAC-4"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTDAC4"}};

TDAC4::TDAC4()
{
    Describe(Description);
    Name = QStringLiteral("Kolter DAC4");
    Ports.push_back(std::make_unique<TDAC4AOutPort>());
    BaseAddress = kDac4Base;
    PropagateAddress();
    BuildPinList();
}

int32_t TDAC4::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, 8);
}

// There is nothing to set on this card, so a message box with its data replaces the settings
// dialog. The result is mrOk however the box is closed.
int32_t TDAC4::ExecuteDialog()
{
    const QString text = Lang3Q(
        "4 Analogausgänge\nAusgangsspannung: -10V..+10V\nAuflösung: 12 Bit\n"
        "Basisadresse:   $300 (fest)",
        "4 Anlogue outputs\nOutput range: -10V..+10V\nResolution: 12 Bit\n"
        "Port address:   $300 (fixed)",
        "4 sorties analogiques\nPlage sortie: -10V..+10V\nRésolution: 12 Bits\n"
        "Adresse port:   $300 (fixed)");
    MessageBoxText(text,
                   QStringLiteral("Kolter DAC-4"), mbOK, mtInformation);
    return mrOk;
}

void TDAC4::ApplySettings()
{
    // Unlike the other cards, no address text is read here, which keeps the fixed address from the
    // constructor.
    PropagateAddress();
    TIOInterface::ApplySettings();
}

void TDAC4::SimStart()
{
    TIOInterface::SimStart();
    ResetPins(); // the next step writes 0 V
}

// --- PCI-DAC 416/412 ------------------------------------------------------------------------------

TDAC416AOutPort::TDAC416AOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    for (int n = 1; n <= 4; ++n)
        AddPin(QStringLiteral("DAC %1 out").arg(n), QStringLiteral("DA%1").arg(n), -2.5L, 2.5L,
               true);
    // Comes after the pins are added, because SetRange changes only pins that already exist.
    SetRange(0);
    SetInput(false);
}

// Sets the limits of all pins from the range index and the Unipolar flag, so the flag must be up
// to date before the call. Index 1 gives 0 to 5 V when unipolar and -5 to 5 V when bipolar. The
// 65535 raw steps cover either span, which makes one step about 76 or 153 microvolts. An index
// above 1 means 10 V.
void TDAC416AOutPort::SetRange(uint8_t r)
{
    Range = r;
    const Extended max = r == 0 ? 2.5L : r == 1 ? 5.0L : 10.0L;
    for (auto& pin : Pins) {
        pin->Max = max;
        pin->Min = Unipolar ? 0.0L : -max;
        pin->RawMin = 0;
        pin->RawMax = 65535;
    }
}

void TDAC416AOutPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    // The channels are 4 bytes apart although only a word is written to each, so they lie at base
    // + 0, 4, 8 and 12.
    for (size_t i = 0; i < 4 && i < Pins.size(); ++i)
        PortWriteWord(uint16_t(BaseAddress + kDac416Channel * i),
                      uint16_t(PinValueToRaw(*Pins[i])));
    // Written last, once all four channel words of this step are in place.
    PortWriteByte(uint16_t(BaseAddress + kDac416Latch), 0);
}

void TDAC416AOutPort::writeToStream(TWriter& writer)
{
    TAOutPort::writeToStream(writer);
    // The range goes before the flag; readFromStream must fetch them in the same order.
    writer.WriteInteger(Range);
    writer.WriteBoolean(Unipolar);
}

void TDAC416AOutPort::readFromStream(TReader& reader)
{
    TAOutPort::readFromStream(reader);
    // The stored pin ranges stand; the fields only preset the dialog.
    Range = uint8_t(reader.ReadInteger());
    Unipolar = reader.ReadBoolean();
}

TDAC416DOutPort::TDAC416DOutPort()
{
    Name = DigitalOutputsName();
    ClearPins();
    AddPin(QStringLiteral("Digital 0 out"), QStringLiteral("D0"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Digital 1 out"), QStringLiteral("D1"), 0.0L, 5.0L, false);
    SetInput(false);
}

void TDAC416DOutPort::MachEsJetzt()
{
    // The card has two digital outputs, so only the two lowest bits are passed on.
    if (BaseAddress >= portcard::kFirstAddress)
        PortWriteByte(uint16_t(BaseAddress + kDac416Digital), uint8_t(GetPinsAsWord() & 0x03));
}

const TDeviceDescription TDAC416::Description{
    .Name = "TDAC416",
    .Ports = {ClassEntry<TDAC416AOutPort>(), ClassEntry<TDAC416DOutPort>()},
    .Prefix = {"DA"},
    .PaletteName = {"Kolter\rPCI-DAC 416/412"},
    .Caption = {"PCI-DAC 416/412"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTDAC416"}};

TDAC416::TDAC416()
{
    Describe(Description);
    Name = QStringLiteral("Kolter PCI-DAC 416/412");
    Ports.push_back(std::make_unique<TDAC416AOutPort>());
    Ports.push_back(std::make_unique<TDAC416DOutPort>());
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

TDAC416AOutPort& TDAC416::Analog() const
{
    // Valid because the constructor adds the analogue port first.
    return static_cast<TDAC416AOutPort&>(*Ports.front());
}

int32_t TDAC416::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, 80);
}

void TDAC416::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (RangeList.isEmpty())
        RangeList << QStringLiteral("2,5 Volt") << QStringLiteral("5 Volt")
                  << QStringLiteral("10 Volt");
    if (ModeList.isEmpty())
        ModeList << Translate(QStringLiteral("Unipolar")) << Translate(QStringLiteral("Bipolar"));
    // Pointers from an earlier dialog must not be used again. While either is null, RangeChanged
    // returns at once, so a change reported before both rows exist has no effect.
    RangeCombo = nullptr;
    ModeCombo = nullptr;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    portcard::AddBaseAddressRow(*this);
    RangeChoice = Analog().Range;
    RangeCombo = AddFollowedComboRow(*rows, Translate(QStringLiteral("Bereich")), RangeChoice,
                                     RangeList, 100, [this] { RangeChanged(); });
    ModeChoice = Analog().Unipolar ? 0 : 1;
    ModeCombo = AddFollowedComboRow(*rows, Translate(QStringLiteral("Modus")), ModeChoice, ModeList,
                                    100, [this] { RangeChanged(); });
}

// Called when either combo box changes. It applies both selections to the port straight away, so
// that the pin editor can show the new limits while the dialog is still open.
void TDAC416::RangeChanged()
{
    if (!RangeCombo || !ModeCombo)
        return;
    TDAC416AOutPort& port = Analog();
    // Set before SetRange, which derives the lower limit from it.
    port.Unipolar = ModeCombo->currentIndex() == 0;
    // A combo box without a selection reports -1. Cast directly that would be 255 and select 10 V;
    // raised to 0 it selects 2.5 V.
    port.SetRange(uint8_t(std::max(0, RangeCombo->currentIndex())));
    // Handing over the port list again makes the editor take up the changed pins.
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TDAC416::ApplySettings()
{
    BaseAddress = HexToWord(AddressText);
    TDAC416AOutPort& port = Analog();
    port.Unipolar = ModeChoice == 0;
    // Limited before the cast to uint8_t, as a negative choice would otherwise wrap to a large
    // index.
    port.SetRange(uint8_t(std::clamp(RangeChoice, 0, 2)));
    BuildPinList();
    PropagateAddress();
    TIOInterface::ApplySettings();
}

// --- PCI-COUNTER ----------------------------------------------------------------------------------

TCounter1CounterPort::TCounter1CounterPort()
{
    Name = Lang3Q("Zählereingänge", "Counter inputs", "Entrées compteur");
    AddNumberedPins(*this, 3, "Z", "Zähler ", "Counter ", "Compteur ", 5.0L, false);
    SetInput(true);
}

void TCounter1CounterPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    // Each counter has a block of its own, at base + 0, 32 and 64, with its registers 4 bytes
    // apart.
    for (size_t i = 0; i < 3 && i < Pins.size(); ++i) {
        const uint16_t r = uint16_t(BaseAddress + kCounterBlock * i);
        // Must come before the three byte reads: they then belong to one moment, even if the
        // counter runs on in between.
        PortReadByte(r); // latches the counter
        // Puts 24 bits together, lowest byte first: 0x10, 0x02 and 0x01 give 16 + 512 + 65536 =
        // 66064. The largest value, 16777215, fits easily into int32_t.
        const int32_t value = PortReadByte(uint16_t(r + 4)) + 256 * PortReadByte(uint16_t(r + 8))
                              + 65536 * PortReadByte(uint16_t(r + 12));
        TPin& pin = *Pins[i];
        SetPinValue(pin, value);
        // The count is read as a magnitude with a separate sign register: any value but 0 there
        // turns 66064 into -66064.
        if (PortReadByte(uint16_t(r + 16)) != 0)
            SetPinValue(pin, -GetPinValue(pin));
    }
}

TCounter1DigitalPort::TCounter1DigitalPort()
{
    Name = DigitalOutputsName();
    AddNumberedPins(*this, 3, "DIO", "Out ", "Out ", "Out ", 5.0L, false);
    SetInput(false);
}

void TCounter1DigitalPort::MachEsJetzt()
{
    if (BaseAddress >= portcard::kFirstAddress)
        PortWriteByte(uint16_t(BaseAddress + kCounterDigital), uint8_t(GetPinsAsWord()));
}

const TDeviceDescription TCounter1::Description{
    .Name = "TCounter1",
    .Ports = {ClassEntry<TCounter1CounterPort>(), ClassEntry<TCounter1DigitalPort>()},
    .Prefix = {"CNT"},
    .PaletteName = {"Kolter\rPCI-Counter"},
    .Caption = {"CNT"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTCounter1"}};

TCounter1::TCounter1()
{
    Describe(Description);
    Name = QStringLiteral("Kolter PCI-COUNTER");
    Ports.push_back(std::make_unique<TCounter1CounterPort>());
    Ports.push_back(std::make_unique<TCounter1DigitalPort>());
    // This preset is above the lowest permitted address, so the ports access the card even if the
    // dialog was never opened.
    BaseAddress = 0xC000;
    PropagateAddress();
    BuildPinList();
}

int32_t TCounter1::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, 255);
}

void TCounter1::ResetPins()
{
    if (BaseAddress >= portcard::kFirstAddress) {
        // The card numbers its clock sources from 1, the list from 0: entry 2, "20MHz", is written
        // as 3.
        PortWriteByte(uint16_t(BaseAddress + kCounterOscillator), uint8_t(Oscillator + 1));
        // Writes 0 to the first register of each block, the one whose read latches the counter.
        for (uint16_t i = 0; i < 3; ++i)
            PortWriteByte(uint16_t(BaseAddress + kCounterBlock * i), 0);
    }
    TIOInterface::ResetPins();
}

void TCounter1::SimStart()
{
    TIOInterface::SimStart();
    // Sends the oscillator choice to the card at every run start; ApplySettings itself only stores
    // it.
    ResetPins();
}

void TCounter1::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (OscList.isEmpty())
        OscList << QStringLiteral("Ext. via [21]") << QStringLiteral("4 MHz (Option)")
                << QStringLiteral("20MHz");
    // The choice has to hold the current oscillator before the row is built from it.
    OscChoice = Oscillator;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    portcard::AddBaseAddressRow(*this);
    rows->AddComboProp(Translate(QStringLiteral("Oszillator")), OscChoice, OscList, 130);
}

void TCounter1::ApplySettings()
{
    BaseAddress = HexToWord(AddressText);
    // Keeps the index within the three list entries, so ResetPins writes only 1, 2 or 3.
    Oscillator = std::clamp(OscChoice, 0, 2);
    PropagateAddress();
    TIOInterface::ApplySettings();
}

void TCounter1::writeToStream(TWriter& writer)
{
    TIOInterface::writeToStream(writer);
    // Follows the base class record, and readFromStream relies on that order.
    writer.WriteInteger(Oscillator);
}

void TCounter1::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    // A damaged record must not select an oscillator the card does not have.
    Oscillator = std::clamp(reader.ReadInteger(), 0, 2);
    // The address may have changed with the loaded record, so the ports are given it again.
    PropagateAddress();
}
