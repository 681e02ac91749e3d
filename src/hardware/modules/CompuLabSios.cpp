/*
 * Exchanges pin values with two serial interfaces by single-byte commands. CycleStep is the shared
 * core: it sends while the transmit queue is empty, takes at most one answer byte and tells the
 * device when to turn to its other input port. The device holds the phase that selects this port,
 * while each input port holds its own pending request and, if analog, the channel it asks for.
 * SimStart clears the faults and resets phase and requests before the base class starts, so a run
 * does not wait for an answer from an earlier one.
 */
#include "hardware/modules/CompuLabSios.h"

#include "hardware/modules/ModuleHelp.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "platform/Context.h"

#include <functional>

namespace {

void NameDigitalPorts(TIOPort& out, TIOPort& in)
{
    out.Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    in.Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
}

// Adds a pin whose value range 0 to max is spread over one byte: with max 5 a raw step is 5 / 255,
// about 0.02. The pin is returned so that the caller can adjust it further.
TPin& AddBytePin(TIOPort& port, const QString& description, const char* name, Extended max)
{
    TPin& pin = port.AddPin(description, QString::fromLatin1(name), 0, max, true);
    pin.RawMax = 255;
    return pin;
}

// Gives null for a port that is not serial or has no Comm yet, and the callers then skip the step.
// The pointer is borrowed.
TCate* CateOf(const TIOPort& port)
{
    const auto* serial = dynamic_cast<const TSerialPort*>(&port);
    return serial ? serial->Comm.get() : nullptr;
}

// The input exchange of the current phase.
struct TPhaseInput {
    // Port and Request refer into the device's own port object, so the struct is meant to live no
    // longer than the call it is built for.
    TIOPort& Port;
    TPendingRequest& Request;
    std::function<void()> TakeAnswer;
};

// One step of the request/answer cycle. outputs(send) runs when the transmit queue is empty;
// send says whether a new request follows (the outputs go out before it). True when an answer
// byte was taken (the caller moves to the next phase). An answer that is overdue is given up:
// the request goes out again in the next step, and the silence is told once.
bool CycleStep(TCate& cate, TPhaseInput input, const std::function<void(bool send)>& outputs,
               TModuleFaults& faults, const QString& name, int32_t com)
{
    // Nothing is added while earlier bytes are still waiting to go out, so the queue cannot pile
    // up when steps come faster than the line sends.
    if (cate.OutQueCount() == 0) {
        // Pending has to be read before the port runs, because the port's MachEsJetzt is what
        // sends the new request. While one is open, that call does nothing.
        outputs(!input.Request.Pending);
        input.Port.MachEsJetzt();
    }
    if (cate.InQueCount() >= 1) {
        input.TakeAnswer();
        return true;
    }
    // The function still returns false here, so the phase stays and the same input is asked again.
    if (input.Request.Expired()) {
        faults.Note(TModuleFaults::kSilent, name, com);
        input.Request.Abandon(&cate);
    }
    return false;
}

// With the start bit a byte takes 1 + 8 + 2 = 11 bits, about 0.57 ms at 19200 baud.
const TModuleLine kModuleBusLine{TBaudRate::Baud19200, TDataBits::_8, TParity::None,
                                 TStopBits::_2};

} // namespace

// --- CompuLAB ---

TCompuLabDOutPort::TCompuLabDOutPort() = default;

void TCompuLabDOutPort::MachEsJetzt()
{
    WriteBytes(Comm.get(), {0x48, uint8_t(GetPinsAsWord())});
}

TCompuLabDInPort::TCompuLabDInPort() = default;

void TCompuLabDInPort::MachEsJetzt()
{
    // An answer byte does not say which request it belongs to, so a second request must not go out
    // while one is open.
    if (!Request.Pending)
        Request.Send(Comm.get(), {0x40});
}

void TCompuLabDInPort::TakeAnswer()
{
    const int b = ReadByte(Comm.get());
    // A negative result means no byte was read; the pins then keep their values, but the request
    // is closed all the same so that the next one can go out.
    if (b >= 0)
        SetPinsFromWord(uint16_t(b));
    Request.Pending = false;
}

TCompuLabAInPort::TCompuLabAInPort()
{
    Name = AnalogInputsName();
    SetInput(true);
    AddBytePin(*this, Lang3Q("Analog A", "Analogue A", "Analogique A"), "AIA", 5);
    AddBytePin(*this, Lang3Q("Analog B", "Analogue B", "Analogique B"), "AIB", 5);
}

void TCompuLabAInPort::MachEsJetzt()
{
    // NextIsA changes only when an answer is taken, so a request repeated after a timeout asks for
    // the same channel.
    if (!Request.Pending)
        Request.Send(Comm.get(), {uint8_t(NextIsA ? 0x3C : 0x3A)});
}

void TCompuLabAInPort::TakeAnswer()
{
    const int b = ReadByte(Comm.get());
    if (b >= 0 && Pins.size() >= 2)
        PinRawToValue(*Pins[NextIsA ? 0 : 1], uint16_t(b));
    // Must come after the value is stored, because the flag tells which pin the byte belongs to.
    // Starting from false the order is B, A, B.
    NextIsA = !NextIsA;
    Request.Pending = false;
}

const TDeviceDescription TCompuLab::Description{
    .Name = "TCompuLab",
    .Ports = {ClassEntry<TCompuLabDOutPort>(), ClassEntry<TCompuLabDInPort>(),
              ClassEntry<TCompuLabAInPort>()},
    .Prefix = {"CLAB"},
    .PaletteName = {"AK MODUL-BUS\rCompuLAB RS232"},
    .Caption = {"CompuLAB (RS232)"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTCompuLab"}};

TCompuLab::TCompuLab()
{
    Describe(Description);
    Name = QStringLiteral("CompuLAB-Interface");
    FixedLine = kModuleBusLine;
    auto out = std::make_unique<TCompuLabDOutPort>();
    auto in = std::make_unique<TCompuLabDInPort>();
    // Done before the pointers are moved into Ports and become empty.
    NameDigitalPorts(*out, *in);
    // MachEsJetzt and ResetPins reach the ports by index and cast them unchecked, so this order
    // (digital out, digital in, analog in) must match the casts there.
    Ports.push_back(std::move(out));
    Ports.push_back(std::move(in));
    Ports.push_back(std::make_unique<TCompuLabAInPort>());
    OutputCount = 8;
    BuildPinList();
    PropagateAddress();
}

void TCompuLab::MachEsJetzt()
{
    TCate* cate = CateOf(*Ports[0]);
    if (!cate || !cate->Connected())
        return;
    auto& din = static_cast<TCompuLabDInPort&>(*Ports[1]);
    auto& ain = static_cast<TCompuLabAInPort&>(*Ports[2]);
    // The outputs are written once per new request and not in the steps that only wait for an
    // answer.
    const auto outputs = [this](bool send) {
        if (send)
            Ports[0]->MachEsJetzt();
    };
    // The phases alternate as answers arrive: digital, B, digital, A. The digital inputs are thus
    // read in every second exchange and each analog channel in every fourth.
    if (Phase == 1) {
        if (CycleStep(*cate, {din, din.Request, [&din] { din.TakeAnswer(); }}, outputs, m_faults,
                      Name, ComNumber))
            Phase = 2;
    } else if (CycleStep(*cate, {ain, ain.Request, [&ain] { ain.TakeAnswer(); }}, outputs,
                         m_faults, Name, ComNumber)) {
        Phase = 1;
    }
}

void TCompuLab::ResetPins()
{
    Phase = 1;
    static_cast<TCompuLabDInPort&>(*Ports[1]).Request.Pending = false;
    static_cast<TCompuLabAInPort&>(*Ports[2]).Request.Pending = false;
    TSerialModule::ResetPins();
}

void TCompuLab::SimStart()
{
    // Lets a silent module be reported again in the new run.
    m_faults.Clear();
    ResetPins();
    TSerialModule::SimStart();
}


// --- SIOS ---

TSiosDOutPort::TSiosDOutPort() = default;

void TSiosDOutPort::MachEsJetzt()
{
    WriteBytes(Comm.get(), {0x10, uint8_t(GetPinsAsWord())});
}

void TSiosDOutPort::ResetPins()
{
    // Sends zero whatever the pins hold, so the module's outputs are switched off.
    WriteBytes(Comm.get(), {0x10, 0x00});
}

TSiosAOutPort::TSiosAOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    SetInput(false);
    AddBytePin(*this, Lang3Q("Analog Ausgang A", "Analogue output A", "Sortie analogique A"), "AOA", 5)
        .IsOutput = 1;
    AddBytePin(*this, Lang3Q("Analog Ausgang B", "Analogue output B", "Sortie analogique B"), "AOB", 5)
        .IsOutput = 1;
}

void TSiosAOutPort::MachEsJetzt()
{
    if (Pins.size() < 2)
        return;
    // One channel per call, 0x40 with the first pin and 0x41 with the second. Refreshing both
    // takes two calls, beginning with B.
    WriteBytes(Comm.get(), {uint8_t(NextIsA ? 0x40 : 0x41),
                            uint8_t(PinValueToRaw(*Pins[NextIsA ? 0 : 1]))});
    NextIsA = !NextIsA;
}

void TSiosAOutPort::ResetPins()
{
    // Both channels are zeroed in one write, independent of whose turn it is.
    WriteBytes(Comm.get(), {0x40, 0x00, 0x41, 0x00});
}

TSiosDInPort::TSiosDInPort() = default;

void TSiosDInPort::MachEsJetzt()
{
    if (!Request.Pending)
        Request.Send(Comm.get(), {0x20});
}

void TSiosDInPort::ResetPins()
{
    Request.Pending = false;
    TSerialDInPort::ResetPins();
}

void TSiosDInPort::TakeAnswer()
{
    const int b = ReadByte(Comm.get());
    if (b >= 0)
        SetPinsFromWord(uint16_t(b));
    Request.Pending = false;
}

TSiosAInPort::TSiosAInPort()
{
    Name = AnalogInputsName();
    SetInput(true);
    AddBytePin(*this, Lang3Q("Analogeingang A", "Analogue input A", "Entrée analogique A"), "AIA", 5);
    AddBytePin(*this, Lang3Q("Analogeingang B", "Analogue input B", "Entrée analogique B"), "AIB", 5);
    // C and D have half the range of A and B, so a raw step is 2.5 / 255, about 0.01.
    AddBytePin(*this, Lang3Q("Analogeingang C", "Analogue input C", "Entrée analogique C"), "AIC",
               2.5L);
    AddBytePin(*this, Lang3Q("Analogeingang D", "Analogue input D", "Entrée analogique D"), "AID",
               2.5L);
}

void TSiosAInPort::MachEsJetzt()
{
    // The command carries the channel in its low bits: Channel 2 sends 0x32 and the answer goes to
    // pin AIC.
    if (!Request.Pending)
        Request.Send(Comm.get(), {uint8_t(0x30 + Channel)});
}

void TSiosAInPort::ResetPins()
{
    Request.Pending = false;
    TSerialPort::ResetPins();
}

void TSiosAInPort::TakeAnswer()
{
    const int b = ReadByte(Comm.get());
    if (b >= 0 && Channel < Pins.size())
        PinRawToValue(*Pins[Channel], uint16_t(b));
    // Moves on even when no byte could be read, and wraps from 3 to 0.
    Channel = uint8_t((Channel + 1) % 4);
    Request.Pending = false;
}

const TDeviceDescription TSios::Description{
    .Name = "TSios",
    .Ports = {ClassEntry<TSiosDOutPort>(), ClassEntry<TSiosAOutPort>(), ClassEntry<TSiosDInPort>(),
              ClassEntry<TSiosAInPort>()},
    .Prefix = {"SIOS"},
    .PaletteName = {"AK MODUL-BUS\rSIOS"},
    .Caption = {"SIOS"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSIOS"}};

TSios::TSios()
{
    Describe(Description);
    Name = QStringLiteral("SIOS-Interface");
    FixedLine = kModuleBusLine;
    auto out = std::make_unique<TSiosDOutPort>();
    auto in = std::make_unique<TSiosDInPort>();
    NameDigitalPorts(*out, *in);
    // The positions carry meaning: Phase holds 2 or 3 as the index of the input port, and
    // OutputToggle chooses between 0 and 1.
    Ports.push_back(std::move(out));
    Ports.push_back(std::make_unique<TSiosAOutPort>());
    Ports.push_back(std::move(in));
    Ports.push_back(std::make_unique<TSiosAInPort>());
    // Eight digital plus two analog outputs.
    OutputCount = 10;
    BuildPinList();
    PropagateAddress();
}

void TSios::MachEsJetzt()
{
    TCate* cate = CateOf(*Ports[0]);
    if (!cate || !cate->Connected())
        return;
    auto& din = static_cast<TSiosDInPort&>(*Ports[2]);
    auto& ain = static_cast<TSiosAInPort&>(*Ports[3]);
    const auto outputs = [this](bool send) {
        // The turn passes only when the outputs go out, so that both kinds reach the module
        // however many steps an answer takes.
        if (!send)
            return;
        // Digital outputs go first after a reset. As the analog port itself alternates, each
        // analog channel is written before every fourth request.
        Ports[OutputToggle ? 1 : 0]->MachEsJetzt();
        OutputToggle = !OutputToggle;
    };
    // Every value other than 2 takes the analog branch. One analog channel is read per pass, so
    // all four inputs need eight answered requests.
    if (Phase == 2) {
        if (CycleStep(*cate, {din, din.Request, [&din] { din.TakeAnswer(); }}, outputs, m_faults,
                      Name, ComNumber))
            Phase = 3;
    } else if (CycleStep(*cate, {ain, ain.Request, [&ain] { ain.TakeAnswer(); }}, outputs,
                         m_faults, Name, ComNumber)) {
        Phase = 2;
    }
}

void TSios::ResetPins()
{
    // Phase and both requests are reset together; a request left pending would keep its port from
    // sending until it expired.
    Phase = 2;
    OutputToggle = false;
    static_cast<TSiosDInPort&>(*Ports[2]).Request.Pending = false;
    static_cast<TSiosAInPort&>(*Ports[3]).Request.Pending = false;
    TSerialModule::ResetPins();
}

void TSios::SimStart()
{
    m_faults.Clear();
    ResetPins();
    TSerialModule::SimStart();
}

