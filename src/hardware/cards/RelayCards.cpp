/*
 * Switches relays through a chain of serial cards or through the data lines of a parallel port.
 * TSerRelais keeps one port object per card; its step drops the replies, waits for the frame time
 * and then sends a frame for the first card whose pattern differs from LastByte. TRelaiskarte
 * leaves the work to its single port, which writes the data register when the pattern differs from
 * LastWritten. Both remembered values go back to -1 at the start of a run, so that the first
 * pattern goes out even if it is the same as before.
 */
#include "hardware/cards/RelayCards.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/PortDriver.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/PortIo.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

// Commands of the serial cards: a frame is command, card address, data, and the exclusive or
// of the three.
constexpr uint8_t kInitialise = 0x01;
constexpr uint8_t kSetRelays = 0x03;

// Setting relays 1 and 3 of card 2 sends 03 02 05 and the check byte 03 ^ 02 ^ 05 = 04. The
// exclusive or of all four bytes is therefore 0.
void WriteFrame(TCate& cate, uint8_t command, uint8_t address, uint8_t data)
{
    const uint8_t frame[4] = {command, address, data, uint8_t(command ^ address ^ data)};
    cate.Write(frame, 4);
}

// The highest number DataRegister knows; LptList must offer the same numbers, since its index is
// the LPT number.
constexpr int32_t kLptCount = 3;

} // namespace

// --- Serial cards ---------------------------------------------------------------------------------

TSerRelaisOutPort::TSerRelaisOutPort()
{
    // A default only; SetKartenAnz gives each card its place in the chain.
    SetCardAddress(1);
}

// The pins are built anew because their names carry the card number: relay 3 of card 12 is 12K3.
// The owner has to call BuildPinList afterwards, as SetKartenAnz does.
void TSerRelaisOutPort::SetCardAddress(uint8_t n)
{
    ClearPins();
    CardAddress = n;
    for (int i = 1; i <= 8; ++i)
        AddPin(Lang3Q("Relais ", "Relay ", "Relais ") + QString::number(i),
               QString::number(n) + QLatin1Char('K') + QString::number(i), 0.0L, 5.0L, false);
    SetInput(false);
}

void TSerRelaisOutPort::SimStart()
{
    TSerialPort::SimStart();
    // No byte from 0 to 255 equals -1, so the next comparison in TSerRelais::MachEsJetzt is sure
    // to find a change.
    LastByte = -1;
}

const TDeviceDescription TSerRelais::Description{
    .Name = "TSerRelais",
    .Ports = {ClassEntry<TSerRelaisOutPort>()},
    .Prefix = {"SREL"},
    .PaletteName = {"Relaiskarte\rseriell (CONRAD)", "Relay card\r(serial)", "Carte relais\r(série)"},
    .Caption = {"Relaiskarte an COM", "Relay card (COM)", "Carte relais (COM)"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::Relaiskarten,
    .LegacyNames = {"TBTRelaisSeriell"}};

TSerRelais::TSerRelais()
{
    Describe(Description);
    NameAsNew("serielle Relaiskarten", "Relay cards (COM)", "Carte relais (COM)");
    SetKartenAnz(1);
    BaseAddress = 0;
    PropagateAddress();
}

// Replaces all port objects, even if the count stays the same, so pointers to the earlier ones
// must not be kept. A value of 0 becomes 1 and 75 becomes 60, which also keeps the card number
// within a byte. The new cards have LastByte -1 and are sent in full.
void TSerRelais::SetKartenAnz(int32_t value)
{
    KartenAnz = std::clamp(value, 1, kMaxCards);
    ClearPorts();
    for (int32_t n = 1; n <= KartenAnz; ++n) {
        auto card = std::make_unique<TSerRelaisOutPort>();
        card->Name = Lang3Q("Relaiskarte ", "Relay card ", "Carte relais ") + QString::number(n);
        card->SetCardAddress(uint8_t(n));
        Ports.push_back(std::move(card));
    }
    BuildPinList();
    PropagateAddress();
}

void TSerRelais::PrepareLine()
{
    // An open line is taken back to port 0 before its parameters are set; Port() being 0 means
    // that none is open.
    TCate& cate = *ComTableEntry(ComNumber);
    if (cate.Port() != 0)
        cate.SetPort(0);
    cate.Multimeter = false;
    cate.BisteGDM = false;
    cate.SetBaudRate(TBaudRate::Baud19200);
    cate.SetDatabits(TDataBits::_8);
    cate.SetParity(TParity::None);
    cate.SetStopbits(TStopBits::_1);
}

void TSerRelais::SimStart()
{
    // The base class comes first because the frame needs the open line. Starting the deadline here
    // holds back the first relay frame until the cards have had their time for the initialisation.
    TSerialInterface::SimStart();
    TCate& cate = GetCate();
    WriteFrame(cate, kInitialise, 1, 0);
    m_nextFrame.Start(kFrameMs);
}

void TSerRelais::MachEsJetzt()
{
    TCate& cate = GetCate();
    if (cate.Port() == 0)
        return;
    // What the cards answer is not needed; it must not pile up. A bounded share per step, so a
    // peer that never stops sending cannot hold the step.
    uint8_t replies[64];
    // At most 16 * 64 = 1024 bytes are dropped per step. This stands before the deadline check so
    // that replies are also cleared in steps that send nothing.
    for (int chunk = 0; chunk < 16 && cate.InQueCount() > 0; ++chunk)
        if (cate.Read(replies, sizeof replies) <= 0)
            break;
    if (!m_nextFrame.Due())
        return;
    // The search begins at the first card every time and ends with the first change found. With
    // three changed cards, three frames go out at least kFrameMs apart, the lowest card first.
    for (auto& port : Ports) {
        auto* card = dynamic_cast<TSerRelaisOutPort*>(port.get());
        if (!card)
            continue;
        const uint8_t pattern = uint8_t(card->GetPinsAsWord() & 0xFF);
        if (card->LastByte == pattern)
            continue;
        // The line may have been set to another speed since PrepareLine. If setting it back fails,
        // the return leaves LastByte and the deadline as they were, so the next step tries this
        // card again.
        if (cate.BaudRate() != TBaudRate::Baud19200) {
            try {
                cate.SetBaudRate(TBaudRate::Baud19200);
            } catch (const ECommError& e) {
                ReportPortFailure(SerialErrorText(e.ErrorCode));
                return;
            }
        }
        WriteFrame(cate, kSetRelays, card->CardAddress, pattern);
        card->LastByte = pattern;
        m_nextFrame.Start(kFrameMs);
        return;
    }
}

void TSerRelais::getKonfigData()
{
    TSerialInterface::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    // Changing the count replaces the ports, so the row is offered only outside a run and outside
    // the runtime mode.
    if (!rows || DlgRuntimeMode || DlgSimRunning)
        return;
    rows->AddSpinProp(Translate(QStringLiteral("Karten")), KartenAnz, 1, kMaxCards, 90);
    CardCountSpin = rows->LastSpin();
    // The new count takes effect at once, not first in ApplySettings. The pin editor must get the
    // list again because the ports it showed have been replaced.
    OnSpinChange(CardCountSpin, [this](int value) {
        SetKartenAnz(value);
        PinPortDlg().PinEdit->SetPortliste(&Ports);
    });
}

void TSerRelais::ApplySettings()
{
    TSerialInterface::ApplySettings();
    PropagateAddress();
}

void TSerRelais::writeToStream(TWriter& writer)
{
    // The count, the base class's part and the COM number form the stored order, and
    // readFromStream has to follow it exactly.
    writer.WriteInteger(KartenAnz);
    TSerialInterface::writeToStream(writer);
    writer.WriteInteger(ComNumber);
}

void TSerRelais::readFromStream(TReader& reader)
{
    // The count comes first so that the ports exist before the base class reads its part.
    // SetKartenAnz also brings a stored count outside 1..60 into range.
    SetKartenAnz(reader.ReadInteger());
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadInteger());
    PropagateAddress();
}

// --- Parallel-port card ---------------------------------------------------------------------------

TRelaiskarteOutPort::TRelaiskarteOutPort()
{
    Name = Lang3Q("Relais der Relaiskarte", "Relay outputs", "Sorties relais");
    ClearPins();
    for (int i = 0; i < 8; ++i)
        AddPin(Lang3Q("Relais an D", "Relay at D", "Relais en D") + QString::number(i),
               QStringLiteral("RL") + QString::number(i + 1), 0.0L, 5.0L, false);
    SetInput(false);
}

void TRelaiskarteOutPort::MachEsJetzt()
{
    // BaseAddress holds the LPT number here, not an I/O address: 2 becomes 0x0278, and 0 gives no
    // register and no output.
    const uint16_t address = TRelaiskarte::DataRegister(BaseAddress);
    if (address == 0)
        return;
    const uint8_t pattern = uint8_t(GetPinsAsWord() & 0xFF);
    if (LastWritten == pattern)
        return;
    // A port the system refused is tried again in the next step (the run start told the user).
    if (!PortIo().Permitted(address))
        return;
    PortWriteByte(address, pattern);
    // Noted only after the write, so a pattern held back by a missing permission still counts as
    // changed.
    LastWritten = pattern;
}

void TRelaiskarteOutPort::ResetPins()
{
    // Forgotten before the base class resets the pins, so that the pattern is written afterwards
    // even if it equals the last one.
    LastWritten = -1;
    TDOutPort::ResetPins();
}

void TRelaiskarteOutPort::SimStart()
{
    TDOutPort::SimStart();
    LastWritten = -1;
}

const TDeviceDescription TRelaiskarte::Description{
    .Name = "TRelaiskarte",
    .Ports = {ClassEntry<TRelaiskarteOutPort>()},
    .Prefix = {"PREL"},
    .PaletteName = {"Relaiskarte\ran LPT", "Relay card\r(parallel)", "Carte relais\r(parallèle)"},
    .Caption = {"Relaiskarte an LPT", "Relay card (LPT)", "Carte relais (LPT)"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::Relaiskarten,
    .LegacyNames = {"TBTRelaiskarte"}};

TRelaiskarte::TRelaiskarte()
{
    Describe(Description);
    Name = Lang3Q("LPT-Relaiskarte", "Relay card (LPT)", "Carte relais (LPT)");
    Ports.push_back(std::make_unique<TRelaiskarteOutPort>());
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

int32_t TRelaiskarte::GrantPortAccess()
{
    const uint16_t address = DataRegister(BaseAddress);
    // The range is a single address, for LPT 1 from 0x0378 to 0x0378. Without an LPT the driver is
    // not asked and the result is 0.
    return address ? PortDriver().SetPortRangeAccess(address, address, true) : 0;
}

void TRelaiskarte::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Filled once, as the list outlives the dialog and would otherwise grow with each opening. The
    // order matters: the chosen index in DlgAddress is taken as the LPT number.
    if (LptList.isEmpty())
        LptList << Translate(QStringLiteral("Kein")) << QStringLiteral("LPT 1")
                << QStringLiteral("LPT 2") << QStringLiteral("LPT 3");
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(QStringLiteral("LPT"), DlgAddress, LptList, 130);
}

void TRelaiskarte::ApplySettings()
{
    // A choice outside the list goes to the nearest end, so -1 becomes 0, no port.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, kLptCount));
    TIOInterface::ApplySettings();
    PropagateAddress();
}

void TRelaiskarte::MakeInfoLines()
{
    InfoLines.clear();
    if (DataRegister(BaseAddress) == 0)
        InfoLines << Name + QStringLiteral(": keine");
    else
        InfoLines << Name + QStringLiteral(": LPT ") + QString::number(BaseAddress);
}

void TRelaiskarte::writeToIni(TIniFile& ini, const QString& section)
{
    ini.WriteString(section, QStringLiteral("Name"), Name);
    ini.WriteInteger(section, QStringLiteral("LPT"), BaseAddress);
}

void TRelaiskarte::readFromIni(TIniFile& ini, const QString& section)
{
    const int32_t lpt = ini.ReadInteger(section, QStringLiteral("LPT"), 0);
    // Unlike in ApplySettings, a number outside 0..3 is not taken to the nearest: 7 gives 0, no
    // port, as does a missing entry.
    BaseAddress = uint16_t(lpt >= 0 && lpt <= kLptCount ? lpt : 0);
    PropagateAddress();
}
