/*
 * Reads eight-channel 12-bit converters and stores the results in pins. The step functions work on
 * IConverterLines, so the same sequence serves ports that use the UART registers and ports that
 * use the serial driver; the lines object is built anew in each step. What lasts between steps is
 * the port's Channel, which the step functions advance. ConradStep does one conversion per call,
 * whereas Ads12Step goes through all eight channels with a wait inside each. The device classes
 * only create the port, name it and hand it to their base class.
 */
#include "hardware/modules/ConradAds12.h"

#include "hardware/modules/ConverterLines.h"
#include "hardware/modules/ModuleHelp.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "platform/Context.h"

#include <functional>

namespace {

QString ChannelText(int n)
{
    return Lang3Q("Kanal ", "Channel ", "Canal ") + QString::number(n);
}

void AddConradPins(TIOPort& port)
{
    // Full scale is 4096 steps: a value is raw × 5 / 4096.
    for (int n = 0; n < 8; ++n)
        AddRawPin(port, ChannelText(n), QStringLiteral("K") + QString::number(n), 0, 5, 4096, true);
}

void AddAds12Pins(TIOPort& port)
{
    // 4.095 over 4095 steps makes one step 0.001, so a raw value of 1234 reads as 1.234.
    for (int n = 0; n < 8; ++n)
        AddRawPin(port, ChannelText(n), QStringLiteral("IN") + QString::number(n), 0, 4.095L, 4095,
                  false);
}

// One channel per step, at most every gateMs; the result belongs to the channel before.
void ConradStep(IConverterLines& lines, TIOPort& port, uint8_t& channel)
{
    const uint16_t raw = ConradConvert(lines, channel);
    // Sending channel 3 returns the result of channel 2, and sending channel 0 that of channel 7.
    const size_t pin = channel == 0 ? 7 : size_t(channel - 1);
    if (pin < port.Pins.size())
        PinRawToValue(*port.Pins[pin], raw);
    channel = uint8_t((channel + 1) % 8);
}

// All eight channels; stops when usable() turns false (a line that went away).
void Ads12Step(IConverterLines& lines, TIOPort& port, uint8_t& channel,
               const std::function<bool()>& usable)
{
    // The loop counts rounds, not channels. If it is left early, channel still names the one not
    // finished and the next step resumes there; after eight full rounds it is back where it began.
    for (int round = 0; round < 8; ++round) {
        if (!usable())
            return;
        Ads12SendControl(lines, channel);
        // Gives the converter time between the control byte and the reading of its result.
        port.Wait(2);
        // Checked again because the line may have gone away during the wait.
        if (!usable())
            return;
        // The result belongs to the channel just selected, unlike in ConradStep.
        const uint16_t raw = Ads12ReadResult(lines, port);
        if (channel < port.Pins.size())
            PinRawToValue(*port.Pins[channel], raw);
        channel = uint8_t((channel + 1) % 8);
    }
}

} // namespace

T8KanalInterfaceAInPort::T8KanalInterfaceAInPort()
{
    // The pins have to start at index 0, since the step functions use the channel number as index
    // into Pins.
    ClearPins();
    AddConradPins(*this);
}

void T8KanalInterfaceAInPort::MachEsJetzt()
{
    // The gate is asked only when the UART is there. At 3 ms per channel a full round of eight
    // takes at least 24 ms.
    if (!UartPresent(*this) || !TickGate(LastTick, 3))
        return;
    // Ten writes per line change are the interface's bit timing.
    TUartLines uart(BaseAddress, 10);
    ConradStep(uart, *this, Channel);
}

T8KanalInterface_APIAInPort::T8KanalInterface_APIAInPort()
{
    ClearPins();
    AddConradPins(*this);
}

void T8KanalInterface_APIAInPort::MachEsJetzt()
{
    // Here the gate comes first, so steps that arrive too early do not look at the port. A full
    // round takes at least 16 ms.
    if (!TickGate(LastTick, 2) || !PortOpen(*this))
        return;
    TComLines lines(Comm.get());
    ConradStep(lines, *this, Channel);
}

TADS12AInPort::TADS12AInPort()
{
    ClearPins();
    AddAds12Pins(*this);
}

void TADS12AInPort::MachEsJetzt()
{
    if (!UartPresent(*this))
        return;
    // Each line change is written once here, not ten times.
    TUartLines uart(BaseAddress, 1, 0xB0);
    // The UART was checked on entry and is not checked again, so all eight rounds run.
    Ads12Step(uart, *this, Channel, [] { return true; });
}

TADS12_APIAInPort::TADS12_APIAInPort()
{
    ClearPins();
    AddAds12Pins(*this);
}

void TADS12_APIAInPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    TComLines lines(Comm.get());
    // The port is checked before each control byte and again before each result, so a port closed
    // in between ends the step early.
    Ads12Step(lines, *this, Channel, [this] { return PortOpen(*this); });
}

const TDeviceDescription T8KanalInterface::Description{
    .Name = "T8KanalInterface",
    .Ports = {ClassEntry<T8KanalInterfaceAInPort>()},
    .Prefix = {"C8K"},
    .PaletteName = {"CONRAD\r8-Kanal", "CONRAD\r8-Channel", "CONRAD\r8 Canaux"},
    .Caption = {"Conrad-8"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::Conrad,
    .LegacyNames = {"TBTConrad8"}};

T8KanalInterface::T8KanalInterface() : TUartConverter(6)
{
    Describe(Description);
    auto port = std::make_unique<T8KanalInterfaceAInPort>();
    // Named while the pointer is still held here, as Setup takes the port over.
    port->Name = AnalogInputsName();
    Setup(Lang3Q("Conrad 8-Kanal-Interface", "Conrad 8-Channel-Interface",
                 "Interface Conrad 8 Canaux"),
          std::move(port));
}

// Shares prefix and caption with T8KanalInterface, so the class name and the legacy name are what
// tell the two apart.
const TDeviceDescription T8KanalInterface_API::Description{
    .Name = "T8KanalInterface_API",
    .Ports = {ClassEntry<T8KanalInterface_APIAInPort>()},
    .Prefix = {"C8K"},
    .PaletteName = {"CONRAD\r8-Kanal", "CONRAD\r8-Channel", "8 Canaux\rCONRAD"},
    .Caption = {"Conrad-8"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::Conrad,
    .LegacyNames = {"TBTConrad8_API"}};

T8KanalInterface_API::T8KanalInterface_API()
{
    Describe(Description);
    auto port = std::make_unique<T8KanalInterface_APIAInPort>();
    port->Name = Lang3Q("Analog-Eingänge", "Analogue inputs", "Entrées analogiques");
    Setup(Lang3Q("Conrad 8-Kanal", "Conrad 8 Channel", "8 canaux Conrad"), std::move(port));
}

const TDeviceDescription TADS12::Description{
    .Name = "TADS12",
    .Ports = {ClassEntry<TADS12AInPort>()},
    .Prefix = {"ADS"},
    .PaletteName = {"ELV - ADS12"},
    .Caption = {"ELV - ADS12"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTADS12"}};

TADS12::TADS12() : TUartConverter(8)
{
    Describe(Description);
    auto port = std::make_unique<TADS12AInPort>();
    port->Name = AnalogInputsName();
    Setup(Lang3Q("ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12"),
          std::move(port));
}

// Looks the same to the user as TADS12, with equal palette name, caption and device name; the port
// class and the base class differ.
const TDeviceDescription TADS12_API::Description{
    .Name = "TADS12_API",
    .Ports = {ClassEntry<TADS12_APIAInPort>()},
    .Prefix = {"ADS"},
    .PaletteName = {"ELV - ADS12"},
    .Caption = {"ELV - ADS12"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTADS12_API"}};

TADS12_API::TADS12_API()
{
    Describe(Description);
    auto port = std::make_unique<TADS12_APIAInPort>();
    port->Name = AnalogInputsName();
    Setup(Lang3Q("ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12"),
          std::move(port));
}
