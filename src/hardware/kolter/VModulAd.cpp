/*
 * Reads analogue inputs from serial A/D modules, one channel at a time. MachEsJetzt alternates
 * between two actions at least 9 ms apart: requesting a channel and receiving its 16-bit result.
 * Store puts the result on the pin, moves to the next channel and clears RequestPending, which
 * makes the following turn a request again. The USB port has its own request and receive with
 * other timings but shares Store. The devices install one such port and add a jumper range that
 * applies to its pins.
 */
#include "hardware/kolter/VModulAd.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/kolter/KolterRanges.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

namespace {

constexpr TShiftOutTiming kComRequest{2, 1, {false, 1}, 0};
constexpr TShiftOutTiming kUsbRequest{1, 1, {true, 2}, 0};
// The USB module's data line is inverted against the COM version.
constexpr TShiftInTiming kComResult{false, 1, {false, 1}, 0, false};
constexpr TShiftInTiming kUsbResult{false, 1, {true, 2}, 0, true};
constexpr uint32_t kPollMs = 9;

} // namespace

TVModulADAInPort::TVModulADAInPort()
{
    AddKolterAnalogPins(*this);
    SetRange(0);
    SetInput(true);
}

// Drops a request left over from an earlier run, so the first step asks for channel 0 instead of
// reading a stale result.
void TVModulADAInPort::SimStart()
{
    RequestPending = false;
    Channel = 0;
    LastPoll = Clock().TickCount() - 1000; // the first step requests
    TAInPort::SimStart();
}

void TVModulADAInPort::SetRange(int r)
{
    SetKolterRange(*this, r);
}

// One action per call keeps the wait for the conversion out of the step. With 16 pins, a full
// round takes 32 turns, so at least 32 * 9 = 288 ms.
void TVModulADAInPort::MachEsJetzt()
{
    if (BaseAddress == 0 || !Line)
        return;
    if (Clock().TickCount() - LastPoll < kPollMs)
        return;
    if (RequestPending)
        Receive();
    else
        KanalAnfordern();
    // Set after the transfer, so the module gets the full interval between the end of a request
    // and the reading of its result.
    LastPoll = Clock().TickCount();
}

void TVModulADAInPort::KanalAnfordern()
{
    THandshakeLines lines = Lines();
    // Channel counts from 0, but the module is sent numbers from 1: the first pin is requested as
    // 1, the sixteenth as 16.
    ShiftOut(lines, *this, uint32_t(Channel + 1), 8, kComRequest);
    RequestPending = true;
}

void TVModulADAInPort::Store(uint16_t raw)
{
    if (size_t(Channel) < Pins.size())
        PinRawToValue(*Pins[size_t(Channel)], raw);
    // Wraps at the number of pins: with 16 pins, 15 is followed by 0; with one pin the channel
    // stays 0.
    Channel = Channel + 1 >= int(Pins.size()) ? 0 : Channel + 1;
    RequestPending = false;
}

void TVModulADAInPort::Receive()
{
    THandshakeLines lines = Lines();
    Store(uint16_t(ShiftIn(lines, *this, 16, kComResult)));
}

void TVModulADUSBAInPort::KanalAnfordern()
{
    RequestPending = true;
    THandshakeLines lines = Lines();
    ShiftOut(lines, *this, uint32_t(Channel + 1), 8, kUsbRequest);
}

void TVModulADUSBAInPort::Receive()
{
    THandshakeLines lines = Lines();
    Store(uint16_t(ShiftIn(lines, *this, 16, kUsbResult)));
}

TMini_ADAInPort::TMini_ADAInPort()
{
    // The base constructor has already added its pins; they are replaced by a single one. The
    // range is then set again, as the earlier call reached only the old pins.
    ClearPins();
    AddPin(Lang3Q("Analogeingang", "Analogue input", "Entrée analogique"), QStringLiteral("A"),
           -10.0L, 10.0L, false);
    SetRange(0);
}

const TDeviceDescription TVModulAD::Description{
    .Name = "TVModulAD",
    .Ports = {ClassEntry<TVModulADAInPort>()},
    .Prefix = {"VM-AD"},
    .PaletteName = {"Kolter\rVModul-A/D"},
    .Caption = {"Kolter VModul A/D (RS232)"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TVModulAD::TVModulAD()
{
    Describe(Description);
    Name = QStringLiteral("Kolter VModul A/D");
    Build(std::make_unique<TVModulADAInPort>(), AnalogInputsName());
}

void TVModulAD::Build(std::unique_ptr<TVModulADAInPort> port, const QString& name)
{
    ClearPorts();
    // Must precede the move below, after which port is empty.
    port->Name = name;
    Ports.push_back(std::move(port));
    BuildPinList();
    OutputCount = 0;
    BaseAddress = 0;
    PropagateAddress();
}

void TVModulAD::getKonfigData()
{
    TVModulBase::getKonfigData();
    if (RangeList.isEmpty())
        RangeList = KolterRangeList();
    // Set even if there are no dialog rows, so that ApplySettings then finds the current range.
    RangeChoice = Range;
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [Jumper]"),
                           RangeChoice, RangeList, 150);
}

void TVModulAD::ApplySettings()
{
    // Keeps the range within 0 to 5: a choice of -1 becomes 0, and 7 becomes 5.
    Range = std::clamp(RangeChoice, 0, 5);
    AdPort().SetRange(Range);
    TVModulBase::ApplySettings();
}

void TVModulAD::writeToStream(TWriter& writer)
{
    writer.WriteInteger(Range);
    TVModulBase::writeToStream(writer);
}

// The range is read first, matching writeToStream, but set on the port last, so that nothing the
// base class loads can override it.
void TVModulAD::readFromStream(TReader& reader)
{
    Range = reader.ReadInteger();
    TVModulBase::readFromStream(reader);
    AdPort().SetRange(Range);
}

const TDeviceDescription TVModulADUSB::Description{
    .Name = "TVModulADUSB",
    .Ports = {ClassEntry<TVModulADUSBAInPort>()},
    .Prefix = {"VM-AD"},
    .PaletteName = {"Kolter\rVModul-A/D-USB"},
    .Caption = {"Kolter VModul A/D-USB"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TVModulADUSB::TVModulADUSB()
{
    Describe(Description);
    Name = QStringLiteral("VModul A/D-USB");
    Build(std::make_unique<TVModulADUSBAInPort>(), AnalogInputsName());
}

const TDeviceDescription TMini_AD::Description{
    .Name = "TMini_AD",
    .Ports = {ClassEntry<TMini_ADAInPort>()},
    .Prefix = {"VAD"},
    .PaletteName = {"Kolter mini\rVModul-A/D-USB"},
    .Caption = {"A/D"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TMini_AD::TMini_AD()
{
    Describe(Description);
    Name = QStringLiteral("VModul A/D-USB -mini-");
    Build(std::make_unique<TMini_ADAInPort>(),
          Lang3Q("Analogeingang", "Analogue input", "Entrée analogique"));
}
