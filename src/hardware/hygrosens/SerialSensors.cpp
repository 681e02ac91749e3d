/*
 * Reads HYGROSENS sensors on a serial line and shows their values on input pins. The device sets
 * up the line; in each step its port collects the waiting bytes, cuts them into lines and hands
 * each one to the ParseLine of the port's class. The temperature system keeps state between lines:
 * an "I" line selects the sensor that the following "V" lines belong to. The humidity sensor and
 * the weather station need no such state, because there the channel in the "V" line picks the pin.
 * The humidity device builds on the temperature device and replaces its port.
 */
#include "hardware/hygrosens/SerialSensors.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/SerialLine.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kMaxSensors = 64;
// Also the size of the read buffer, so a larger backlog is left for the next step. At 4800 baud
// and ten bits per byte, 1000 bytes are about two seconds of traffic.
constexpr int32_t kMaxRead = 1000;
// Shorter lines carry no complete value.
constexpr int kMinLine = 7;

} // namespace

// --- Common device -----------------------------------------------------------------------------

void THygrosensSerialDevice::PrepareLine()
{
    TCate& cate = *ComTableEntry(ComNumber);
    // A setting that fails skips the ones after it, and the error is reported here instead of
    // reaching the caller.
    try {
        cate.SetBaudRate(TBaudRate::Baud4800);
        cate.SetDatabits(TDataBits::_8);
        cate.Multimeter = false; // no line powers the sensors
        cate.SetParity(TParity::None);
        cate.SetStopbits(TStopBits::_1);
    } catch (const ECommError& e) {
        ReportPortFailure(SerialErrorText(e.ErrorCode));
    }
}

void THygrosensSerialDevice::writeToStream(TWriter& writer)
{
    TSerialInterface::writeToStream(writer);
    // The port number follows the base data as a single byte; readFromStream has to take both in
    // the same order.
    writer.WriteRawByte(uint8_t(ComNumber));
}

void THygrosensSerialDevice::readFromStream(TReader& reader)
{
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadRawByte());
    PropagateAddress();
}

// --- Line-reading port -------------------------------------------------------------------------

void THygrosensLinePort::MachEsJetzt()
{
    // Without a line, or with port number 0, there is nothing to read from.
    if (!Comm || Comm->Port() == 0)
        return;
    const int32_t waiting = std::min(Comm->InQueCount(), kMaxRead);
    if (waiting <= 0)
        return;
    char buffer[kMaxRead];
    const int32_t count = Comm->Read(buffer, waiting);
    if (count <= 0)
        return;
    ReceiveBuffer.Append(buffer, count);
    QString line;
    // All complete lines are handled in this step, and an unfinished one stays in the buffer:
    // "V010A" now and "28" with its carriage return later still make one line "V010A28".
    while (ReceiveBuffer.TakeLine(line)) {
        // A line feed after the previous carriage return belongs to no line.
        while (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        ParseLine(line);
    }
}

// --- Temperature system ------------------------------------------------------------------------

THT_Temp16AInPort::THT_Temp16AInPort()
{
    Name = Lang3Q("Temperatursensoren", "Temperature sensors", "Capteurs température");
    SetSensorCount(20);
}

void THT_Temp16AInPort::SetSensorCount(int32_t n)
{
    // The count is forced into 1 to 64, so there is always a first pin: 0 becomes 1 and 100
    // becomes 64.
    n = std::clamp(n, 1, kMaxSensors);
    while (int32_t(Pins.size()) < n) {
        const int32_t k = int32_t(Pins.size()) + 1;
        TPin& pin = AddPin(QStringLiteral("Sensor %1").arg(k), QStringLiteral("T%1").arg(k),
                           -55.0L, 125.0L, false);
        pin.RawMax = 65535;
    }
    // Pins are added and removed at the end only, so the remaining ones keep their descriptions
    // and with them the sensor identities stored there.
    while (int32_t(Pins.size()) > n)
        Pins.pop_back();
    SetInput(true);
}

// The identity is searched for inside the description, so the mark in front of it does not matter.
// The caller must not pass an empty text: it is contained in every description and would find the
// first pin.
int32_t THT_Temp16AInPort::FindSensor(const QString& id) const
{
    for (size_t i = 0; i < Pins.size(); ++i)
        if (Pins[i]->Description.contains(id))
            return int32_t(i);
    return -1;
}

int32_t THT_Temp16AInPort::FindFreePin() const
{
    // "#" marks a pin whose sensor has been heard. A description without it, such as "Sensor 3",
    // counts as free and may be overwritten.
    for (size_t i = 0; i < Pins.size(); ++i)
        if (!Pins[i]->Description.contains(QLatin1Char('#')))
            return int32_t(i);
    return -1;
}

void THT_Temp16AInPort::SimStart()
{
    // No sensor is selected at the start of a run, so value lines that arrive before the first
    // identification are ignored.
    CurrentSensor = -1;
    THygrosensLinePort::SimStart();
}

void THT_Temp16AInPort::ParseLine(const QString& line)
{
    if (line.size() < kMinLine)
        return;
    if (line[0] == QLatin1Char('I')) {
        // Takes characters 8 to 19. A line of just seven characters passes the length check but
        // gives an empty identity.
        const QString id = line.mid(7, 12);
        // An identification without an identity names no sensor.
        int32_t k = id.trimmed().isEmpty() ? -1 : FindSensor(id);
        // A known sensor keeps its pin and only has "?" turned into "#"; an unknown one takes the
        // first free pin and writes its identity there, so that it is found again next time.
        if (k >= 0) {
            Pins[size_t(k)]->Description.replace(QLatin1Char('?'), QLatin1Char('#'));
        } else if (!id.trimmed().isEmpty()) {
            k = FindFreePin();
            if (k >= 0)
                Pins[size_t(k)]->Description = QLatin1Char('#') + id;
        }
        // Stored even when it is -1, for an empty identity or when no pin is free. The value lines
        // that follow are then dropped instead of landing on the previous sensor's pin.
        CurrentSensor = k;
    } else if (line[0] == QLatin1Char('V')) {
        // The upper bound matters because SetSensorCount may have removed the selected pin since
        // the identification. The value is in hundredths of a degree: "V010A28" holds 0A28 = 2600,
        // which is 26.00, and FC18 is -1000, which is -10.00. The channel digits are not used
        // here.
        if (CurrentSensor >= 0 && size_t(CurrentSensor) < Pins.size())
            SetPinValue(*Pins[size_t(CurrentSensor)],
                        hygrosens::Signed(hygrosens::Field(line, 4, 7)) / 100.0L);
    }
}

const TDeviceDescription THT_Temp16::Description{
    .Name = "THT_Temp16",
    .Ports = {ClassEntry<THT_Temp16AInPort>()},
    .Prefix = {"Tmp"},
    .PaletteName = {"HYGROSENS\rTemperatursystem", "HYGROSENS\rtemperature system",
                    "Température sys.\rHYGROSENS"},
    .Caption = {"HYGROSENS Temp."},
    .HelpContext = 18830,
    .Category = TPaletteCategory::Hygrosens,
    .LegacyNames = {"TBTHT_Temp16"}};

THT_Temp16::THT_Temp16()
{
    Describe(Description);
    Name = BiboName();
    BaseAddress = 0;
    Ports.push_back(std::make_unique<THT_Temp16AInPort>());
    OutputCount = 0;
    BuildPinList();
    PropagateAddress();
}

THT_Temp16AInPort* THT_Temp16::SensorPort() const
{
    // The result is null when there is no port or the first one is of another type, so callers
    // test it.
    return Ports.empty() ? nullptr : dynamic_cast<THT_Temp16AInPort*>(Ports.front().get());
}

void THT_Temp16::getKonfigData()
{
    TSerialInterface::getKonfigData();
    // Cleared before the early return below, so that no pointer from an earlier dialog remains;
    // THT_Feuchte tests it after this call.
    SensorCountSpin = nullptr;
    // The row starts from the pins the port has now, not from the last stored count.
    SensorCount = SensorPort() ? int32_t(SensorPort()->Pins.size()) : 1;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddSpinProp(Translate(QStringLiteral("Kanäle")), SensorCount, 1, kMaxSensors, 90);
    SensorCountSpin = rows->LastSpin();
    // The port is resized first, then the pin list is rebuilt and the pin editor gets the ports
    // again, so that both match the new number of pins while the dialog is still open.
    OnSpinChange(SensorCountSpin, [this](int n) {
        if (THT_Temp16AInPort* port = SensorPort())
            port->SetSensorCount(n);
        BuildPinList();
        PinPortDlg().PinEdit->SetPortliste(&Ports);
    });
}

void THT_Temp16::ApplySettings()
{
    TSerialInterface::ApplySettings();
    // Changes nothing if the spin box has already resized the port to this count.
    if (THT_Temp16AInPort* port = SensorPort())
        port->SetSensorCount(SensorCount);
    BuildPinList();
}

// --- Humidity/temperature sensor ---------------------------------------------------------------

THT_FeuchteAInPort::THT_FeuchteAInPort()
{
    Name = Lang3Q("Feuchte/Temperatursensor", "Humidity/temperature sensor",
                  "Capteur Humidité/température");
    ClearPins();
    SetInput(true);
    // The order is fixed: ParseLine writes channel 1 to the first pin and channel 2 to the second.
    AddPin(Lang3Q("Temperatur", "Temperature", "Température"), QStringLiteral("T"), -55.0L,
           125.0L, false);
    AddPin(Lang3Q("Feuchte", "Humidity", "Humidité"), Lang3Q("F", "H", "H"), 0.0L, 100.0L, false);
}

void THT_FeuchteAInPort::ParseLine(const QString& line)
{
    // A value line too short for its value would set the pin to a number it never sent.
    if (line.size() < kMinLine || line[0] != QLatin1Char('V') || Pins.size() < 2)
        return;
    const uint8_t channel = uint8_t(hygrosens::Field(line, 2, 3));
    const int32_t raw = hygrosens::Signed(hygrosens::Field(line, 4, 7));
    // Temperature comes in hundredths and humidity in two-hundredths: "V0213EC" holds 13EC = 5100
    // on channel 2, which is 25.5 %. Other channels are ignored.
    if (channel == 1)
        SetPinValue(*Pins[0], raw / 100.0L);
    else if (channel == 2)
        SetPinValue(*Pins[1], raw / 200.0L);
}

const TDeviceDescription THT_Feuchte::Description{
    .Name = "THT_Feuchte",
    .Ports = {ClassEntry<THT_FeuchteAInPort>()},
    .Prefix = {"HTF"},
    .PaletteName = {"HYGROSENS Feuchte-\rTemperatursensor", "HYGROSENS humidity-\rtemperature sens.",
                    "Capteur humidité-\rtempérature HYGROSENS"},
    .Caption = {"HTF"},
    .HelpContext = 18830,
    .Category = TPaletteCategory::Hygrosens,
    .LegacyNames = {"TBTHT_Feuchte"}};

THT_Feuchte::THT_Feuchte()
{
    Describe(Description);
    // The constructor of THT_Temp16 has already run and added its temperature port, which has to
    // go before the port of this sensor is added.
    ClearPorts();
    Name = QStringLiteral("HYGROSENS");
    BaseAddress = 0;
    Ports.push_back(std::make_unique<THT_FeuchteAInPort>());
    OutputCount = 0;
    BuildPinList();
    PropagateAddress();
}

void THT_Feuchte::getKonfigData()
{
    THT_Temp16::getKonfigData();
    // The number of pins is fixed here, so the inherited row stays visible but cannot be changed.
    // There is no spin box when no dialog rows exist.
    if (SensorCountSpin)
        SensorCountSpin->setEnabled(false);
}

// --- Weather station ---------------------------------------------------------------------------

THT_WetterAInPort::THT_WetterAInPort()
{
    Name = Translate(QStringLiteral("Kanäle"));
    ClearPins();
    struct TPinSpec {
        const char* name;
        const char* description;
        Extended min, max;
    };
    // The order of the rows is the channel order: channel n sets pin n - 1, so moving a row would
    // send values to the wrong pin.
    static const TPinSpec kPins[] = {
        {"TA", "Air temperature [°C]", -300.0L, 300.0L},
        {"RH", "Rel. humidity [%]", 0.0L, 100.0L},
        {"TD", "Dew point [°C]", -300.0L, 300.0L},
        {"AH", "Abs. humidity [g/m3]", 0.0L, 100.0L},
        {"L1", "Light1/AUX1 [Lx]", 0.0L, 65535.0L},
        {"L2", "Light2/AUX2 [Lx]", 0.0L, 65535.0L},
        {"L3", "Light3/AUX3 [Lx]", 0.0L, 65535.0L},
        {"L4", "Light4/AUX4 [Lx]", 0.0L, 65535.0L},
        {"PA", "Air pressure [Pa]", 0.0L, 1000000.0L},
    };
    for (const TPinSpec& spec : kPins)
        AddPin(QString::fromUtf8(spec.description), QLatin1String(spec.name), spec.min, spec.max,
               false);
    SetInput(true);
}

void THT_WetterAInPort::ParseLine(const QString& line)
{
    if (line.size() < kMinLine || line[0] != QLatin1Char('V'))
        return;
    const uint8_t channel = uint8_t(hygrosens::Field(line, 2, 3));
    // Channel 0 has to be refused because the pin index is the channel minus 1; the upper check
    // keeps the index within the nine pins.
    if (channel == 0 || channel > Pins.size())
        return;
    const uint16_t raw = hygrosens::Field(line, 4, 7);
    Extended value = 0.0L;
    switch (channel) {
    case 1:
    case 3:
        value = hygrosens::Signed(raw) / 100.0L;
        break;
    case 2:
        value = hygrosens::Signed(raw) / 200.0L;
        break;
    // Absolute humidity is taken as unsigned, so the field reaches from 0 to 655.35.
    case 4:
        value = raw / 100.0L;
        break;
    case 9: {
        // The pressure needs both words; a cut line or a value that is no number is dropped.
        if (line.size() < 11)
            return;
        // The eight digits are the bits of a single-precision number, high word first:
        // "V0947C5E680" gives 101325 Pa. The check after it keeps infinity and NaN off the pin.
        const float pressure = hygrosens::SingleFromWords(raw, hygrosens::Field(line, 8, 11));
        if (!std::isfinite(pressure))
            return;
        value = std::nearbyint(Extended(pressure));
        break;
    }
    // Channels 5 to 8, the light inputs, use the field unscaled, from 0 to 65535.
    default:
        value = raw;
        break;
    }
    SetPinValue(*Pins[channel - 1u], value);
}

const TDeviceDescription THT_Wetter::Description{
    .Name = "THT_Wetter",
    .Ports = {ClassEntry<THT_WetterAInPort>()},
    .Prefix = {"HSW"},
    .PaletteName = {"HYGROSENS\rWetter", "HYGROSENS\rWeather", "HYGROSENS\rMétéo"},
    .Caption = {"HYGROSENS Wetter", "HYGROSENS Weather", "HYGROSENS Météo"},
    .Category = TPaletteCategory::Hygrosens};

THT_Wetter::THT_Wetter()
{
    Describe(Description);
    Name = QStringLiteral("HYGROSENS ") + Translate(QStringLiteral("Wetter"));
    BaseAddress = 0;
    Ports.push_back(std::make_unique<THT_WetterAInPort>());
    OutputCount = 0;
    // Comes after the port has been added, so that its pins are there when the list is built.
    BuildPinList();
    PropagateAddress();
}
