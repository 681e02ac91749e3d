/*
 * Carries pin levels between the circuit and the parallel port's registers. The output port packs
 * its pins into the data and control registers, and the input port spreads the status register
 * over its own. Both find pins by position, so the AddPin order in the constructors must match the
 * indexes in MachEsJetzt. The device sets the address and calls PropagateAddress after changing
 * it, because the ports work with their own BaseAddress.
 */
#include "hardware/transport/LptInterface.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/transport/LptProtocol.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

namespace {

// Addresses below this switch the port's I/O off.
constexpr uint16_t kFirstPortAddress = 255;

QString LptName()
{
    return Lang3Q("LPT-Port", "LPT port", "Port LPT");
}

} // namespace

TLPTInterfaceDOutPort::TLPTInterfaceDOutPort()
{
    // Starts from an empty list, so that index 0 is DATA 0 whatever pins the base class made.
    ClearPins();
    for (int i = 0; i < 8; ++i)
        AddPin(QStringLiteral("Pin %1  - DATA %2").arg(i + 2).arg(i),
               QStringLiteral("D") + QString::number(i), 0.0L, 5.0L, false);
    // The three control lines take indexes 8, 9 and 10, the order in which MachEsJetzt fills
    // TControlLines.
    AddPin(QStringLiteral("Pin 14 - AUTOFEED"), QStringLiteral("AF"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Pin 16 - INIT"), QStringLiteral("IT"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Pin 17 - SELECT IN"), QStringLiteral("SLI"), 0.0L, 5.0L, false);
    SetInput(false);
}

void TLPTInterfaceDOutPort::MachEsJetzt()
{
    // Index 10 is the highest one used below, so a shorter pin list must not get past this check.
    if (BaseAddress < kFirstPortAddress || Pins.size() < 11)
        return;
    uint8_t data = 0;
    // Pin i sets bit i when its level is above 2.5 V: DATA 0 and DATA 2 high with the rest low
    // give 0x05.
    for (size_t i = 0; i < 8; ++i)
        if (GetPinValue(*Pins[i]) > 2.5L)
            data = uint8_t(data | (1u << i));
    PortWriteByte(uint16_t(BaseAddress + lpt::kDataOffset), data);
    const uint16_t control = uint16_t(BaseAddress + lpt::kControlOffset);
    const lpt::TControlLines lines{GetPinDigital(*Pins[8]), GetPinDigital(*Pins[9]),
                                   GetPinDigital(*Pins[10])};
    // The register is read first because ControlRegister carries its upper four bits over into the
    // value written.
    PortWriteByte(control, lpt::ControlRegister(PortReadByte(control), lines));
}

void TLPTInterfaceDOutPort::readFromStream(TReader& reader)
{
    TDOutPort::readFromStream(reader);
    // Erasing the pin moves those behind it down one place, which keeps the fixed indexes in
    // MachEsJetzt right.
    std::erase_if(Pins, [](const std::unique_ptr<TPin>& pin) {
        return pin->PinName == QLatin1String("STR");
    });
}

TLPTInterfaceDInPort::TLPTInterfaceDInPort()
{
    ClearPins();
    AddPin(QStringLiteral("Pin 15 - ERROR"), QStringLiteral("ERR"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Pin 13 - SELECT"), QStringLiteral("SLT"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Pin 12 - PE"), QStringLiteral("PE"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Pin 10 - ACK"), QStringLiteral("ACK"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Pin 11 - BUSY"), QStringLiteral("BSY"), 0.0L, 5.0L, false);
    SetInput(true);
}

void TLPTInterfaceDInPort::MachEsJetzt()
{
    if (BaseAddress < kFirstPortAddress || Pins.size() < 5)
        return;
    // A single read serves all five pins, so they show the port at the same moment.
    const lpt::TStatusLines lines =
        lpt::StatusLines(PortReadByte(uint16_t(BaseAddress + lpt::kStatusOffset)));
    SetPinDigital(*Pins[0], lines.Error);
    SetPinDigital(*Pins[1], lines.Select);
    SetPinDigital(*Pins[2], lines.PaperEnd);
    SetPinDigital(*Pins[3], lines.Ack);
    SetPinDigital(*Pins[4], lines.Busy);
}

const TDeviceDescription TLPTInterface::Description{
    .Name = "TLPTInterface",
    .Ports = {ClassEntry<TLPTInterfaceDOutPort>(), ClassEntry<TLPTInterfaceDInPort>()},
    .Prefix = {"LPT"},
    .PaletteName = {"LPT-Port", "LPT port", "Port LPT"},
    .Caption = {"LPT-Port", "LPT port", "Port LPT"},
    .HelpContext = 18750,
    .Category = TPaletteCategory::Portzugriffe,
    .LegacyNames = {"TBTLPT"}};

TLPTInterface::TLPTInterface()
{
    Describe(Description);
    Name = LptName();
    Ports.push_back(std::make_unique<TLPTInterfaceDOutPort>());
    Ports.push_back(std::make_unique<TLPTInterfaceDInPort>());
    // Address 0 lies below kFirstPortAddress, so a new device neither reads nor writes a port
    // until it is given an address.
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
    // Eight data lines and three control lines.
    OutputCount = 11;
}

int32_t TLPTInterface::GrantPortAccess()
{
    if (BaseAddress < kFirstPortAddress)
        return 0;
    // The range covers kRegisterSpan registers: a base of 0x0378 asks for 0x0378 to 0x037B.
    return PortDriver().SetPortRangeAccess(
        BaseAddress, uint16_t(BaseAddress + lpt::kRegisterSpan - 1), true);
}

void TLPTInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Without a dialog to hold the rows there is nothing to add. The edit row works on
    // AddressText, which ApplySettings turns into the address.
    if (TPropScrollbox* rows = DialogRows()) {
        rows->AddCaptionProp(QStringLiteral("LPT1=0378 LPT2=0278 LPT3=03BC"));
        rows->AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [LPT]"),
                          AddressText, 4, 50);
    }
}

void TLPTInterface::ApplySettings()
{
    TIOInterface::ApplySettings();
    // The text is read as hexadecimal, so "0378" gives 0x0378 (888 decimal). The ports keep the
    // old address until PropagateAddress runs.
    BaseAddress = HexToWord(AddressText);
    PropagateAddress();
}

void TLPTInterface::MakeInfoLines()
{
    InfoLines.clear();
    // 254 is the last address that counts as switched off, the same limit as kFirstPortAddress.
    if (BaseAddress <= 254)
        InfoLines << Name + QStringLiteral(": keine");
    else if (BaseAddress == 0x0378)
        InfoLines << Name + QStringLiteral(": LPT 1");
    else if (BaseAddress == 0x0278)
        InfoLines << Name + QStringLiteral(": LPT 2");
}
