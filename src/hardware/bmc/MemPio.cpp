/*
 * Exchanges the pins of four ports with an ActiveX control whose numbered ports are bytes. Two
 * ports map to a byte each, while two half ports share the third byte: the low half leaves its
 * output bits in a field, and the high half reads them through a pointer and does the writing for
 * both. One control word in the device holds all directions; the dialog, the stream and the start
 * of a run each pass it to the ports through PropagateAddress. A base address of 0 means that
 * there is no card, and then nothing is exchanged.
 */
#include "hardware/bmc/MemPio.h"

#include "core/model/Translator.h"
#include "hardware/bmc/BmcRows.h"
#include "hardware/framework/kit/Chip8255.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

namespace {

const TMEMPIOPort::TNames kPortA{{"Port A als Ausgang", "Port A as output", "Port A en sortie"},
                                 {"Port A als Eingang", "Port A as input", "Port A en entrée"}};
const TMEMPIOPort::TNames kPortB{{"Port B als Ausgang", "Port B as output", "Port B en sortie"},
                                 {"Port B als Eingang", "Port B as input", "Port B en entrée"}};
const TMEMPIOPort::TNames kPortCL{
    {"Port C als Ausgang (Bit 0..3)", "Port C as output (Bit 0..3)", "Port C en sortie (Bit 0..3)"},
    {"Port C als Eingang (Bit 0..3)", "Port C as input (Bit 0..3)", "Port C en entrée (Bit 0..3)"}};
const TMEMPIOPort::TNames kPortCH{
    {"Port C als Ausgang (Bit 4..7)", "Port C as output (Bit 4..7)", "Port C en sortie (Bit 4..7)"},
    {"Port C als Eingang (Bit 4..7)", "Port C as input (Bit 4..7)", "Port C en entrée (Bit 4..7)"}};

// The input bit of each port in the control word: A, B, CL, CH.
constexpr uint8_t kInputBits[4] = {0x10, 0x02, 0x01, 0x08};

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

TMEMPIOPort::TMEMPIOPort(const TNames& names, TMemPioPort which, const char* pinPrefix,
                         int firstBit)
    : m_names(names), m_which(which)
{
    // A negative firstBit makes a whole byte with bits 0 to 7; otherwise four pins start at
    // firstBit, so 4 gives C4 to C7.
    const int count = firstBit < 0 ? 8 : 4;
    const int first = firstBit < 0 ? 0 : firstBit;
    for (int i = first; i < first + count; ++i)
        AddPin(QStringLiteral("Port ") + QLatin1Char(pinPrefix[0]) + QStringLiteral(" - Bit ")
                   + QString::number(i),
               QLatin1Char(pinPrefix[0]) + QString::number(i), 0.0L, 5.0L, false);
    // Control is still null here, so this sets only the pins' direction and the port's name. The
    // control learns the direction later, through PropagateAddress.
    SetDirection(false);
}

void TMEMPIOPort::SetAsInput()
{
    SetDirection(true);
}

void TMEMPIOPort::SetAsOutput()
{
    SetDirection(false);
}

void TMEMPIOPort::SetDirection(bool input)
{
    SetInput(input);
    // The control counts the other way round from the flag: 0 is an input and 1 an output. Without
    // a card number only the port itself changes.
    if (Control && BaseAddress != 0)
        Control->SetDirection(m_which, input ? 0 : 1);
    const auto& names = input ? m_names.Input : m_names.Output;
    Name = Lang3Q(names[0], names[1], names[2]);
}

void TMEMPIOPort::SimStart()
{
    TIOPort::SimStart();
    // Makes the first step of the run write its bits even if they equal the last ones of the
    // previous run.
    LastWritten = -1;
}

void TMEMPIOPort::WriteChanged(int16_t number, int32_t bits)
{
    if (bits == LastWritten)
        return;
    // Control is not tested here; callers have to do so first. LastWritten follows the call, so a
    // write that throws is repeated in the next step.
    Control->WritePort(number, bits);
    LastWritten = bits;
}

void TMEMPIOPort::ExchangeByte(int16_t number)
{
    if (!Control || BaseAddress == 0)
        return;
    if (IsInput)
        SetPinsFromWord(uint16_t(Control->ReadPort(number) & 0xFF));
    else
        WriteChanged(number, GetPinsAsWord());
}

TMEMPIOPortA::TMEMPIOPortA() : TMEMPIOPort(kPortA, TMemPioPort::A, "A", -1) {}

void TMEMPIOPortA::MachEsJetzt()
{
    ExchangeByte(1);
}

TMEMPIOPortB::TMEMPIOPortB() : TMEMPIOPort(kPortB, TMemPioPort::B, "B", -1) {}

void TMEMPIOPortB::MachEsJetzt()
{
    ExchangeByte(2);
}

TMEMPIOPortCL::TMEMPIOPortCL() : TMEMPIOPort(kPortCL, TMemPioPort::CLow, "C", 0) {}

void TMEMPIOPortCL::MachEsJetzt()
{
    if (!Control || BaseAddress == 0)
        return;
    if (IsInput) {
        // Clears the bits left from a time as an output; the high half would otherwise go on
        // merging them into its writes.
        OutputBits = 0;
        SetPinsFromWord(uint16_t(Control->ReadPort(3) & 0x0F));
    } else {
        // Nothing is written here. A separate write of this half would put zeros into the upper
        // four bits of the shared byte.
        OutputBits = GetPinsAsWord() & 0x0F;
    }
}

TMEMPIOPortCH::TMEMPIOPortCH() : TMEMPIOPort(kPortCH, TMemPioPort::CHigh, "C", 4) {}

// Writes the shared byte even when this half is an input, because the low half has no write of its
// own. With 0xA on these pins and 0x5 in the low half, 0xA0 | 0x05 sends 0xA5; as an input this
// half contributes 0 and 0x05 is sent.
void TMEMPIOPortCH::MachEsJetzt()
{
    if (!Control || BaseAddress == 0)
        return;
    int32_t bits = 0;
    // Bits 4 to 7 of the byte move down to this port's pins 0 to 3; the output branch shifts them
    // back up.
    if (IsInput)
        SetPinsFromWord(uint16_t((Control->ReadPort(3) >> 4) & 0x0F));
    else
        bits = (GetPinsAsWord() & 0x0F) << 4;
    if (LowOutputBits)
        bits |= *LowOutputBits;
    WriteChanged(3, bits);
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TBMCMEMPIO::Description{
    .Name = "TBMCMEMPIO",
    .Ports = {ClassEntry<TMEMPIOPortA>(), ClassEntry<TMEMPIOPortB>(), ClassEntry<TMEMPIOPortCL>(),
              ClassEntry<TMEMPIOPortCH>()},
    .Prefix = {"meM-PIO-"},
    .PaletteName = {"BMC\rmeM-PIO"},
    .Caption = {"BMC meM-PIO"},
    .Category = TPaletteCategory::BMC,
    .LegacyNames = {"TBTMemPIO"}};

TBMCMEMPIO::TBMCMEMPIO() : TActiveXDevice(kMemPioClassId)
{
    Describe(Description);
    ClearPorts();
    if (Control)
        Control->SetDisableErrors(true);
    Name = QStringLiteral("BMC meM-PIO");
    auto a = std::make_unique<TMEMPIOPortA>();
    auto b = std::make_unique<TMEMPIOPortB>();
    auto cl = std::make_unique<TMEMPIOPortCL>();
    auto ch = std::make_unique<TMEMPIOPortCH>();
    // Taken before cl is moved from. Moving the unique_ptr does not move the port itself, so the
    // address stays valid while Ports holds both halves. The low half is also pushed first, so a
    // pass in list order updates the bits before the high half uses them.
    ch->LowOutputBits = &cl->OutputBits;
    Ports.push_back(std::move(a));
    Ports.push_back(std::move(b));
    Ports.push_back(std::move(cl));
    Ports.push_back(std::move(ch));
    // Port(i) casts without a check and relies on the four ports standing in the order A, B, CL,
    // CH.
    for (int i = 0; i < 4; ++i)
        Port(i).Control = Control.get();
    BaseAddress = 0;
    if (Control)
        Control->SetCardId(0);
    // B and the high half of C start as inputs: 0x80 | 0x02 | 0x08 gives 0x8A, the 138 of the
    // field's initial value.
    DirectionByte = ppi8255::ControlWord(false, true, false, true);
    PropagateAddress();
    BuildPinList();
}

void TBMCMEMPIO::PropagateAddress()
{
    for (int i = 0; i < 4; ++i) {
        // The address has to be set before the direction, because SetDirection calls the control
        // only when the port's address is not 0.
        Port(i).BaseAddress = BaseAddress;
        if (DirectionByte & kInputBits[i])
            Port(i).SetAsInput();
        else
            Port(i).SetAsOutput();
    }
}

int32_t TBMCMEMPIO::ExecuteDialog()
{
    if (!CheckControlForDialog())
        return DeclineDialog(0);
    return TActiveXDevice::ExecuteDialog();
}

void TBMCMEMPIO::getKonfigData()
{
    TActiveXDevice::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    AddBmcAddressRow(*this, *rows);
    // The direction rows are left out during a run or in runtime mode; DirectionsChanged and
    // ApplySettings make the same test and leave the directions alone.
    if (DlgRuntimeMode || DlgSimRunning)
        return;
    rows->AddCaptionProp(Translate(QStringLiteral("Richtung")));
    const QStringList directions{Translate(QStringLiteral("Eingang")),
                                 Translate(QStringLiteral("Ausgang"))};
    const char* captions[4] = {"Port A", "Port B", "Port CL", "Port CH"};
    for (int i = 0; i < 4; ++i) {
        Directions[i] = (DirectionByte & kInputBits[i]) ? 0 : 1;
        rows->AddComboProp(QString::fromLatin1(captions[i]), Directions[i], directions, 100);
        m_directionCombos[i] = LastComboRow(*rows);
        // The combo box is the context object, so the connection ends with it. The handler uses
        // this, so the device has to outlive the combo box.
        if (QComboBox* combo = m_directionCombos[i])
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [this] { DirectionsChanged(); });
    }
    // Brings the ports and the pin editor in line with the rows at once, before the user changes
    // one.
    DirectionsChanged();
}

void TBMCMEMPIO::DirectionsChanged()
{
    if (DlgRuntimeMode || DlgSimRunning)
        return;
    for (int i = 0; i < 4; ++i) {
        // The QPointer is null when no combo box was found or when it has been destroyed; that
        // port keeps its direction.
        if (!m_directionCombos[i])
            continue;
        if (m_directionCombos[i]->currentIndex() == 1)
            Port(i).SetAsOutput();
        else
            Port(i).SetAsInput();
    }
    // Hands the list over again after the changes, as the ports' names and directions may now
    // differ.
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TBMCMEMPIO::ApplySettings()
{
    TActiveXDevice::ApplySettings();
    BaseAddress = HexToWord(AddressText);
    // Directions is filled only when the direction rows are built, so outside that case the old
    // control word has to stay. With A and CL as inputs the new word is 0x80 | 0x10 | 0x01 = 0x91.
    if (!DlgRuntimeMode && !DlgSimRunning) {
        DirectionByte = ppi8255::ControlWord(Directions[0] == 0, Directions[1] == 0,
                                             Directions[2] == 0, Directions[3] == 0);
    }
    PropagateAddress();
    BuildPinList();
}

void TBMCMEMPIO::writeToStream(TWriter& writer)
{
    TActiveXDevice::writeToStream(writer);
    // Follows the base class data; readFromStream has to read in the same order.
    writer.WriteInteger(DirectionByte);
}

void TBMCMEMPIO::readFromStream(TReader& reader)
{
    TActiveXDevice::readFromStream(reader);
    DirectionByte = uint8_t(reader.ReadInteger());
    // The ports hold no stored direction of their own, so the word just read has to be applied to
    // them.
    PropagateAddress();
}

void TBMCMEMPIO::SimStart()
{
    if (!CheckControl())
        return;
    // The base class starts first, then the control gets its card number, and only then are the
    // directions set on it.
    TActiveXDevice::SimStart();
    Control->SetCardId(BaseAddress);
    PropagateAddress(); // the directions reach the control now that the ports have a card
    ResetPins();
    m_poll.Start();
}

void TBMCMEMPIO::MachEsJetzt()
{
    // With address 0 even the poll is left out, not just the exchange.
    if (!Running || BaseAddress == 0)
        return;
    try {
        // If the poll throws, the ports are skipped in this step and the poll is due again in the
        // next one.
        m_poll.Step(*Control);
        TActiveXDevice::MachEsJetzt();
    } catch (const std::exception&) {
        // A control that fails leaves the pins as they are; the circuit runs on.
    }
}

const TDeviceDescription TBMCUSBPIO::Description{
    .Name = "TBMCUSBPIO",
    .Ports = {ClassEntry<TMEMPIOPortA>(), ClassEntry<TMEMPIOPortB>(), ClassEntry<TMEMPIOPortCL>(),
              ClassEntry<TMEMPIOPortCH>()},
    .Prefix = {"USB-PIO-"},
    .PaletteName = {"BMC\rUSB-PIO"},
    .Caption = {"BMC USB-PIO"},
    .Category = TPaletteCategory::BMC};

// The ports and their directions come from TBMCMEMPIO's constructor; only the description and the
// name differ.
TBMCUSBPIO::TBMCUSBPIO()
{
    Describe(Description);
    Name = QStringLiteral("BMC USB-PIO");
}
