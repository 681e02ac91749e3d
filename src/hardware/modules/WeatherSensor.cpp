/*
 * Lets several weather sensor devices share one COM port: whichever port object reads a byte adds
 * it to the common frame of that COM number, and each takes the values when the complete frame
 * carries its own sensor code. That code is the central state. It is a type's base code plus an
 * address from 0 to 7, or 127 for the remote control, and it decides the port's name and pins. The
 * dialog, ApplySettings and the stream all change it through SetSensorCode, and the dialog code
 * rebuilds the device's pin list afterwards.
 */
#include "hardware/modules/WeatherSensor.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/modules/ModuleExchange.h"
#include "hardware/modules/ModuleHelp.h"
#include "hardware/transport/PortOpen.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

#include <map>

namespace {

// A selectable type: the first of its eight codes, and its text in German, English and French.
struct TSensorType {
    uint8_t Base;
    const char* Text[3];
};

// The row index is the type number, also used as the combo index. Row 0 must remain the remote
// control, because WeatherTypeOfCode searches from row 1. The count of 13 is repeated in the two
// lookup functions.
const TSensorType kTypes[13] = {
    {127, {"Fernbedienung", "Remote control", "Commande"}},
    {0, {"Aussensensor I   V1.1", "Outdoor sensor I  V1.1", "Capteur extérieur I  V1.1"}},
    {8, {"Aussensensor I   V1.2", "Outdoor sensor I  V1.2", "Capteur extérieur I  V1.2"}},
    {16, {"Aussensensor II  V1.1", "Outdoor sensor II V1.1", "Capteur extérieur II V1.1"}},
    {24, {"Aussensensor II  V1.2", "Outdoor sensor II V1.2", "Capteur extérieur II V1.2"}},
    {32, {"Regensensor V1.1", "Rain sensor V1.1", "Capteur de pluie V1.1"}},
    {40, {"Regensensor V1.2", "Rain sensor V1.2", "Capteur de pluie V1.2"}},
    {48, {"Windsensor V1.1", "Wind sensor V1.1", "Anémomètre V1.1"}},
    {56, {"Windsensor V1.2", "Wind sensor V1.2", "Anémomètre V1.2"}},
    {64, {"Innensensor V1.1", "Indoor sensor V1.1", "Capteur intérieur V1.1"}},
    {72, {"Innensensor V1.2", "Indoor sensor V1.2", "Capteur intérieur V1.2"}},
    {88, {"Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Capteur de luminosité V1.2"}},
    {104, {"Pyranometer V1.2", "Pyranometer V1.2", "Pyranomètre V1.2"}},
};

struct TPinText {
    const char* Name[3];
    const char* Description[3];
    double Min, Max;
};

const TPinText kTemperature{{"T", "T", "T"}, {"Temperatur", "Temperature", "Température"}, -30, 70};
const TPinText kHumidity{{"F", "H", "H"}, {"Feuchte", "Humidity", "Humidité"}, 0, 100};

// The pins and port name shared by the codes First to Last, both included.
struct TCodeGroup {
    uint8_t First, Last;
    const char* PortName[3];
    std::vector<TPinText> Pins;
};

// Built once, at the first call. The ranges do not overlap and leave gaps, for example 80..87 and
// 96..103; a code in a gap has no pins.
const std::vector<TCodeGroup>& CodeGroups()
{
    static const std::vector<TCodeGroup> groups = {
        {127, 127, {"Fernbedienung", "Remote control", "Commandes"},
         {{{"C", "I", "I"}, {"Hauscode", "ID", "ID"}, 0, 7},
          {{"T", "T", "T"}, {"Typ", "Type", "Type"}, 0, 7},
          {{"G", "G", "G"}, {"Gruppe", "Group", "Groupe"}, 0, 7},
          {{"A", "A", "A"}, {"Adresse", "Address", "Addresse"}, 0, 7},
          {{"B", "C", "C"}, {"Befehl", "Command", "Commande"}, 0, 7}}},
        {0, 7, {"Aussensensor V1.1", "Outdoor sensor V1.1", "Capteur extérieur V1.1"},
         {kTemperature}},
        {8, 15, {"Aussensensor V1.2", "Outdoor sensor V1.2", "Capteur extérieur V1.2"},
         {kTemperature}},
        {16, 23,
         {"Aussensensor V1.1 mit Feuchte", "Outdoor sensor V1.1 with humidity",
          "Capteur extérieur V1.1 avec humidité"},
         {kTemperature, kHumidity}},
        {24, 31,
         {"Aussensensor V1.2 mit Feuchte", "Outdoor sensor V1.2 with humidity",
          "Capteur extérieur V1.2 avec humidité"},
         {kTemperature, kHumidity}},
        {32, 39, {"Regensensor V1.1", "Rain sensor V1.1", "Capteur de pluie V1.1"},
         {{{"Z", "Z", "Z"}, {"Zählerstand", "Counter", "Compteur"}, 0, 4095}}},
        {40, 47, {"Regensensor V1.2", "Rain sensor V1.2", "Capteur de pluie V1.2"},
         {{{"Z", "Z", "Z"}, {"Zählerstand", "Counter", "Compteur"}, 0, 4095}}},
        {48, 55, {"Windsensor V1.1", "Wind sensor V1.1", "Anémomètre V1.1"},
         {{{"V", "V", "V"}, {"Geschwindigkeit", "Velocity", "Vélocité"}, 0, 500},
          {{"W", "D", "D"}, {"Richtung", "Direction", "Direction"}, 0, 360},
          {{"D", "R", "R"}, {"Schwankungsbreite", "Variation", "Variation"}, 0, 3}}},
        {56, 63, {"Windsensor V1.2", "Wind sensor V1.2", "Anémomètre V1.2"},
         {{{"V", "V", "V"}, {"Geschwindigkeit", "Velocity", "Vélocité"}, 0, 500},
          {{"W", "D", "D"}, {"Richtung", "Direction", "Direction"}, 0, 360},
          {{"D", "R", "R"}, {"Schwankungsbreite", "Variation", "Variation"}, 0, 3}}},
        {64, 71, {"Innensensor V1.1", "Indoor sensor V1.1", "Capteur intérieur V1.1"},
         {kTemperature, kHumidity, {{"P", "P", "P"}, {"Luftdruck", "Pressure", "Pression"}, 0, 0}}},
        {72, 79, {"Innensensor V1.2", "Indoor sensor V1.2", "Capteur intérieur V1.2"},
         {kTemperature, kHumidity, {{"P", "P", "P"}, {"Luftdruck", "Pressure", "Pression"}, 0, 0}}},
        {88, 95, {"Helligkeitssensor V1.2", "Luminocity sensor V1.2", "Luxmètre V1.2"},
         {{{"H", "L", "L"}, {"Helligkeit", "Luminocity", "Luminosité"}, 0, 0}}},
        {104, 111, {"Pyranometer V1.2", "Pyranometer V1.2", "Pyranomètre V1.2"},
         {{{"P", "P", "P"}, {"Strahlungsleistung", "Radiation", "Radiation"}, 0, 0}}},
    };
    return groups;
}

QString Text(const char* const (&texts)[3])
{
    return Lang3Q(texts[0], texts[1], texts[2]);
}

} // namespace

// The first access for a COM number creates its frame. A map does not move its entries, so a
// reference stays valid when other ports are added.
modproto::TWeatherFrame& WeatherFrame(int32_t com)
{
    static std::map<int32_t, modproto::TWeatherFrame> frames;
    return frames[com];
}

// A type outside the table, such as the -1 of a combo box without a selection, counts as the
// remote control.
uint8_t WeatherBaseCode(int32_t type)
{
    return type >= 0 && type < 13 ? kTypes[type].Base : 127;
}

// The reverse of WeatherBaseCode, with the address ignored: 43 lies in 40..47 and gives type 6. A
// code in a gap, such as 84, gives -1.
int32_t WeatherTypeOfCode(uint8_t code)
{
    if (code == 127)
        return 0;
    for (int32_t type = 1; type < 13; ++type)
        if (code >= kTypes[type].Base && code < kTypes[type].Base + 8)
            return type;
    return -1;
}

// --- The port ---

TWettersensorInPort::TWettersensorInPort()
{
    SetInput(true);
    // SetSensorCode returns at once for an unchanged code, so this call makes pins only if
    // SensorCode starts with a value other than 0.
    SetSensorCode(0);
}

void TWettersensorInPort::SetSensorCode(uint8_t code)
{
    // An unchanged code keeps the existing pins; otherwise they are all removed and made anew, and
    // the device's pin list has to be rebuilt by the caller.
    if (code == SensorCode)
        return;
    SensorCode = code;
    ClearPins();
    // The name is emptied first, so a code without a group leaves a port with neither name nor
    // pins.
    Name.clear();
    for (const TCodeGroup& group : CodeGroups()) {
        if (code < group.First || code > group.Last)
            continue;
        Name = Text(group.PortName);
        for (const TPinText& pin : group.Pins)
            AddPin(Text(pin.Description), Text(pin.Name), pin.Min, pin.Max, false);
    }
}

void TWettersensorInPort::SimStart()
{
    TSerialPort::SimStart();
    // Frames of an earlier run are not this run's values.
    if (Comm)
        WeatherFrame(Comm->Port()).Reset();
}

void TWettersensorInPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    modproto::TWeatherFrame& frame = WeatherFrame(Comm->Port());
    // At most one byte is taken per step, and a negative result means that none was there.
    const int b = ReadByte(Comm.get());
    if (b >= 0)
        frame.Take(uint8_t(b));
    // Tested even when this step read nothing, because another device on the same COM port may
    // have completed the frame. Frames of other sensors fail the code comparison and leave the
    // pins alone.
    if (frame.Complete() && frame.Code() == SensorCode)
        SetDecodedPins(*this, modproto::WeatherDecode(SensorCode, frame.Data()));
}

// --- The device ---

const TDeviceDescription TWettersensor::Description{
    .Name = "TWettersensor",
    .Ports = {ClassEntry<TWettersensorInPort>()},
    .Prefix = {"W-"},
    .PaletteName = {"ELV\rWettersensor", "ELV\rWeather sensor", "ELV\rCapteur météo"},
    .Caption = {"W"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTWetter"}};

TWettersensor::TWettersensor()
{
    Describe(Description);
    Name = Lang3Q("ELV-Wettersensor", "ELV weather sensor", "Capteur météo ELV");
    FixedLine = TModuleLine{TBaudRate::Baud19200, TDataBits::_8, TParity::Odd, TStopBits::_2};
    Ports.push_back(std::make_unique<TWettersensorInPort>());
    OutputCount = 0;
    BuildPinList();
    PropagateAddress();
}

TWettersensorInPort& TWettersensor::Port() const
{
    // The cast holds because the constructor puts exactly this class at index 0.
    return static_cast<TWettersensorInPort&>(*Ports[0]);
}

void TWettersensor::getKonfigData()
{
    TSerialModule::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // Filled in table order, so that the combo index is the type number.
    if (SensorList.isEmpty())
        for (const TSensorType& type : kTypes)
            SensorList << Text(type.Text);
    // For a code of no known type the previous SensorType stays selected.
    if (const int32_t type = WeatherTypeOfCode(Port().SensorCode); type >= 0)
        SensorType = type;
    // The type decides which pins exist, so it can be chosen only outside runtime mode and with
    // the simulation stopped. Otherwise the null editor makes UpdateSensorSelection fall back on
    // SensorType.
    const bool editable = !DlgRuntimeMode && !DlgSimRunning;
    if (editable) {
        rows->AddComboProp(Translate(QStringLiteral("Sensor")), SensorType, SensorList, 180);
        auto* editor = dynamic_cast<TComboPropEditor*>(rows->Rows().back()->Editor);
        TypeRowEditor = editor ? editor->Combo : nullptr;
        // The combo box is also the context object of the connection, so the link ends together
        // with the widget.
        if (TypeRowEditor)
            QObject::connect(TypeRowEditor.data(), &QComboBox::currentIndexChanged,
                             TypeRowEditor.data(), [this] { UpdateSensorSelection(); });
    } else {
        TypeRowEditor = nullptr;
    }
    // The low three bits are the address: code 43 is base 40 with address 3.
    SensorAddress = Port().SensorCode & 7;
    rows->AddSpinProp(Translate(QStringLiteral("Adresse")), SensorAddress, 0, 7, 50);
    auto* spin = dynamic_cast<TSpinPropEditor*>(rows->Rows().back()->Editor);
    AddressRowEditor = spin ? spin->Spin : nullptr;
    OnSpinChange(AddressRowEditor.data(), [this](int) { UpdateSensorSelection(); });
    // Run once by hand, so that the pins and the enabled state of the address field fit the
    // initial selection.
    UpdateSensorSelection();
}

// Applies the selection to the port while the dialog is still open. The order counts: new pins on
// the port, then the device's pin list, then the pin editor, which would otherwise still show the
// removed pins.
void TWettersensor::UpdateSensorSelection()
{
    const int32_t type = TypeRowEditor ? TypeRowEditor->currentIndex() : SensorType;
    uint8_t code = WeatherBaseCode(type);
    // The remote control has no address part, so its code is left as it is and the address field
    // is disabled below.
    if (code != 127 && AddressRowEditor)
        code = uint8_t(code + (AddressRowEditor->Value() & 7));
    Port().SetSensorCode(code);
    if (AddressRowEditor)
        AddressRowEditor->setEnabled(code != 127);
    BuildPinList();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TWettersensor::ApplySettings()
{
    TSerialModule::ApplySettings();
    // Works from the dialog's values, not from its widgets: type 6 with address 3 gives 40 + 3 =
    // 43.
    const uint8_t base = WeatherBaseCode(SensorType);
    Port().SetSensorCode(base == 127 ? base : uint8_t(base + (SensorAddress & 7)));
    // The editors belong to the dialog; once cleared, a later UpdateSensorSelection does not reach
    // for them.
    TypeRowEditor = nullptr;
    AddressRowEditor = nullptr;
    BuildPinList();
}

void TWettersensor::writeToStream(TWriter& writer)
{
    // The code goes ahead of the base record, because reading needs it first to create the pins.
    writer.WriteInteger(Port().SensorCode);
    TSerialModule::writeToStream(writer);
}

void TWettersensor::readFromStream(TReader& reader)
{
    // A stored 255 is taken as the remote control's code 127; other values are cut to eight bits.
    const int32_t code = reader.ReadInteger();
    // The pins of the stored sensor are in place before the port record is read.
    Port().SetSensorCode(code == 255 ? 127 : uint8_t(code));
    TSerialModule::readFromStream(reader);
}
