/*
 * Runs a K8000 board through its library: the device opens the board and limits the pace, and the
 * port classes turn pin levels into library calls and back. SimStart starts the library, chooses
 * the printer port and configures the lines before any port exchanges. PropagateAddress copies
 * Card() into the board's ports, which derive their chip and channel numbers from it. TK8000 packs
 * card and printer port into BaseAddress, while TK8000N keeps the I/O address there and the card
 * in CardNo. TK8000N::Description copies from TK8000::Description and so must stay below it.
 */
#include "hardware/usbio/K8000.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "hardware/usbio/K8dLibrary.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

#include <cstdlib>

namespace {

// The board is exchanged with at most this often.
constexpr int64_t kK8000ExchangeGapMs = 500;

struct TPrinterPort {
    const char* name;
    uint16_t base;
    int32_t select; // the library's number of the port
};
// The row index is the printer port number kept in the low four bits of TK8000's BaseAddress, so
// the order of the rows must stay. The library's number does not follow it: the last row has 0.
constexpr TPrinterPort kPrinterPorts[] = {
    {"LPT 1 ($378)", 0x378, 1}, {"LPT 2 ($278)", 0x278, 2}, {"LPT 3 ($3BC)", 0x3BC, 0}};

// An index outside 0..2, possible because four bits hold up to 15, gives LPT 1.
const TPrinterPort& PrinterPortOf(int32_t index)
{
    return kPrinterPorts[index >= 0 && index < 3 ? index : 0];
}

const QStringList& PrinterPortList()
{
    static QStringList list;
    if (list.isEmpty())
        for (const TPrinterPort& port : kPrinterPorts)
            list << QLatin1String(port.name);
    return list;
}

} // namespace

TK8dLibrary& K8dLib()
{
    static TK8dLibrary library;
    return library;
}

// --- Ports ---------------------------------------------------------------------------------------

TK8000_DOutPort::TK8000_DOutPort()
{
    Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    AddNumberedPins(*this, 16, "IO", "Digitalausgang ", "Digital output ", "Sortie digitale ",
                    5.0L, false);
    SetInput(false);
}

void TK8000_DOutPort::SimStart()
{
    TK8000_Port::SimStart();
    // Bit 16 is outside any 16-bit word, so the first exchange of a run writes both halves.
    m_lastWord = 0x10000;
}

// Each card has two 8-bit chips, numbered 2k and 2k + 1, and only a changed half is written. On
// card 1 a change from 0x1134 to 0x1234 sends just 0x12 to chip 3.
void TK8000_DOutPort::MachEsJetzt()
{
    const uint16_t word = GetPinsAsWord();
    const int32_t k = Card();
    for (int32_t half = 0; half < 2; ++half) {
        const uint32_t shift = uint32_t(half) * 8;
        const uint32_t value = uint32_t(word) >> shift & 0xFFu;
        if (m_lastWord > 0xFFFF || (m_lastWord >> shift & 0xFFu) != value)
            K8dLib().IOoutput.Call(2 * k + half, int32_t(value));
    }
    m_lastWord = word;
}

TK8000_DInPort::TK8000_DInPort()
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    AddNumberedPins(*this, 16, "IO", "Digitaleingang ", "Digital input ", "Entrée digitale ",
                    5.0L, false);
    SetInput(true);
}

void TK8000_DInPort::MachEsJetzt()
{
    const int32_t k = Card();
    const auto low = K8dLib().ReadIOchip.Call(2 * k);
    const auto high = K8dLib().ReadIOchip.Call(2 * k + 1);
    // Both halves are needed; if one read gives no result, the pins keep their levels. Low 0x34
    // and high 0x12 make 0x1234.
    if (low && high)
        SetPinsFromWord(uint16_t((*low & 0xFF) | (*high & 0xFF) << 8));
}

TK8000_AInPort::TK8000_AInPort()
{
    Name = AnalogInputsName();
    AddNumberedPins(*this, 4, "AD", "AD ", "AD ", "AD ", 5.0L, true);
    SetInput(true);
}

void TK8000_AInPort::MachEsJetzt()
{
    const int32_t k = Card();
    // Channels count from 1 across the cards, four to a card: the first pin of card 2 is channel
    // 9. Clamping comes before the narrowing cast, so -1 reads as 0 and not as 65535.
    for (size_t j = 0; j < Pins.size() && j < 4; ++j)
        if (const auto raw = K8dLib().ReadADchannel.Call(4 * k + int32_t(j) + 1))
            PinRawToValue(*Pins[j], uint16_t(std::clamp(*raw, 0, 0xFFFF)));
}

TK8000_AOutPort::TK8000_AOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    AddNumberedPins(*this, 8, "DAC", "DAC ", "DAC ", "DAC ", 10.0L, true);
    for (auto& pin : Pins)
        pin->RawMax = 63;
    // This pin has 255 steps over 2.55 V, 0.01 V each. MachEsJetzt tells it from the DAC pins by
    // its index 8, so it must be added last.
    TPin& da = AddPin(QStringLiteral("DA1"), QStringLiteral("DA1"), 0.0L, 2.55L, true);
    da.RawMax = 255;
    SetInput(false);
}

void TK8000_AOutPort::SimStart()
{
    TK8000_Port::SimStart();
    m_lastRaw.fill(-1);
}

void TK8000_AOutPort::MachEsJetzt()
{
    const int32_t k = Card();
    for (size_t j = 0; j < Pins.size() && j < m_lastRaw.size(); ++j) {
        const int32_t raw = PinValueToRaw(*Pins[j]);
        if (raw == m_lastRaw[j])
            continue;
        m_lastRaw[j] = raw;
        // On card 1, index 2 is DAC channel 11 and index 8 is DA channel 2.
        if (j < 8)
            K8dLib().OutputDACchannel.Call(8 * k + int32_t(j) + 1, raw);
        else
            K8dLib().OutputDAchannel.Call(k + 1, raw);
    }
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TK8000::Description{
    .Name = "TK8000",
    .Ports = {ClassEntry<TK8000_DOutPort>(), ClassEntry<TK8000_DInPort>(),
              ClassEntry<TK8000_AInPort>(), ClassEntry<TK8000_AOutPort>()},
    .Prefix = {"K8000-"},
    .PaletteName = {"Velleman K8000\rInterface"},
    .Caption = {"Velleman K8000"},
    .Category = TPaletteCategory::Velleman,
    .MakerFiles = {"K8D.DLL", "DLPORTIO.SYS", "DLPORTIO.DLL", "K8E.exe"}};

TK8000::TK8000() : TVendorLibraryDevice(K8dLib())
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("Velleman K8000");
    Ports.push_back(std::make_unique<TK8000_DOutPort>());
    Ports.push_back(std::make_unique<TK8000_DInPort>());
    Ports.push_back(std::make_unique<TK8000_AInPort>());
    Ports.push_back(std::make_unique<TK8000_AOutPort>());
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

void TK8000::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    DlgAddress = PrinterPort();
    DlgCard = Card();
    if (TPropScrollbox* rows = DialogRows()) {
        rows->AddComboProp(QStringLiteral("Port [LPT]"), DlgAddress, PrinterPortList(), 140);
        rows->AddComboProp(Translate(QStringLiteral("Karte")), DlgCard, CardList(), 140);
    }
}

void TK8000::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // The card goes into the upper four bits and the printer port into the lower: card 3 with LPT
    // 3 gives 0x32.
    BaseAddress = uint16_t(std::clamp(DlgCard, 0, 3) * 16 + (std::clamp(DlgAddress, 0, 2) & 15));
    PropagateAddress();
}

// Asks for the four addresses from the port's base on, 0x378 to 0x37B for LPT 1.
int32_t TK8000::GrantPortAccess()
{
    const uint16_t base = PrinterPortOf(PrinterPort()).base;
    return PortDriver().SetPortRangeAccess(base, uint16_t(base + 3), true);
}

void TK8000::SimStart()
{
    // Without the library the board stays closed for the run.
    if (!CheckLibrary())
        return;
    PropagateAddress();
    TK8dLibrary& lib = K8dLib();
    lib.Start_K8000.Call();
    SelectPrinterPort();
    lib.ConfigAllIOasOutput.Call();
    // Counting from the start puts the first exchange at least 500 ms later.
    m_lastExchange = Clock().TickCount();
    m_started = true;
    TVendorLibraryDevice::SimStart();
}

void TK8000::SelectPrinterPort()
{
    K8dLib().SelectI2CprinterPort.Call(PrinterPortOf(PrinterPort()).select);
}

void TK8000::PropagateAddress()
{
    TVendorLibraryDevice::PropagateAddress();
    // Card() is virtual, so a TK8000N passes its CardNo here; during the TK8000 constructor it is
    // still TK8000's own.
    for (auto& port : Ports)
        if (auto* board = dynamic_cast<TK8000_Port*>(port.get()))
            board->CardNumber = Card();
}

void TK8000::SimStop()
{
    TVendorLibraryDevice::SimStop();
    // A run without the library, or a second stop, makes no call.
    if (m_started)
        K8dLib().Stop_K8000.Call();
    m_started = false;
}

void TK8000::MachEsJetzt()
{
    if (!m_started)
        return;
    const uint32_t now = Clock().TickCount();
    // The signed 32-bit difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it is 512 ms, and the exchange runs. The wider type lets abs take the smallest
    // value without overflow.
    if (std::abs(int64_t(int32_t(now - m_lastExchange))) < kK8000ExchangeGapMs)
        return;
    m_lastExchange = now;
    TVendorLibraryDevice::MachEsJetzt();
}

void TK8000::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress, 2);
}

void TK8000::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section) & 0xFF;
    PropagateAddress();
}

// --- K8000 by I/O address ------------------------------------------------------------------------

// The same ports, texts and files as the board chosen by LPT number.
const TDeviceDescription TK8000N::Description{.Name = "TK8000N",
                                              .Ports = TK8000::Description.Ports,
                                              .Prefix = TK8000::Description.Prefix,
                                              .PaletteName = TK8000::Description.PaletteName,
                                              .Caption = TK8000::Description.Caption,
                                              .Category = TPaletteCategory::Velleman,
                                              .MakerFiles = TK8000::Description.MakerFiles};

TK8000N::TK8000N()
{
    Describe(Description);
    BaseAddress = 0x378;
    // The base constructor ran TK8000's version; this call sets the ports by CardNo. Reading 0x378
    // as a packed address would give card 7.
    PropagateAddress();
}

void TK8000N::getKonfigData()
{
    // TK8000's version is passed over, since it would split the I/O address into port and card.
    TVendorLibraryDevice::getKonfigData();
    DlgCard = CardNo;
    if (TPropScrollbox* rows = DialogRows()) {
        rows->AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [hex]"),
                          AddressText, 4, 50);
        rows->AddComboProp(Translate(QStringLiteral("Karte")), DlgCard, CardList(), 140);
    }
}

void TK8000N::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    BaseAddress = HexToWord(AddressText);
    CardNo = std::clamp(DlgCard, 0, 3);
    PropagateAddress();
}

int32_t TK8000N::GrantPortAccess()
{
    return PortDriver().SetPortRangeAccess(BaseAddress, uint16_t(BaseAddress + 3), true);
}

void TK8000N::PropagateAddress()
{
    TK8000::PropagateAddress();
    // Follows the base call because the ports' own address carries the card number into the stored
    // records, where readFromStream finds it.
    for (auto& port : Ports)
        port->BaseAddress = uint16_t(CardNo);
}

void TK8000N::readFromStream(TReader& reader)
{
    TK8000::readFromStream(reader);
    // Records that kept the printer port's address in their ports read as card 0.
    if (!Ports.empty())
        CardNo = Ports.front()->BaseAddress & 3;
    PropagateAddress();
}

void TK8000N::writeToIni(TIniFile& ini, const QString& section)
{
    TVendorLibraryDevice::writeToIni(ini, section);
}

void TK8000N::readFromIni(TIniFile& ini, const QString& section)
{
    // TK8000's reading would cut 0x378 to 0x78, so the version above it is used directly.
    TVendorLibraryDevice::readFromIni(ini, section);
    PropagateAddress();
}

void TK8000N::SelectPrinterPort()
{
    K8dLib().SetI2CprinterPortAddress.Call(BaseAddress);
}
