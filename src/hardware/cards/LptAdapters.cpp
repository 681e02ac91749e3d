/*
 * Drives two adapters on a parallel port, whose registers are reached by adding the lpt offsets to
 * a base address. For the analyser, TELVAnalyser::MachEsJetzt steps one port at a time and changes
 * over when that port's InSequence is false, because both ports put bytes on the same data lines:
 * the outputs latch two bytes and clear the lines later, the inputs walk through twelve
 * selections. Settling times are waited for across steps with a deadline. The CSI 7001 ports need
 * no such turns: the relays use the data register, the inputs only control and status.
 */
#include "hardware/cards/LptAdapters.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/transport/LptProtocol.h"
#include "platform/Context.h"

namespace {

constexpr uint8_t kAck = 0x40; // status bit of the ACK line

uint16_t DataRegister(uint16_t base)
{
    return uint16_t(base + lpt::kDataOffset);
}
uint16_t StatusRegister(uint16_t base)
{
    return uint16_t(base + lpt::kStatusOffset);
}
uint16_t ControlRegister(uint16_t base)
{
    return uint16_t(base + lpt::kControlOffset);
}

// Control register values of the analyser adapter: the strobes of its two latches.
constexpr uint8_t kLowStrobe = 0x00;
constexpr uint8_t kHighStrobe = 0x05;
constexpr uint8_t kLatch = 0x06;
constexpr uint8_t kIdle = 0x04;

} // namespace

// --- Analyser adapter ----------------------------------------------------------------------------

TELVAnalyserDOutPort::TELVAnalyserDOutPort()
{
    ClearPins();
    for (int n = 1; n <= 12; ++n)
        AddPin(Translate(QStringLiteral("Ausgang")) + QStringLiteral(" A") + QString::number(n),
               QStringLiteral("A") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(false);
}

void TELVAnalyserDOutPort::SimStart()
{
    // A run that ended between latching and clearing leaves m_latched set. Resetting it makes the
    // first step of the new run latch the pins.
    TDOutPort::SimStart();
    m_latched = false;
}

// Two steps make one sequence. The first splits the pin word, A1 to A8 in the low byte and A9 to
// A12 in bits 0 to 3 of the high byte, and latches both halves. A later one, once kSettleMs has
// passed, puts 0 on the data lines. For the word 0x0A05 the data register gets 0x05, 0x0A and
// finally 0x00.
void TELVAnalyserDOutPort::MachEsJetzt()
{
    if (!Running || BaseAddress < portcard::kFirstAddress)
        return;
    const uint16_t data = DataRegister(BaseAddress);
    const uint16_t control = ControlRegister(BaseAddress);
    if (m_latched) {
        if (!m_due.Due())
            return;
        PortWriteByte(data, 0);
        m_latched = false;
        return;
    }
    // Each byte must stand on the data lines before its own strobe, and the return to kLatch ends
    // that strobe before the data changes for the other half.
    const uint16_t w = GetPinsAsWord();
    PortWriteByte(data, uint8_t(w & 0xFF));
    PortWriteByte(control, kLowStrobe);
    PortWriteByte(control, kLatch);
    PortWriteByte(data, uint8_t(w >> 8));
    PortWriteByte(control, kHighStrobe);
    PortWriteByte(control, kLatch);
    m_due.Start(kSettleMs);
    m_latched = true;
}

TELVAnalyserDInPort::TELVAnalyserDInPort()
{
    ClearPins();
    for (int n = 1; n <= 12; ++n)
        AddPin(Translate(QStringLiteral("Eingang")) + QStringLiteral(" E") + QString::number(n),
               QStringLiteral("E") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(true);
}

uint8_t TELVAnalyserDInPort::SelectCode(int line)
{
    return line <= 7 ? uint8_t(0x80 + line) : uint8_t(line * 16 - 0x78);
}

void TELVAnalyserDInPort::SimStart()
{
    // A scan broken off by the end of the last run is dropped: with -1 the next step begins again
    // at E12 with empty bits.
    TDInPort::SimStart();
    m_line = -1;
}

// Needs m_line in 0..11. It only selects and starts the settling time; the status is read in a
// later step.
void TELVAnalyserDInPort::Select()
{
    const uint16_t control = ControlRegister(BaseAddress);
    PortWriteByte(DataRegister(BaseAddress), SelectCode(m_line));
    PortWriteByte(control, kLowStrobe);
    PortWriteByte(control, kLatch);
    m_due.Start(kSettleMs);
}

// One call handles at most one line: the first selects E12, each later one whose time has come
// reads the selected line and selects the next. A full scan therefore takes at least 13 calls and
// 12 settling times, and the pins change together at its end.
void TELVAnalyserDInPort::MachEsJetzt()
{
    if (!Running || BaseAddress < portcard::kFirstAddress)
        return;
    if (m_line < 0) {
        // A scan goes from E12 down to E1.
        m_line = 11;
        m_bits = 0;
        Select();
        return;
    }
    if (!m_due.Due())
        return;
    const uint8_t status = PortReadByte(StatusRegister(BaseAddress));
    // A low ACK counts as 1. Doubling before adding moves the first line read, E12, up to bit 11
    // and leaves E1 in bit 0.
    m_bits = uint16_t(m_bits * 2 + ((status & kAck) ? 0 : 1));
    PortWriteByte(DataRegister(BaseAddress), 0);
    if (m_line > 0) {
        --m_line;
        Select();
        return;
    }
    m_line = -1;
    SetPinsFromWord(m_bits);
}

const TDeviceDescription TELVAnalyser::Description{
    .Name = "TELVAnalyser",
    .Ports = {ClassEntry<TELVAnalyserDOutPort>(), ClassEntry<TELVAnalyserDInPort>()},
    .Prefix = {"Analyzer"},
    .PaletteName = {"ELV-Analyzer"},
    .Caption = {"ELV-Analyzer"},
    .HelpContext = 18750,
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTELV_Analyzer"}};

TELVAnalyser::TELVAnalyser()
{
    Describe(Description);
    Name = QStringLiteral("ELV-Analyzer");
    // Cleared first so that the two ports below are sure to be Ports[0] and Ports[1]; MachEsJetzt
    // casts them by index.
    ClearPorts();
    Ports.push_back(std::make_unique<TELVAnalyserDOutPort>());
    Ports.push_back(std::make_unique<TELVAnalyserDInPort>());
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

void TELVAnalyser::MachEsJetzt()
{
    if (Ports.size() < 2)
        return;
    auto& out = static_cast<TELVAnalyserDOutPort&>(*Ports[0]);
    auto& in = static_cast<TELVAnalyserDInPort&>(*Ports[1]);
    // The turn changes only between sequences. Changing in the middle would let an output byte and
    // a select code replace each other on the shared data lines. PortToggle starts false, so a
    // scan of the inputs comes first.
    if (PortToggle) {
        out.MachEsJetzt();
        if (!out.InSequence())
            PortToggle = false;
    } else {
        in.MachEsJetzt();
        if (!in.InSequence())
            PortToggle = true;
    }
}

void TELVAnalyser::SimStop()
{
    if (!Running)
        return;
    // The adapter's control lines back to rest while the port may still be written.
    if (BaseAddress >= portcard::kFirstAddress)
        PortWriteByte(ControlRegister(BaseAddress), kIdle);
    TLPTInterface::SimStop();
}

void TELVAnalyser::ResetPins()
{
    // The output port does nothing while Running is false, so a reset outside a run is wrapped in
    // a short start and stop.
    if (Running) {
        TLPTInterface::ResetPins();
        return;
    }
    SimStart();
    TLPTInterface::ResetPins();
    SimStop();
}

// --- CSI 7001 ------------------------------------------------------------------------------------

TCSI7001DOutPort::TCSI7001DOutPort()
{
    Name = Lang3Q("Relaisaugänge", "Relay outputs", "Sorties relais");
    ClearPins();
    for (int n = 1; n <= 8; ++n)
        AddPin(Translate(QStringLiteral("Relais")) + QLatin1Char(' ') + QString::number(n),
               QStringLiteral("R") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(false);
}

void TCSI7001DOutPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    // No strobe is involved: the relay pattern stands on the data lines and is written in every
    // step, changed or not.
    PortWriteByte(DataRegister(BaseAddress), uint8_t(GetPinsAsWord() & 0xFF));
}

TCSI7001DInPort::TCSI7001DInPort()
{
    Name = Lang3Q("Optoeingänge", "Opto inputs", "Entrées opto");
    ClearPins();
    for (int n = 1; n <= 8; ++n)
        AddPin(Lang3Q("Optoeingang ", "Input ", "Entrée ") + QString::number(n),
               QStringLiteral("IN") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(true);
}

// Reads all eight inputs in one call, without a deadline between the pulses.
void TCSI7001DInPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress)
        return;
    const uint16_t control = ControlRegister(BaseAddress);
    // A pulse on one control bit, the other bits of the register kept.
    const auto pulse = [control](uint8_t bit) {
        // Each edge is a read followed by a write. For bit 0x02 the mask is 0x0D, so a low nibble
        // of 0x0C goes to 0x0E and back to 0x0C; bits 4 to 7 are written as 0 on the way back.
        PortWriteByte(control, uint8_t(PortReadByte(control) | bit));
        PortWriteByte(control, uint8_t(PortReadByte(control) & (0x0F & ~bit)));
    };
    pulse(0x02); // load the inputs into the shift register (AUTOFEED)
    uint16_t bits = 0;
    // The current bit is on ACK before the clock pulse, so each round reads first and clocks
    // afterwards. A low ACK counts as 1, and the first bit read ends in bit 7: low on the first
    // and last read only gives 0x81.
    for (int i = 0; i < 8; ++i) {
        bits = uint16_t(bits * 2);
        if (!(PortReadByte(StatusRegister(BaseAddress)) & kAck))
            ++bits;
        pulse(0x01); // the next bit (STROBE)
    }
    SetPinsFromWord(bits);
}

const TDeviceDescription TCSI7001::Description{
    .Name = "TCSI7001",
    .Ports = {ClassEntry<TCSI7001DOutPort>(), ClassEntry<TCSI7001DInPort>()},
    .Prefix = {"CSI"},
    .PaletteName = {"ELV-CSI-7001"},
    .Caption = {"ELV-CSI-7001"},
    .HelpContext = 18750,
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTCSI7001"}};

TCSI7001::TCSI7001()
{
    Describe(Description);
    Name = QStringLiteral("ELV-CSI 7001");
    ClearPorts();
    Ports.push_back(std::make_unique<TCSI7001DOutPort>());
    Ports.push_back(std::make_unique<TCSI7001DInPort>());
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}
