/*
 * Collects serial bytes over as many steps as a record needs, decodes the record and puts its
 * values on the pins. The LCR 4080 port alternates between two states, asking and collecting, with
 * a pause after each record and a time limit on silence. The AN-80 port sends nothing and only
 * listens. In both, Frame holds the unfinished record between steps and must be empty when a new
 * one begins.
 */
#include "hardware/modules/VoltcraftLcrAn80.h"

#include "hardware/modules/ModuleExchange.h"
#include "hardware/modules/ModuleHelp.h"
#include "hardware/modules/ModuleProtocol.h"
#include "hardware/transport/PortOpen.h"
#include "platform/Clock.h"

#include <cstdlib>

// --- LCR 4080 ---

TLCR4080DataPort::TLCR4080DataPort()
{
    Name = QStringLiteral("Data");
    SetInput(true);
    // The array length is the pin count of the protocol, so a surplus row does not compile, while
    // a missing one would leave a pin without a name. The name R occurs twice, so a name alone
    // does not identify a pin.
    static constexpr struct {
        const char* Name;
        const char* Description;
        double Max;
    } kPins[modproto::kLcrPinCount] = {
        {"MV", "Main value", 10000}, {"MOL", "Main value OL", 5}, {"L", "L  mode", 5},
        {"C", "C  mode", 5},         {"R", "R  mode", 5},         {"SV", "Sub value", 1000},
        {"SOL", "Sub value OL", 5},  {"Q", "Q  mode", 5},         {"D", "D  mode", 5},
        {"R", "R  mode", 5},         {"QV", "Q value", 1000},     {"QOL", "Q value OL", 5},
        {"DV", "D value", 1000},     {"DOL", "D value OL", 5},    {"A/B", "A(1kHz)/B(120Hz)", 5},
        {"P/S", "PAL/SER", 5},       {"A/M", "AUTO/MENU", 5},     {"SET", "SET", 5},
        {"FUSE", "FUSE", 5},         {"HOLD", "HOLD", 5},         {"VT", "VALUE TYPE", 5},
        {"REL", "REL", 5},           {"LIM", "LIMITS", 5},        {"TOL", "TOL", 5},
        {"BKL", "BACKLIGHT", 5},     {"AI", "ADAPTER INSERT", 5}, {"BAT", "LOW BAT", 5}};
    for (const auto& pin : kPins)
        AddPin(QString::fromLatin1(pin.Description), QString::fromLatin1(pin.Name), 0, pin.Max,
               false);
}

// Brings the exchange back to its start, so that neither a half record nor an open request of an
// earlier run is carried on. Comm is null when there is no port to empty.
void TLCR4080DataPort::SimStart()
{
    TSerialPort::SimStart();
    Waiting = false;
    Frame.clear();
    Faults.Clear();
    m_pause = {};
    if (Comm)
        Comm->PurgeIn();
}

void TLCR4080DataPort::SendRequest()
{
    Frame.clear();
    // Late bytes of an earlier answer would shift the new record, so both the buffer and the port
    // are emptied before asking.
    Comm->PurgeIn();
    // The silence limit counts from the request until the first byte arrives.
    LastActivity = Clock().TickCount();
    const uint8_t request[3] = {'N', 0x0D, 0x0A};
    Comm->Write(request, 3);
    Waiting = true;
}

void TLCR4080DataPort::ReceiveRecord()
{
    const size_t before = Frame.size();
    ReadChunk(Comm.get(), Frame);
    // Without new bytes LastActivity stays as it is, so the silence goes on growing. A partial
    // record is kept for the next step.
    if (Frame.size() == before)
        return;
    LastActivity = Clock().TickCount();
    if (Frame.size() < modproto::kLcrRecordLength)
        return;
    SetDecodedPins(*this, modproto::LcrDecode(Frame));
    Frame.clear();
    Waiting = false;
    // The pause follows a complete record only; after a timeout it is not started again.
    m_pause.Start(kPauseMs);
}

void TLCR4080DataPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    if (Waiting)
        ReceiveRecord();
    else if (m_pause.Due())
        SendRequest();
    // The difference is taken in 32 bits, so it holds across a wrap of the counter: from
    // 0xFFFFFF00 to 0x00000100 it is 512 ms. Each chunk received restarts the limit, so a slow
    // record is not cut off.
    if (Waiting && uint32_t(std::abs(int32_t(Clock().TickCount() - LastActivity))) > kSilenceMs) {
        // Asked again in the next step.
        Faults.Note(TModuleFaults::kSilent, DeviceName, BaseAddress);
        // Back in the asking state; SendRequest then drops what had arrived of the unfinished
        // record.
        Waiting = false;
    }
}

const TDeviceDescription TLCR4080::Description{
    .Name = "TLCR4080",
    .Ports = {ClassEntry<TLCR4080DataPort>()},
    .Prefix = {"LCR4080-"},
    .PaletteName = {"Voltcraft\rLCR 4080"},
    .Caption = {"Voltcraft LCR 4080"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::AndereHersteller};

TLCR4080::TLCR4080()
{
    Describe(Description);
    Name = QStringLiteral("Voltcraft LCR 4080");
    SetUp(TModuleLine{TBaudRate::Baud1200, TDataBits::_7, TParity::Even, TStopBits::_1},
          std::make_unique<TLCR4080DataPort>());
}

// --- AN-80 ---

TAN80Port::TAN80Port()
{
    Name = QStringLiteral("Data");
    SetInput(true);
    AddPin(QStringLiteral("Speed"), QStringLiteral("V"), 0, 10000, false);
    AddPin(QStringLiteral("Temp."), QStringLiteral("T"), 0, 10000, false);
    AddPin(QStringLiteral("Unit"), QStringLiteral("U"), 0, 10000, false);
    AddPin(QStringLiteral("°C/F"), QStringLiteral("°C/F"), 0, 10000, false);
}

void TAN80Port::SimStart()
{
    TSerialPort::SimStart();
    Frame.clear();
    Faults.Clear();
    if (Comm)
        Comm->PurgeIn();
}

void TAN80Port::MachEsJetzt()
{
    ReadChunk(Comm.get(), Frame);
    // A short record stays in Frame and grows with the next steps.
    if (Frame.size() < modproto::kAn80RecordLength)
        return;
    const modproto::TPinValues pins = modproto::An80Decode(Frame);
    // An empty result means that the record could not be decoded.
    if (pins.empty())
        Faults.Note(TModuleFaults::kGarbled, DeviceName, BaseAddress);
    SetDecodedPins(*this, pins);
    // Cleared in either case, so a garbled record is dropped and not decoded again.
    Frame.clear();
}

const TDeviceDescription TAN80::Description{
    .Name = "TAN80",
    .Ports = {ClassEntry<TAN80Port>()},
    .Prefix = {"AN80-"},
    .PaletteName = {"Voltcraft AN-80\rAnemometer"},
    .Caption = {"Voltcraft AN-80"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::AndereHersteller};

TAN80::TAN80()
{
    Describe(Description);
    Name = QStringLiteral("Voltcraft AN-80");
    SetUp(TModuleLine{TBaudRate::Baud9600, TDataBits::_8, TParity::None, TStopBits::_1},
          std::make_unique<TAN80Port>());
}
