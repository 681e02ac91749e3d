/*
 * Runs the subsystems of a Data Translation board as simulator devices: analog and digital inputs
 * and outputs and a counter/timer. The base device keeps the board choice, opens the board and its
 * subsystem when a simulation starts and closes them when it stops; each derived device says which
 * subsystem to open and moves its values in MachEsJetzt. Between circuit and board a value passes
 * through the gain, the pin's range and the board's encoding. Driver and Subsystem are the shared
 * state: they are valid only between SimStart and SimStop, and null means not open.
 */
#include "hardware/usbdev/OpenLayers.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/usbdev/UsbDevHelp.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The binding is built at the first call and then shared by every device.
TOldaapiLibrary& Oldaapi()
{
    static TOldaapiLibrary library;
    return library;
}

namespace {

TPin MakeTemplate(const char* name, const QString& description, Extended min, Extended max,
                  bool configurable, bool fromCircuit)
{
    TPin pin;
    pin.PinName = QString::fromLatin1(name);
    pin.Description = description;
    pin.Min = min;
    pin.Max = max;
    pin.Configurable = configurable;
    // An output of the circuit is a value the board has to put out; input pins are filled from the
    // board.
    pin.IsOutput = fromCircuit ? 1 : 0;
    return pin;
}

// The largest raw value at a resolution (bits); 0 for a resolution the library did not give.
uint32_t RawMaximum(uint32_t resolution)
{
    // 12 bits give 4095. The limit of 31 keeps the shift inside the 32-bit type; anything outside
    // counts as unknown, and the callers test for 0.
    return resolution >= 1 && resolution <= 31 ? (1u << resolution) - 1 : 0;
}

// A raw value between the board's encoding and straight binary, either way: a two's-complement
// value has its top bit flipped.
uint32_t Recode(uint32_t value, uint32_t encoding, uint32_t resolution)
{
    const uint32_t rawMax = RawMaximum(resolution);
    if (encoding == ol::kStraightBinary || rawMax == 0)
        return value;
    // The flip is its own inverse, which is why one function serves both directions. At 12 bits,
    // two's-complement 0 becomes 0x800, the middle of the range, and 0x7FF becomes 0xFFF; the mask
    // drops sign bits above the resolution.
    return (value ^ (1u << (resolution - 1))) & rawMax;
}

// A straight-binary raw value on the pin's range (the resolution may exceed the pin's 16-bit
// raw fields).
Extended RawToValue(const TPin& pin, uint32_t raw, uint32_t rawMax)
{
    // Without a known resolution there is nothing to scale by, and the division below would be by
    // zero.
    if (rawMax == 0)
        return pin.Min;
    // On -10 .. 10 with 12 bits, raw 0 gives -10 and raw 4095 gives 10; a larger raw value is held
    // at the maximum.
    return pin.Min + (pin.Max - pin.Min) * Extended(std::min(raw, rawMax)) / Extended(rawMax);
}

// A value on the pin's range as a straight-binary raw value, clamped to 0 .. rawMax.
uint32_t ValueToRaw(const TPin& pin, Extended value, uint32_t rawMax)
{
    // An unknown resolution, a range without width and a value that is not a number all give 0;
    // the second would divide by zero.
    if (rawMax == 0 || pin.Max == pin.Min || std::isnan(double(value)))
        return 0;
    // 5 V on -10 .. 10 with 12 bits gives 15 * 4095 / 20 = 3071.25, which is sent as 3071. The
    // limits are tested before the conversion because converting a number outside the integer
    // type's range is undefined.
    const Extended r = (value - pin.Min) * Extended(rawMax) / (pin.Max - pin.Min);
    if (r <= 0.0L)
        return 0;
    if (r >= Extended(rawMax))
        return rawMax;
    return uint32_t(RoundHalfEven(r));
}

// The analog pin dialog's texts taken over: range and gain, or 0 .. 5 with gain 1 when one of
// them is not a number.
void ApplyAnalogPinTexts(TPin& pin, const QString& minText, const QString& maxText,
                         const QString& gainText)
{
    double min = 0.0, max = 0.0, gain = 0.0;
    // The numbers go into locals first, so the pin takes all three or none of them: one unreadable
    // text also discards the two valid ones.
    if (ParseNumber(minText, min) && ParseNumber(maxText, max) && ParseNumber(gainText, gain)) {
        pin.Min = min;
        pin.Max = max;
        pin.Factor = gain;
    } else {
        pin.Min = 0.0L;
        pin.Max = 5.0L;
        pin.Factor = 1.0L;
    }
}

// The board list of the settings dialogs, rebuilt each time one opens.
QStringList& Boards()
{
    // Static because the library's board callback is a plain function and reaches the list only
    // this way. It is empty until BoardList has run once.
    static QStringList boards;
    return boards;
}

// The description of a subsystem device; they differ only in their names.
TDeviceDescription SubsystemDescription(const char* name, const char* prefix, const char* palette,
                                        const char* caption)
{
    // The port class is the same for every subsystem; the constructors give it its pins through
    // UsePort.
    return TDeviceDescription{.Name = name,
                              .Ports = {ClassEntry<TOpenLayerPort>()},
                              .Prefix = {prefix},
                              .PaletteName = {palette},
                              .Caption = {caption},
                              .HelpContext = kUsbDevHelpContext,
                              .Category = TPaletteCategory::DataTranslation,
                              .MakerFiles = {"Oldaapi32.dll"}};
}

} // namespace

// --- Port ----------------------------------------------------------------------------------------

TOpenLayerPort::TOpenLayerPort()
{
    Template = MakeTemplate("DO", Translate(QStringLiteral("Ausgang")) + QLatin1Char(' '), 0.0L,
                            5.0L, false, true);
}

// Brings the port to n pins, a negative n counting as 0. Pins are removed and added at the end, so
// those that stay keep their range, gain and options. New ones are copies of Template numbered
// from 0: with "AI", going from 8 to 9 adds "AI8".
void TOpenLayerPort::SetChannelCount(int32_t n)
{
    n = std::max(n, 0);
    while (int32_t(Pins.size()) > n)
        Pins.pop_back();
    while (int32_t(Pins.size()) < n) {
        const QString index = QString::number(Pins.size());
        TPin& pin = AddPin(Template.Description + index, Template.PinName + index, Template.Min,
                           Template.Max, Template.Configurable);
        // AddPin has no argument for the direction, so it is copied separately.
        pin.IsOutput = Template.IsOutput;
    }
}

// --- Base device ---------------------------------------------------------------------------------

const TDeviceDescription TOpenLayerDevice::Description{
    .Name = "TOpenLayerDevice",
    .Ports = {ClassEntry<TOpenLayerPort>()},
    .Prefix = {"DTOL-"},
    .PaletteName = {"Data Translation\rOpen Layers"},
    .Caption = {"DT"},
    .HelpContext = kUsbDevHelpContext,
    .MakerFiles = {"Oldaapi32.dll"}};

TOpenLayerDevice::TOpenLayerDevice() : TVendorLibraryDevice(Oldaapi())
{
    Describe(Description);
    // The port is built by hand here because it needs its eight pins; the derived constructors
    // replace it again through UsePort.
    ClearPorts();
    LibraryReady();
    Name = QStringLiteral("Data Translation Open Layers");
    auto port = std::make_unique<TOpenLayerPort>();
    port->SetChannelCount(8);
    Ports.push_back(std::move(port));
    LinkPorts(*this);
    BaseAddress = 0;
    BuildPinList();
}

// Replaces whatever port the base constructor made by a single new one. The derived constructors
// call it after Describe, with a template that fixes the names, range and direction of their pins.
void TOpenLayerDevice::UsePort(const QString& name, const TPin& pinTemplate, int32_t channels)
{
    ClearPorts();
    auto port = std::make_unique<TOpenLayerPort>();
    port->Name = name;
    // The template must be in place before SetChannelCount, which makes the pins from it.
    port->Template = pinTemplate;
    port->SetChannelCount(channels);
    // The port is an input port when the template's pins are not outputs of the circuit.
    port->IsInput = pinTemplate.IsOutput == 0;
    Ports.push_back(std::move(port));
    LinkPorts(*this);
    ChannelCount = channels;
    BuildPinList();
}

// Asks the library for its boards anew and returns the shared list, so the reference shows the new
// content to anyone still holding it. Entry 0 stands for no board, which makes the first real
// board number 1 and lets BaseAddress 0 mean that none is chosen.
const QStringList& TOpenLayerDevice::BoardList()
{
    QStringList& boards = Boards();
    boards = {Translate(QStringLiteral("Kein"))};
    // The library takes a bare function pointer, so the lambda may not capture anything and adds
    // to the list through Boards().
    Oldaapi().olDaEnumBoards.Call(
        [](char* name, char*, void*, intptr_t) -> int32_t {
            if (name)
                Boards() << QString::fromLocal8Bit(name);
            // Nonzero asks for the next board.
            return 1;
        },
        0);
    return boards;
}

// Fills the dialog: the board list first, then the rows of the derived device. The stored name
// decides which entry is selected, not the stored number: a board saved as entry 2 that is now
// listed first is shown as entry 1. Entry 0 is no match, since it is the one for no board.
void TOpenLayerDevice::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    CheckLibraryForDialog();
    const QStringList& boards = BoardList();
    // The stored board keeps its entry when the library lists the boards in another order.
    if (const auto named = boards.indexOf(BoardName); !BoardName.isEmpty() && named > 0)
        DlgAddress = int32_t(named);
    // The stored number may lie beyond a list that has become shorter; the choice then falls back
    // to no board.
    if (DlgAddress < 0 || DlgAddress >= boards.size())
        DlgAddress = 0;
    // The dialog edits ChannelCount, so it has to start from the pins that exist.
    ChannelCount = int32_t(Port().Pins.size());
    if (TPropScrollbox* rows = DialogRows()) {
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), DlgAddress, boards, 130);
        AddSubsystemRows(*rows);
    }
}

// Takes the dialog's choices over. ChannelCount and DlgAddress must be final before this runs, so
// derived devices correct them first and touch the pins only afterwards.
void TOpenLayerDevice::ApplySettings()
{
    Port().SetChannelCount(ChannelCount);
    // The list is empty if no dialog has been opened yet, and is then fetched here. It holds at
    // least the entry for no board, so the upper limit of the clamp below is never negative.
    const QStringList& boards = Boards().isEmpty() ? BoardList() : Boards();
    BaseAddress = uint16_t(std::clamp<int32_t>(DlgAddress, 0, int32_t(boards.size()) - 1));
    // The name is what SimStart opens the board by; without a board it is emptied so that no old
    // name remains.
    BoardName = BaseAddress > 0 ? boards[BaseAddress] : QString();
    TVendorLibraryDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

// The order and number of these items are the file format: readFromStream must read them in the
// same sequence, and derived devices append their own after them.
void TOpenLayerDevice::writeToStream(TWriter& writer)
{
    TVendorLibraryDevice::writeToStream(writer);
    writer.WriteInteger(Element);
    writer.WriteString(BoardName);
    for (int32_t value : Reserved)
        writer.WriteInteger(value);
}

void TOpenLayerDevice::readFromStream(TReader& reader)
{
    TVendorLibraryDevice::readFromStream(reader);
    Element = reader.ReadInteger();
    BoardName = reader.ReadString();
    for (int32_t& value : Reserved)
        value = reader.ReadInteger();
    // The count is not written by this class, so it is set from the port's pins.
    ChannelCount = int32_t(Port().Pins.size());
}

// Opens the board and, through the derived OpenSubsystem, its subsystem. If the library is not
// there, nothing is started. With no board chosen the run starts without a fault and both handles
// stay null.
void TOpenLayerDevice::SimStart()
{
    if (!CheckLibrary())
        return;
    Driver = Subsystem = nullptr;
    if (BaseAddress > 0) {
        // The board is opened by name, not by number. The converted text is a temporary that lives
        // until the end of this statement, so it is valid for the whole call.
        Oldaapi().olDaInitialize.Call(BoardName.toLocal8Bit().constData(), &Driver);
        if (Driver)
            OpenSubsystem();
        // One test covers both failures: without a driver OpenSubsystem is not called and
        // Subsystem is still null. A driver that did open stays open until SimStop.
        if (!Subsystem)
            ReportRunFault(Lang3Q("Die Karte \"%1\" lässt sich nicht öffnen.",
                                  "The board \"%1\" cannot be opened.",
                                  "La carte \"%1\" ne peut pas être ouverte.")
                               .arg(BoardName));
    }
    for (auto& pin : Port().Pins)
        SetPinValue(*pin, 0.0L);
    TVendorLibraryDevice::SimStart();
}

// The base device is stopped first, then the subsystem is released before the board it came from.
// Setting both handles to null makes a second call harmless to the library, as nothing is released
// twice.
void TOpenLayerDevice::SimStop()
{
    TVendorLibraryDevice::SimStop();
    if (Driver) {
        if (Subsystem)
            Oldaapi().olDaReleaseDASS.Call(Subsystem);
        Oldaapi().olDaTerminate.Call(Driver);
    }
    Driver = Subsystem = nullptr;
}

void TOpenLayerDevice::ForgetSentValues()
{
    // NaN equals nothing, not even itself, so the first comparison in MachEsJetzt always finds a
    // change and sends the value, even if it is 0.
    for (auto& pin : Port().Pins)
        pin->SentValue = std::numeric_limits<Extended>::quiet_NaN();
}

void TOpenLayerDevice::AddElementRow(TPropScrollbox& rows)
{
    rows.AddSpinProp(Lang3Q("Subsystem Nr.", "Subsystem #", "Sous-système n°"), Element, 0, 255,
                     60);
}

// Each entry holds the German, English and French text in that order, as Lang3Q takes them.
QStringList TOpenLayerDevice::Lang3List(
    std::initializer_list<std::array<const char*, 3>> texts)
{
    QStringList items;
    for (const auto& t : texts)
        items << Lang3Q(t[0], t[1], t[2]);
    return items;
}

// Fetches the subsystem of this type with the chosen element number from the open driver and sets
// it to single values. The handle stays null if the board has no such subsystem, and SimStart
// reports that.
void TOpenLayerDevice::GetSubsystem(uint32_t type)
{
    TOldaapiLibrary& lib = Oldaapi();
    lib.olDaGetDASS.Call(Driver, type, uint32_t(Element), &Subsystem);
    if (!Subsystem)
        return;
    lib.olDaSetDataFlow.Call(Subsystem, ol::kSingleValue);
    // The library applies settings only with this call, so it has to follow each group of setters.
    lib.olDaConfig.Call(Subsystem);
}

// Opens an analog subsystem and agrees the ranges with the board. The range of the first pin is
// asked for the whole subsystem, then each channel's own; what the library reports back replaces
// the pin's limits, because MachEsJetzt scales with them and a board may not offer exactly the
// range asked for. Resolution and Encoding are kept for the same scaling.
void TOpenLayerDevice::OpenAnalog(uint32_t type, bool withChannelType)
{
    GetSubsystem(type);
    if (!Subsystem)
        return;
    TOldaapiLibrary& lib = Oldaapi();
    lib.olDaGetResolution.Call(Subsystem, &Resolution);
    lib.olDaGetEncoding.Call(Subsystem, &Encoding);
    auto& pins = Port().Pins;
    if (pins.empty())
        return;
    TPin& first = *pins.front();
    double max = double(first.Max), min = double(first.Min);
    lib.olDaSetRange.Call(Subsystem, max, min);
    lib.olDaConfig.Call(Subsystem);
    // The answer counts only if the call gave a result and that result is 0, the code for success;
    // otherwise the limits asked for stay.
    if (const auto r = lib.olDaGetRange.Call(Subsystem, &max, &min); r && *r == 0) {
        first.Max = max;
        first.Min = min;
    }
    if (withChannelType) {
        // One type holds for the whole subsystem, so the first pin's option speaks for all
        // channels.
        lib.olDaSetChannelType.Call(Subsystem, first.Option1 == 1 ? ol::kDifferential
                                                                  : ol::kSingleEnded);
        uint32_t channelType = 0;
        lib.olDaGetChannelType.Call(Subsystem, &channelType);
    }
    const uint32_t rawMax = RawMaximum(Resolution);
    for (size_t i = 0; i < pins.size(); ++i) {
        TPin& pin = *pins[i];
        pin.RawMin = 0;
        // The pin's raw field has 16 bits: a 24-bit board gets 65535 here, while the conversions
        // work with the full maximum from Resolution.
        pin.RawMax = uint16_t(std::min<uint32_t>(rawMax, 0xFFFF));
        lib.olDaSetChannelRange.Call(Subsystem, uint32_t(i), double(pin.Max), double(pin.Min));
        lib.olDaConfig.Call(Subsystem);
        const auto r = lib.olDaGetChannelRange.Call(Subsystem, uint32_t(i), &max, &min);
        // When the channel has no range of its own to report, the range of the whole subsystem is
        // used.
        if (!(r && *r == 0))
            lib.olDaGetRange.Call(Subsystem, &max, &min);
        pin.Max = max;
        pin.Min = min;
    }
    // The pin limits may have changed above, so the list is built again.
    BuildPinList();
}

void TOpenLayerDevice::InstallAnalogPinConfiguration()
{
    // Each pin's range and gain are edited as text in locals and reach the pin only after the
    // dialog was accepted; cancelling leaves the pin as it was.
    InstallPinConfigure([](TPin& pin) {
        QString minText = ShortestText(pin.Min);
        QString maxText = ShortestText(pin.Max);
        QString gainText = ShortestText(pin.Factor);
        if (!ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
                rows.AddRangeProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [min/max]"),
                                  minText, maxText);
                rows.AddEditProp(Translate(QStringLiteral("Verstärkung")), gainText, 20, 60);
                return std::function<void()>();
            }))
            return;
        ApplyAnalogPinTexts(pin, minText, maxText, gainText);
    });
}


// --- Analog input --------------------------------------------------------------------------------

const TDeviceDescription TOpenLayer_AD::Description =
    SubsystemDescription("TOpenLayer_AD", "DTAD-", "Open Layers\rAnalog IN", "A/D");

// The base constructor has already described itself and made a port, so both are replaced here;
// the other subsystem devices do the same.
TOpenLayer_AD::TOpenLayer_AD()
{
    Describe(Description);
    UsePort(QStringLiteral("A/D Subsystem"),
            MakeTemplate("AI", QStringLiteral("Analog IN "), -10.0L, 10.0L, true, false), 8);
}

void TOpenLayer_AD::getKonfigData()
{
    // Must come before the base call, which builds the rows and with them the box that shows this
    // value. The choice is kept in the first pin's Option1.
    m_channelType = Port().Pins.empty() ? 0 : Port().Pins.front()->Option1;
    TOpenLayerDevice::getKonfigData();
}

void TOpenLayer_AD::AddSubsystemRows(TPropScrollbox& rows)
{
    rows.AddCaptionProp(QStringLiteral("A/D Subsystem"));
    AddElementRow(rows);
    rows.AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCount, 1, 32, 60);
    rows.AddComboProp(Translate(QStringLiteral("Modus")), m_channelType,
                      Lang3List({{"massebezogen", "single ended", "asymétrique"},
                                 {"differenziell", "differential", "différentiel"}}),
                      120);
    InstallAnalogPinConfiguration();
}

void TOpenLayer_AD::ApplySettings()
{
    // Limited before the base call, which resizes the port to this count.
    ChannelCount = std::clamp(ChannelCount, 1, 32);
    TOpenLayerDevice::ApplySettings();
    // Set after the base call, when the pins have their final number.
    if (!Port().Pins.empty())
        Port().Pins.front()->Option1 = uint8_t(m_channelType == 1 ? 1 : 0);
}

void TOpenLayer_AD::OpenSubsystem()
{
    OpenAnalog(ol::kSubsystemAd, true);
}

// Reads the channels one after the other, pin i being channel i. A raw value is brought to
// straight binary, then put on the pin's range, then divided by the gain, since the board
// amplified the signal before converting it: 8 V after a gain of 2 is shown as 4 V. A failed
// reading leaves the pin unchanged.
void TOpenLayer_AD::MachEsJetzt()
{
    if (!Ready())
        return;
    const uint32_t rawMax = RawMaximum(Resolution);
    auto& pins = Port().Pins;
    // Running is tested before each channel, so a stop during the pass ends it there.
    for (size_t i = 0; i < pins.size() && Running; ++i) {
        TPin& pin = *pins[i];
        int32_t value = 0;
        const double gain = double(pin.Factor);
        const auto r = Oldaapi().olDaGetSingleValue.Call(Subsystem, &value, uint32_t(i), gain);
        if (Succeeded("olDaGetSingleValue", r)) {
            const uint32_t raw = Recode(uint32_t(std::max(value, 0)), Encoding, Resolution);
            const Extended v = RawToValue(pin, raw, rawMax);
            // A gain of 0 would divide by zero and is treated as no gain.
            SetPinValue(pin, gain != 0.0 ? v / Extended(gain) : v);
        }
        Pause();
    }
}

// --- Analog output -------------------------------------------------------------------------------

const TDeviceDescription TOpenLayer_DA::Description =
    SubsystemDescription("TOpenLayer_DA", "DTDA-", "Open Layers\rAnalog OUT", "D/A");

TOpenLayer_DA::TOpenLayer_DA()
{
    Describe(Description);
    UsePort(QStringLiteral("D/A Subsystem"),
            MakeTemplate("AO", QStringLiteral("Analog OUT "), -10.0L, 10.0L, true, true), 2);
}

void TOpenLayer_DA::AddSubsystemRows(TPropScrollbox& rows)
{
    rows.AddCaptionProp(QStringLiteral("D/A Subsystem"));
    AddElementRow(rows);
    rows.AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCount, 1, 32, 60);
    InstallAnalogPinConfiguration();
}

void TOpenLayer_DA::OpenSubsystem()
{
    OpenAnalog(ol::kSubsystemDa, false);
}

void TOpenLayer_DA::SimStart()
{
    TOpenLayerDevice::SimStart();
    // After the base has started, so that the zeros it put on the pins are not mistaken for values
    // already sent.
    ForgetSentValues();
}

// Writes only the channels whose value changed since the last pass. The conversion is that of the
// analog input in reverse: divide by the gain, scale to a raw value, then recode for the board.
// With gain 2 on -10 .. 10, an input of 10 V is sent as the raw value for 5 V.
void TOpenLayer_DA::MachEsJetzt()
{
    if (!Ready())
        return;
    const uint32_t rawMax = RawMaximum(Resolution);
    auto& pins = Port().Pins;
    for (size_t i = 0; i < pins.size() && Running; ++i) {
        TPin& pin = *pins[i];
        const Extended v = GetPinValue(pin);
        if (v == pin.SentValue)
            continue;
        // Marked before the call, so a value is sent once per change whatever the result.
        pin.SentValue = v;
        const Extended scaled = pin.Factor != 0.0L ? v / pin.Factor : v;
        const uint32_t raw = Recode(ValueToRaw(pin, scaled, rawMax), Encoding, Resolution);
        const auto r = Oldaapi().olDaPutSingleValue.Call(Subsystem, int32_t(raw), uint32_t(i),
                                                         double(pin.Factor));
        Succeeded("olDaPutSingleValue", r);
        Pause();
    }
}

// --- Digital input and output --------------------------------------------------------------------

void TOpenLayerDigital::writeToStream(TWriter& writer)
{
    TOpenLayerDevice::writeToStream(writer);
    writer.WriteInteger(PortIndex);
}

// Reads in the order of writeToStream: the base's items, then the port number.
void TOpenLayerDigital::readFromStream(TReader& reader)
{
    TOpenLayerDevice::readFromStream(reader);
    PortIndex = reader.ReadInteger();
}

void TOpenLayerDigital::AddSubsystemRows(TPropScrollbox& rows)
{
    rows.AddCaptionProp(Port().Name);
    AddElementRow(rows);
    // The entry's index goes to the library as the channel number, Port A being 0 and Port F 5, so
    // the order must stay.
    rows.AddComboProp(QStringLiteral("Port"), PortIndex,
                      {QStringLiteral("Port A"), QStringLiteral("Port B"), QStringLiteral("Port C"),
                       QStringLiteral("Port D"), QStringLiteral("Port E"), QStringLiteral("Port F")},
                      80);
    rows.AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCount, 1, 16, 60);
}

const TDeviceDescription TOpenLayer_DIN::Description =
    SubsystemDescription("TOpenLayer_DIN", "DTDI-", "Open Layers\rDigital IN", "DIN");

TOpenLayer_DIN::TOpenLayer_DIN()
{
    Describe(Description);
    UsePort(QStringLiteral("Digital IN Subsystem"),
            MakeTemplate("DI", QStringLiteral("Digital IN "), 0.0L, 5.0L, false, false), 8);
}

void TOpenLayer_DIN::OpenSubsystem()
{
    GetSubsystem(ol::kSubsystemDin);
}

void TOpenLayer_DIN::MachEsJetzt()
{
    if (!Ready())
        return;
    int32_t value = 0;
    // One reading brings the whole port as a word, so there is no loop over the pins and the gain
    // is fixed at 1.
    const auto r = Oldaapi().olDaGetSingleValue.Call(Subsystem, &value, uint32_t(PortIndex), 1.0);
    // Only the low 16 bits are used, which matches the limit of 16 channels in the dialog.
    if (Succeeded("olDaGetSingleValue", r))
        Port().SetPinsFromWord(uint16_t(value & 0xFFFF));
    Pause();
}

const TDeviceDescription TOpenLayer_DOUT::Description =
    SubsystemDescription("TOpenLayer_DOUT", "DTDO-", "Open Layers\rDigital OUT", "DOUT");

TOpenLayer_DOUT::TOpenLayer_DOUT()
{
    Describe(Description);
    UsePort(QStringLiteral("Digital OUT Subsystem"),
            MakeTemplate("DO", QStringLiteral("Digital OUT "), 0.0L, 5.0L, false, true), 8);
}

void TOpenLayer_DOUT::OpenSubsystem()
{
    GetSubsystem(ol::kSubsystemDout);
    // The complement differs from the present word in every bit, so a word that stays as it is
    // still counts as new and is written at the first pass.
    m_lastWord = uint16_t(~Port().GetPinsAsWord());
}

// Writes the pins as one word, and only when it differs from the last one, so an unchanged port
// causes no traffic to the board.
void TOpenLayer_DOUT::MachEsJetzt()
{
    if (!Ready())
        return;
    const uint16_t word = Port().GetPinsAsWord();
    if (word == m_lastWord)
        return;
    m_lastWord = word;
    Succeeded("olDaPutSingleValue",
              Oldaapi().olDaPutSingleValue.Call(Subsystem, word, uint32_t(PortIndex), 1.0));
    Pause();
}

// --- Counter/timer -------------------------------------------------------------------------------

const TDeviceDescription TOpenLayer_CT::Description =
    SubsystemDescription("TOpenLayer_CT", "DTCT-", "Open Layers\rCounter/Timer", "CNT");

TOpenLayer_CT::TOpenLayer_CT()
{
    Describe(Description);
    // An empty template and no channels give an empty port, because the three pins differ too much
    // to come from one template. Their order is fixed: MachEsJetzt takes 0 as frequency, 1 as
    // pulse width and 2 as count.
    UsePort(QStringLiteral("Counter/Timer Subsystem"), TPin{}, 0);
    TIOPort& port = Port();
    port.AddPin(QStringLiteral("Output frequency [Hz]"), QStringLiteral("FRQ"), 0.0L, 1e12L, false);
    port.AddPin(QStringLiteral("Pulse width [%]"), QStringLiteral("PW"), 0.0L, 100.0L, false);
    port.AddPin(QStringLiteral("Count"), QStringLiteral("CNT"), 0.0L, 1.0L, false);
    port.Pins[0]->IsOutput = port.Pins[1]->IsOutput = 1;
    port.Pins[2]->IsOutput = 0;
    // UsePort has set this to 0; left so, ApplySettings would shrink the port and remove all three
    // pins.
    ChannelCount = 3;
    BuildPinList();
}

// The settings are stored as bare integers after the base's items, each one the index of a dialog
// entry, so reordering the entries would change the meaning of saved circuits.
void TOpenLayer_CT::writeToStream(TWriter& writer)
{
    TOpenLayerDevice::writeToStream(writer);
    for (int32_t value : Settings)
        writer.WriteInteger(value);
}

void TOpenLayer_CT::readFromStream(TReader& reader)
{
    TOpenLayerDevice::readFromStream(reader);
    for (int32_t& value : Settings)
        value = reader.ReadInteger();
}

// Builds the rows for the settings. The index of each entry is added to the library's base code in
// OpenSubsystem, so the lists must keep the order of those codes: mode entry 1, continuous pulse
// output, becomes 700 + 1 = 701.
void TOpenLayer_CT::AddSubsystemRows(TPropScrollbox& rows)
{
    rows.AddCaptionProp(QStringLiteral("Counter/Timer Subsystem"));
    AddElementRow(rows);
    rows.AddComboProp(Lang3Q("Modus", "Mode", "Mode"), Settings[0],
                      Lang3List({{"Ereigniszählung", "Event counting", "Comptage d'événements"},
                                 {"Dauerpulsausgabe", "Continuous pulse output",
                                  "Sortie d'impulsions continue"},
                                 {"Monoflop", "One-Shot", "Monostable"},
                                 {"Wiederholtes Monoflop", "Repetitive one-shot",
                                  "Monostable répété"},
                                 {"Auf-/Abwärtszählung", "Up/down counting",
                                  "Comptage/décomptage"},
                                 {"Flanke-zu-Flanke-Messung", "Edge-to-edge measurement",
                                  "Mesure front à front"},
                                 {"Fortlaufende Flanke-zu-Flanke-Messung",
                                  "Cont. Edge-to-edge measurement",
                                  "Mesure front à front continue"}}),
                      240);
    QStringList sources = Lang3List({{"Intern", "Internal", "Interne"},
                                     {"Extern", "External", "Externe"}});
    // The extra sources follow the two fixed ones, so "Extra 1" has index 2 and is sent as 402,
    // "Extra 16" as 417.
    for (int i = 1; i <= 16; ++i)
        sources << QStringLiteral("Extra ") + QString::number(i);
    rows.AddComboProp(Lang3Q("Taktquelle", "Clock Source", "Source d'horloge"), Settings[1],
                      sources, 240);
    rows.AddComboProp(Lang3Q("Gate-Art", "Gate Type", "Type de porte"), Settings[2],
                      Lang3List({{"Software", "Software", "Logiciel"},
                                 {"High-Pegel", "High-Level", "Niveau haut"},
                                 {"Low-Pegel", "Low-Level", "Niveau bas"},
                                 {"Steigende Flanke", "High-Edge", "Front montant"},
                                 {"Fallende Flanke", "Low-Edge", "Front descendant"},
                                 {"Beliebiger Pegel", "Any level", "Niveau quelconque"},
                                 {"High-Pegel entprellt", "High-Level debounced",
                                  "Niveau haut anti-rebond"},
                                 {"Low-Pegel entprellt", "Low-Level debounced",
                                  "Niveau bas anti-rebond"},
                                 {"Steigende Flanke entprellt", "High-Edge debounced",
                                  "Front montant anti-rebond"},
                                 {"Fallende Flanke entprellt", "Low-Edge debounced",
                                  "Front descendant anti-rebond"},
                                 {"Pegel entprellt", "Level debounced", "Niveau anti-rebond"}}),
                      240);
    // Enabled comes first and so has index 0, against the usual habit.
    rows.AddComboProp(Lang3Q("Kaskadierung", "Cascade", "Cascade"), Settings[3],
                      Lang3List({{"Ein", "Enabled", "Activée"}, {"Aus", "Disabled", "Désactivée"}}),
                      240);
    rows.AddComboProp(Lang3Q("Pulsart", "Pulse Type", "Type d'impulsion"), Settings[4],
                      Lang3List({{"High nach Low", "High-to-Low", "Haut vers bas"},
                                 {"Low nach High", "Low-to-High", "Bas vers haut"}}),
                      240);
    rows.AddCaptionProp(
        Lang3Q("Flanke-zu-Flanke-Messung", "Edge-to-edge measurement", "Mesure front à front"));
    // Both edges share this list and the base 750: "Clock rising" has index 2 and is sent as 752.
    const QStringList edges =
        Lang3List({{"Gate steigend", "Gate rising", "Porte montante"},
                   {"Gate fallend", "Gate falling", "Porte descendante"},
                   {"Takt steigend", "Clock rising", "Horloge montante"},
                   {"Takt fallend", "Clock falling", "Horloge descendante"}});
    rows.AddComboProp(Lang3Q("Startflanke", "Start Edge", "Front de départ"), Settings[5], edges,
                      240);
    rows.AddComboProp(Lang3Q("Stoppflanke", "Stop Edge", "Front d'arrêt"), Settings[6], edges,
                      240);
}

// Opens the counter directly instead of through GetSubsystem, because that would set it to single
// values. All settings are made first, then applied by olDaConfig, and only then is the counter
// started.
void TOpenLayer_CT::OpenSubsystem()
{
    TOldaapiLibrary& lib = Oldaapi();
    lib.olDaGetDASS.Call(Driver, ol::kSubsystemCt, uint32_t(Element), &Subsystem);
    if (!Subsystem)
        return;
    // Base plus index is the library's code for the chosen entry.
    const auto set = [this](const TOldaapiLibrary::TSetter& setter, uint32_t base, int32_t index) {
        setter.Call(Subsystem, base + uint32_t(index));
    };
    set(lib.olDaSetCTMode, ol::kCtModeBase, Settings[0]);
    set(lib.olDaSetClockSource, ol::kClockSourceBase, Settings[1]);
    set(lib.olDaSetGateType, ol::kGateTypeBase, Settings[2]);
    set(lib.olDaSetCascadeMode, ol::kCascadeBase, Settings[3]);
    set(lib.olDaSetPulseType, ol::kPulseTypeBase, Settings[4]);
    set(lib.olDaSetMeasureStartEdge, ol::kEdgeBase, Settings[5]);
    set(lib.olDaSetMeasureStopEdge, ol::kEdgeBase, Settings[6]);
    lib.olDaConfig.Call(Subsystem);
    lib.olDaStart.Call(Subsystem);
}

void TOpenLayer_CT::SimStart()
{
    TOpenLayerDevice::SimStart();
    // Makes the first pass send frequency and pulse width even if they have not changed since the
    // last run.
    ForgetSentValues();
}

void TOpenLayer_CT::SimStop()
{
    // The counter must stop before the base call, which releases the subsystem and sets the handle
    // to null.
    if (Library().IsLoaded() && Subsystem)
        Oldaapi().olDaStop.Call(Subsystem);
    TOpenLayerDevice::SimStop();
}

// Sends a changed frequency or pulse width, then reads the count. Each change stops the counter,
// sets the value, applies it and starts again, so two changes in one pass mean two restarts;
// unchanged values leave the counter running.
void TOpenLayer_CT::MachEsJetzt()
{
    if (!Ready())
        return;
    TOldaapiLibrary& lib = Oldaapi();
    auto& pins = Port().Pins;
    // Only the first two pins are outputs of the circuit; pin 2 is filled below.
    for (size_t i = 0; i < 2 && Running; ++i) {
        TPin& pin = *pins[i];
        const Extended v = GetPinValue(pin);
        if (v == pin.SentValue)
            continue;
        pin.SentValue = v;
        lib.olDaStop.Call(Subsystem);
        if (i == 0)
            lib.olDaSetClockFrequency.Call(Subsystem, double(v));
        else
            lib.olDaSetPulseWidth.Call(Subsystem, double(v));
        lib.olDaConfig.Call(Subsystem);
        lib.olDaStart.Call(Subsystem);
        Pause();
    }
    // A stop during the loop ends the pass before the library is asked again.
    if (!Running)
        return;
    uint32_t count = 0;
    // The count goes to the pin unscaled; if the reading fails, the pin keeps the last one.
    if (Succeeded("olDaReadEvents", lib.olDaReadEvents.Call(Subsystem, &count)))
        SetPinValue(*pins[2], Extended(count));
    Pause();
}
