/*
 * Sends a frame to the LED controller when the clock pin falls. The port keeps the last clock
 * level in the pin's SentState and compares it in each step; on a fall it reads address, command
 * and data text at that moment and writes them as one frame. Changes on those three pins alone
 * send nothing.
 */
#include "hardware/instruments/ChromoFlex.h"

#include "hardware/instruments/ModuleProtocol.h"

namespace {

enum { kAddress, kCommand, kData, kClock };

} // namespace

TChromoFlexOutPort::TChromoFlexOutPort()
{
    Name = QStringLiteral("USP3 frame");
    AddPin(QStringLiteral("Address"), QStringLiteral("ADR"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Command"), QStringLiteral("CMD"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Data string"), QStringLiteral("$DTA"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Clock"), QStringLiteral("CLK"), 0.0L, 5.0L, false);
    SetInput(false);
}

void TChromoFlexOutPort::SimStart()
{
    TSerialPort::SimStart();
    // Only a falling edge within the run sends a frame.
    Pins[kClock]->SentState = 0;
}

// With CLK going 0, 5, 5, 0 V over four steps, the second stores level 1, the third returns early
// and the fourth sends.
void TChromoFlexOutPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    TPin& clock = *Pins[kClock];
    // Exactly 2.5 V counts as low.
    const uint8_t level = GetPinValue(clock) > 2.5L ? 1 : 0;
    if (level == clock.SentState)
        return;
    // Stored before the direction is tested, so that a rising edge is remembered and the next fall
    // can be seen.
    clock.SentState = level;
    if (level != 0)
        return;
    const QByteArray data = Pins[kData]->Text.toLatin1();
    // A text too long for the frame's length field is not sent at all.
    const std::vector<uint8_t> frame =
        Usp3Frame(double(GetPinValue(*Pins[kAddress])), double(GetPinValue(*Pins[kCommand])),
                  std::string_view(data.constData(), size_t(data.size())));
    if (!frame.empty())
        Comm->Write(frame.data(), int32_t(frame.size()));
}

const TDeviceDescription TChromoFlex::Description{
    .Name = "TChromoFlex",
    .Ports = {ClassEntry<TChromoFlexOutPort>()},
    .Prefix = {"USP3-"},
    .PaletteName = {"ChromoFlex"},
    .Caption = {"ChromoFlex"},
    .Category = TPaletteCategory::AndereHersteller};

TChromoFlex::TChromoFlex()
{
    Describe(Description);
    Name = QStringLiteral("ChromoFlex");
    SetLine({.Dtr = std::nullopt, .ClosePort = true, .IntegerComNumber = true});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TChromoFlexOutPort>());
    BuildPinList();
    PropagateAddress();
}
