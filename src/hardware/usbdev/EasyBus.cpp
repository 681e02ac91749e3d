/*
 * Lets several EasyBus devices of one circuit take turns on the bus. Each started device joins a
 * list shared by all of them, and a position in that list says whose turn it is. A falling edge on
 * a device's trigger pin marks a request; when the turn reaches the device, it hands the pin
 * values to its transfer object, keeps the turn until the answer is there, then sets the receive
 * pins and passes the turn on. Stopping must end the transfer before the line may be closed.
 */
#include "hardware/usbdev/EasyBus.h"

#include "core/model/Translator.h"
#include "hardware/usbdev/EasyBusLibrary.h"
#include "hardware/usbdev/UsbDevHelp.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/SerialLine.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <vector>

namespace {

// The EasyBus devices started in the current run, in the order of their start, and the
// position of the one holding the turn.
std::vector<TEasyBus*>& RunList()
{
    // The list does not own the devices, so a device that is destroyed has to take its own pointer
    // out.
    static std::vector<TEasyBus*> list;
    return list;
}
size_t g_turn = 0;

void AddPins(TIOPort& port, const char* const (&pins)[4][2])
{
    for (const auto& [name, description] : pins)
        port.AddPin(QString::fromLatin1(description), QString::fromLatin1(name), 0.0L, 5.0L,
                    false);
}

} // namespace

TEasyBusOutPort::TEasyBusOutPort()
{
    Name = QStringLiteral("Send");
    // The order must match the port's pin enum, because MachEsJetzt picks the pins by position.
    static const char* const kPins[4][2] = {{"VAL", "Floating point value"},
                                            {"INT", "Integer value"},
                                            {"PRI", "Priority value"},
                                            {"|TRG", "Trigger transmission"}};
    AddPins(*this, kPins);
    SetInput(false);
}

TEasyBusInPort::TEasyBusInPort()
{
    Name = QStringLiteral("Receive");
    static const char* const kPins[4][2] = {{"VAL", "Floating point value"},
                                            {"INT", "Integer value"},
                                            {"PRI", "Priority value"},
                                            {"BSY", "Busy"}};
    AddPins(*this, kPins);
    SetInput(true);
}

const TDeviceDescription TEasyBus::Description{
    .Name = "TEasyBus",
    .Ports = {ClassEntry<TEasyBusOutPort>(), ClassEntry<TEasyBusInPort>()},
    .Prefix = {"EsyB-"},
    .PaletteName = {"EasyBus"},
    .Caption = {"EasyBus"},
    .HelpContext = kUsbDevHelpContext,
    .Category = TPaletteCategory::AndereHersteller,
    .MakerFiles = {"B32E.drv"}};

TEasyBus::TEasyBus() : TVendorLibraryDevice(EasyBusLib())
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("EasyBus - EBTransmit");
    Ports.push_back(std::make_unique<TEasyBusOutPort>());
    Ports.push_back(std::make_unique<TEasyBusInPort>());
    BaseAddress = 0;
    OutputCount = 4;
    BuildPinList();
    PropagateAddress();
}

TEasyBus::~TEasyBus()
{
    auto& list = RunList();
    const auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) {
        // Removing an earlier entry moves the holder of the turn down by one. With A, B, C and the
        // turn at 2, removing B leaves C at 1, and the turn must follow.
        if (size_t(it - list.begin()) < g_turn)
            --g_turn;
        list.erase(it);
        // When the last entry held the turn and goes, the position would lie past the end; the
        // turn returns to the first device.
        if (g_turn >= list.size())
            g_turn = 0;
    }
    m_transfer.reset(); // stops and joins the thread before the device goes
}

QStringList TEasyBus::ComItems()
{
    return ComChoices(30, Translate(QStringLiteral("Kein")));
}

const QStringList& TEasyBus::ConverterItems()
{
    static const QStringList items = [] {
        QStringList l;
        // The position in the list is the converter's number, so numbers without a name get an
        // entry too: 6 gives "6 EBW1,EBW64,EBW240", 2 just its number.
        for (int i = 0; i < 20; ++i) {
            QString name;
            switch (i) {
            case 0: name = QStringLiteral("EB2000"); break;
            case 1: name = QStringLiteral("EB3000"); break;
            case 6: name = QStringLiteral("EBW1,EBW64,EBW240"); break;
            case 7: name = QStringLiteral("EBW64E (universal Echo)"); break;
            case 8: name = QStringLiteral("GRS3100, GRS3105 (for hand-held devices)"); break;
            default: break;
            }
            l << QString::number(i) + QLatin1Char(' ') + name;
        }
        return l;
    }();
    return items;
}

const QStringList& TEasyBus::FunctionItems()
{
    static const QStringList items = [] {
        static const std::pair<int, const char*> kNamed[] = {
            {0, "EB_GetValue"}, {1, "EB_SetValue"}, {3, "EB_GetStatus"},
            {6, "EB_GetMinValue"}, {7, "EB_GetMaxValue"}, {12, "EB_GetSerialNumber"},
            {13, "EB_SetNewAddress"}, {14, "EB_GetAddress"}, {22, "EB_GetMinAlarm"},
            {23, "EB_GetMaxAlarm"}, {24, "EB_GetAlarmdelay"}, {25, "EB_GetAlarmfunction"},
            {32, "EB_GetConfigFlag"}, {100, "EB_SetStatus"}, {102, "EB_SetMinAlarm"},
            {103, "EB_SetMaxAlarm"}, {104, "EB_SetAlarmdelay"}, {105, "EB_SetAlarmfunction"},
            {160, "EB_SetConfigFlag"}, {174, "EB_ClearMinValue"}, {175, "EB_ClearMaxValue"},
            {176, "EB_GetMinRange"}, {177, "EB_GetMaxRange"}, {178, "EB_GetUnitCode"},
            {179, "EB_GetDecimalPoint"}, {180, "EB_GetMeasCode"}, {191, "EB_SetDispMeasCode"},
            {192, "EB_SetDispMinRange"}, {193, "EB_SetDispMaxRange"},
            {194, "EB_SetDispUnitCode"}, {195, "EB_SetDispDecPoint"},
            {199, "EB_GetDispMeasuring"}, {200, "EB_GetDispMinRange"},
            {201, "EB_GetDispMaxRange"}, {202, "EB_GetDispUnitCode"},
            {203, "EB_GetBatteryState"}, {204, "EB_GetDispDecPoint"},
            {208, "EB_GetChannelcount"}, {210, "EB_GetElectrodeState"},
            {214, "EB_GetSlopeCorrection"}, {215, "EB_SetSlopeCorrection"},
            {216, "EB_GetOffsetCorrection"}, {217, "EB_SetOffsetCorrection"},
            {218, "EB_GetCorrFactor"}, {219, "EB_SetCorrFactor"}, {220, "EB_GetAltitude"},
            {221, "EB_SetAltitude"}, {222, "EB_GetPowerOffTime"}, {223, "EB_SetPowerOffTime"},
            {224, "EB_GetLoggerData"}, {225, "EB_GetLoggerCycle"}, {226, "EB_SetLoggerCycle"},
            {227, "EB_StartLogger"}, {228, "EB_GetLoggerCount"}, {229, "EB_GetLoggerstate"},
            {233, "EB_GetRealtimeClock"}, {234, "EB_SetRealtimeClock"},
            {236, "EB_GetLoggerSize"}, {240, "EB_Reset"}, {248, "EB_ModuleSpecific"},
            {254, "EB_GetSoftwareInfo"}};
        QStringList l;
        // One entry for each code from 0 to 512, so that position and code are equal. The loop
        // below relies on this when it appends a name by l[code]: code 3 becomes "3 EB_GetStatus",
        // code 2 stays "2".
        for (int code = 0; code <= 512; ++code)
            l << QString::number(code);
        for (const auto& [code, name] : kNamed)
            l[code] += QLatin1Char(' ') + QLatin1String(name);
        return l;
    }();
    return items;
}

void TEasyBus::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (TPropScrollbox* rows = DialogRows()) {
        rows->AddComboProp(QStringLiteral("COM"), ComNumber, ComItems(), kComChoiceWidth);
        rows->AddComboProp(Lang3Q("Konverter", "Converter", "Convertisseur"), ConverterType,
                           ConverterItems(), 320);
        rows->AddSpinProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [0..255]"),
                          DlgAddress, 0, 255, 60);
        rows->AddComboProp(Lang3Q("Funktion", "Function", "Fonction"), FunctionCode,
                           FunctionItems(), 320);
    }
}

void TEasyBus::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // Clamped before the narrowing to 16 bits; the ports need the new address because an exchange
    // reads it from the send port.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 255));
    PropagateAddress();
}

void TEasyBus::writeToStream(TWriter& writer)
{
    TVendorLibraryDevice::writeToStream(writer);
    // The stream holds bare integers without names, so this order and the one in readFromStream
    // must stay the same, or stored settings are read into the wrong fields.
    writer.WriteInteger(ConverterType);
    writer.WriteInteger(ComNumber);
    writer.WriteInteger(FunctionCode);
}

void TEasyBus::readFromStream(TReader& reader)
{
    TVendorLibraryDevice::readFromStream(reader);
    ConverterType = reader.ReadInteger();
    ComNumber = reader.ReadInteger();
    FunctionCode = reader.ReadInteger();
    PropagateAddress();
}

void TEasyBus::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TEasyBus::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}

void TEasyBus::SimPrepare()
{
    TVendorLibraryDevice::SimPrepare();
    // A quiet attempt to load; SimStart checks again and tells the user when the library is
    // missing.
    LibraryReady();
}

void TEasyBus::SimStart()
{
    if (!CheckLibrary())
        return;
    auto& list = RunList();
    // A device listed twice would get two turns in each round.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
    // Each start puts the turn back to the first device in the list.
    g_turn = 0;
    PropagateAddress();
    EasyBusLib().EBOpenCom.Call(ComNumber, 4800, ConverterType);
    // Created only after the library check, so a null m_transfer tells MachEsJetzt and
    // StopTransfer that there is nothing to do.
    m_transfer = std::make_unique<TEasyBusTransfer>();
    TVendorLibraryDevice::SimStart();
}

// Ends the exchange within a limited wait and closes the line only when it really ended. Without a
// transfer object it does nothing, so a second call is harmless.
void TEasyBus::StopTransfer()
{
    if (!m_transfer)
        return;
    const bool ended = m_transfer->Stop(kStopWaitMs);
    m_transfer.reset();
    // A request that was not answered is dropped, so it does not start by itself in the next run.
    m_pending = false;
    SetPinValue(*ReceivePort().Pins[TEasyBusInPort::Bsy], 0.0L);
    if (ended) {
        EasyBusLib().EBCloseCom.Call();
        return;
    }
    // The line cannot be closed under an exchange the library has not finished.
    ReportRunFault("Der EasyBus-Austausch endete nicht; die Leitung bleibt offen.",
                   "The EasyBus exchange did not end; the line stays open.",
                   "L'échange EasyBus ne s'est pas terminé ; la ligne reste ouverte.");
}

void TEasyBus::SimStop()
{
    RunList().clear();
    g_turn = 0;
    // Before the base ends the run, so that a stuck exchange counts as this run's fault.
    StopTransfer();
    TVendorLibraryDevice::SimStop();
}

void TEasyBus::PassTurn()
{
    const size_t count = RunList().size();
    // Goes round: with three devices, 2 is followed by 0. The test for an empty list avoids a
    // division by zero.
    g_turn = count == 0 ? 0 : (g_turn + 1) % count;
}

// One step of the device, called again and again during a run. It never waits for the bus: each
// call notes the trigger and then either starts an exchange, finds it still running or collects
// its answer.
void TEasyBus::MachEsJetzt()
{
    if (!Running || !m_transfer)
        return;
    TEasyBusOutPort& send = SendPort();
    TEasyBusInPort& receive = ReceivePort();

    const bool trigger = GetPinDigital(*send.Pins[TEasyBusOutPort::Trg]);
    // Looked at before the question of the turn, so a trigger is not missed while another device
    // holds the bus. The request is one flag and not a count: further edges while it is set add no
    // second exchange.
    if (trigger != m_triggerHigh && !trigger)
        m_pending = true;
    m_triggerHigh = trigger;
    SetPinValue(*receive.Pins[TEasyBusInPort::Bsy], m_pending ? 5.0L : 0.0L);

    const auto& list = RunList();
    // The range is tested first because the list may be empty; the turn is valid only for an
    // existing entry.
    if (g_turn >= list.size() || list[g_turn] != this)
        return;
    if (!m_transfer->Busy()) {
        // A device without a request gives the turn away at once, so it delays the others by just
        // this call.
        if (!m_pending) {
            PassTurn();
            return;
        }
        // The pins are read now and not at the trigger edge. Values that change while the device
        // waits for its turn are sent as they are at this moment.
        TEasyBusExchange x;
        x.Address = send.BaseAddress;
        x.Function = FunctionCode;
        x.Value = double(GetPinValue(*send.Pins[TEasyBusOutPort::Val]));
        x.Integer = int32_t(GetPinRounded(*send.Pins[TEasyBusOutPort::Int]));
        x.Priority = int32_t(GetPinRounded(*send.Pins[TEasyBusOutPort::Pri]));
        m_transfer->Begin(x);
        // The turn is kept while the exchange runs, so no other device in the list starts one
        // meanwhile.
        return;
    }
    // Reached only while Busy() is true, so a finished exchange has to count as busy until Take()
    // collects it.
    if (!m_transfer->Ended())
        return;
    const TEasyBusExchange answer = m_transfer->Take();
    SetPinValue(*receive.Pins[TEasyBusInPort::Val], answer.Value);
    SetPinValue(*receive.Pins[TEasyBusInPort::Int], answer.Integer);
    SetPinValue(*receive.Pins[TEasyBusInPort::Pri], answer.Priority);
    PassTurn();
    // BSY was already set to high in this call and falls in the next one, so the answer is on the
    // pins before BSY goes low.
    m_pending = false;
}
