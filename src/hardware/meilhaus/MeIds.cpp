/*
 * Connects one subdevice of a Meilhaus card, reached through the IDS library, to a single port
 * whose pins are rebuilt to suit the subdevice's type. In the dialog, choosing a device refills
 * the subdevice list, and choosing a subdevice queries the library, rebuilds the pins and shows
 * the matching setting rows. SimStart has Configure send these settings to the card and sizes the
 * transfer list; after that each step either exchanges all channels or serves the counter. Pin
 * fields carry the channel state: Params[0] is the range number, Params[1] the largest raw value,
 * Option1 marks a digital pin and Option2 a differential input.
 */
#include "hardware/meilhaus/MeIds.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/ValueText.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kHelpContext = 36018;
constexpr int32_t kDigitalFlags = 1; // flags of a digital transfer

// What a subdevice type is shown as, its pins' description word and name prefix.
struct TSubdeviceKind {
    int32_t Type;
    // Appears in the subdevice list and in the port's name.
    const char* Shown;
    const char* Word; // nullptr: "NOT SUPPORTED"
    // The channel number is appended, so "AI" gives "AI0", "AI1" and so on. Counter pins have
    // fixed names and do not use it.
    const char* Prefix;
};

// One row for each known type; BuildPins, ShownType and Supported all draw on it. IRQ has a row so
// that it can be shown by name, although it is not supported.
constexpr TSubdeviceKind kKinds[] = {
    {MeIds::kTypeAnalogOut, "DAC OUT", "ANALOG OUT", "AO"},
    {MeIds::kTypeAnalogIn, "ADC IN", "ANALOG IN", "AI"},
    {MeIds::kTypeDio, "DIGITAL I/O", "DIO", "D"},
    {MeIds::kTypeDigitalOut, "DIGITAL OUT", "DIGITAL OUT", "DO"},
    {MeIds::kTypeDigitalIn, "DIGITAL IN", "DIGITAL IN", "DI"},
    {MeIds::kTypeCounter, "COUNTER", "COUNTER", ""},
    {MeIds::kTypeIrq, "IRQ", nullptr, "nc"},
};

// Returns nullptr for a type without a row, which callers have to check before they use the
// result.
const TSubdeviceKind* KindOf(int32_t type)
{
    for (const TSubdeviceKind& kind : kKinds)
        if (kind.Type == type)
            return &kind;
    return nullptr;
}

// Having a row in the table is not enough, because IRQ has one too and must be excluded by itself.
bool Supported(int32_t type)
{
    return type != MeIds::kTypeIrq && KindOf(type) != nullptr;
}

bool Digital(int32_t type)
{
    return type == MeIds::kTypeDio || type == MeIds::kTypeDigitalOut
           || type == MeIds::kTypeDigitalIn;
}

// The word table has neither word (a lookup would give "???").
QString NotSupported()
{
    return Lang3Q("NICHT UNTERSTÜTZT", "NOT SUPPORTED", "NON SUPPORTÉ");
}

QString Unknown()
{
    return Lang3Q("UNBEKANNT", "UNKNOWN", "INCONNU");
}

// "DAC OUT" ... for the supported types and IRQ, "UNKNOWN" for others.
QString ShownType(int32_t type)
{
    const TSubdeviceKind* kind = KindOf(type);
    return kind ? QLatin1String(kind->Shown) : Unknown();
}

// The position in this list is the value kept in OutputMode, and Configure translates it: 0 is
// sink, 1 is source, and other values mean high impedance. Reordering the texts would change the
// meaning of stored settings.
const QStringList& OutputModes()
{
    static const QStringList list{QStringLiteral("SINK"), QStringLiteral("SOURCE"),
                                  QStringLiteral("HIGH IMPEDANCE")};
    return list;
}

// The list position equals the mode number, which Configure adds to kCounterMode0.
const QStringList& CounterModes()
{
    static const QStringList list{QStringLiteral("MODE 0: INTERRUPT ON TERMINAL COUNT"),
                                  QStringLiteral("MODE 1: HARDWARE RETRIGGERABLE ONE-SHOT"),
                                  QStringLiteral("MODE 2: RATE GENERATOR"),
                                  QStringLiteral("MODE 3: SQUARE WAVE MODE"),
                                  QStringLiteral("MODE 4: SOFTWARE TRIGGERED STROBE"),
                                  QStringLiteral("MODE 5: HARDWARE TRIGGERED STROBE")};
    return list;
}

// Position 1 has to stay OUTPUT, since ApplySettings and ConfigurePin compare the chosen index
// with 1.
const QStringList& Directions()
{
    static const QStringList list{QStringLiteral("INPUT"), QStringLiteral("OUTPUT")};
    return list;
}

// The clock sources a counter's caps offer, in list order: text and reference code.
std::vector<std::pair<QString, int32_t>> ClockSources(int32_t caps)
{
    // The list follows the order of display, not that of the bits. Caps of 10 (8 + 2) give
    // EXTERNAL and then INTERNAL 1MHz; caps of 0 give an empty list.
    std::vector<std::pair<QString, int32_t>> sources;
    if (caps & 8)
        sources.emplace_back(QStringLiteral("EXTERNAL"), MeIds::kClockExternal);
    if (caps & 2)
        sources.emplace_back(QStringLiteral("INTERNAL 1MHz"), MeIds::kClockInternal1MHz);
    if (caps & 4)
        sources.emplace_back(QStringLiteral("INTERNAL 10MHz"), MeIds::kClockInternal10MHz);
    if (caps & 1)
        sources.emplace_back(QStringLiteral("PREVIOUS"), MeIds::kClockPrevious);
    return sources;
}

// Min and max as the range list shows them: fixed with two decimals and the unit letter.
QString RangeText(int32_t unit, double min, double max)
{
    // A range of -10 to 10 volts becomes "-10.00V ... 10.00V", with the decimal sign localized. A
    // unit other than volt or ampere gets a blank in place of the letter.
    const QString letter = unit == MeIds::kUnitVolt     ? QStringLiteral("V")
                           : unit == MeIds::kUnitAmpere ? QStringLiteral("A")
                                                        : QStringLiteral(" ");
    return LocalizeDecimal(QString::number(min, 'f', 2)) + letter + QStringLiteral(" ... ")
           + LocalizeDecimal(QString::number(max, 'f', 2)) + letter;
}

// The row editor of the last row added.
TPropEditor* LastRow(TPropScrollbox& rows)
{
    // Must be called right after a row was added: the list may not be empty, and a later row would
    // be returned instead.
    return rows.Rows().back()->Editor;
}

} // namespace

// Tells how many neighbouring lines share one direction. The lowest set bit wins, so caps of 6 (2
// + 4) give 8, not 16. A result of 0 means that no direction can be set; bit 16 concerns the
// output mode and plays no part here.
int32_t MeIdsDirectionGroup(int32_t caps)
{
    if (caps & 1)
        return 1;
    if (caps & 2)
        return 8;
    if (caps & 4)
        return 16;
    if (caps & 8)
        return 32;
    return 0;
}

// --- Port ----------------------------------------------------------------------------------------

TIDSPort::TIDSPort()
{
    // A single placeholder pin stands in until a subdevice is chosen and BuildPins replaces it.
    Name = QStringLiteral("Not defined");
    AddPin(QStringLiteral("Not defined"), QStringLiteral("nc"), 0.0L, 5.0L, false);
    SetInput(true);
}

// Drops the old pins and creates those of the given subdevice type. Two analog input channels, for
// example, give "ANALOG IN 0" as "AI0" and "ANALOG IN 1" as "AI1". With zero channels the port is
// left without pins, unless it is a counter.
void TIDSPort::BuildPins(int32_t type, int32_t channels)
{
    Type = type;
    ClearPins();
    const auto add = [this](const QString& description, const QString& name, bool output,
                            bool digital, bool configurable) {
        TPin& pin = AddPin(description, name, 0.0L, 5.0L, configurable);
        // Output is meant as seen from the circuit: the pin's value goes to the card.
        pin.IsOutput = output ? 1 : 0;
        pin.Option1 = digital ? 1 : 0;
    };
    // A counter has these four pins whatever its channel count. CounterStep finds them by index,
    // so their order must agree with kCountWrite, kCountRead, kLoad and kReset.
    if (type == MeIds::kTypeCounter) {
        add(QStringLiteral("COUNT (write)"), QStringLiteral("CW"), true, false, false);
        add(QStringLiteral("COUNT (read)"), QStringLiteral("CR"), false, false, false);
        add(QStringLiteral("/LOAD"), QStringLiteral("|LD"), true, true, false);
        add(QStringLiteral("/RESET"), QStringLiteral("|RST"), true, true, false);
        return;
    }
    const TSubdeviceKind* kind = KindOf(type);
    // An IRQ channel has a table row but no word and becomes "NOT SUPPORTED 0"; an unknown type
    // has no row and loses the blank as well. Both get pin names such as "nc0".
    const QString word = kind && kind->Word ? QLatin1String(kind->Word) : NotSupported();
    const QString separator = kind ? QStringLiteral(" ") : QString();
    const QString prefix = kind ? QLatin1String(kind->Prefix) : QStringLiteral("nc");
    // Digital I/O pins start as inputs; their direction is set later, per pin in ConfigurePin or
    // per group in ApplySettings.
    const bool output = type == MeIds::kTypeAnalogOut || type == MeIds::kTypeDigitalOut;
    // Digital I/O pins become configurable later, in UpdateRows, if the card lets each line have
    // its own direction.
    const bool configurable = type == MeIds::kTypeAnalogOut || type == MeIds::kTypeAnalogIn;
    for (int32_t c = 0; c < channels; ++c)
        add(word + separator + QString::number(c), prefix + QString::number(c), output,
            Digital(type), configurable);
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TIDSInterface::Description{
    .Name = "TIDSInterface",
    .Ports = {ClassEntry<TIDSPort>()},
    .Prefix = {"IDS"},
    .PaletteName = {"Meilhaus\rIDS"},
    .Caption = {"IDS"},
    .HelpContext = kHelpContext,
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"meIDSmain.dll"}};

TIDSInterface::TIDSInterface() : TVendorLibraryDevice(MeIdsLib())
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("IDS");
    Ports.push_back(std::make_unique<TIDSPort>());
    BaseAddress = 0;
    LibraryReady();
    BuildPinList();
}

// The result stays 0 if the query fills in nothing; callers then see no direction groups, no
// output mode and no clock sources.
int32_t TIDSInterface::Caps(int32_t device, int32_t subdevice) const
{
    int32_t caps = 0;
    MeIdsLib().meQuerySubdeviceCaps.Call(device, subdevice, &caps);
    return caps;
}

// Copies the limits of a range to the pin, where ExchangeChannels needs them to convert between
// raw and physical values. If the library returns anything but 0, the pin keeps its former limits.
void TIDSInterface::TakeRange(TPin& pin, int32_t range) const
{
    int32_t unit = 0;
    int32_t maxData = 0;
    double min = 0.0;
    double max = 0.0;
    if (MeIdsLib().meQueryRangeInfo.Call(LibDevice(), SubdeviceIndex, range, &unit, &min, &max,
                                         &maxData)
        != 0)
        return;
    pin.Min = min;
    pin.Max = max;
    pin.Params[1] = maxData;
}

// Brings the card in line with the stored settings, and takes the bus and subdevice type from the
// library on the way. It runs after loading and at each start of a run, and does nothing without a
// loaded library and a selection. The number of channels is taken from the port's pins, so these
// must have been built before.
void TIDSInterface::Configure()
{
    TMeIdsLibrary& lib = MeIdsLib();
    if (!lib.IsLoaded() || !Selected())
        return;
    const int32_t d = LibDevice(), s = SubdeviceIndex;
    int32_t vendor = 0, id = 0, serial = 0, bus = 0, busNo = 0, devNo = 0, function = 0,
            plugged = 0;
    // The bus type decides later how ExchangeChannels transfers, so it is replaced only when the
    // query succeeds.
    if (lib.meQueryInfoDevice.Call(d, &vendor, &id, &serial, &bus, &busNo, &devNo, &function,
                                   &plugged)
        == 0)
        BusType = bus;
    const int32_t caps = Caps(d, s);
    int32_t type = 0, subtype = 0;
    lib.meQuerySubdeviceType.Call(d, s, &type, &subtype);
    TIDSPort& port = Port();
    port.Type = type;
    // The trigger fields are set afresh for each call, whatever was loaded from the stream; the
    // counter and digital branches below change them again.
    TriggerChannel = MeIds::kTriggerChannel;
    TriggerType = MeIds::kTriggerSoftware;
    TriggerEdge = 0;
    ConfigFlags = 0;
    const auto channels = int32_t(port.Pins.size());
    if (type == MeIds::kTypeAnalogOut) {
        for (int32_t c = 0; c < channels; ++c) {
            TPin& pin = *port.Pins[size_t(c)];
            TakeRange(pin, pin.Params[0]);
            lib.meIOSingleConfig.Call(d, s, c, pin.Params[0], MeIds::kRefAnalogOut, TriggerChannel,
                                      TriggerType, TriggerEdge, ConfigFlags);
        }
    } else if (type == MeIds::kTypeAnalogIn) {
        for (int32_t c = 0; c < channels; ++c) {
            TPin& pin = *port.Pins[size_t(c)];
            int32_t reference = MeIds::kRefGround;
            // Differential inputs are possible in the first half of the channels: with 16
            // channels, that is 0 to 7. For such a pin range 1 becomes 0 and range 3 becomes 2,
            // and the change is kept in the pin.
            if (c < channels / 2 && pin.Option2) {
                reference = MeIds::kRefDifferential;
                if (pin.Params[0] == 1 || pin.Params[0] == 3)
                    pin.Params[0] -= 1;
            }
            // Comes after the range may have changed, so that the pin's limits belong to the range
            // sent to the card.
            TakeRange(pin, pin.Params[0]);
            lib.meIOSingleConfig.Call(d, s, c, pin.Params[0], reference, TriggerChannel,
                                      TriggerType, TriggerEdge, ConfigFlags);
        }
    } else if (type == MeIds::kTypeCounter) {
        TriggerType = 0;
        // Counters of another subtype are left unconfigured. The mode is limited to 0 .. 5 before
        // it is added, so the sum stays within the six mode codes.
        if (subtype == MeIds::kSubtypeCounter8254)
            lib.meIOSingleConfig.Call(d, s, 0, MeIds::kCounterMode0 + std::clamp(CounterMode, 0, 5),
                                      ClockReference, TriggerChannel, 0, 0, 0);
    } else if (Digital(type)) {
        TriggerChannel = TriggerType = 0;
        const int32_t group = MeIdsDirectionGroup(caps);
        const int32_t mode = OutputMode == 0   ? MeIds::kDigitalSink
                             : OutputMode == 1 ? MeIds::kDigitalSource
                                               : MeIds::kDigitalHighImpedance;
        for (int32_t i = 0; i < channels; ++i) {
            if (caps & 16)
                lib.meIOSingleConfig.Call(d, s, 0, mode, 0, 0, 0, 0, 0);
            // Directions are set per group, and i / group is the channel that stands for it: with
            // groups of 8, pins 8 to 15 all address channel 1. The call is repeated for each pin,
            // so the last pin of a group decides; for digital I/O, ApplySettings gives the pins of
            // such a group one direction.
            if (group != 0)
                lib.meIOSingleConfig.Call(d, s, i / group,
                                          port.Pins[size_t(i)]->IsOutput ? MeIds::kDigitalOutput
                                                                         : MeIds::kDigitalInput,
                                          0, 0, 0, 0, 0);
        }
    }
    // IRQ and unknown subdevices stay as they are.
}

// Adds every row that any subdevice type may need and leaves it to UpdateRows to show the fitting
// ones. The subdevice and clock lists start empty because their content depends on the choice made
// in the rows above them.
void TIDSInterface::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    // Cleared first, so that after an early return the handlers find null and do nothing instead
    // of using rows of an earlier dialog.
    m_deviceCombo = m_subdeviceCombo = m_clockCombo = nullptr;
    m_outputModeRow = m_counterModeRow = m_clockRow = nullptr;
    m_directionRows.fill(nullptr);
    TPropScrollbox* rows = DialogRows();
    if (!rows || !LibraryReady())
        return;
    TMeIdsLibrary& lib = MeIdsLib();
    // The NONE entry shifts the list by one: index 3 stands for library device 2. That is why the
    // methods below subtract 1 from the device index.
    QStringList devices{QStringLiteral("NONE")};
    int32_t count = 0;
    lib.meQueryNumberDevices.Call(&count);
    // A failed count query leaves 0, which gives a list with NONE alone.
    for (int32_t n = 0; n < std::clamp(count, 0, 255); ++n) {
        // The buffer has one byte more than the length passed on and starts zeroed, so the text
        // stays terminated.
        char name[256] = {};
        lib.meQueryNameDevice.Call(n, name, 255, 100);
        devices << QStringLiteral("DEVICE ") + QString::number(n) + QStringLiteral(": ")
                       + QString::fromLatin1(name, qsizetype(qstrnlen(name, 255)));
    }
    rows->AddComboProp(QStringLiteral("Device"), DeviceIndex, devices, 300);
    m_deviceCombo = rows->LastCombo();
    rows->AddComboProp(QStringLiteral("Subdevice"), SubdeviceIndex, {}, 300);
    m_subdeviceCombo = rows->LastCombo();
    rows->AddComboProp(QStringLiteral("Mode"), OutputMode, OutputModes(), 300);
    m_outputModeRow = LastRow(*rows);
    for (size_t k = 0; k < 4; ++k) {
        rows->AddComboProp(QStringLiteral("Dir") + QString::number(k), Direction[k], Directions(),
                           300);
        m_directionRows[k] = LastRow(*rows);
    }
    rows->AddComboProp(QStringLiteral("Mode"), CounterMode, CounterModes(), 300);
    m_counterModeRow = LastRow(*rows);
    rows->AddComboProp(QStringLiteral("Clock source"), ClockIndex, {}, 300);
    m_clockRow = LastRow(*rows);
    m_clockCombo = rows->LastCombo();
    if (!m_deviceCombo || !m_subdeviceCombo || !m_clockCombo)
        return;
    // The list must be filled before the stored subdevice can be selected. If the device now has
    // fewer subdevices than that index needs, nothing is selected.
    FillSubdevices();
    m_subdeviceCombo->setCurrentIndex(SubdeviceIndex < m_subdeviceCombo->count() ? SubdeviceIndex
                                                                                   : -1);
    // Connected after the first fill, so that building the dialog does not set off the handlers.
    // The device list reacts to any change of index; the other two use activated, which Qt sends
    // for a choice by the user, even when the same entry is picked again.
    QObject::connect(m_deviceCombo, &QComboBox::currentIndexChanged, m_deviceCombo,
                     [this] { DeviceChanged(); });
    QObject::connect(m_subdeviceCombo, &QComboBox::activated, m_subdeviceCombo,
                     [this] { SubdeviceChanged(); });
    QObject::connect(m_clockCombo, &QComboBox::activated, m_clockCombo,
                     [this] { ClockChanged(); });
    if (SettingsDialog)
        SettingsDialog->setWindowTitle(DeviceIndex > 0 ? QStringLiteral("IDS ")
                                                             + m_deviceCombo->currentText()
                                                       : QStringLiteral("Meilhaus IDS"));
    UpdateRows();
    InstallPinConfigure([this](TPin& pin) { ConfigurePin(pin); });
}

int32_t TIDSInterface::ExecuteDialog()
{
    if (!CheckLibraryForDialog())
        return DeclineDialog(2);
    const int32_t result = TVendorLibraryDevice::ExecuteDialog();
    // The rows are gone with the dialog.
    m_deviceCombo = m_subdeviceCombo = m_clockCombo = nullptr;
    m_outputModeRow = m_counterModeRow = m_clockRow = nullptr;
    m_directionRows.fill(nullptr);
    return result;
}

// Refills the list for the chosen device and leaves it empty for NONE. Unsupported subdevices are
// listed as well, because the position in the list serves as the library's subdevice number.
// Entries read like "SUBDEVICE 2: DIGITAL I/O; CHANNELS: 8", with a semicolon after the number for
// an unsupported type.
void TIDSInterface::FillSubdevices()
{
    // Clearing and adding both change the current index; the blocker keeps those signals from
    // listeners.
    const QSignalBlocker block(m_subdeviceCombo);
    m_subdeviceCombo->clear();
    const int32_t d = m_deviceCombo->currentIndex() - 1;
    if (d < 0)
        return;
    TMeIdsLibrary& lib = MeIdsLib();
    int32_t count = 0;
    lib.meQueryNumberSubdevices.Call(d, &count);
    for (int32_t s = 0; s < std::clamp(count, 0, 255); ++s) {
        int32_t type = 0, subtype = 0, channels = 0;
        lib.meQuerySubdeviceType.Call(d, s, &type, &subtype);
        lib.meQueryNumberChannels.Call(d, s, &channels);
        QString item = QStringLiteral("SUBDEVICE ") + QString::number(s);
        item += (Supported(type) ? QStringLiteral(": ") : QStringLiteral("; ")) + ShownType(type);
        if (channels > 0)
            item += QStringLiteral("; CHANNELS: ") + QString::number(channels);
        m_subdeviceCombo->addItem(item);
    }
}

// A subdevice choice belongs to one device, so it is dropped here and has to be made again. The
// port keeps its pins until SubdeviceChanged rebuilds them.
void TIDSInterface::DeviceChanged()
{
    if (!m_deviceCombo || !m_subdeviceCombo)
        return;
    if (SettingsDialog)
        SettingsDialog->setWindowTitle(m_deviceCombo->currentIndex() > 0
                                           ? QStringLiteral("IDS ") + m_deviceCombo->currentText()
                                           : QStringLiteral("Meilhaus IDS"));
    FillSubdevices();
    {
        const QSignalBlocker block(m_subdeviceCombo);
        // Qt selects the first item added to an empty combo box, so the selection has to be
        // removed after the refill. UpdateRows then sees no subdevice and disables the pin button.
        m_subdeviceCombo->setCurrentIndex(-1);
    }
    UpdateRows();
}

// Rebuilds the port for the chosen subdevice while the dialog is still open. Nothing is sent to
// the card here; that is left to Configure.
void TIDSInterface::SubdeviceChanged()
{
    if (!m_deviceCombo || !m_subdeviceCombo)
        return;
    const int32_t d = m_deviceCombo->currentIndex() - 1;
    const int32_t s = m_subdeviceCombo->currentIndex();
    if (d < 0 || s < 0)
        return;
    TMeIdsLibrary& lib = MeIdsLib();
    int32_t channels = 0, type = 0, subtype = 0;
    lib.meQueryNumberChannels.Call(d, s, &channels);
    lib.meQuerySubdeviceType.Call(d, s, &type, &subtype);
    TIDSPort& port = Port();
    // The channel count comes from the library and is limited to 256 pins; a failed query gives 0.
    port.BuildPins(type, std::clamp(channels, 0, 256));
    for (auto& pin : port.Pins) {
        int32_t unit = 0, maxData = 0;
        double min = 0.0, max = 0.0;
        // New pins start with the limits of range 0; another range can be chosen per pin in
        // ConfigurePin.
        if (lib.meQueryRangeInfo.Call(d, s, 0, &unit, &min, &max, &maxData) == 0) {
            pin->Min = min;
            pin->Max = max;
            pin->Params[1] = maxData;
        }
    }
    // Runs before the pin list is built, because it sets the port's name and can make the pins
    // configurable.
    UpdateRows();
    BuildPinList();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

// Keeps the code rather than the index, as the list depends on the subdevice's caps: index 1 is
// INTERNAL 1MHz for caps of 10 but PREVIOUS for caps of 9.
void TIDSInterface::ClockChanged()
{
    const int32_t index = m_clockCombo ? m_clockCombo->currentIndex() : -1;
    if (Port().Type == MeIds::kTypeCounter && index >= 0 && size_t(index) < m_clockCodes.size())
        ClockReference = m_clockCodes[size_t(index)];
}

// Hides all type-dependent rows and then shows those that the selected subdevice can use. It reads
// the current choice in the lists, not the stored indexes, so it can run after each change in the
// dialog.
void TIDSInterface::UpdateRows()
{
    if (!m_deviceCombo || !m_subdeviceCombo || !m_clockCombo)
        return;
    m_outputModeRow->hide();
    m_counterModeRow->hide();
    m_clockRow->hide();
    for (TPropEditor* row : m_directionRows)
        row->hide();
    const int32_t d = m_deviceCombo->currentIndex() - 1;
    const int32_t s = m_subdeviceCombo->currentIndex();
    TIDSPort& port = Port();
    const bool selected = d >= 0 && s >= 0;
    if (selected) {
        TMeIdsLibrary& lib = MeIdsLib();
        int32_t type = 0, subtype = 0;
        lib.meQuerySubdeviceType.Call(d, s, &type, &subtype);
        const int32_t caps = Caps(d, s);
        const auto pins = port.Pins.size();
        const auto showDirection = [this](size_t k, const char* caption) {
            QLabel* label = m_directionRows[k]->NameLabel;
            label->setText(QLatin1String(caption));
            label->adjustSize();
            m_directionRows[k]->show();
        };
        if (type == MeIds::kTypeDio) {
            // With groups of one line, each pin gets its own direction dialog and no row is shown.
            // Larger groups get one row each, as far as there are pins: 24 pins in groups of 8
            // show the first three rows.
            switch (MeIdsDirectionGroup(caps)) {
            case 1:
                for (auto& pin : port.Pins)
                    pin->Configurable = true;
                break;
            case 8:
                showDirection(0, "DIR  0..7");
                if (pins > 8)
                    showDirection(1, "DIR  8..15");
                if (pins > 16)
                    showDirection(2, "DIR 16..23");
                if (pins > 24)
                    showDirection(3, "DIR 24..31");
                break;
            case 16:
                showDirection(0, "DIR  0..15");
                if (pins > 16)
                    showDirection(1, "DIR 16..31");
                break;
            case 32:
                showDirection(0, "DIR 0..31");
                break;
            default:
                break;
            }
        } else if (type == MeIds::kTypeDigitalOut) {
            if (caps & 16)
                m_outputModeRow->show();
        } else if (type == MeIds::kTypeCounter && subtype == MeIds::kSubtypeCounter8254) {
            m_counterModeRow->show();
            // The codes are refilled together with the list, so that ClockChanged can look up a
            // code by list index.
            m_clockCodes.clear();
            const QSignalBlocker block(m_clockCombo);
            m_clockCombo->clear();
            for (const auto& [text, code] : ClockSources(caps)) {
                m_clockCombo->addItem(text);
                m_clockCodes.push_back(code);
            }
            // Selects the entry of the stored clock code. A code that is not on offer selects the
            // first entry, and an empty list selects none.
            const auto chosen = std::find(m_clockCodes.begin(), m_clockCodes.end(), ClockReference);
            m_clockCombo->setCurrentIndex(
                m_clockCodes.empty() ? -1
                                     : int(chosen == m_clockCodes.end() ? 0 : chosen - m_clockCodes.begin()));
            m_clockRow->show();
        }
        port.Name = Supported(port.Type) ? QStringLiteral("SUBDEVICE ") + QString::number(s)
                                               + QStringLiteral(": ") + ShownType(port.Type)
                                         : QStringLiteral("SUBDEVICE ") + QString::number(s)
                                               + QStringLiteral("; ") + NotSupported();
    }
    // The rows are arranged after all of them have been shown or hidden, and the dialog is fitted
    // to the result.
    if (TPropScrollbox* rows = DialogRows())
        rows->ArrangeRows();
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog)) {
        dialog->FitToRows();
        dialog->PinBtn->setEnabled(selected);
    }
}

// Opens the dialog for one pin: direction for a digital pin, range and input mode for an analog
// one. The rows edit local copies, so a dialog that is not confirmed leaves the pin as it was.
void TIDSInterface::ConfigurePin(TPin& pin)
{
    // While the settings dialog is open its choice counts, not yet the stored one.
    const int32_t d = m_deviceCombo ? m_deviceCombo->currentIndex() - 1 : LibDevice();
    const int32_t s = m_subdeviceCombo ? m_subdeviceCombo->currentIndex() : SubdeviceIndex;
    if (!MeIdsLib().IsLoaded() || d < 0 || s < 0)
        return;
    TMeIdsLibrary& lib = MeIdsLib();
    TIDSPort& port = Port();
    if (pin.Option1) {
        int32_t output = pin.IsOutput ? 1 : 0;
        if (ExecutePinDialog(
                pin,
                [&](TPropScrollbox& rows) {
                    rows.AddComboProp(Translate(QStringLiteral("Richtung")), output, Directions(),
                                      200);
                    return std::function<void()>();
                },
                kHelpContext))
            pin.IsOutput = output == 1 ? 1 : 0;
        return;
    }
    struct TRange {
        double Min, Max;
    };
    std::vector<TRange> ranges;
    QStringList texts;
    int32_t count = 0;
    lib.meQueryNumberRanges.Call(d, s, MeIds::kUnitAny, &count);
    // An entry is added for every range number, even if its query fails, so that the list index
    // remains the number stored in Params[0].
    for (int32_t r = 0; r < std::clamp(count, 0, 256); ++r) {
        int32_t unit = 0, maxData = 0;
        double min = 0.0, max = 0.0;
        lib.meQueryRangeInfo.Call(d, s, r, &unit, &min, &max, &maxData);
        ranges.push_back({min, max});
        texts << RangeText(unit, min, max);
    }
    // The pin's position in the port is its channel number. A pin that is not found yields the
    // size of the list, which rules out the differential choice below.
    const auto index = size_t(std::find_if(port.Pins.begin(), port.Pins.end(),
                                           [&pin](const auto& p) { return p.get() == &pin; })
                              - port.Pins.begin());
    const bool input = !pin.IsOutput;
    // Follows the same rule as Configure: of 16 inputs, 0 to 7 are offered the differential mode.
    const bool mayDiffer = input && index < port.Pins.size() / 2;
    int32_t range = pin.Params[0];
    int32_t differential = pin.Option2 ? 1 : 0;
    if (!ExecutePinDialog(
            pin,
            [&](TPropScrollbox& rows) {
                rows.AddComboProp(Translate(QStringLiteral("Bereich")), range, texts, 200);
                if (mayDiffer)
                    rows.AddComboProp(Translate(QStringLiteral("Modus")), differential,
                                      {QStringLiteral("SINGLE ENDED (all devices)"),
                                       QStringLiteral("DIFFERENTIAL (if supported by device)")},
                                      200);
                return std::function<void()>();
            },
            kHelpContext))
        return;
    pin.Params[0] = range;
    // Without a valid selection the index may be -1, and the pin then keeps its limits.
    if (range >= 0 && size_t(range) < ranges.size()) {
        pin.Min = ranges[size_t(range)].Min;
        pin.Max = ranges[size_t(range)].Max;
    }
    // An input in the second half of the channels has its differential mark cleared here.
    if (input)
        pin.Option2 = mayDiffer && differential == 1 ? 1 : 0;
}

// Carries the confirmed settings over to the pins, after the base class has taken its part. The
// pin list is rebuilt at the end, since directions may have changed.
void TIDSInterface::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    if (MeIdsLib().IsLoaded() && Selected()) {
        TIDSPort& port = Port();
        if (port.Type == MeIds::kTypeAnalogIn) {
            for (auto& pin : port.Pins)
                TakeRange(*pin, pin->Params[0]);
        } else if (port.Type == MeIds::kTypeDio) {
            const int32_t group = MeIdsDirectionGroup(Caps(LibDevice(), SubdeviceIndex));
            // With groups of one line the directions were set pin by pin, so they are left alone.
            // Otherwise pin 17 takes Direction[2] in groups of 8 and Direction[1] in groups of 16;
            // the limit of 3 keeps pins from 32 on inside the array.
            if (group >= 8)
                for (size_t i = 0; i < port.Pins.size(); ++i)
                    port.Pins[i]->IsOutput = Direction[std::min<size_t>(i / size_t(group), 3)] == 1;
        }
    }
    BuildPinList();
}

// Configure comes first, as the steps rely on the port type and bus type it finds. The transfer
// list is then sized to the pins, and the levels are cleared so that a low pin in the first step
// does not count as a falling edge.
void TIDSInterface::SimStart()
{
    if (!CheckLibrary())
        return;
    Configure();
    m_entries.assign(Port().Pins.size(), {});
    m_lastHigh.fill(false);
    TVendorLibraryDevice::SimStart();
}

void TIDSInterface::MachEsJetzt()
{
    // The USB exchange pauses between channels while the circuit may go on stepping, so a step
    // that arrives before the port is free is dropped.
    if (!MeIdsLib().IsLoaded() || !Selected() || !Running || Busy || AnyPortBusy())
        return;
    const int32_t type = Port().Type;
    if (type == MeIds::kTypeCounter)
        CounterStep();
    else if (type != MeIds::kTypeIrq)
        ExchangeChannels();
}

// Prepares one entry per pin, transfers them and passes the results to the input pins. A PCI card
// gets the whole list in one call, a USB device one call per channel; on any other bus nothing is
// transferred.
void TIDSInterface::ExchangeChannels()
{
    TMeIdsLibrary& lib = MeIdsLib();
    TIDSPort& port = Port();
    // The list was sized when the run started, so the smaller number guards against pins that were
    // added since.
    const size_t count = std::min(port.Pins.size(), m_entries.size());
    const bool usb = BusType == MeIds::kBusUsb;
    if (BusType != MeIds::kBusPci && !usb)
        return;
    for (size_t c = 0; c < count; ++c) {
        TPin& pin = *port.Pins[c];
        TMeIOSingleEntry& entry = m_entries[c];
        // Entries are reused from step to step; the reset removes the last result before the
        // fields are filled in.
        entry = {};
        entry.Device = LibDevice();
        entry.Subdevice = SubdeviceIndex;
        entry.Channel = int32_t(c);
        entry.Direction = pin.IsOutput ? MeIds::kDirOutput : MeIds::kDirInput;
        entry.Flags = pin.Option1 ? kDigitalFlags : 0;
        if (pin.IsOutput) {
            if (pin.Option1) {
                entry.Value = GetPinDigital(pin) ? 1 : 0;
            } else {
                // Stays 0 if the conversion delivers nothing. The pin's limits and Params[1] must
                // belong to the range set on the card, or the output would be scaled wrongly.
                int32_t raw = 0;
                lib.meUtilityPhysicalToDigital.Call(double(pin.Min), double(pin.Max),
                                                    pin.Params[1], double(GetPinValue(pin)), &raw);
                entry.Value = raw;
            }
        }
    }
    // Passes a result on to its pin; output pins are skipped. A digital input uses the lowest bit,
    // and an analog input keeps its last value if the conversion fails.
    const auto take = [&](size_t c) {
        TPin& pin = *port.Pins[c];
        if (pin.IsOutput)
            return;
        const int32_t value = m_entries[c].Value;
        if (pin.Option1) {
            SetPinDigital(pin, value & 1);
            return;
        }
        double physical = 0.0;
        if (lib.meUtilityDigitalToPhysical.Call(double(pin.Min), double(pin.Max), pin.Params[1],
                                                value, 0, 0.0, &physical)
            == 0)
            SetPinValue(pin, physical);
    };
    if (!usb) {
        // One call covers all channels, so a failure leaves every input pin unchanged in this
        // step.
        if (!Succeeded(this, "meIOSingle",
                       lib.meIOSingle.Call(m_entries.data(), int32_t(count), 0)))
            return;
        for (size_t c = 0; c < count; ++c)
            take(c);
        return;
    }
    for (size_t c = 0; c < count; ++c) {
        // Here a failure concerns one channel, and the loop goes on with the next.
        if (Succeeded(this, "meIOSingle", lib.meIOSingle.Call(&m_entries[c], 1, 0)))
            take(c);
        Port().Wait(0.1);
        // The run may have ended during the pause, and then no further channel is addressed.
        if (!Running)
            return;
    }
}

void TIDSInterface::WriteCounter(uint16_t value)
{
    TMeIOSingleEntry entry;
    entry.Device = LibDevice();
    entry.Subdevice = SubdeviceIndex;
    entry.Direction = MeIds::kDirOutput;
    entry.Value = value;
    Succeeded(this, "meIOSingle", MeIdsLib().meIOSingle.Call(&entry, 1, 0));
}

// Does one thing per step, in the order reset, load, read. If both pins fall in the same step, the
// reset is carried out and the load is dropped.
void TIDSInterface::CounterStep()
{
    TIDSPort& port = Port();
    if (port.Pins.size() < 4)
        return;
    const bool load = GetPinDigital(*port.Pins[TIDSPort::kLoad]);
    const bool reset = GetPinDigital(*port.Pins[TIDSPort::kReset]);
    const bool loadFell = m_lastHigh[0] && !load;
    const bool resetFell = m_lastHigh[1] && !reset;
    // Stored before any of the returns below, so that each falling edge acts once.
    m_lastHigh = {load, reset};
    if (resetFell) {
        MeIdsLib().meIOResetSubdevice.Call(LibDevice(), SubdeviceIndex, 0);
        WriteCounter(0xFFFF);
        return;
    }
    if (loadFell) {
        // The lower 16 bits are kept, so a value of 70000 loads 4464.
        WriteCounter(uint16_t(GetPinRounded(*port.Pins[TIDSPort::kCountWrite]) & 0xFFFF));
        return;
    }
    TMeIOSingleEntry entry;
    entry.Device = LibDevice();
    entry.Subdevice = SubdeviceIndex;
    entry.Direction = MeIds::kDirInput;
    if (Succeeded(this, "meIOSingle", MeIdsLib().meIOSingle.Call(&entry, 1, 0)))
        SetPinValue(*port.Pins[TIDSPort::kCountRead], Extended(entry.Value));
}

// Writes sixteen integers ahead of the base class's data. readFromStream takes them back by
// position, so both lists must keep the same order and length.
void TIDSInterface::writeToStream(TWriter& writer)
{
    for (int32_t value : {DeviceIndex, SubdeviceIndex, Direction[0], Direction[1], Direction[2],
                          Direction[3], OutputMode, CounterMode, ClockReference, ClockIndex,
                          Reserved, TriggerChannel, TriggerType, TriggerEdge, ConfigFlags,
                          SingleFlags})
        writer.WriteInteger(value);
    TVendorLibraryDevice::writeToStream(writer);
}

// The base class reads after these values, in the order they were written. Configure then needs
// the device and subdevice index from above, so it has to stay at the end.
void TIDSInterface::readFromStream(TReader& reader)
{
    for (int32_t* value : {&DeviceIndex, &SubdeviceIndex, &Direction[0], &Direction[1],
                           &Direction[2], &Direction[3], &OutputMode, &CounterMode,
                           &ClockReference, &ClockIndex, &Reserved, &TriggerChannel, &TriggerType,
                           &TriggerEdge, &ConfigFlags, &SingleFlags})
        *value = reader.ReadInteger();
    TVendorLibraryDevice::readFromStream(reader);
    // The port's type is not stored; the library tells it when configuring.
    Configure();
}
