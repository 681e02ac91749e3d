/*
 * Reads three A/D converters by switching the handshake lines of a COM port bit by bit, once
 * through UART registers and once through the serial driver. SimStart puts the lines into their
 * idle state, and MachEsJetzt then makes one conversion and hands the raw count to a pin. The
 * ports with several inputs keep a Channel between calls and serve one input per call, so a full
 * round takes six or eight conversions. The device classes at the end only describe themselves and
 * hand a named port to Setup.
 */
#include "hardware/modules/Serai.h"

#include "hardware/modules/ConverterLines.h"
#include "hardware/modules/ModuleHelp.h"
#include "hardware/modules/ModuleProtocol.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "platform/Context.h"

namespace {

void AddSerai18Pin(TIOPort& port)
{
    // The 255 is the largest count the eight-bit read loops of the SERAI 1-8 can deliver.
    AddRawPin(port, Lang3Q("Eingang E1", "Input E1", "Entrée E1"), QStringLiteral("E1"), 0, 5, 255,
              true);
}

void AddSerai610Pins(TIOPort& port)
{
    // The row order is the channel order: Serai610Step uses the channel as pin index, so channel 0
    // belongs to connector 2 and channel 5 to connector 7.
    static constexpr struct {
        int Klemme;
        double Min, Max;
    } kPins[] = {{2, -5, 5}, {3, 0, 10}, {4, -10, 10}, {5, -10, 10}, {6, 0, 10}, {7, -5, 5}};
    for (const auto& pin : kPins) {
        const QString n = QString::number(pin.Klemme);
        AddRawPin(port, Lang3Q("Klemme ", "Connector ", "Connecteur ") + n, QStringLiteral("K") + n,
                  pin.Min, pin.Max, 1023, true);
    }
}

void AddSerai812Pins(TIOPort& port, const QString& namePrefix)
{
    // With 4.095 at count 4095, one count stands for 0.001.
    for (int n = 1; n <= 8; ++n)
        AddRawPin(port, Lang3Q("Kanal ", "Channel ", "Canal ") + QString::number(n),
                  namePrefix + QString::number(n), 0, 4.095L, 4095, true);
}

// One SERAI 6-10 conversion, at most every 3 ms and only while the converter says it is ready.
void Serai610Step(IConverterLines& lines, TIOPort& port, uint8_t& channel, uint32_t& lastTick)
{
    // The tick gate comes first, so DSR is not read before the time is up. When either test fails
    // the channel stays, and a later call tries it again.
    if (!TickGate(lastTick, 3) || !lines.Dsr())
        return;
    const uint16_t raw = Serai610Convert(lines, channel);
    // The result belongs to the channel the conversion before addressed.
    const size_t pin = channel == 0 ? 5 : size_t(channel - 1);
    if (pin < port.Pins.size())
        PinRawToValue(*port.Pins[pin], raw);
    // Channel 3 has just been addressed while the result of channel 2 came in; moving on only
    // after a conversion keeps this offset of one intact.
    channel = uint8_t((channel + 1) % 6);
}

// Used by the driver variant of the SERAI 8-12, whose pin names follow the language current at
// construction; the register variant has a fixed "CH".
const TText3 kAnalogPrefix{"K", "CH", "C"};

} // namespace

// --- SERAI 1-8 ---

TSerai18AInPort::TSerai18AInPort()
{
    ClearPins();
    AddSerai18Pin(*this);
}

void TSerai18AInPort::SimStart()
{
    TAInPort::SimStart();
    // Replaces the whole line-control register; the character format does not matter because the
    // converter is read through the lines alone.
    if (UartPresent(*this))
        TUartLines(BaseAddress).Write(TUartLines::kLineControl, TUartLines::kBreak);
}

void TSerai18AInPort::MachEsJetzt()
{
    if (!UartPresent(*this) || Pins.empty())
        return;
    TUartLines uart(BaseAddress);
    // The RTS pulse comes before the reading loop, and the write to the modem-control register
    // also takes DTR low.
    uart.Write(TUartLines::kModemControl, TUartLines::kRts);
    uart.Delay(2);
    uart.Write(TUartLines::kModemControl, 0);
    uart.Delay(2);
    uint16_t raw = 0;
    // CTS is read before each DTR pulse, highest bit first. If it is set only at the first and
    // last reading, raw is 128 + 1 = 129.
    for (int weight = 128; weight >= 1; weight /= 2) {
        if (uart.ModemStatus() & TUartLines::kCts)
            raw = uint16_t(raw + weight);
        uart.Write(TUartLines::kModemControl, TUartLines::kDtr);
        uart.Delay(2);
        uart.Write(TUartLines::kModemControl, 0);
        uart.Delay(2);
    }
    PinRawToValue(*Pins[0], raw);
}

TSerai18_APIAInPort::TSerai18_APIAInPort()
{
    ClearPins();
    AddSerai18Pin(*this);
}

void TSerai18_APIAInPort::SimStart()
{
    TSerialPort::SimStart();
    // Comm is used only once the port is known to be open, and get() leaves the ownership with it.
    if (PortOpen(*this))
        TComLines(Comm.get()).SetBreak(true);
}

void TSerai18_APIAInPort::MachEsJetzt()
{
    if (!PortOpen(*this) || Pins.empty())
        return;
    TComLines lines(Comm.get());
    lines.SetRts(true);
    lines.SetRts(false);
    uint16_t raw = 0;
    for (int weight = 128; weight >= 1; weight /= 2) {
        // Sampled before the clock pulse, as in the register variant; the bit is added to raw only
        // after the pulse.
        const bool cts = lines.Cts();
        lines.SetDtr(true);
        Wait(2);
        lines.SetDtr(false);
        if (cts)
            raw = uint16_t(raw + weight);
    }
    PinRawToValue(*Pins[0], raw);
    Wait(5);
}

// --- SERAI 6-10 ---

TSerai610AInPort::TSerai610AInPort()
{
    ClearPins();
    AddSerai610Pins(*this);
}

void TSerai610AInPort::SimStart()
{
    TAInPort::SimStart();
    if (!UartPresent(*this))
        return;
    TUartLines uart(BaseAddress);
    // 9600 baud, 8 data bits, one stop bit, no parity, no interrupts, all lines low.
    uart.Write(TUartLines::kLineControl, TUartLines::kDivisorLatch);
    // While the divisor latch is set, this register and the next one hold the divisor: 115200 / 12
    // = 9600 baud, with a high byte of 0.
    uart.Write(TUartLines::kData, 12);
    uart.Write(TUartLines::kInterruptEnable, 0);
    // Sets the character format and also clears the divisor latch, so the following write reaches
    // the real interrupt-enable register.
    uart.Write(TUartLines::kLineControl, 0x03);
    uart.Write(TUartLines::kInterruptEnable, 0);
    uart.Write(TUartLines::kModemControl, 0);
    uart.Delay(3);
    uart.SetRts(false);
    uart.SetDtr(false);
    // The break has to follow the line-control write above, which would clear it again.
    uart.SetBreak(true);
}

void TSerai610AInPort::MachEsJetzt()
{
    if (!UartPresent(*this))
        return;
    TUartLines uart(BaseAddress);
    // Channel and LastTick are passed by reference, so the step shared with the driver variant
    // advances the state of this port.
    Serai610Step(uart, *this, Channel, LastTick);
}

TSerai610_APIAInPort::TSerai610_APIAInPort()
{
    ClearPins();
    AddSerai610Pins(*this);
}

void TSerai610_APIAInPort::SimStart()
{
    TSerialPort::SimStart();
    if (!PortOpen(*this))
        return;
    TComLines lines(Comm.get());
    lines.SetRts(false);
    lines.SetDtr(false);
    lines.SetBreak(true);
}

void TSerai610_APIAInPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    TComLines lines(Comm.get());
    Serai610Step(lines, *this, Channel, LastTick);
}

// --- SERAI 8-12 ---

TSerai812AInPort::TSerai812AInPort()
{
    ClearPins();
    AddSerai812Pins(*this, QStringLiteral("CH"));
}

void TSerai812AInPort::SimStart()
{
    TAInPort::SimStart();
    if (!UartPresent(*this))
        return;
    TUartLines uart(BaseAddress);
    uart.Write(TUartLines::kModemControl, 0);
    uart.Write(TUartLines::kLineControl, TUartLines::kBreak);
}

// Puts a data bit on RTS, pulses DTR and then reads CTS, eight times. Every write sets the whole
// modem-control register, so the data bit is repeated in each to hold it steady during the pulse.
// The lines end low.
uint8_t TSerai812AInPort::TransferByte(uint8_t b)
{
    TUartLines uart(BaseAddress);
    uint8_t result = 0;
    for (int mask = 128; mask >= 1; mask /= 2) {
        const uint8_t data = (b & mask) ? TUartLines::kRts : 0;
        uart.Write(TUartLines::kModemControl, data);
        uart.Delay(2);
        uart.Write(TUartLines::kModemControl, uint8_t(data | TUartLines::kDtr));
        uart.Delay(2);
        uart.Write(TUartLines::kModemControl, data);
        uart.Delay(2);
        if (uart.ModemStatus() & TUartLines::kCts)
            result = uint8_t(result | mask);
    }
    uart.Write(TUartLines::kModemControl, 0);
    return result;
}

void TSerai812AInPort::MachEsJetzt()
{
    if (!UartPresent(*this))
        return;
    // What comes in while the control byte goes out is ignored; the two zero bytes only supply the
    // clocks for the answer.
    TransferByte(modproto::Serai812Control(Channel));
    const uint8_t high = TransferByte(0);
    const uint8_t low = TransferByte(0);
    // The twelve result bits lead the sixteen received: high 0x80 and low 0x10 give 2048 + 1 =
    // 2049, and the maximum is 4095.
    if (Channel < Pins.size())
        PinRawToValue(*Pins[Channel], uint16_t(high * 16 + low / 16));
    Channel = uint8_t((Channel + 1) % 8);
}

TSerai812_APIAInPort::TSerai812_APIAInPort()
{
    ClearPins();
    AddSerai812Pins(*this, kAnalogPrefix.Current());
}

void TSerai812_APIAInPort::SimStart()
{
    TSerialPort::SimStart();
    if (!PortOpen(*this))
        return;
    TComLines lines(Comm.get());
    lines.SetBreak(true);
    lines.SetDtr(false);
    lines.SetRts(false);
}

void TSerai812_APIAInPort::MachEsJetzt()
{
    // A busy port is left alone, and its channel waits for a later call.
    if (!PortOpen(*this) || Busy)
        return;
    TComLines lines(Comm.get());
    const uint8_t control = modproto::Serai812Control(Channel);
    for (int bit = 7; bit >= 0; --bit) {
        // The shift binds tighter than the mask, so this is bit number 'bit' of the control byte,
        // highest first.
        lines.SetRts(control >> bit & 1);
        Wait(-0.01);
        lines.SetDtr(true);
        Wait(-0.01);
        lines.SetDtr(false);
        Wait(-0.01);
    }
    lines.SetRts(false);
    Wait(0.01);
    uint16_t raw = 0;
    for (int clock = 0; clock < 16; ++clock) {
        lines.SetDtr(true);
        Wait(-0.01);
        lines.SetDtr(false);
        Wait(-0.01);
        // Only the first twelve clocks carry result bits, weighted 2048 down to 1; the last four
        // complete the sixteen that the register variant also sends.
        if (clock < 12 && lines.Cts())
            raw = uint16_t(raw + (2048 >> clock));
    }
    if (Channel < Pins.size())
        PinRawToValue(*Pins[Channel], raw);
    Wait(1);
    Channel = uint8_t((Channel + 1) % 8);
}

// --- Devices ---

const TDeviceDescription TSerai18::Description{
    .Name = "TSerai18",
    .Ports = {ClassEntry<TSerai18AInPort>()},
    .Prefix = {"SE-"},
    .PaletteName = {"SERAI 1-8"},
    .Caption = {""},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSERAI18"}};

// The port gets its name before std::move, since the local pointer is empty afterwards. The other
// device constructors follow the same order.
TSerai18::TSerai18() : TUartConverter(6)
{
    Describe(Description);
    auto port = std::make_unique<TSerai18AInPort>();
    // Written out here with a hyphen in the German text, so a change to AnalogInputsName does not
    // reach this port.
    port->Name = Lang3Q("Analog-Eingänge", "Analogue inputs", "Entrées analogiques");
    Setup(QStringLiteral("SERAI 1-8"), std::move(port));
}

const TDeviceDescription TSerai610::Description{
    .Name = "TSerai610",
    .Ports = {ClassEntry<TSerai610AInPort>()},
    .Prefix = {"S610-"},
    .PaletteName = {"SERAI 6-10"},
    .Caption = {"SERAI 6-10"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSERAI610"}};

TSerai610::TSerai610() : TUartConverter(6)
{
    Describe(Description);
    auto port = std::make_unique<TSerai610AInPort>();
    port->Name = AnalogInputsName();
    Setup(QStringLiteral("SERAI 6-10"), std::move(port));
}

const TDeviceDescription TSerai812::Description{
    .Name = "TSerai812",
    .Ports = {ClassEntry<TSerai812AInPort>()},
    .Prefix = {"S812-"},
    .PaletteName = {"SERAI 8-12"},
    .Caption = {"SERAI 8-12"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSERAI812"}};

TSerai812::TSerai812() : TUartConverter(6)
{
    Describe(Description);
    auto port = std::make_unique<TSerai812AInPort>();
    port->Name = AnalogInputsName();
    Setup(QStringLiteral("SERAI 8-12"), std::move(port));
}

// Ports names the same port class that the constructor below creates, so the two have to change
// together. The palette name has a second part, split off by a carriage return, that the register
// variant lacks.
const TDeviceDescription TSerai18_API::Description{
    .Name = "TSerai18_API",
    .Ports = {ClassEntry<TSerai18_APIAInPort>()},
    .Prefix = {"SE-"},
    .PaletteName = {"AK MODUL-BUS\rSERAI 1-8"},
    .Caption = {""},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSERAI18API"}};

TSerai18_API::TSerai18_API()
{
    Describe(Description);
    auto port = std::make_unique<TSerai18_APIAInPort>();
    port->Name = AnalogInputsName();
    Setup(QStringLiteral("SERAI 1-8"), std::move(port));
}

const TDeviceDescription TSerai610_API::Description{
    .Name = "TSerai610_API",
    .Ports = {ClassEntry<TSerai610_APIAInPort>()},
    .Prefix = {"S610-"},
    .PaletteName = {"AK MODUL-BUS\rSERAI 6-10"},
    .Caption = {"SERAI 6-10"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSERAI610API"}};

TSerai610_API::TSerai610_API()
{
    Describe(Description);
    auto port = std::make_unique<TSerai610_APIAInPort>();
    port->Name = AnalogInputsName();
    Setup(QStringLiteral("SERAI 6-10"), std::move(port));
}

const TDeviceDescription TSerai812_API::Description{
    .Name = "TSerai812_API",
    .Ports = {ClassEntry<TSerai812_APIAInPort>()},
    .Prefix = {"S812-"},
    .PaletteName = {"AK MODUL-BUS\rSERAI 8-12"},
    .Caption = {"SERAI 8-12"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSERAI812API"}};

// Unlike the register variant, this class passes no argument to its base class.
TSerai812_API::TSerai812_API()
{
    Describe(Description);
    auto port = std::make_unique<TSerai812_APIAInPort>();
    port->Name = AnalogInputsName();
    Setup(QStringLiteral("SERAI 8-12"), std::move(port));
}
