/*
 * Runs one library function per driver: a device object owns a single port, and the port's step
 * moves data between its pins and the card. The function number ties everything together, as it is
 * the position in the driver's function list, sets the pin count and selects the library call. At
 * run start the device opens the card and hands the handle to the port; at run stop it closes the
 * card and clears both copies. Output ports remember what they sent last and call the library only
 * on a change. Dialog, stream and ini values are limited to their ranges before they are used.
 */
#include "hardware/usbio/QuancomQlib.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "hardware/usbio/QuancomLibrary.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

// Pins of the digital functions 0..4: 1, 8, 16, 32, 64.
constexpr int32_t kDigitalPins[] = {1, 8, 16, 32, 64};

// Keeps the number a valid index of kDigitalPins and of the call switches; 7, for example, is
// treated as 4, the 64-bit function.
int32_t DigitalFunction(int32_t function)
{
    return std::clamp(function, 0, 4);
}

QStringList Items(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QLatin1String(name);
    return list;
}

// "n = name" for every card type of the library.
const QStringList& CardTypeList()
{
    // Filled on the first call and kept, since the names never change. Item n stands at position
    // n, so a position in the list is the card type itself.
    static QStringList list;
    if (list.isEmpty())
        for (int32_t n = 0; n < 256; ++n)
            list << QString::number(n) + QStringLiteral(" = ") + QuancomCardTypeName(n);
    return list;
}

const QStringList& DeviceNumberList()
{
    // Kept after the first call as well; the 16 items match the range 0..15 to which DevNo is
    // limited.
    static QStringList list;
    if (list.isEmpty())
        for (int32_t n = 0; n < 16; ++n)
            list << QStringLiteral("Device #") + QString::number(n);
    return list;
}

// Digital pins prefix + k, described description + k, k = 1 .. count.
void AddDigitalPins(TIOPort& port, int32_t count, const QString& prefix,
                    const QString& description)
{
    // The old pins go first, so a rebuild replaces them instead of adding to them. Pin names count
    // from 1 but bits from 0: IN1 is bit 0 of the word, IN8 is bit 7.
    port.ClearPins();
    for (int32_t k = 1; k <= count; ++k)
        port.AddPin(description + QString::number(k), prefix + QString::number(k), 0.0L, 5.0L,
                    false);
}

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

void TQuancomPort::SetFunction(int32_t function)
{
    // The number is stored even if the pins stay, because functions can share a pin count: both
    // analog output functions have one pin, so switching between them keeps it.
    Function = function;
    if (int32_t(Pins.size()) != PinCountOf(function)) {
        BuildPins(function);
        // The direction itself is unchanged; it is set again because the pins are new.
        SetInput(IsInput);
    }
}

// Sets only name and direction; the pins come with the first SetFunction, which the device's
// constructor calls.
TQuancom_DINPort::TQuancom_DINPort()
{
    Name = QStringLiteral("DIN");
    SetInput(true);
}

void TQuancom_DINPort::BuildPins(int32_t function)
{
    AddDigitalPins(*this, PinCountOf(function), QStringLiteral("IN"), QStringLiteral("DIN"));
}

int32_t TQuancom_DINPort::PinCountOf(int32_t function) const
{
    return kDigitalPins[DigitalFunction(function)];
}

void TQuancom_DINPort::MachEsJetzt()
{
    // Without a card the step ends here, before the pause of End() as well.
    if (Handle == 0)
        return;
    TQuancomLibrary& lib = Qlib();
    const auto c = uint32_t(Channel), m = uint32_t(Mode);
    // Wide enough for all five calls; it stays empty when a call gives no result.
    std::optional<uint64_t> bits;
    switch (DigitalFunction(Function)) {
    case 0: bits = lib.QAPIExtReadDI1.Call(Handle, c, m); break;
    case 1: bits = lib.QAPIExtReadDI8.Call(Handle, c, m); break;
    case 2: bits = lib.QAPIExtReadDI16.Call(Handle, c, m); break;
    case 3: bits = lib.QAPIExtReadDI32.Call(Handle, c, m); break;
    default: bits = lib.QAPIExtReadDI64.Call(Handle, c, m); break;
    }
    // Without a result the pins keep their last state. Otherwise bit k goes to pin k: a read value
    // of 5 (binary 101) sets IN1 and IN3 and clears the others. The limit of 64 keeps the shift
    // within the width of the word.
    if (bits)
        for (size_t k = 0; k < Pins.size() && k < 64; ++k)
            SetPinDigital(*Pins[k], (*bits >> k) & 1u);
    End();
}

TQuancom_DOUTPort::TQuancom_DOUTPort()
{
    Name = QStringLiteral("DOUT");
    SetInput(false);
}

void TQuancom_DOUTPort::BuildPins(int32_t function)
{
    AddDigitalPins(*this, PinCountOf(function), QStringLiteral("DO"), QStringLiteral("DOUT"));
}

int32_t TQuancom_DOUTPort::PinCountOf(int32_t function) const
{
    return kDigitalPins[DigitalFunction(function)];
}

void TQuancom_DOUTPort::SimStart()
{
    TQuancomPort::SimStart();
    m_lastWord.reset();
}

void TQuancom_DOUTPort::MachEsJetzt()
{
    if (Handle == 0)
        return;
    // Packs the pins the same way as the input port unpacks them: DO1 and DO3 high give 5.
    uint64_t word = 0;
    for (size_t k = 0; k < Pins.size() && k < 64; ++k)
        if (GetPinDigital(*Pins[k]))
            word |= uint64_t(1) << k;
    // An empty m_lastWord differs from every word, so the first step of a run writes even when all
    // outputs are low.
    if (word != m_lastWord) {
        m_lastWord = word;
        TQuancomLibrary& lib = Qlib();
        const auto c = uint32_t(Channel), m = uint32_t(Mode);
        // Only the 64-bit call takes the high half; with DO33 alone high, low is 0 and high is 1.
        // The other functions have at most 32 pins, so their high half is 0.
        const auto low = uint32_t(word), high = uint32_t(word >> 32);
        switch (DigitalFunction(Function)) {
        case 0: lib.QAPIExtWriteDO1.Call(Handle, c, low, m); break;
        case 1: lib.QAPIExtWriteDO8.Call(Handle, c, low, m); break;
        case 2: lib.QAPIExtWriteDO16.Call(Handle, c, low, m); break;
        case 3: lib.QAPIExtWriteDO32.Call(Handle, c, low, m); break;
        default: lib.QAPIExtWriteDO64.Call(Handle, c, low, high, m); break;
        }
    }
    End();
}

TQuancom_DAPort::TQuancom_DAPort()
{
    Name = QStringLiteral("DA");
    SetInput(false);
}

void TQuancom_DAPort::BuildPins(int32_t)
{
    ClearPins();
    AddPin(QStringLiteral("DA"), QStringLiteral("DA"), 0.0L, 5.0L, false);
}

void TQuancom_DAPort::SimStart()
{
    TQuancomPort::SimStart();
    m_lastValue.reset();
}

void TQuancom_DAPort::MachEsJetzt()
{
    if (Handle == 0 || Pins.empty())
        return;
    // The rounded pin value goes to the library as it is, with no scaling to the card's range.
    const int64_t value = GetPinRounded(*Pins[0]);
    if (value != m_lastValue) {
        m_lastValue = value;
        Qlib().QAPIExtWriteDA.Call(Handle, uint32_t(Channel), uint32_t(value), uint32_t(Mode));
        // Function 1 is the list item with the latch. The latch call follows the write and, like
        // it, is made only when the value has changed.
        if (Function == 1)
            Qlib().QAPIExtLatchDA.Call(Handle);
    }
    End();
}

TQuancom_ADPort::TQuancom_ADPort()
{
    Name = QStringLiteral("AD");
    SetInput(true);
}

void TQuancom_ADPort::BuildPins(int32_t)
{
    ClearPins();
    AddPin(QStringLiteral("AD"), QStringLiteral("AD"), 0.0L, 5.0L, false);
}

void TQuancom_ADPort::MachEsJetzt()
{
    if (Handle == 0 || Pins.empty())
        return;
    // Tests whether there is a result, not whether it is nonzero, so a reading of 0 still reaches
    // the pin. The raw number is passed on unscaled.
    if (const auto raw = Qlib().QAPIExtReadAD.Call(Handle, uint32_t(Channel), uint32_t(Mode)))
        SetPinValue(*Pins[0], Extended(*raw));
    End();
}

// --- Interface -----------------------------------------------------------------------------------

TQuancomInterface::TQuancomInterface(std::unique_ptr<TQuancomPort> port, QStringList functions,
                                     int32_t defaultFunction)
    : TVendorLibraryDevice(Qlib()), m_functions(std::move(functions))
{
    LibraryReady();
    // Port() takes the first entry of Ports, so the list must hold nothing but the driver's port.
    ClearPorts();
    Name = QStringLiteral("QLIB");
    // Has to come before the move below, which leaves the pointer empty. It also builds the pins
    // that BuildPinList collects afterwards.
    port->SetFunction(defaultFunction);
    Ports.push_back(std::move(port));
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

void TQuancomInterface::ApplyFunction(int32_t function)
{
    // The driver's own list sets the upper limit: with the two items of the analog output, 5
    // becomes 1. The list must therefore not be empty.
    Port().SetFunction(std::clamp(function, 0, int32_t(m_functions.size()) - 1));
    // SetFunction may have replaced the pins, so the flat list has to be built anew.
    BuildPinList();
}

void TQuancomInterface::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    // The dialog works on a copy, because a new function has to go through ApplyFunction to
    // rebuild the pins. It is filled before the check for rows, so that ApplySettings finds the
    // current function even without them.
    m_dlgFunction = Port().Function;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(QStringLiteral("QUANCOM QLIB"));
    rows->AddComboProp(Translate(QStringLiteral("Funktion")), m_dlgFunction, m_functions, 200);
    rows->AddCaptionProp(Translate(QStringLiteral("Parameter")) + QStringLiteral(" (QLIB)"));
    rows->AddComboProp(QStringLiteral("CardID"), CardId, CardTypeList(), 200);
    rows->AddComboProp(QStringLiteral("DevNo"), DevNo, DeviceNumberList(), 200);
    rows->AddSpinProp(QStringLiteral("Channel"), Port().Channel, 0, 255, 50);
    rows->AddSpinProp(QStringLiteral("Mode"), Port().Mode, 0, 255, 50);
    rows->AddCaptionProp(Translate(QStringLiteral("Optionen")));
}

int32_t TQuancomInterface::ExecuteDialog()
{
    CheckLibraryForDialog();
    return TVendorLibraryDevice::ExecuteDialog();
}

void TQuancomInterface::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // Same limits as when reading the stream; a value of -1, for example, becomes 0.
    CardId = std::clamp(CardId, 0, 255);
    DevNo = std::clamp(DevNo, 0, 15);
    ApplyFunction(m_dlgFunction);
}

void TQuancomInterface::SimStart()
{
    // Starts from 0, so that a failed library check leaves the port without a card and its steps
    // do nothing.
    m_handle = 0;
    if (CheckLibrary())
        m_handle = OpenQuancomCard(uint32_t(CardId), uint32_t(DevNo));
    // The port needs its handle before the base class starts the run.
    Port().Handle = m_handle;
    TVendorLibraryDevice::SimStart();
}

void TQuancomInterface::SimStop()
{
    // Reverse order of the start: the base class stops first, and only then is the card closed.
    // Closing clears m_handle alone, so the port's copy is cleared separately.
    TVendorLibraryDevice::SimStop();
    CloseQuancomCard(m_handle);
    Port().Handle = 0;
}

void TQuancomInterface::writeToStream(TWriter& writer)
{
    TVendorLibraryDevice::writeToStream(writer);
    // The order of these five numbers is the stored format; readFromStream must read them in the
    // same order.
    writer.WriteInteger(CardId);
    writer.WriteInteger(DevNo);
    writer.WriteInteger(Port().Function);
    writer.WriteInteger(Port().Channel);
    writer.WriteInteger(Port().Mode);
}

void TQuancomInterface::readFromStream(TReader& reader)
{
    TVendorLibraryDevice::readFromStream(reader);
    CardId = std::clamp(reader.ReadInteger(), 0, 255);
    DevNo = std::clamp(reader.ReadInteger(), 0, 15);
    // Limits the number to the driver's list and rebuilds the pins, so a stored function takes
    // effect at once.
    ApplyFunction(reader.ReadInteger());
    Port().Channel = std::clamp(reader.ReadInteger(), 0, 255);
    Port().Mode = std::clamp(reader.ReadInteger(), 0, 255);
}

void TQuancomInterface::writeToIni(TIniFile& ini, const QString& section)
{
    // The ini section holds only the device number; card type, function, channel and mode are kept
    // in the stream alone.
    WriteDeviceKey(ini, section, Name, uint16_t(DevNo));
}

void TQuancomInterface::readFromIni(TIniFile& ini, const QString& section)
{
    // A key beyond the range is limited too: 20 becomes 15.
    DevNo = std::clamp(int32_t(ReadDeviceKey(ini, section)), 0, 15);
}

// --- The four drivers ----------------------------------------------------------------------------

const TDeviceDescription TQuancom_ReadDI::Description{
    .Name = "TQuancom_ReadDI",
    .Ports = {ClassEntry<TQuancom_DINPort>()},
    .Prefix = {"QLIB"},
    .PaletteName = {"QLIB\rRead DI"},
    .Caption = {"QLIB"},
    .HelpContext = 36014,
    .Category = TPaletteCategory::Quancom,
    .MakerFiles = {"QLIB32.dll"}};

// The order of the items must match kDigitalPins and the switch in the port's step. The default 1
// is ReadDI8 with 8 pins.
TQuancom_ReadDI::TQuancom_ReadDI()
    : TQuancomInterface(std::make_unique<TQuancom_DINPort>(),
                        Items({"ReadDI1", "ReadDI8", "ReadDI16", "ReadDI32", "ReadDI64"}), 1)
{
    Describe(Description);
    Name = QStringLiteral("QLIB - Read Digital Inputs");
}

const TDeviceDescription TQuancom_WriteDO::Description{
    .Name = "TQuancom_WriteDO",
    .Ports = {ClassEntry<TQuancom_DOUTPort>()},
    .Prefix = {"QLIB"},
    .PaletteName = {"QLIB\rWrite DO"},
    .Caption = {"QLIB"},
    .HelpContext = 36014,
    .Category = TPaletteCategory::Quancom,
    .MakerFiles = {"QLIB32.dll"}};

// The same order rule holds for the write calls; the default is WriteDO8.
TQuancom_WriteDO::TQuancom_WriteDO()
    : TQuancomInterface(std::make_unique<TQuancom_DOUTPort>(),
                        Items({"WriteDO1", "WriteDO8", "WriteDO16", "WriteDO32", "WriteDO64"}), 1)
{
    Describe(Description);
    Name = QStringLiteral("QLIB - Write Digital Outputs");
}

const TDeviceDescription TQuancom_WriteDA::Description{
    .Name = "TQuancom_WriteDA",
    .Ports = {ClassEntry<TQuancom_DAPort>()},
    .Prefix = {"QLIB"},
    .PaletteName = {"QLIB\rWrite DA"},
    .Caption = {"QLIB"},
    .HelpContext = 36014,
    .Category = TPaletteCategory::Quancom,
    .MakerFiles = {"QLIB32.dll"}};

// The position of the second item is the 1 that the port's step tests for the latch.
TQuancom_WriteDA::TQuancom_WriteDA()
    : TQuancomInterface(std::make_unique<TQuancom_DAPort>(),
                        Items({"WriteDA", "WriteDA + LatchDA"}), 0)
{
    Describe(Description);
    Name = QStringLiteral("QLIB - Write Analogue Output");
}

const TDeviceDescription TQuancom_ReadAD::Description{
    .Name = "TQuancom_ReadAD",
    .Ports = {ClassEntry<TQuancom_ADPort>()},
    .Prefix = {"QLIB"},
    .PaletteName = {"QLIB\rRead AD"},
    .Caption = {"QLIB"},
    .HelpContext = 36014,
    .Category = TPaletteCategory::Quancom,
    .MakerFiles = {"QLIB32.dll"}};

// With a single item, any function number is limited to 0, so the one pin is never rebuilt.
TQuancom_ReadAD::TQuancom_ReadAD()
    : TQuancomInterface(std::make_unique<TQuancom_ADPort>(), Items({"ReadAD"}), 0)
{
    Describe(Description);
    Name = QStringLiteral("QLIB - Read Analogue Input");
}
