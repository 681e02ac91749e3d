/*
 * Drives an 8255 as four ports: A, B and the lower and upper half of C. The device owns the base
 * address and the control word; PropagateAddress hands each port its address, ResetPins writes the
 * control word to the chip, and MachEsJetzt moves a port's pin values. For the settings,
 * getKonfigData splits the control word into directions and ApplySettings joins them again. The
 * control word and the ports' own directions describe the same state and must be changed together.
 */
#include "hardware/framework/kit/Chip8255.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/PortDriver.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

namespace {


// The output names come first, then the input names, each in the order Lang3Q takes: German,
// English, French.
const T8255Port::TNames kPortA{
    {"8255 Port A als Ausgang", "8255 Port A as output", "8255 Port A comme sortie"},
    {"8255 Port A als Eingang", "8255 Port A as input", "8255 Port A comme entrée"}};
const T8255Port::TNames kPortB{
    {"8255 Port B als Ausgang", "8255 Port B as output", "8255 Port B comme sortie"},
    {"8255 Port B als Eingang", "8255 Port B as input", "8255 Port B comme entrée"}};
const T8255Port::TNames kPortCL{
    {"8255 Port C als Ausgang (Bit 0..3)", "8255 Port C as output (Bit 0..3)",
     "8255 Port C comme sortie (Bit 0..3)"},
    {"8255 Port C als Eingang (Bit 0..3)", "8255 Port C as input (Bit 0..3)",
     "8255 Port C comme entrée (Bit 0..3)"}};
const T8255Port::TNames kPortCH{
    {"8255 Port C als Ausgang (Bit 4..7)", "8255 Port C as output (Bit 4..7)",
     "8255 Port C comme sortie (Bit 4..7)"},
    {"8255 Port C als Eingang (Bit 4..7)", "8255 Port C as input (Bit 4..7)",
     "8255 Port C comme entrée (Bit 4..7)"}};

} // namespace

// A set bit makes its group an input; the top bit marks the byte as a mode word rather than a bit
// command.
uint8_t ppi8255::ControlWord(bool aInput, bool bInput, bool cLowInput, bool cHighInput)
{
    return uint8_t(0x80 | (aInput ? 0x10 : 0) | (bInput ? 0x02 : 0) | (cLowInput ? 0x01 : 0)
                   | (cHighInput ? 0x08 : 0));
}

T8255Port::T8255Port(const TNames& names, const char* pinPrefix, const char* described,
                     int firstBit, int count)
    : m_names(names), m_firstBit(firstBit)
{
    ClearPins();
    // A negative firstBit means a whole port with pins from 0. Otherwise it is the half's first
    // bit in port C: 4 with a count of 4 gives C4 to C7.
    const int first = firstBit < 0 ? 0 : firstBit;
    for (int i = first; i < first + count; ++i)
        AddPin(QString::fromLatin1(described) + QString::number(i),
               QString::fromLatin1(pinPrefix) + QString::number(i), 0.0L, 5.0L, false);
    SetAsOutput();
}

// The port's name states its direction, so both change together. The chip itself follows the
// control word that ResetPins writes.
void T8255Port::SetAsInput()
{
    Name = Lang3Q(m_names.Input[0], m_names.Input[1], m_names.Input[2]);
    SetInput(true);
}

void T8255Port::SetAsOutput()
{
    Name = Lang3Q(m_names.Output[0], m_names.Output[1], m_names.Output[2]);
    SetInput(false);
}

void T8255Port::MachEsJetzt()
{
    // Below the first allowed address no port is touched, and the pins keep their values.
    if (BaseAddress < portcard::kFirstAddress)
        return;
    if (m_firstBit < 0) {
        if (IsInput)
            SetPinsFromWord(PortReadByte(BaseAddress));
        else
            PortWriteByte(BaseAddress, uint8_t(GetPinsAsWord()));
        return;
    }
    // A half of port C: the port's address is the control register, port C lies one below.
    if (IsInput) {
        // The read returns both halves; the shift and mask keep this one. With 0xA5 read, the
        // upper half gets 0x0A and the lower half 0x05.
        const uint8_t c = PortReadByte(uint16_t(BaseAddress - 1));
        SetPinsFromWord(uint16_t((c >> m_firstBit) & 0x0F));
        return;
    }
    // Each pin gets its own bit command, because a byte written to port C would also reach the
    // other half. For the upper half, the value 2 sets bit 5 and clears bits 4, 6 and 7. The four
    // pins therefore change one after another, not at once.
    const uint16_t bits = GetPinsAsWord();
    for (size_t i = 0; i < Pins.size() && i < 4; ++i)
        PortWriteByte(BaseAddress,
                      ppi8255::BitCommand(m_firstBit + int(i), (bits >> i & 1u) != 0));
}

T8255PortA::T8255PortA() : T8255Port(kPortA, "A", "Port A - Bit ", -1, 8) {}
T8255PortB::T8255PortB() : T8255Port(kPortB, "B", "Port B - Bit ", -1, 8) {}
T8255PortCL::T8255PortCL() : T8255Port(kPortCL, "C", "Port C - Bit ", 0, 4) {}
T8255PortCH::T8255PortCH() : T8255Port(kPortCH, "C", "Port C - Bit ", 4, 4) {}

const TDeviceDescription T8255Interface::Description{
    .Name = "T8255Interface",
    .Ports = {ClassEntry<T8255PortA>(), ClassEntry<T8255PortB>(), ClassEntry<T8255PortCL>(),
              ClassEntry<T8255PortCH>()},
    .Prefix = {"8255-"},
    .PaletteName = {"8255-Port", "8255 port", "Port 8255"},
    .Caption = {"8255"},
    .HelpContext = 18760,
    .Category = TPaletteCategory::Portzugriffe,
    .LegacyNames = {"TBTChip8255"}};

T8255Interface::T8255Interface()
{
    Describe(Description);
    Name = QStringLiteral("8255-Chip");
    auto a = std::make_unique<T8255PortA>();
    auto b = std::make_unique<T8255PortB>();
    auto cl = std::make_unique<T8255PortCL>();
    auto ch = std::make_unique<T8255PortCH>();
    a->SetAsOutput();
    b->SetAsInput();
    cl->SetAsOutput();
    ch->SetAsInput();
    // The order A, B, lower C, upper C is fixed: the address and direction code finds the ports by
    // index.
    Ports.push_back(std::move(a));
    Ports.push_back(std::move(b));
    Ports.push_back(std::move(cl));
    Ports.push_back(std::move(ch));
    BaseAddress = 0;
    PropagateAddress();
    // Must match the directions set above: A and lower C as outputs, B and upper C as inputs,
    // which gives 0x8A.
    ControlWord = ppi8255::ControlWord(false, true, false, true);
    BuildPinList();
}

void T8255Interface::PropagateAddress()
{
    if (Ports.size() < 4)
        return;
    Ports[0]->BaseAddress = BaseAddress;
    Ports[1]->BaseAddress = uint16_t(BaseAddress + ppi8255::kPortB);
    // Both halves of port C get the control register's address, from which MachEsJetzt derives the
    // data register.
    Ports[2]->BaseAddress = uint16_t(BaseAddress + ppi8255::kControl);
    Ports[3]->BaseAddress = uint16_t(BaseAddress + ppi8255::kControl);
}

int32_t T8255Interface::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, ppi8255::kControl);
}

void T8255Interface::ResetPins()
{
    // The control word goes out before the base class resets the pins, because a mode word clears
    // the chip's output latches and would wipe values written earlier.
    if (BaseAddress >= portcard::kFirstAddress)
        PortWriteByte(uint16_t(BaseAddress + ppi8255::kControl), ControlWord);
    TIOInterface::ResetPins();
}

void T8255Interface::SimStart()
{
    TIOInterface::SimStart();
    // Programs the directions into the chip at each start of the simulation.
    ResetPins();
}

void T8255Interface::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (DirectionList.isEmpty())
        DirectionList << Translate(QStringLiteral("Eingang")) << Translate(QStringLiteral("Ausgang"));
    // The bits mean input when set, while the rows list input as 0 and output as 1, so the values
    // are inverted. 0x8A gives A 1, B 0, CL 1, CH 0. This happens before the early returns because
    // ApplySettings builds the control word from these fields even when no direction row was
    // shown.
    DirA = (ControlWord & 0x10) ? 0 : 1;
    DirB = (ControlWord & 0x02) ? 0 : 1;
    DirCL = (ControlWord & 0x01) ? 0 : 1;
    DirCH = (ControlWord & 0x08) ? 0 : 1;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    portcard::AddBaseAddressRow(*this);
    // At run time or during a simulation the address is the one setting offered here; the
    // directions stay as decoded.
    if (DlgRuntimeMode || DlgSimRunning)
        return;
    rows->AddCaptionProp(Translate(QStringLiteral("Richtung")));
    const std::pair<const char*, int32_t*> directions[] = {
        {"Port A", &DirA}, {"Port B", &DirB}, {"Port CL", &DirCL}, {"Port CH", &DirCH}};
    QPointer<QComboBox>* combos[] = {&DirComboA, &DirComboB, &DirComboCL, &DirComboCH};
    for (size_t i = 0; i < 4; ++i) {
        rows->AddComboProp(QString::fromLatin1(directions[i].first), *directions[i].second,
                           DirectionList, 100);
        *combos[i] = rows->LastCombo();
        // The combo is its own connection context, so the link ends when the dialog destroys it.
        if (QComboBox* combo = *combos[i])
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [this] { FollowDirectionRows(); });
    }
    // Brings the ports and the pin editor in line with the rows before the first change.
    FollowDirectionRows();
}

// Carries a direction to its port while the dialog is still open, so the pin editor shows the
// matching port name at once. It reads the combos, since the Dir fields receive their values on
// OK.
void T8255Interface::FollowDirectionRows()
{
    const QPointer<QComboBox> combos[] = {DirComboA, DirComboB, DirComboCL, DirComboCH};
    for (size_t i = 0; i < 4 && i < Ports.size(); ++i) {
        auto* port = dynamic_cast<T8255Port*>(Ports[i].get());
        // A missing combo leaves its port's direction unchanged.
        if (!port || !combos[i])
            continue;
        if (combos[i]->currentIndex() == 1)
            port->SetAsOutput();
        else
            port->SetAsInput();
    }
    // Makes the editor read the renamed ports again, which also moves its selection back to the
    // first port.
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void T8255Interface::ApplySettings()
{
    TIOInterface::ApplySettings();
    // Direction 0 is an input, as in the rows. The word is only kept here; ResetPins writes it to
    // the chip.
    ControlWord = ppi8255::ControlWord(DirA == 0, DirB == 0, DirCL == 0, DirCH == 0);
    BaseAddress = HexToWord(AddressText);
    const int32_t directions[] = {DirA, DirB, DirCL, DirCH};
    for (size_t i = 0; i < 4 && i < Ports.size(); ++i) {
        if (auto* port = dynamic_cast<T8255Port*>(Ports[i].get())) {
            if (directions[i] != 0)
                port->SetAsOutput();
            else
                port->SetAsInput();
        }
    }
    // Needs the new BaseAddress, so it follows the conversion of the hexadecimal text.
    PropagateAddress();
    BuildPinList();
}

void T8255Interface::writeToStream(TWriter& writer)
{
    TIOInterface::writeToStream(writer);
    // Follows the base class's data as one integer; readFromStream must read in the same order, or
    // the values after it shift.
    writer.WriteInteger(ControlWord);
}

void T8255Interface::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    ControlWord = uint8_t(reader.ReadInteger());
}
