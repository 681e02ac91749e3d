/*
 * Exchanges words bit by bit with small USB modules over the handshake lines of a serial port. The
 * interface object sets up the line, initialises it at run start and then lets one of its ports
 * act in a step. That port turns pin values into a word for ShiftOut, or a word from ShiftIn into
 * pin values. Ports built on TKolterUSBOutPort remember the last word and stay silent while it is
 * unchanged. Module constructors build their ports and hand them to AddPorts, and the order given
 * there fixes the order of service.
 */
#include "hardware/kolter/KolterUsb.h"

#include "hardware/transport/HandshakeShift.h"
#include "platform/Context.h"
#include "platform/Filer.h"

namespace {

// The transfers of all modules go through these two timings, so a change made for one module
// affects the others too.
constexpr TShiftOutTiming kOut{1, 0, {false, 6}, 1};
constexpr TShiftInTiming kIn{false, 0, {false, 6}, 0, false};

// A pin per entry (name, description), range 0 .. 5.
void AddPins(TIOPort& port, std::initializer_list<std::pair<QString, QString>> pins)
{
    // The pairs hold the name first while AddPin takes the description first, hence the swapped
    // order below. Clearing first makes a call replace the pins instead of extending them.
    port.ClearPins();
    for (const auto& [name, description] : pins)
        port.AddPin(description, name, 0.0L, 5.0L, false);
}

// Pins prefix + n (n = 0 .. count-1) with description + n.
void AddNumberedPins(TIOPort& port, const char* prefix, const QString& description, int from,
                     int count)
{
    // n is the number in the name, not the pin index: from 1 with count 4 gives the numbers 1 .. 4
    // at the indices 0 .. 3.
    port.ClearPins();
    for (int n = from; n < from + count; ++n)
        port.AddPin(description + QString::number(n), QLatin1String(prefix) + QString::number(n),
                    0.0L, 5.0L, false);
}

// Bit i of the word from pin i above 2.5 V, for the first count pins.
uint16_t PinBits(const TIOPort& port, size_t count)
{
    // Pins at or below 2.5 V, or missing from the port, leave their bit 0. With count 4 and only
    // the pins at index 0 and 2 at 5 V the word is 1 + 4 = 5.
    uint16_t bits = 0;
    for (size_t i = 0; i < count && i < port.Pins.size(); ++i)
        if (GetPinValue(*port.Pins[i]) > 2.5L)
            bits |= uint16_t(1u << i);
    return bits;
}

} // namespace

TKolterUSBPort::TKolterUSBPort()
{
    // Input is the default. Output ports switch it off in their own constructors, and AddPorts
    // relies on that when it counts output pins.
    SetInput(true);
}

void TKolterUSBPort::ShiftOut(uint16_t w, int lastBit)
{
    // Callers name the last bit but the shift routine takes a count, so lastBit 15 means 16 bits.
    // The :: is needed because the member of the same name hides the free function.
    THandshakeLines lines(Comm.get());
    ::ShiftOut(lines, *this, w, lastBit + 1, kOut);
}

uint16_t TKolterUSBPort::ShiftIn(int lastBit)
{
    THandshakeLines lines(Comm.get());
    // The result holds 16 bits, so lastBit may be 15 at most.
    return uint16_t(::ShiftIn(lines, *this, lastBit + 1, kIn));
}

void TKolterUSBOutPort::SimStart()
{
    TKolterUSBPort::SimStart();
    // -1 equals no 16-bit word, so even a word of 0 goes out on the first served step, whatever
    // was sent in the run before.
    LastSent = -1;
}

void TKolterUSBOutPort::SendOnChange(uint16_t w, int lastBit)
{
    // Callers test LineOpen first, so a word is not marked as sent while the line is closed; it
    // goes out once the line is open.
    if (w == LastSent)
        return;
    LastSent = w;
    ShiftOut(w, lastBit);
}

const TDeviceDescription TKolterUSBInterface::Description{
    .Name = "TKolterUSBInterface",
    .Ports = {ClassEntry<TKolterUSBPort>()},
    .Prefix = {"KUSB"},
    .PaletteName = {"Kolter USB Interface"},
    .Caption = {"Kolter USB"},
    .HelpContext = 38000};

TKolterUSBInterface::TKolterUSBInterface()
{
    Describe(Description);
    Name = QStringLiteral("Kolter USB Interface");
}

// Takes ownership of the ports. Their pins and direction must already be set, as both are read
// here.
void TKolterUSBInterface::AddPorts(std::vector<std::unique_ptr<TIOPort>> ports)
{
    int outputs = 0;
    for (auto& port : ports) {
        // The pins are counted before the move below, which leaves port empty.
        if (!port->IsInput)
            outputs += int(port->Pins.size());
        Ports.push_back(std::move(port));
    }
    BuildPinList();
    OutputCount = outputs;
    PropagateAddress();
}

void TKolterUSBInterface::PrepareLine()
{
    TCate& cate = *ComTableEntry(ComNumber);
    // One try block covers all the settings: the first one that throws is reported, and those
    // after it are not applied.
    try {
        if (cate.Port() != 0)
            cate.SetPort(0);
        cate.SetBaudRate(TBaudRate::Baud256000);
        cate.SetDatabits(TDataBits::_7);
        cate.SetParity(TParity::None);
        cate.SetStopbits(TStopBits::_1);
    } catch (const ECommError& e) {
        ReportPortFailure(SerialErrorText(e.ErrorCode));
    }
}

void TKolterUSBInterface::InitLines()
{
    TCate& cate = GetCate();
    // Without a connection the lines are left alone and the run start simply goes on.
    if (!cate.Connected())
        return;
    THandshakeLines lines(&cate);
    InitUsbLines(lines);
}

void TKolterUSBInterface::SimStart()
{
    // A step advances the index before using it, so a module with two ports serves index 1 first,
    // then 0, then 1 again. With one port the index stays 0.
    ServedPortIndex = 0;
    TSerialInterface::SimStart();
    // InitLines needs a connected line, so it comes after the start of the base class.
    InitLines();
}

void TKolterUSBInterface::MachEsJetzt()
{
    // A step that finds a port busy returns before the index moves, so no port loses its turn.
    if (AnyPortBusy() || Ports.empty())
        return;
    ServedPortIndex = ServedPortIndex + 1 >= int32_t(Ports.size()) ? 0 : ServedPortIndex + 1;
    Ports[size_t(ServedPortIndex)]->MachEsJetzt();
}

void TKolterUSBInterface::writeToStream(TWriter& writer)
{
    TSerialInterface::writeToStream(writer);
    // The COM number follows the base data as one byte, so only 0 .. 255 survive. readFromStream
    // has to keep the same order and width, or stored files no longer load correctly.
    writer.WriteRawByte(uint8_t(ComNumber));
}

void TKolterUSBInterface::readFromStream(TReader& reader)
{
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadRawByte());
    // The module constructors created the ports before the stream was read, so the address is
    // propagated again after the COM number has changed.
    PropagateAddress();
}

// --- Counter -----------------------------------------------------------------------------------

TMini_CounterInPort::TMini_CounterInPort()
{
    Name = Lang3Q("Zähler", "Counter", "Compteur");
    AddPins(*this, {{QStringLiteral("Z"), Lang3Q("Zählerstand", "Count", "Compteur")}});
    SetInput(true);
}

void TMini_CounterInPort::MachEsJetzt()
{
    if (!LineOpen() || Pins.empty())
        return;
    // The word shifted out selects the half of the count that is read next: 0x0000 the low 16
    // bits, 0x8000 the high 16 bits. The four transfers must stay in this order.
    ShiftOut(0x0000, 15);
    const uint32_t low = ShiftIn(15);
    ShiftOut(0x8000, 15);
    const uint32_t high = ShiftIn(15);
    // The arithmetic is unsigned with 32 bits and cannot overflow: high 1 and low 5 give 65541,
    // and two halves of 65535 give 4294967295.
    SetPinValue(*Pins[0], Extended(high * 65536u + low));
}

TMini_CounterOutPort::TMini_CounterOutPort()
{
    Name = QStringLiteral("Reset");
    AddPins(*this, {{QStringLiteral("RST"), QStringLiteral("Reset")}});
    SetInput(false);
}

void TMini_CounterOutPort::SimStart()
{
    // Assuming a low pin at run start means that a pin which is low from the beginning sends
    // nothing; it has to go high first and then low.
    LastState = false;
    TKolterUSBPort::SimStart();
}

void TMini_CounterOutPort::MachEsJetzt()
{
    if (!LineOpen() || Pins.empty())
        return;
    const bool s = GetPinValue(*Pins[0]) > 2.5L;
    // A steady level ends here. A rising edge gets past but is only remembered, so that the next
    // low can be recognised as a falling edge.
    if (s == LastState)
        return;
    LastState = s;
    if (!s) { // a falling edge resets the counter
        // The reset takes two words in this order; the closing 0x0000 keeps 0x6000 from being the
        // last word shifted out.
        ShiftOut(0x6000, 15);
        ShiftOut(0x0000, 15);
    }
}

const TDeviceDescription TMini_Counter::Description{
    .Name = "TMini_Counter",
    .Ports = {ClassEntry<TMini_CounterInPort>(), ClassEntry<TMini_CounterOutPort>()},
    .Prefix = {"CNT"},
    .PaletteName = {"Kolter mini\rUSB-Counter "},
    .Caption = {"CNT"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TMini_Counter::TMini_Counter()
{
    Describe(Description);
    Name = QStringLiteral("Kolter USB-Counter");
    std::vector<std::unique_ptr<TIOPort>> ports;
    // The count input gets index 0 and the reset output index 1.
    ports.push_back(std::make_unique<TMini_CounterInPort>());
    ports.push_back(std::make_unique<TMini_CounterOutPort>());
    AddPorts(std::move(ports));
}

// --- D/A converter -----------------------------------------------------------------------------

TMini_DACOutPort::TMini_DACOutPort()
{
    Name = Lang3Q("DAC-Ausgang", "DAC output", "Sortie DAC");
    ClearPins();
    TPin& pin = AddPin(QStringLiteral("DAC"), QStringLiteral("DAC"), -10.0L, 10.0L, false);
    pin.RawMin = 0;
    pin.RawMax = 65535;
    SetInput(false);
}

void TMini_DACOutPort::MachEsJetzt()
{
    if (!LineOpen() || Pins.empty())
        return;
    TPin& pin = *Pins[0];
    // The module's range, whatever the pin editor made of it.
    pin.Min = -10.0L;
    pin.Max = 10.0L;
    pin.RawMin = 0;
    pin.RawMax = 65535;
    // The scale is sent inverted: raw 0, the -10 V end, goes out as 65535, and raw 65535, the +10
    // V end, as 0.
    SendOnChange(uint16_t(65535 - PinValueToRaw(pin)), 15);
}

const TDeviceDescription TMini_DAC::Description{
    .Name = "TMini_DAC",
    .Ports = {ClassEntry<TMini_DACOutPort>()},
    .Prefix = {"DAC"},
    .PaletteName = {"Kolter mini\rVModul-D/A-USB"},
    .Caption = {"DAC"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TMini_DAC::TMini_DAC()
{
    Describe(Description);
    Name = QStringLiteral("Kolter USB-DAC1");
    std::vector<std::unique_ptr<TIOPort>> ports;
    ports.push_back(std::make_unique<TMini_DACOutPort>());
    AddPorts(std::move(ports));
}

// --- Relay/opto I/O ----------------------------------------------------------------------------

TMini_IOOutPort::TMini_IOOutPort()
{
    Name = Lang3Q("Relaisausgänge", "Relay outputs", "Sorties relais");
    AddPins(*this, {{QStringLiteral("R1"), QStringLiteral("Relais 1")},
                    {QStringLiteral("R2"), QStringLiteral("Relais 2")}});
    SetInput(false);
}

void TMini_IOOutPort::MachEsJetzt()
{
    // The count 2 and lastBit 1 describe the same two relays: R1 is bit 0 and R2 bit 1, so R2
    // alone sends 2.
    if (LineOpen())
        SendOnChange(PinBits(*this, 2), 1);
}

TMini_IOInPort::TMini_IOInPort()
{
    Name = Lang3Q("Optoeingänge", "Opto inputs", "Entrées Opto");
    AddPins(*this, {{QStringLiteral("O1"), QStringLiteral("Opto 1")},
                    {QStringLiteral("O2"), QStringLiteral("Opto 2")}});
    SetInput(true);
}

void TMini_IOInPort::MachEsJetzt()
{
    // With the line closed this step leaves the pins as they are.
    if (LineOpen())
        SetPinsFromWord(ShiftIn(1));
}

const TDeviceDescription TMini_IO::Description{
    .Name = "TMini_IO",
    .Ports = {ClassEntry<TMini_IOOutPort>(), ClassEntry<TMini_IOInPort>()},
    .Prefix = {"I/O"},
    .PaletteName = {"Kolter mini\rVModul-I/O-USB"},
    .Caption = {"I/O"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TMini_IO::TMini_IO()
{
    Describe(Description);
    Name = QStringLiteral("Kolter USB-IO");
    std::vector<std::unique_ptr<TIOPort>> ports;
    ports.push_back(std::make_unique<TMini_IOOutPort>());
    ports.push_back(std::make_unique<TMini_IOInPort>());
    AddPorts(std::move(ports));
}

// --- TTL prototype board -----------------------------------------------------------------------

TMini_ProtoOutPort::TMini_ProtoOutPort()
{
    Name = Lang3Q("TTL-Ausgänge", "TTL outputs", "Sorties TTL");
    AddNumberedPins(*this, "O", Lang3Q("TTL-Ausgang ", "TTL output ", "Sortie TTL "), 0, 16);
    SetInput(false);
}

void TMini_ProtoOutPort::MachEsJetzt()
{
    // The word comes from GetPinsAsWord, so the 2.5 V limit in PinBits does not apply to this
    // port.
    if (LineOpen())
        SendOnChange(GetPinsAsWord(), 15);
}

TMini_ProtoInPort::TMini_ProtoInPort()
{
    Name = Lang3Q("TTL-Eingänge", "TTL inputs", "Entrées TTL");
    AddNumberedPins(*this, "I", Lang3Q("TTL-Eingang ", "TTL input ", "Entrée TTL "), 0, 16);
    SetInput(true);
}

void TMini_ProtoInPort::MachEsJetzt()
{
    // lastBit 15 reads 16 bits, one for each pin made in the constructor; the two numbers belong
    // together.
    if (LineOpen())
        SetPinsFromWord(ShiftIn(15));
}

const TDeviceDescription TMini_Proto::Description{
    .Name = "TMini_Proto",
    .Ports = {ClassEntry<TMini_ProtoOutPort>(), ClassEntry<TMini_ProtoInPort>()},
    .Prefix = {"I/O"},
    .PaletteName = {"Kolter mini\rVModul-Proto-USB"},
    .Caption = {"USB-PROTO"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TMini_Proto::TMini_Proto()
{
    Describe(Description);
    Name = QStringLiteral("Kolter USB-Proto");
    std::vector<std::unique_ptr<TIOPort>> ports;
    ports.push_back(std::make_unique<TMini_ProtoOutPort>());
    ports.push_back(std::make_unique<TMini_ProtoInPort>());
    AddPorts(std::move(ports));
}

// --- Opto-4 output and input -------------------------------------------------------------------

TOpto4OutOutPort::TOpto4OutOutPort()
{
    Name = Lang3Q("Ausgänge", "Outputs", "Sorties");
    AddNumberedPins(*this, "O", QStringLiteral("Opto "), 1, 4);
    SetInput(false);
}

void TOpto4OutOutPort::MachEsJetzt()
{
    // O1 travels as bit 0 and O4 as bit 3, so O4 alone sends 8.
    if (LineOpen())
        SendOnChange(PinBits(*this, 4), 3);
}

const TDeviceDescription TOpto4Out::Description{
    .Name = "TOpto4Out",
    .Ports = {ClassEntry<TOpto4OutOutPort>()},
    .Prefix = {"OUT"},
    .PaletteName = {"Kolter mini\rUSB OPTO-4 OUT"},
    .Caption = {"OPTO-4"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TOpto4Out::TOpto4Out()
{
    Describe(Description);
    Name = QStringLiteral("Kolter USB Opto-4 Out");
    std::vector<std::unique_ptr<TIOPort>> ports;
    ports.push_back(std::make_unique<TOpto4OutOutPort>());
    AddPorts(std::move(ports));
}

TOpto4InInPort::TOpto4InInPort()
{
    Name = Lang3Q("Eingänge", "Inputs", "Entrées");
    // The inputs carry the letter O as well, numbered from 1 like the outputs of the sister
    // module.
    AddNumberedPins(*this, "O", QStringLiteral("Opto "), 1, 4);
    SetInput(true);
}

void TOpto4InInPort::MachEsJetzt()
{
    // This is the module's only port, so each step that finds no port busy reads the four inputs,
    // provided the line is open.
    if (LineOpen())
        SetPinsFromWord(ShiftIn(3));
}

const TDeviceDescription TOpto4In::Description{
    .Name = "TOpto4In",
    .Ports = {ClassEntry<TOpto4InInPort>()},
    .Prefix = {"INP"},
    .PaletteName = {"Kolter mini\rUSB OPTO-4 INP"},
    .Caption = {"OPTO-4"},
    .HelpContext = 38000,
    .Category = TPaletteCategory::Kolter};

TOpto4In::TOpto4In()
{
    Describe(Description);
    Name = QStringLiteral("Kolter USB Opto-4 In");
    std::vector<std::unique_ptr<TIOPort>> ports;
    ports.push_back(std::make_unique<TOpto4InInPort>());
    AddPorts(std::move(ports));
}
