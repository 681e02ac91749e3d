/*
 * Reads the converter by switching the handshake lines of the COM port one by one. SimStart sets
 * the line to break and pulses RTS once; after that each step checks CTS, and only when it is
 * clear shifts in 32 bits and turns them into a voltage. A step that finds no result returns at
 * once and leaves the pin as it is.
 */
#include "hardware/elv/Ltc2400.h"

#include "hardware/elv/ElvProtocol.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/transport/PortOpen.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <QThread>

TLTC2400AInPort::TLTC2400AInPort()
{
    ClearPins();
    AddPin(Lang3Q("Eingang E1", "Input E1", "Entrée E1"), QStringLiteral("E1"), 0.0L, 5.0L, true);
    SetInput(true);
}

void TLTC2400AInPort::SimStart()
{
    TIOPort::SimStart();
    if (!PortOpen(*this))
        return;
    try {
        // Straight on the line: the shared port's SetBreak would purge its queues.
        Comm->EscapeBreak(true);
        Comm->EscapeBreak(false);
        Comm->EscapeBreak(true);
    } catch (const ECommError&) {
        return; // the line has no break: the module stays unpowered and reads nothing
    }
    QThread::msleep(10);
    Comm->SetRTS(true);
    Comm->SetRTS(false);
}

uint32_t TLTC2400AInPort::ReadConversion()
{
    // The pulse has to come before the first bit is sampled.
    Comm->SetRTS(true);
    Comm->SetRTS(false);
    uint32_t bits = 0;
    for (int i = 0; i < 32; ++i) {
        // CTS is read before the DTR pulse that moves on to the next bit. After 32 shifts the
        // first bit stands in bit 31, as Ltc2400Code expects.
        bits = bits << 1 | (Comm->GetModemSignal(msCts) ? 1u : 0u);
        Comm->SetDTR(true);
        Comm->SetDTR(false);
    }
    return bits;
}

void TLTC2400AInPort::MachEsJetzt()
{
    // CTS set means the conversion is still running, so the step is skipped instead of waiting for
    // it.
    if (!PortOpen(*this) || Pins.empty() || Comm->GetModemSignal(msCts))
        return;
    const uint32_t bits = ReadConversion();
    // All bits low is what a line without a module gives: the pin keeps its value.
    if (bits == 0)
        return;
    TPin& pin = *Pins[0];
    // Example: bits 0x28000000 give the code 134217728, half of full scale, which is about 2.5
    // with pin.Max at 5. Negative codes give negative values.
    SetPinValue(pin, Extended(Ltc2400Code(bits)) / Extended(kLtc2400FullScale) * pin.Max);
}

const TDeviceDescription TLTC2400::Description{
    .Name = "TLTC2400",
    .Ports = {ClassEntry<TLTC2400AInPort>()},
    .Prefix = {"LTC-"},
    .PaletteName = {"ELV-24Bit-AD\r(LTC 2400)"},
    .Caption = {""},
    .HelpContext = 37000,
    .Category = TPaletteCategory::ELV};

TLTC2400::TLTC2400()
{
    Describe(Description);
    Name = QStringLiteral("LTC2400");
    auto port = std::make_unique<TLTC2400AInPort>();
    port->Name = AnalogInputsName();
    Ports.push_back(std::move(port));
    BuildPinList();
    OutputCount = 0;
    PropagateAddress();
}

void TLTC2400::writeToStream(TWriter& writer)
{
    TSerialInterface::writeToStream(writer);
    // The byte after the base data must be read back in the same place by readFromStream.
    writer.WriteRawByte(uint8_t(ComNumber));
}

void TLTC2400::readFromStream(TReader& reader)
{
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadRawByte());
    PropagateAddress();
}
