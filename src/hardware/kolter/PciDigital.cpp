/*
 * Drives a digital card whose output word and input bytes sit at different offsets from one base
 * address. The card's type number selects which port objects BuildPorts creates, and all of them
 * share the card's address. Output ports collect their pins into a word and write it in each
 * MachEsJetzt; input ports read two bytes, join them and spread the word over their pins. The TTL
 * and opto outputs inherit the relay port's write and differ only in name and pins. A type change
 * in the dialog swaps the ports at once, and ApplySettings rebuilds them only if that has not
 * happened.
 */
#include "hardware/kolter/PciDigital.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/PortCard.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/framework/kit/FollowedComboRow.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

namespace {

constexpr uint16_t kDigitalSpan = 5;
constexpr uint16_t kInputLow = 4;
constexpr uint16_t kInputHigh = 5;

// Joins two byte reads into one word, the second byte on top: low 0x01 and high 0x80 give 0x8001,
// so the first and the last pin are set.
uint16_t ReadInputWord(uint16_t base)
{
    const uint8_t low = PortReadByte(uint16_t(base + kInputLow));
    const uint8_t high = PortReadByte(uint16_t(base + kInputHigh));
    return uint16_t(low | (high << 8));
}

QString RelayPortName(int count)
{
    return QString::number(count)
           + Lang3Q(" Relaisausgänge", " Relay outputs", " sorties relais");
}

} // namespace

TRel16Port::TRel16Port()
{
    Name = RelayPortName(16);
    AddNumberedPins(*this, 16, "R", "Relais ", "Relay ", "Relais ", 5.0L, false);
    SetInput(false);
}

// Also serves the TTL and opto output ports, which derive from this class, so a change here
// affects three kinds of output.
void TRel16Port::MachEsJetzt()
{
    if (BaseAddress >= portcard::kFirstAddress)
        PortWriteWord(BaseAddress, GetPinsAsWord());
}

TRel8Port::TRel8Port()
{
    Name = RelayPortName(8);
    AddNumberedPins(*this, 8, "Re", "Relais ", "Relay ", "Relais ", 5.0L, false);
    SetInput(false);
}

void TRel8Port::MachEsJetzt()
{
    // The access is a word wide, so the mask decides what reaches base + 1 as well: always 0.
    if (BaseAddress >= portcard::kFirstAddress)
        PortWriteWord(BaseAddress, uint16_t(GetPinsAsWord() & 0xFF));
}

TTTL16OutPort::TTTL16OutPort()
{
    Name = Lang3Q("16 TTL-Ausgänge", "16 TTL outputs", "16 sorties TTL");
    // The last argument starts the numbering at 0, giving DO0 to DO15, while the relay ports count
    // from 1.
    AddNumberedPins(*this, 16, "DO", "DATA-OUT ", "DATA-OUT ", "DATA-OUT ", 5.0L, false, 0);
    SetInput(false);
}

TOpto16OutPort::TOpto16OutPort()
{
    Name = Lang3Q("16 Optoausgänge", "16 Digital outputs", "16 sorties digitales");
    AddNumberedPins(*this, 16, "OA", "Optokanal ", "Output ", "Sortie ", 5.0L, false, 0);
    SetInput(false);
}

TTTL16InPort::TTTL16InPort()
{
    Name = Lang3Q("16 TTL-Eingänge", "16 TTL inputs", "16 entrées TTL");
    AddNumberedPins(*this, 16, "DI", "DATA-IN ", "DATA-IN ", "DATA-IN ", 5.0L, false, 0);
    SetInput(true);
}

void TTTL16InPort::MachEsJetzt()
{
    if (BaseAddress >= portcard::kFirstAddress)
        SetPinsFromWord(ReadInputWord(BaseAddress));
}

TOpto16InPort::TOpto16InPort()
{
    Name = Lang3Q("16 Optoeingänge", "16 Digital inputs", "16 entrées digitales");
    AddNumberedPins(*this, 16, "OI", "Optokanal ", "Input ", "Entrée ", 5.0L, false, 0);
    SetInput(true);
}

// Inverts the word because the inputs are low-active: 0xFFFE read from the card becomes 0x0001, so
// only the first pin is high. The cast drops the upper bits that ~ sets after promotion to int.
void TOpto16InPort::MachEsJetzt()
{
    if (BaseAddress >= portcard::kFirstAddress)
        SetPinsFromWord(uint16_t(~ReadInputWord(BaseAddress)));
}

// Names the port classes of all five types together; a single card holds one or two of them.
const TDeviceDescription TPCIDigitalkarte::Description{
    .Name = "TPCIDigitalkarte",
    .Ports = {ClassEntry<TRel8Port>(), ClassEntry<TRel16Port>(), ClassEntry<TTTL16OutPort>(),
              ClassEntry<TOpto16OutPort>(), ClassEntry<TTTL16InPort>(),
              ClassEntry<TOpto16InPort>()},
    .Prefix = {"PCI-D-"},
    .PaletteName = {"Kolter\rPCI-Digitalkarte", "Kolter\rPCI-digital card",
                    "Carte digitale PCI\rKolter"},
    .Caption = {"Kolter PCI-Digital"},
    .Category = TPaletteCategory::Kolter,
    .LegacyNames = {"TBTPCI_Digital"}};

TPCIDigitalkarte::TPCIDigitalkarte()
{
    Describe(Description);
    Name = Lang3Q("Digitale Kolter PCI-Karte", "Digital Kolter PCI card",
                  "Carte digitale PCI Kolter");
    CardType = 4;
    BuildPorts(CardType);
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

// Input and output ports can share one base address because outputs write at base + 0 and inputs
// read at base + 4 and base + 5. The order of the calls fixes the order in Ports: type 2 has its
// outputs first, types 3 and 4 their inputs.
void TPCIDigitalkarte::BuildPorts(int32_t type)
{
    ClearPorts();
    switch (type) {
    case 0:
        Ports.push_back(std::make_unique<TRel8Port>());
        break;
    case 1:
        Ports.push_back(std::make_unique<TRel16Port>());
        break;
    case 2:
        Ports.push_back(std::make_unique<TRel16Port>());
        Ports.push_back(std::make_unique<TOpto16InPort>());
        break;
    case 3:
        Ports.push_back(std::make_unique<TTTL16InPort>());
        Ports.push_back(std::make_unique<TTTL16OutPort>());
        break;
    case 4:
        Ports.push_back(std::make_unique<TOpto16InPort>());
        Ports.push_back(std::make_unique<TOpto16OutPort>());
        break;
    default:
        break;
    }
    PropagateAddress();
}

int32_t TPCIDigitalkarte::GrantPortAccess()
{
    return portcard::GrantRange(BaseAddress, kDigitalSpan);
}

void TPCIDigitalkarte::getKonfigData()
{
    TIOInterface::getKonfigData();
    // The position in this list is the type number, since TypeChanged takes the combo index as
    // CardType. The entries must therefore keep the order of the cases in BuildPorts.
    if (TypeList.isEmpty())
        TypeList << QStringLiteral("8 REL") << QStringLiteral("16 REL")
                 << QStringLiteral("16 REL / 16 OPTO-IN") << QStringLiteral("16 IN  / 16 OUT (TTL)")
                 << QStringLiteral("16 IN  / 16 OUT (OPTO)");
    TypeChoice = CardType;
    TypeCombo = nullptr;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // No type row while a simulation runs, because a new type would replace the ports in use.
    // TypeCombo then stays null, which TypeChanged checks.
    if (!DlgRuntimeMode && !DlgSimRunning) {
        TypeCombo = AddFollowedComboRow(*rows, Translate(QStringLiteral("Typ")), TypeChoice,
                                        TypeList, 200, [this] { TypeChanged(); });
    }
    portcard::AddBaseAddressRow(*this);
}

void TPCIDigitalkarte::TypeChanged()
{
    if (DlgRuntimeMode || DlgSimRunning || !TypeCombo)
        return;
    CardType = TypeCombo->currentIndex();
    BuildPorts(CardType);
    BuildPinList();
    // BuildPorts has destroyed the ports the editor was showing, so it is given the new list.
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TPCIDigitalkarte::ApplySettings()
{
    BaseAddress = HexToWord(AddressText);
    // The type row already built the ports while the dialog was open; building them again
    // would drop what the user changed in the pin editor.
    const bool rebuild = TypeChoice != CardType || Ports.empty();
    CardType = TypeChoice;
    if (rebuild)
        BuildPorts(CardType);
    BuildPinList();
    // When the ports were kept, they still hold the old address, so the one just parsed has to be
    // passed on here.
    PropagateAddress();
    TIOInterface::ApplySettings();
}

void TPCIDigitalkarte::writeToStream(TWriter& writer)
{
    writer.WriteInteger(CardType);
    TIOInterface::writeToStream(writer);
}

// The type is read first, as writeToStream puts it, so that the matching ports exist before the
// base class reads its part. The address is propagated again afterwards, as BuildPorts passed on
// the one held before loading.
void TPCIDigitalkarte::readFromStream(TReader& reader)
{
    CardType = reader.ReadInteger();
    BuildPorts(CardType);
    TIOInterface::readFromStream(reader);
    PropagateAddress();
}
