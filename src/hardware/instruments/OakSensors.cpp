/*
 * Runs the Toradex Oak modules, from choosing their ports by product number to exchanging reports
 * and editing settings. Sensor ports fetch the newest report at their own interval and write it to
 * their pins, and the relay port sends when a relay changes. The digital I/O module is stepped by
 * THID_OAK itself, because one report covers its three ports. A run enables the module after the
 * base class has started and disables it before the base class stops. The order of pins and ports
 * is the order of the values in the reports.
 */
#include "hardware/instruments/OakSensors.h"

#include "core/model/Translator.h"
#include "hardware/transport/HidRecord.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/kit/StepDeadline.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QToolButton>

namespace {

struct TOakPin {
    const char* Name;
    const char* Description;
    double Max;
};

// The pins of a sensor kind and the least time between two of its reads.
struct TOakKind {
    std::vector<TOakPin> Pins;
    int64_t IntervalMs; // 0: every step
};

// Indexed by the enum value, so the rows must keep the order of TOakSensor. The empty rows still
// supply the interval of 0 for voltages and opto inputs.
const TOakKind& Kind(TOakSensor sensor)
{
    static const TOakKind kinds[] = {
        {{{"RH", "Humidity", 1}, {"T", "Temperature [K]", 5}}, 1000},
        {{{"P", "Pressure [Pa]", 5}, {"T", "Temperature [K]", 5}}, 1000},
        {{{"Lux", "Lux", 1}}, 1000},
        {{{"D", "Distance [m]", 1}}, 500},
        {{{"M", "Motion", 1}}, 500},
        {{{"mA", "Current [mA]", 1}}, 500},
        {{{"ACC", "Accelleration [m/s²]", 1}, {"ZEN", "Zenith [rad]", 1}, {"AZI", "Azimuth [rad]", 1}},
         100},
        {{{"AX", "Acceleration X [m/s²]", 1}, {"AY", "Acceleration Y [m/s²]", 1},
          {"AZ", "Acceleration Z [m/s²]", 1}},
         100},
        {{{"RAD", "Angle [rad]", 1}, {"MAG", "Magnitude", 1}, {"STA", "Status", 5}}, 500},
        {{}, 0}, // voltages: eight pins, below
        {{}, 0}, // opto inputs: eight pins, below
    };
    return kinds[size_t(sensor)];
}

// The most reports taken in one step; the module sends far fewer between two steps.
constexpr int kMaxReportsPerStep = 64;

} // namespace

// Empties the queue and keeps only the last report, so that pins show the present state and not a
// backlog. Returns the length of that report, 0 when none was waiting, or -1 when reading failed
// before any report came. For 0 and -1 the caller's buffer is left as it was.
int32_t ReadNewestReport(THIDPort& port, uint8_t* report)
{
    uint8_t buffer[kOakReportSize];
    int32_t newest = 0;
    for (int i = 0; i < kMaxReportsPerStep; ++i) {
        const int32_t got = port.ReadReport(buffer, kOakReportSize, 0);
        // A failure after a good report does not discard that report.
        if (got < 0)
            return newest > 0 ? newest : -1;
        if (got == 0)
            break;
        std::copy(buffer, buffer + kOakReportSize, report);
        // A short report is filled up with zeros, so decoding its missing fields gives 0 and not
        // bytes of an earlier report.
        std::fill(report + got, report + kOakReportSize, uint8_t(0));
        newest = got;
    }
    return newest;
}

// --- Sensor ports --------------------------------------------------------------------------------

TOakSensorPort::TOakSensorPort(TOakSensor sensor) : m_sensor(sensor)
{
    // The step assigns values to pins by index, so pins must be added in the order in which
    // OakReading returns its values.
    if (sensor == TOakSensor::Voltage || sensor == TOakSensor::Opto) {
        for (int n = 0; n < 8; ++n)
            AddPin((sensor == TOakSensor::Voltage ? QStringLiteral("Voltage ")
                                                  : QStringLiteral("Opto IN "))
                       + QString::number(n),
                   QStringLiteral("CH") + QString::number(n), 0.0L,
                   sensor == TOakSensor::Voltage ? 1.0L : 5.0L, false);
    } else {
        for (const TOakPin& pin : Kind(sensor).Pins)
            AddPin(QString::fromUtf8(pin.Description), QString::fromUtf8(pin.Name), 0.0L,
                   Extended(pin.Max), false);
    }
    Name = QStringLiteral("Oak");
    SetInput(true);
}

void TOakSensorPort::SimStart()
{
    THIDPort::SimStart();
    m_lastRead = ClockMs() - Kind(m_sensor).IntervalMs; // the first step reads
}

void TOakSensorPort::MachEsJetzt()
{
    const int64_t interval = Kind(m_sensor).IntervalMs;
    if (interval > 0) {
        const int64_t now = ClockMs();
        // If the clock has gone back, the interval starts again from now. Otherwise the port would
        // stay silent until the clock had caught up.
        if (now < m_lastRead)
            m_lastRead = now;
        if (now - m_lastRead < interval)
            return;
        // Noted before reading, so an attempt that finds no report also waits a full interval.
        // With 1000 ms and a read at 5000, the step at 5999 returns and the one at 6000 reads.
        m_lastRead = now;
    }
    uint8_t report[kOakReportSize] = {};
    const int32_t got = ReadNewestReport(*this, report);
    if (got < 0 && m_sensor == TOakSensor::Opto) {
        // A module that is gone leaves its inputs low.
        for (auto& pin : Pins)
            SetPinValue(*pin, 0.0L);
    }
    // Without a new report the pins keep their last values.
    if (got <= 0)
        return;
    const std::vector<double> values = OakReading(m_sensor, report);
    // Bounded by both lengths, so a pin without a value, or a value without a pin, is passed over.
    for (size_t i = 0; i < Pins.size() && i < values.size(); ++i)
        SetPinValue(*Pins[i], values[i]);
}

// --- Relay port ----------------------------------------------------------------------------------

TOAK_RelaisPort::TOAK_RelaisPort()
{
    Name = Translate(QStringLiteral("Relais"));
    for (int n = 0; n < 4; ++n)
        AddPin(Translate(QStringLiteral("Relais")) + QLatin1Char(' ') + QString::number(n),
               QStringLiteral("RL") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(false);
}

void TOAK_RelaisPort::SimStart()
{
    THIDPort::SimStart();
    m_pace = {};
    for (auto& pin : Pins)
        pin->SentState = 2; // unknown: the first step sends all four
}

void TOAK_RelaisPort::MachEsJetzt()
{
    // While the pause runs, the pins are not compared and SentState stays as it is. A change made
    // meanwhile is therefore found at the next due step, unless it has been undone by then.
    if (!DeviceHandle || !m_pace.Due())
        return;
    bool changed = false;
    std::array<bool, 4> relays{};
    for (size_t i = 0; i < 4; ++i) {
        relays[i] = GetPinDigital(*Pins[i]);
        if (uint8_t(relays[i]) != Pins[i]->SentState) {
            // The loop goes on after the first difference, because the report carries all four
            // relays and needs every state.
            Pins[i]->SentState = uint8_t(relays[i]);
            changed = true;
        }
    }
    if (!changed)
        return;
    const std::array<uint8_t, 5> report = OakRelayReport(relays);
    WriteReport(report.data(), int32_t(report.size()));
    m_pace.Start(10);
}

// --- Digital I/O ports ---------------------------------------------------------------------------

TOAK_DIOPort::TOAK_DIOPort()
{
    Setup(0);
}

// Runs twice for ports B and C, first from the constructor with index 0 and then with the real
// index. It therefore clears the pins before adding them again.
void TOAK_DIOPort::Setup(int32_t index)
{
    m_index = std::clamp(index, 0, 2);
    const QChar letter = QLatin1Char(char('A' + m_index));
    Name = QStringLiteral("Port ") + letter;
    ClearPins();
    for (int n = 0; n < 8; ++n) {
        const QString name = QString(letter) + QString::number(n);
        TPin& pin = AddPin(name, name, 0.0L, 5.0L, true);
        // Port A: A0..A3 inputs, A4..A7 outputs; port B inputs; port C outputs.
        pin.IsOutput = (m_index == 0 && n >= 4) || m_index == 2 ? 1 : 0;
    }
    // Only port B is an input port as a whole; for the pins of port A the direction of each pin
    // decides.
    IsInput = m_index == 1;
}

// Bit n stands for pin n. With the directions from Setup, port A gives 0xF0, port B 0x00 and port
// C 0xFF.
uint8_t TOAK_DIOPort::OutputMask() const
{
    uint8_t mask = 0;
    for (size_t n = 0; n < Pins.size() && n < 8; ++n)
        if (Pins[n]->IsOutput)
            mask = uint8_t(mask | 1u << n);
    return mask;
}

// Option1 is 1 for open drain, as ConfigurePin stores it. Input pins with that option are included
// too.
uint8_t TOAK_DIOPort::OpenDrainMask() const
{
    uint8_t mask = 0;
    for (size_t n = 0; n < Pins.size() && n < 8; ++n)
        if (Pins[n]->Option1 == 1)
            mask = uint8_t(mask | 1u << n);
    return mask;
}

void TOAK_DIOPort::SimStart()
{
    THIDPort::SimStart();
    if (!DeviceHandle)
        return;
    // Each port has its own register behind the one of port A: port B sets its direction in 3 and
    // its output mode in 6.
    const auto direction = OakFeature(uint8_t(uint8_t(TOakRegister::DirectionA) + m_index), OutputMask());
    DeviceHandle->SetFeature(direction.data(), int32_t(direction.size()));
    const auto mode = OakFeature(uint8_t(uint8_t(TOakRegister::OutputModeA) + m_index), OpenDrainMask());
    DeviceHandle->SetFeature(mode.data(), int32_t(mode.size()));
}

// --- The device ----------------------------------------------------------------------------------

const TDeviceDescription THID_OAK::Description{
    .Name = "THID_OAK", .Prefix = {"OAK"}, .PaletteName = {"Toradex Oak"}, .Caption = {"OAK"},
    .Category = TPaletteCategory::Toradex};

// Product number 0 matches no case below, so this device has no ports.
THID_OAK::THID_OAK() : THID_OAK(Description, 0) {}

THID_OAK::THID_OAK(const TDeviceDescription& description, uint16_t productId)
{
    Describe(description);
    Name = description.PaletteName.Current();
    // The acceleration sensor is the inclination sensor's hardware under a second number.
    m_product = uint16_t(productId & 0xFFF);
    const auto add = [this](std::unique_ptr<TIOPort> port) { Ports.push_back(std::move(port)); };
    // Uses the full number, not m_product: 4106 & 0xFFF is 10, so both inclination and
    // acceleration look for product 10, but each gets its own port class.
    switch (productId) {
    case 1: add(std::make_unique<TOAK_FeuchtePort>()); break;
    case 2: add(std::make_unique<TOAK_PressurePort>()); break;
    case 3: add(std::make_unique<TOAK_LuxPort>()); break;
    case 5: add(std::make_unique<TOAK_DistancePort>()); break;
    case 6: add(std::make_unique<TOAK_MotionPort>()); break;
    case 9: add(std::make_unique<TOAK_420mAPort>()); break;
    case 10: add(std::make_unique<TOAK_TiltPort>()); break;
    case 4106: add(std::make_unique<TOAK_AccPort>()); break;
    case 11: add(std::make_unique<TOAK_MagRPort>()); break;
    case 13: add(std::make_unique<TOAK_RelaisPort>()); break;
    case 14: add(std::make_unique<TOAK_10VPort>()); break;
    case 15: add(std::make_unique<TOAK_OptoInPort>()); break;
    case 16:
        // StepDigitalModule takes the index in Ports as the place in the report, so A, B and C
        // must be added in this order.
        for (int32_t i = 0; i < 3; ++i) {
            auto port = std::make_unique<TOAK_DIOPort>();
            port->Setup(i);
            add(std::move(port));
        }
        break;
    default: break;
    }
    // The palette name contains a carriage return as line break; a port name needs it on one line.
    // Relay and digital ports keep the names they gave themselves.
    for (auto& port : Ports)
        if (auto* sensor = dynamic_cast<TOakSensorPort*>(port.get()))
            sensor->Name = QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Needs m_product, so it comes after the number has been reduced.
    ListDevices(Devices, m_vendor, m_product);
    Wanted.VendorID = m_vendor;
    Wanted.ProductID = m_product;
    // The first module of this product is wanted until the settings choose another one.
    Wanted.Occurrence = 1;
    BaseAddress = 1;
    BuildPinList();
    PropagateAddress();
}

// Does nothing without an open device, so run start and stop can call it without a check of their
// own.
void THID_OAK::SetFeature(TOakRegister reg, uint8_t value)
{
    if (!DeviceHandle)
        return;
    const auto report = OakFeature(uint8_t(reg), value);
    DeviceHandle->SetFeature(report.data(), int32_t(report.size()));
}

void THID_OAK::SimStart()
{
    // Makes the first step send the outputs even when they equal those of the previous run.
    m_outputsKnown = false;
    m_pace = {};
    THIDInterface::SimStart();
    // Old reports are dropped before the module is enabled, so the first reading belongs to this
    // run.
    if (DeviceHandle)
        DeviceHandle->FlushQueue();
    SetFeature(TOakRegister::Enable, 1);
}

void THID_OAK::SimStop()
{
    // Must come before the base class stops, while the device can still be reached.
    SetFeature(TOakRegister::Enable, 0);
    THIDInterface::SimStop();
}

void THID_OAK::MachEsJetzt()
{
    if (m_product == 16)
        StepDigitalModule();
    else
        THIDInterface::MachEsJetzt();
}

// Handles one step for all three ports: inputs first, then outputs. Both directions go through the
// first port, which stands for the whole module.
void THID_OAK::StepDigitalModule()
{
    // The three ports are needed because the loops below index them directly.
    if (Busy || AnyPortBusy() || !DeviceHandle || Ports.size() < 3)
        return;
    auto& first = static_cast<THIDPort&>(*Ports[0]);
    uint8_t report[kOakReportSize] = {};
    if (ReadNewestReport(first, report) > 0) {
        for (size_t p = 0; p < 3; ++p)
            for (size_t n = 0; n < Ports[p]->Pins.size() && n < 8; ++n) {
                TPin& pin = *Ports[p]->Pins[n];
                // Pins set as outputs are left alone, so the report does not overwrite what the
                // circuit drives. Bytes 3 to 5 belong to ports A to C: 0x05 in byte 4 sets B0 and
                // B2 high and the other inputs of port B low.
                if (!pin.IsOutput)
                    SetPinDigital(pin, (report[3 + p] >> n & 1) != 0);
            }
    }
    // Built anew from all output pins, with 0 for inputs: A4 and A6 high alone give 0x50 for port
    // A.
    std::array<uint8_t, 3> outputs{};
    for (size_t p = 0; p < 3; ++p)
        for (size_t n = 0; n < Ports[p]->Pins.size() && n < 8; ++n) {
            const TPin& pin = *Ports[p]->Pins[n];
            if (pin.IsOutput && GetPinDigital(pin))
                outputs[p] = uint8_t(outputs[p] | 1u << n);
        }
    // Outputs go when they changed (and once at run start), one report at most every 10 ms.
    if ((m_outputsKnown && outputs == m_sentOutputs) || !m_pace.Due())
        return;
    // Updated only when a report is about to go out. A change during the pause still differs from
    // m_sentOutputs afterwards and is sent then.
    m_sentOutputs = outputs;
    m_outputsKnown = true;
    const std::array<uint8_t, 7> out = OakDioReport(outputs);
    first.WriteReport(out.data(), int32_t(out.size()));
    m_pace.Start(10);
}

void THID_OAK::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Listed again each time the settings open, so modules plugged in since then can be chosen.
    ListDevices(Devices, m_vendor, m_product);
    // Filled in the order of Devices, so that one index fits both lists.
    m_deviceNames.clear();
    for (const TDeviceInfo& info : Devices)
        m_deviceNames << info.DisplayName;
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog))
        dialog->PinBtn->show();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
    PinPortDlg().PinEdit->OnConfigure = [](TPinEdit* editor) {
        // The editor is redrawn only when a pin was selected and its dialog was confirmed.
        if (TPin* pin = editor->SelectedPin(); pin && ConfigurePin(*pin))
            editor->Refresh();
    };
    // The combo box starts at the module wanted now; ApplySettings passes the same index to
    // ChooseDevice.
    m_dialogIndex = FindDevice(Wanted);
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), m_dialogIndex, m_deviceNames, 250);
}

void THID_OAK::ApplySettings()
{
    ChooseDevice(m_dialogIndex);
    // Read after ChooseDevice, so the address follows the module just chosen, and before
    // BuildPinList and the base class work with it.
    BaseAddress = Wanted.Occurrence;
    BuildPinList();
    THIDInterface::ApplySettings();
}

// Edits local copies of the direction and output mode, so cancelling leaves the pin unchanged.
// True tells the caller that the pin was written.
bool THID_OAK::ConfigurePin(TPin& pin)
{
    TDefault_Dlg dialog;
    dialog.HelpContext = 0;
    dialog.setWindowTitle(pin.Description);
    dialog.PinBtn->hide();
    int32_t direction = pin.IsOutput ? 1 : 0;
    // Any option other than 1 is shown as CMOS and is stored as 0 on confirmation.
    int32_t mode = pin.Option1 == 1 ? 1 : 0;
    dialog.PropScrollbox->AddComboProp(Translate(QStringLiteral("Richtung")), direction,
                                       {Translate(QStringLiteral("Eingang")),
                                        Translate(QStringLiteral("Ausgang"))},
                                       150);
    dialog.PropScrollbox->AddComboProp(QStringLiteral("Output mode"), mode,
                                       {QStringLiteral("CMOS"), QStringLiteral("OPEN DRAIN")}, 150);
    if (dialog.Execute() != mrOk)
        return false;
    // The next run start turns these two fields into the masks for the module.
    pin.IsOutput = direction == 1 ? 1 : 0;
    pin.Option1 = uint8_t(mode);
    return true;
}

void THID_OAK::writeToStream(TWriter& writer)
{
    WriteHidRecord(*this, writer);
}

void THID_OAK::readFromStream(TReader& reader)
{
    ReadHidRecord(*this, reader);
}

// --- The modules ---------------------------------------------------------------------------------

#define TV_OAK_MEMBER(Class, Product, PortClass, German, English, French)                     \
    const TDeviceDescription Class::Description{                                               \
        .Name = #Class,                                                                        \
        .Ports = {ClassEntry<PortClass>()},                                                    \
        .Prefix = {"OAK"},                                                                     \
        .PaletteName = {"Toradex Oak\r" German, "Toradex Oak\r" English,                      \
                        "Toradex Oak\r" French},                                               \
        .Caption = {"OAK"},                                                                    \
        .Category = TPaletteCategory::Toradex};                                                \
    Class::Class() : THID_OAK(Description, Product) {}
// For modules whose text is the same in all three languages. The text must be a string literal,
// since it is joined to the palette name at compile time.
#define TV_OAK_SENSOR(Class, Product, PortClass, Text)                                          \
    TV_OAK_MEMBER(Class, Product, PortClass, Text, Text, Text)

// The number decides which ports the THID_OAK constructor creates, while the port class given here
// only enters the description. Both must agree: 11 creates a TOAK_MagRPort there and names the
// same class here. The class name also becomes the Name of the description, so renaming a class
// changes that text too.
TV_OAK_SENSOR(TOak_Feuchte, 1, TOAK_FeuchtePort, "Humidity Sensor")
TV_OAK_SENSOR(TOak_Pressure, 2, TOAK_PressurePort, "Pressure Sensor")
TV_OAK_SENSOR(TOak_Lux, 3, TOAK_LuxPort, "Lux Sensor")
TV_OAK_SENSOR(TOak_Distance, 5, TOAK_DistancePort, "Distance Sensor")
TV_OAK_SENSOR(TOak_Motion, 6, TOAK_MotionPort, "Motion Detector")
TV_OAK_SENSOR(TOak_420mA, 9, TOAK_420mAPort, "4-20mA Sensor")
TV_OAK_SENSOR(TOak_Tilt, 10, TOAK_TiltPort, "Inclination Sensor")
TV_OAK_SENSOR(TOak_Acc, 4106, TOAK_AccPort, "Acceleration Sensor")
TV_OAK_SENSOR(TOak_MagR, 11, TOAK_MagRPort, "Rotation Encoder")
TV_OAK_MEMBER(TOak_Relais, 13, TOAK_RelaisPort, "4 Relais", "4 Relays", "4 Relais")
TV_OAK_SENSOR(TOak_10V, 14, TOAK_10VPort, "+/-10V ADC")
TV_OAK_SENSOR(TOak_OptoIn, 15, TOAK_OptoInPort, "8 Opto Inputs")
TV_OAK_SENSOR(TOak_DIO, 16, TOAK_DIOPort, "Digital IO")
