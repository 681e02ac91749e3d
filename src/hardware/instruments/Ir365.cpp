/*
 * Collects the low four bits of each received byte until a frame end is seen, then decodes them
 * into temperature, unit and mode. m_nibbles lives on between steps, so a frame may arrive in
 * pieces. Nothing is ever sent, and a frame that does not decode leaves the pins as they were.
 */
#include "hardware/instruments/Ir365.h"

#include "hardware/instruments/ModuleProtocol.h"

namespace {

// Bytes taken per step, and the nibbles kept while no frame ends (garbage beyond it is dropped).
constexpr int32_t kReadPerStep = 101;
constexpr size_t kMaxNibbles = 64;

} // namespace

TIR365RFPort::TIR365RFPort()
{
    Name = QStringLiteral("Data");
    AddPin(QStringLiteral("Temp."), QStringLiteral("T"), -50.0L, 1050.0L, false);
    AddPin(QStringLiteral("°C/°F"), QStringLiteral("C/F"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Mode"), QStringLiteral("MOD"), 0.0L, 15.0L, false);
    SetInput(true);
}

void TIR365RFPort::SimStart()
{
    TSerialPort::SimStart();
    m_nibbles.clear();
    if (PortOpen(*this))
        Comm->PurgeIn();
}

void TIR365RFPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    uint8_t buffer[kReadPerStep];
    const int32_t got = Comm->Read(buffer, std::min(Comm->InQueCount(), kReadPerStep));
    for (int32_t i = 0; i < got; ++i) {
        if (m_nibbles.size() >= kMaxNibbles)
            m_nibbles.clear();
        m_nibbles.push_back(char(buffer[i] & 0x0F));
        // An end byte that comes too early does not clear the buffer. A tail of 5 nibbles followed
        // by a full frame of 14 therefore reaches DecodeIr365 as 19.
        if (!Ir365FrameEnd(buffer[i]) || m_nibbles.size() < kIr365Nibbles)
            continue;
        if (const std::optional<TIr365Reading> reading = DecodeIr365(m_nibbles)) {
            SetPinValue(*Pins[0], reading->Temperature);
            SetPinValue(*Pins[1], reading->Fahrenheit ? 5.0L : 0.0L);
            SetPinValue(*Pins[2], reading->Mode);
        }
        // Emptied whether or not decoding succeeded, so the next frame starts afresh.
        m_nibbles.clear();
    }
}

const TDeviceDescription TIR365RF::Description{
    .Name = "TIR365RF",
    .Ports = {ClassEntry<TIR365RFPort>()},
    .Prefix = {"IR365-"},
    .PaletteName = {"Voltcraft IR-365 RF\rThermometer"},
    .Caption = {"IR-365 RF"},
    .Category = TPaletteCategory::AndereHersteller};

TIR365RF::TIR365RF()
{
    Describe(Description);
    Name = QStringLiteral("Voltcraft IR-365 RF");
    SetLine({.Baud = TBaudRate::Baud2400, .Dtr = std::nullopt, .ClosePort = true});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TIR365RFPort>());
    BuildPinList();
    PropagateAddress();
}
