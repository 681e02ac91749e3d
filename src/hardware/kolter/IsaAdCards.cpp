/*
 * Drives two 16-channel A/D cards through their I/O ports. The base port class runs the conversion
 * cycle and calls the four hooks defined here: select a channel, start, ask for readiness and
 * fetch the result. The device classes hold the settings, pass the base address to their ports and
 * discard a half-finished conversion at run start. Dialog choices are loaded from the ports or the
 * control byte in getKonfigData and written back in ApplySettings.
 */
#include "hardware/kolter/IsaAdCards.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/kolter/KolterRanges.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

namespace {

// AD12LC registers (an 8255 at base + 0 .. 3, the converter above it).
constexpr uint16_t kAd12Channel = 1;   // 8255 port B
constexpr uint16_t kAd12Status = 2;    // 8255 port C, bit 7 clear: finished
constexpr uint16_t kAd12Control = 3;
constexpr uint16_t kAd12Start = 4;     // a read starts a conversion
constexpr uint16_t kAd12High = 6;      // result bits 11..4
constexpr uint16_t kAd12Low = 7;       // result bits 3..0 in bits 7..4
constexpr int32_t kAd12Output = 0x88;  // port A output, B output, C upper input
// Added to the output word it turns port A into an input: 0x88 + 0x10 = 0x98.
constexpr int32_t kAd12InputA = 0x10;

// ADGVT registers: base + 0 channel (write) and status/data (read), base + 1 control lines.
constexpr uint16_t kGvtControl = 1;
constexpr uint16_t kGvtDefaultBase = 0x0300;

} // namespace

// --- AD12LC --------------------------------------------------------------------------------------

TAD12AInPort::TAD12AInPort()
{
    Name = AnalogInputsName();
    AddKolterAnalogPins(*this);
    // A card fresh from the palette converts with its 12-bit scaling too.
    SetUnipolar(true);
    SetInput(true);
}

// Changes the voltage limits only; the raw codes stay 0 to 4095 in both modes. Code 0 thus stands
// for 0 V when unipolar and for -2.5 V when bipolar.
void TAD12AInPort::SetUnipolar(bool unipolar)
{
    Unipolar = unipolar;
    for (auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 4095;
        pin->Min = unipolar ? 0.0L : -2.5L;
        pin->Max = unipolar ? 5.0L : 2.5L;
    }
}

bool TAD12AInPort::Ready()
{
    return !(PortReadByte(uint16_t(BaseAddress + kAd12Status)) & 0x80);
}

void TAD12AInPort::Select(uint8_t channel)
{
    PortWriteByte(uint16_t(BaseAddress + kAd12Channel), channel);
}

void TAD12AInPort::Start()
{
    // The byte read is of no interest; the read access itself is the trigger.
    PortReadByte(uint16_t(BaseAddress + kAd12Start));
}

uint16_t TAD12AInPort::ReadResult()
{
    const uint8_t high = PortReadByte(uint16_t(BaseAddress + kAd12High));
    const uint8_t low = PortReadByte(uint16_t(BaseAddress + kAd12Low));
    // Joins the two registers to 12 bits: high 0xAB and low 0xC0 give 0xAB0 | 0x00C = 0xABC. The
    // mask on the low part drops whatever its lower four bits hold.
    return uint16_t(((high * 16) & 0xFFF) | ((low >> 4) & 0x0F));
}

void TAD12AInPort::writeToStream(TWriter& writer)
{
    TKolterAdPort::writeToStream(writer);
    writer.WriteBoolean(Unipolar);
}

void TAD12AInPort::readFromStream(TReader& reader)
{
    TKolterAdPort::readFromStream(reader);
    // Must follow the base class data, in the order of writing. Only the flag is restored here;
    // the pin limits are not recalculated from it.
    Unipolar = reader.ReadBoolean();
}

TAD12DigitalPort::TAD12DigitalPort()
{
    Rename();
}

void TAD12DigitalPort::SetAsInput()
{
    T8255PortA::SetAsInput();
    Rename();
}

void TAD12DigitalPort::SetAsOutput()
{
    T8255PortA::SetAsOutput();
    Rename();
}

void TAD12DigitalPort::Rename()
{
    // Applied again after each change of direction, following the base class call, so that the
    // port keeps its own labels P1 to P8 whatever that call sets.
    Name = QStringLiteral("IO-Port");
    for (size_t i = 0; i < Pins.size(); ++i)
        Pins[i]->PinName = QStringLiteral("P%1").arg(i + 1);
}

const TDeviceDescription TAD12LC::Description{
    .Name = "TAD12LC",
    .Ports = {ClassEntry<TAD12AInPort>(), ClassEntry<TAD12DigitalPort>()},
    .Prefix = {"AD12-"},
    .PaletteName = {"Kolter\rAD12LC"},
    .Caption = {"Kolter - AD12LC"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTAD12"}};

TAD12LC::TAD12LC()
{
    Describe(Description);
    Name = QStringLiteral("Kolter AD12LC");
    Ports.push_back(std::make_unique<TAD12AInPort>());
    auto digital = std::make_unique<TAD12DigitalPort>();
    // The port direction has to agree with the control byte set below, which makes port A an
    // input.
    digital->SetAsInput();
    Ports.push_back(std::move(digital));
    BaseAddress = 0;
    ControlByte = kAd12Output | kAd12InputA;
    PropagateAddress();
    BuildPinList();
}

TAD12AInPort& TAD12LC::Analog() const
{
    // The cast relies on the order in which the constructor adds the ports: analogue first,
    // digital second.
    return static_cast<TAD12AInPort&>(*Ports[0]);
}

TAD12DigitalPort& TAD12LC::Digital() const
{
    return static_cast<TAD12DigitalPort&>(*Ports[1]);
}

int32_t TAD12LC::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, 7);
}

void TAD12LC::ResetPins()
{
    // Nothing reaches the card unless a run is on and the address is valid, so ApplySettings can
    // call this at any time.
    if (!Running || BaseAddress < portcard::kFirstAddress)
        return;
    Analog().ClearConversion();
    PortWriteByte(uint16_t(BaseAddress + kAd12Control), uint8_t(ControlByte));
    TIOInterface::ResetPins();
}

void TAD12LC::SimStart()
{
    TIOInterface::SimStart();
    ResetPins();
}

void TAD12LC::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (DirList.isEmpty())
        DirList << Translate(QStringLiteral("Eingang")) << Translate(QStringLiteral("Ausgang"));
    if (PolarityList.isEmpty())
        PolarityList << Translate(QStringLiteral("Unipolar")) << Translate(QStringLiteral("Bipolar"));
    AnalogChoice = Analog().Unipolar ? 0 : 1;
    DigitalChoice = (ControlByte & kAd12InputA) ? 0 : 1;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    portcard::AddBaseAddressRow(*this);
    rows->AddComboProp(Translate(QStringLiteral("Analog")), AnalogChoice, PolarityList, 100);
    rows->AddComboProp(Translate(QStringLiteral("Digital")), DigitalChoice, DirList, 100);
}

void TAD12LC::ApplySettings()
{
    // Built up from the plain output word each time, so adding the input bit cannot carry into
    // other bits: the result is 0x88 or 0x98.
    ControlByte = kAd12Output;
    BaseAddress = HexToWord(AddressText);
    Analog().SetUnipolar(AnalogChoice == 0);
    if (DigitalChoice == 0) {
        ControlByte += kAd12InputA;
        Digital().SetAsInput();
    } else {
        Digital().SetAsOutput();
    }
    // Follows the changes to range and direction, so the list is built from the new pins.
    BuildPinList();
    PropagateAddress();
    TIOInterface::ApplySettings();
    ResetPins(); // a new direction reaches the chip at once while running
}

void TAD12LC::writeToStream(TWriter& writer)
{
    TIOInterface::writeToStream(writer);
    writer.WriteInteger(ControlByte);
}

void TAD12LC::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    ControlByte = reader.ReadInteger();
    // The ports access the card with their own copy of the address, so the loaded one is handed
    // on.
    PropagateAddress();
}

// --- ADGVT 12/16 ---------------------------------------------------------------------------------

TADGVTAInPort::TADGVTAInPort()
{
    Name = Lang3Q("ADGVT Analogeingänge", "ADGVT analogue inputs", "Entrées analogiques ADGVT");
    AddNumberedPins(*this, 16, "K", "Kanal ", "Channel ", "Canal ", 10.0L, false);
    SetRange(2);
    SetInput(true);
}

// Each range is symmetrical about zero, and the raw codes 0 to 65535 span it from -max to +max.
// For r = 0 the limit is 10 / 3, about 3.33 V; a value other than 0 or 1 gives 10 V.
void TADGVTAInPort::SetRange(int32_t r)
{
    Range = r;
    const Extended max = r == 0 ? 10.0L / 3.0L : r == 1 ? 5.0L : 10.0L;
    for (auto& pin : Pins) {
        pin->Min = -max;
        pin->Max = max;
        pin->RawMin = 0;
        pin->RawMax = 65535;
    }
}

void TADGVTAInPort::Control(uint8_t value)
{
    for (int i = 0; i < 6; ++i)
        PortWriteByte(uint16_t(BaseAddress + kGvtControl), value);
}

bool TADGVTAInPort::Ready()
{
    return !(PortReadByte(BaseAddress) & 0x01);
}

void TADGVTAInPort::Select(uint8_t channel)
{
    // Repeated six times like the control values, but written to the base register.
    for (int i = 0; i < 6; ++i)
        PortWriteByte(BaseAddress, channel);
}

void TADGVTAInPort::Start()
{
    // A pulse on bit 1 with bit 0 low starts the conversion; reading the result pulses the same
    // bit with bit 0 high.
    Control(0);
    Control(2);
    Control(0);
}

uint16_t TADGVTAInPort::ReadResult()
{
    // Bit 0 stays set during the whole transfer while bit 1 acts as the clock. One pulse goes
    // ahead of the 16 data bits. With six writes per control value the transfer takes 35 * 6 = 210
    // writes and 16 reads, all within one step.
    Control(1);
    Control(3);
    Control(1);
    uint16_t value = 0;
    for (int bit = 0; bit < 16; ++bit) {
        Control(3);
        // The most significant bit arrives first: the bits 1, 0, 1 make the value 1, then 2, then
        // 5. After 16 rounds the first one has reached bit 15.
        value = uint16_t(value << 1);
        if (PortReadByte(BaseAddress) == 0xFF) // only a full byte counts as a 1
            value |= 1;
        Control(1);
    }
    return value;
}

void TADGVTAInPort::writeToStream(TWriter& writer)
{
    TKolterAdPort::writeToStream(writer);
    writer.WriteInteger(Range);
}

void TADGVTAInPort::readFromStream(TReader& reader)
{
    TKolterAdPort::readFromStream(reader);
    Range = reader.ReadInteger();
}

const TDeviceDescription TADGVT::Description{
    .Name = "TADGVT",
    .Ports = {ClassEntry<TADGVTAInPort>()},
    .Prefix = {"ADGVT-"},
    .PaletteName = {"Kolter\rADGVT 12/16 (ISA)"},
    .Caption = {"Kolter - ADGVT 12/16 Bit"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTADGVT"}};

TADGVT::TADGVT()
{
    Describe(Description);
    Name = QStringLiteral("Kolter ADGVT");
    Ports.push_back(std::make_unique<TADGVTAInPort>());
    BaseAddress = kGvtDefaultBase;
    PropagateAddress();
    BuildPinList();
}

TADGVTAInPort& TADGVT::Analog() const
{
    return static_cast<TADGVTAInPort&>(*Ports[0]);
}

int32_t TADGVT::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, 1);
}

void TADGVT::PropagateAddress()
{
    // Accepts a device without ports, where Ports[0] would not exist.
    if (!Ports.empty())
        Ports[0]->BaseAddress = BaseAddress;
}

void TADGVT::ResetPins()
{
    // No register is written here; the next step simply begins with a new channel.
    Analog().ClearConversion();
    TIOInterface::ResetPins();
}

void TADGVT::SimStart()
{
    TIOInterface::SimStart();
    if (BaseAddress >= portcard::kFirstAddress)
        ResetPins();
}

void TADGVT::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (RangeList.isEmpty())
        RangeList << QStringLiteral("+/- 3.3 Volt") << QStringLiteral("+/- 5 Volt")
                  << QStringLiteral("+/- 10 Volt");
    RangeChoice = Analog().Range;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    portcard::AddBaseAddressRow(*this);
    rows->AddComboProp(Translate(QStringLiteral("Bereich")), RangeChoice, RangeList, 160);
}

void TADGVT::ApplySettings()
{
    BaseAddress = HexToWord(AddressText);
    // The index is not checked here, since SetRange treats an unknown one as the 10 V range.
    Analog().SetRange(RangeChoice);
    TIOInterface::ApplySettings();
    PropagateAddress();
    BuildPinList();
}
