/*
 * Implements the base of a device: a group of ports whose pins are reached through one flat list
 * of numbers. BuildPinList makes that list and has to run again after ports or pins change; calls
 * by flat number look up the port and pin there and are passed on to the port. Settings go to an
 * ini for the connection list, and to a stream for storing and for undoing a settings dialog. For
 * the latter, getKonfigData takes a snapshot that ApplySettings drops and RevertSettings reads
 * back. A run goes from SimStart through repeated MachEsJetzt to SimStop.
 */
#include "hardware/framework/device/IoInterface.h"

#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/device/PortDriver.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/PortIo.h"
#include "ui/SettingsDialog.h"

#include <QBuffer>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <QToolButton>

const TDeviceDescription TIOInterface::Description{
    .Name = "TIOInterface",
    .Ports = {ClassEntry<TIOPort>(), ClassEntry<TDOutPort>(), ClassEntry<TDInPort>(),
              ClassEntry<TAOutPort>(), ClassEntry<TAInPort>()},
    .Prefix = {"HW"}, .PaletteName = {"Hardware"}, .Caption = {"Interface"},
    .LegacyNames = {"TBTHardware"}};

TIOInterface::TIOInterface()
{
    Describe(Description);
    BaseAddress = 0;
    Busy = false;
}

// Only the address is kept, so a description has to outlive the device, as a static one does. A
// later call replaces the earlier description.
void TIOInterface::Describe(const TDeviceDescription& description)
{
    m_description = &description;
    HelpContext = description.HelpContext;
}

TIOInterface::~TIOInterface()
{
    ClearPorts();
}

// Outputs stand first in the flat list, so an output's number is its index there without an
// offset.
TPin* TIOInterface::FlatOutput(int32_t index) const
{
    return ValidIndex(index) ? Pins[size_t(index)].get() : nullptr;
}


// A number without a pin gives a visible text instead of failing, so callers need no range check
// of their own.
QString TIOInterface::GetInputDescription(int32_t index)
{
    const TPin* pin = FlatInput(index);
    return pin ? pin->Description : QStringLiteral("Pin nicht vorhanden!");
}

QString TIOInterface::GetOutputDescription(int32_t index)
{
    const TPin* pin = FlatOutput(index);
    return pin ? pin->Description : QStringLiteral("Pin nicht vorhanden!");
}

QString TIOInterface::GetInputLabel(int32_t index)
{
    const TPin* pin = FlatInput(index);
    return pin ? pin->PinName : QStringLiteral("!!!");
}

QString TIOInterface::GetOutputLabel(int32_t index)
{
    const TPin* pin = FlatOutput(index);
    return pin ? pin->PinName : QStringLiteral("!!!");
}

// Lists the outputs of the ports first, then the inputs, both in port order. With 8 outputs on
// port 0, 8 inputs on port 1 and 2 outputs on port 2, numbers 0 to 7 are port 0, 8 and 9 port 2,
// and 10 to 17 port 1; OutputCount is 10.
void TIOInterface::BuildPinList()
{
    ClearPins();
    OutputCount = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t wanted = pass == 0 ? 1 : 0;
        for (size_t p = 0; p < Ports.size(); ++p) {
            const auto& pins = Ports[p]->Pins;
            for (size_t i = 0; i < pins.size(); ++i) {
                if ((pins[i]->IsOutput ? 1 : 0) != wanted)
                    continue;
                auto flat = std::make_unique<TPin>();
                flat->PortIndex = int32_t(p);
                flat->PinIndex = int32_t(i);
                // The entry is a pin object of its own, so a later change to the port's pin shows
                // here only after a rebuild.
                AssignPin(*flat, *pins[i]);
                Pins.push_back(std::move(flat));
                if (pass == 0)
                    ++OutputCount;
            }
        }
    }
}

QDialog* TIOInterface::CreateDialog()
{
    TDefault_Dlg& dialog = Default_Dlg(QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), 0);
    dialog.PinBtn->show();
    return &dialog;
}

TPropScrollbox* TIOInterface::DialogRows() const
{
    // Null while there is no dialog, and also for a device whose dialog is of another type and has
    // no such rows.
    auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog);
    return dialog ? dialog->PropScrollbox : nullptr;
}

int32_t TIOInterface::ExecuteDialog()
{
    // A device without a dialog counts as cancelled, so its caller sees no change to take over.
    if (!SettingsDialog)
        return mrCancel;
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog))
        return dialog->Execute();
    return ShowModal(*SettingsDialog);
}

void TIOInterface::RevertSettings()
{
    // Reads the device back from the bytes getKonfigData stored. After ApplySettings there is no
    // snapshot, and only the pin list is rebuilt.
    if (m_snapshot) {
        QBuffer buffer(&*m_snapshot);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(buffer);
        readFromStream(reader);
        m_snapshot.reset();
    }
    BuildPinList();
}

// The ports keep their own copy of the address, so this has to follow a change of BaseAddress for
// them to see it.
void TIOInterface::PropagateAddress()
{
    for (auto& port : Ports)
        port->BaseAddress = BaseAddress;
}

// The flat pins go first because they refer to ports by index; the ports are then destroyed from
// the last to the first.
void TIOInterface::ClearPorts()
{
    ClearPins();
    while (!Ports.empty())
        Ports.pop_back();
}

void TIOInterface::writeToIni(TIniFile& ini, const QString& section)
{
    // The name is what the connection list shows for this section; readFromIni does not read it
    // back itself.
    ini.WriteString(section, QStringLiteral("Name"), Name);
    TSettingsFields fields;
    DescribeSettings(fields);
    // A device that describes ini fields stores those. Otherwise the base address is its one
    // connection setting, written as four hexadecimal digits.
    if (fields.HasIni())
        fields.SaveIni(ini, section);
    else
        ini.WriteString(section, QStringLiteral("Basisadresse"), WordToHex(BaseAddress));
}

void TIOInterface::readFromIni(TIniFile& ini, const QString& section)
{
    TSettingsFields fields;
    DescribeSettings(fields);
    if (fields.HasIni()) {
        fields.LoadIni(ini, section);
        return;
    }
    // A missing key reads as "0000" and sets the address to 0.
    BaseAddress = HexToWord(ini.ReadString(section, QStringLiteral("Basisadresse"),
                                           QStringLiteral("0000")));
    PropagateAddress();
}

// A device that keeps this empty version describes no fields, so its ini section falls back to the
// base address.
void TIOInterface::DescribeSettings(TSettingsFields&) {}

int32_t TIOInterface::GetPinCount() const
{
    int32_t count = 0;
    for (const auto& port : Ports)
        count += port->GetPinCount();
    return count;
}

// The waiting count is asked first, so the ports are searched for a busy one only while some wait
// is going on.
void TIOInterface::MachEsJetzt()
{
    // A device waiting inside its own step is not driven again by the steps of its wait. A wait
    // ends before its port's step returns, so one look before the ports suffices.
    if (TIOPort::Waiting() > 0 && (Busy || AnyPortBusy()))
        return;
    for (auto& port : Ports)
        port->MachEsJetzt();
}

// The flat entry turns the number into a port and a pin. In the example at BuildPinList, number 8
// reaches pin 0 of port 2.
void TIOInterface::SetValue(int32_t index, Extended value)
{
    // Indexes outside the flat list (a clock input a device handles itself) reach no pin.
    if (!ValidIndex(index))
        return;
    const TPin& flat = *Pins[size_t(index)];
    PortOf(flat).SetValue(flat.PinIndex, value);
}

void TIOInterface::SetText(int32_t index, const QString& text)
{
    // Indexes outside the flat list (a clock input a device handles itself) reach no pin.
    if (!ValidIndex(index))
        return;
    const TPin& flat = *Pins[size_t(index)];
    PortOf(flat).SetText(flat.PinIndex, text);
}

bool TIOInterface::PinKeepsHistory(int32_t index) const
{
    if (!ValidIndex(index))
        return false;
    const TPin& flat = *Pins[size_t(index)];
    const TIOPort& port = PortOf(flat);
    // The history length is read from the port's own pin, not from the copy in the flat list. The
    // index is checked because the port's pins may have changed since the list was built.
    return flat.PinIndex >= 0 && size_t(flat.PinIndex) < port.Pins.size()
           && port.Pins[size_t(flat.PinIndex)]->HistoryLength > 0;
}

Extended TIOInterface::GetValue(int32_t index)
{
    // Indexes outside the flat list (a clock input a device handles itself) reach no pin.
    if (!ValidIndex(index))
        return 0.0L;
    const TPin& flat = *Pins[size_t(index)];
    return PortOf(flat).GetValue(flat.PinIndex);
}

void TIOInterface::SetPinUsed(int32_t index, bool used)
{
    // Indexes outside the flat list (a clock input a device handles itself) reach no pin.
    if (!ValidIndex(index))
        return;
    const TPin& flat = *Pins[size_t(index)];
    PortOf(flat).SetPinUsed(flat.PinIndex, used);
}

Extended TIOInterface::GetInputValue(int32_t index)
{
    const TPin* flat = FlatInput(index);
    if (!flat) {
        m_pinReadIndex = index; // no pin: 0.0 until the pin list changes
        return 0.0L;
    }
    TIOPort& port = PortOf(*flat);
    // The flag is cleared before the call, so afterwards it tells about this read and not about an
    // earlier one.
    port.m_readFromPin = false;
    const Extended value = port.GetInputValue(flat->PinIndex);
    m_pinReadIndex = port.m_readFromPin ? index : -1;
    return value;
}

Extended TIOInterface::ReadInput(int32_t index, bool& fromPin)
{
    // Starting from -1 leaves fromPin false for a device that answers without reaching the base
    // GetInputValue. The comparison with index also rules out a base call made for some other
    // input.
    m_pinReadIndex = -1;
    const Extended value = GetInputValue(index);
    fromPin = m_pinReadIndex == index;
    return value;
}

QString TIOInterface::GetInputText(int32_t index)
{
    const TPin* flat = FlatInput(index);
    return flat ? PortOf(*flat).GetInputText(flat->PinIndex) : QString();
}

int64_t TIOInterface::GetInputTime(int32_t index)
{
    const TPin* flat = FlatInput(index);
    return flat ? PortOf(*flat).GetInputTime(flat->PinIndex) : 0;
}

void TIOInterface::SetInputUsed(int32_t index, bool used)
{
    if (const TPin* flat = FlatInput(index))
        PortOf(*flat).SetInputUsed(flat->PinIndex, used);
}

void TIOInterface::ResetPins()
{
    for (auto& port : Ports)
        port->ResetPins();
}

void TIOInterface::ResetReceive()
{
    for (auto& port : Ports)
        port->ResetReceive();
}

void TIOInterface::ApplySettings()
{
    m_snapshot.reset();
}

// Belongs before the settings are edited: it replaces an older snapshot with the present state, to
// which RevertSettings returns, and copies the address into DlgAddress and AddressText.
void TIOInterface::getKonfigData()
{
    m_snapshot.emplace();
    {
        // The inner block ends the writer and the buffer, so the snapshot is complete before the
        // method goes on.
        QBuffer buffer(&*m_snapshot);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        writeToStream(writer);
    }
    DlgAddress = BaseAddress;
    AddressText = WordToHex(BaseAddress);
    BoardList();
    if (!Ports.empty())
        PinPortDlg().PinEdit->SetPortliste(&Ports);
}

namespace {

// The device's fields. A device record is read without the version of the file that holds it
// (device readers take none), so no device field may be one that only later files hold: such
// a field would be read from older records, which end before it.
TSettingsFields DeviceFields(TIOInterface& device)
{
    TSettingsFields fields;
    device.DescribeSettings(fields);
    // Runs on writing as well as on reading, so a field with a version limit already shows up when
    // the device is first saved or a snapshot is taken.
    for (const TSettingsField& field : fields.Fields()) {
        if (field.Since != 0)
            throw std::logic_error(std::string(device.ClassName())
                                   + ": a device setting cannot be stored only since a version");
    }
    return fields;
}

} // namespace

// The order is the device's own port record, then its ports, then its fields, and readFromStream
// must follow it. No port count is written here, so reading relies on the same ports already being
// there in the same order.
void TIOInterface::writeToStream(TWriter& writer)
{
    TIOPort::writeToStream(writer);
    for (auto& port : Ports)
        port->writeToStream(writer);
    DeviceFields(*this).Write(writer);
}

void TIOInterface::readFromStream(TReader& reader)
{
    TIOPort::readFromStream(reader);
    for (auto& port : Ports)
        port->readFromStream(reader);
    // The port records may have changed the pins, so the flat list is renewed before the fields
    // are read.
    BuildPinList();
    // DeviceFields lets through only fields without a version limit, so passing the current
    // version leaves none of them out.
    DeviceFields(*this).Read(reader, FormatVersion::kCurrent);
}

// A failed port access does not stop the run: the user is warned, and the ports are started all
// the same.
void TIOInterface::SimStart()
{
    TNT40& driver = PortDriver();
    const int32_t opened = driver.OpenDevice();
    int32_t granted = GrantPortAccess();
    const int32_t activated = driver.ActivateIopm();
    // The three driver steps have run whatever they returned, and the first code other than 0 is
    // reported. If they all gave 0 but the ranges are still not permitted, EPERM stands in.
    // Without a granted range nothing is reported, and the message names the first range.
    if (!driver.GrantedRanges.empty()) {
        int32_t code = opened != 0 ? opened : granted != 0 ? granted : activated;
        if (code == 0 && !driver.GrantedRangesPermitted())
            code = EPERM;
        if (code != 0) {
            const auto& [first, last] = driver.GrantedRanges.front();
            MessageBoxText(Lang3Q("Kein Zugriff auf die Ports %1h bis %2h.",
                                  "No access to the ports %1h to %2h.",
                                  "Pas d'accès aux ports %1h à %2h.")
                                   .arg(WordToHex(first), WordToHex(last))
                               + QLatin1Char('\n') + PortIoErrorText(code),
                           QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mbOK,
                           mtWarning);
        }
    }
    Running = true;
    for (auto& port : Ports)
        port->SimStart();
}

void TIOInterface::SimStop()
{
    Running = false;
    PortDriver().CloseDevice();
    // Step callbacks last for one run: they are cleared for the device and its ports and have to
    // be set again before the next.
    StepCallback = nullptr;
    for (auto& port : Ports) {
        port->SimStop();
        port->StepCallback = nullptr;
    }
}

void TIOInterface::MakeInfoLines()
{
    // The lines are collected from nothing, so repeated calls do not add up.
    InfoLines.clear();
    for (auto& port : Ports) {
        port->MakeInfoLines();
        InfoLines << port->InfoLines;
    }
}

// Rebuilds the flat list first, because OutputCount holds for the pins of the last rebuild. With
// 18 pins and 10 outputs, 8 inputs remain. Pointers obtained from FlatOutput must not be used
// after this call.
int32_t GetInputCount(TIOInterface& device)
{
    device.BuildPinList();
    return device.GetPinCount() - device.OutputCount;
}

// Built once on the first call. An entry's index is its board number, 0 to 127.
const QStringList& BoardList()
{
    static const QStringList list = [] {
        QStringList l;
        for (int i = 0; i < 128; ++i)
            l << QStringLiteral("Board #") + QString::number(i);
        return l;
    }();
    return list;
}

// --- Standard ports ------------------------------------------------------------------------------

namespace {

// Numbers start at 0, so a count of 8 with the prefix DO gives DO0 to DO7.
void AddBitPins(TIOPort& port, const char* prefix, int count)
{
    for (int i = 0; i < count; ++i)
        port.AddPin(QStringLiteral("Bit ") + QString::number(i),
                    QString::fromLatin1(prefix) + QString::number(i), 0.0L, 5.0L, false);
}

} // namespace

TDOutPort::TDOutPort()
{
    Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    AddBitPins(*this, "DO", 8);
    SetInput(false);
}

TDInPort::TDInPort()
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    SetInput(true);
    AddBitPins(*this, "DI", 8);
    SetInput(true);
}

// Adds no pins, unlike the digital ports with their eight, so the channels have to be added by
// whoever uses the port.
TAOutPort::TAOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    SetInput(false);
}

// The name comes from the shared helper, so a driver can give another port of analog inputs the
// same one.
TAInPort::TAInPort()
{
    Name = AnalogInputsName();
    SetInput(true);
}
