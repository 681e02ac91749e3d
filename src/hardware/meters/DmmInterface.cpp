/*
 * Runs a serial multimeter as a circuit component. The device's name decides the decoder:
 * NameToType gives a type number, CreateDecoder builds a TSerialMeter of that kind. The meter
 * holds the COM port itself: StartMeter hands it the number at run start, and SimStop and
 * ReleaseMeter set it back to 0. The settings dialog goes through getKonfigData and ApplySettings,
 * which share SortedNames and the chosen index.
 */
#include "hardware/meters/DmmInterface.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QToolButton>
#include <algorithm>

const TDeviceDescription TDMMInterface::Description{
    .Name = "TDMMInterface",
    .Ports = {ClassEntry<TDMMInPort>()},
    .Prefix = {"DMM"},
    .PaletteName = {"Multimeter\r(COM)", "Multimeter\r(COM)", "Multimètre\r(COM)"},
    .Caption = {"DMM"},
    .HelpContext = 36000,
    .Category = TPaletteCategory::Multimeter};

TDMMInterface::TDMMInterface()
{
    Describe(Description);
    // Inside this constructor a virtual call reaches TDMMInterface's own version, even for a
    // derived device. That is why those devices call SetUpFixed afterwards.
    FillDeviceList(DeviceNames);
    Ports.push_back(std::make_unique<TDMMInPort>());
    ReplaceMeter(0);
    Name = QStringLiteral("M 3610 D");
    OutputCount = 0;
    BuildPinList();
    PropagateAddress();
}

void TDMMInterface::SetUpFixed(const TDeviceDescription& description, const QString& portName,
                               int32_t type, const QString& name)
{
    Describe(description);
    FillDeviceList(DeviceNames);
    // The port was created by the TDMMInterface constructor, so it is renamed here and not added a
    // second time.
    MeterPort().Name = portName;
    ReplaceMeter(type);
    Name = name;
    OutputCount = 0;
    BuildPinList();
    PropagateAddress();
}

int32_t TDMMInterface::NameToType(const QString& name) const
{
    return SerialMeterType(name);
}

std::unique_ptr<TSerialMeter> TDMMInterface::CreateDecoder(int32_t type) const
{
    return std::make_unique<TSerialMeter>(SerialMeterKind(type));
}

void TDMMInterface::FillDeviceList(QStringList& list) const
{
    list = SerialMeterNames();
}

void TDMMInterface::ReleaseMeter(TSerialMeter& meter)
{
    meter.Stop();
    meter.SetComPort(0);
}

void TDMMInterface::StartMeter()
{
    m_meter->Start();
    m_meter->SetComPort(ComNumber);
    // COM number 0 means that no port is chosen, so it isn't reported as a failure.
    if (ComNumber > 0 && !m_meter->Port().Connected())
        ReportPortFailure(SerialErrorText(m_meter->Port().LastError()));
}

void TDMMInterface::PropagateAddress()
{
    // The meter's port opens at run start only, so choosing a COM number opens nothing.
    TSerialInterface::PropagateAddress();
}

void TDMMInterface::SimStart()
{
    // Goes straight to TIOInterface, past TSerialInterface, because the meter opens its port
    // itself in StartMeter.
    TIOInterface::SimStart();
    StartMeter();
}

void TDMMInterface::SimStop()
{
    TSerialInterface::SimStop();
    m_meter->Stop();
    m_meter->SetComPort(0);
}

void TDMMInterface::getKonfigData()
{
    if (SortedNames.isEmpty()) {
        SortedNames = DeviceNames;
        std::sort(SortedNames.begin(), SortedNames.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    }
    // The index counts in the sorted list, not in DeviceNames, so ApplySettings must look the
    // choice up in SortedNames as well. A name that isn't found leaves ChosenIndex as it was.
    const qsizetype at = SortedNames.indexOf(Name);
    if (at >= 0)
        ChosenIndex = int32_t(at);
    // A compiled program and a running circuit keep their meter.
    if (!DlgRuntimeMode && !DlgSimRunning)
        if (TPropScrollbox* rows = DialogRows())
            rows->AddComboProp(Translate(QStringLiteral("Gerät")), ChosenIndex, SortedNames, 120);
    TSerialInterface::getKonfigData();
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog))
        dialog->PinBtn->hide();
}

void TDMMInterface::ApplySettings()
{
    // Kept before the inherited call, which can change ComNumber; afterwards the old port couldn't
    // be compared.
    const int32_t oldCom = ComNumber;
    TSerialInterface::ApplySettings();
    const bool changed = TakeChosenName(SortedNames);
    // A running meter goes on with the new meter or port.
    if (Running && (changed || oldCom != ComNumber))
        StartMeter();
    BuildPinList();
}

void TDMMInterface::writeToStream(TWriter& writer)
{
    TIOInterface::writeToStream(writer);
    writer.WriteInteger(DeviceType);
    writer.WriteInteger(ComNumber);
}

void TDMMInterface::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    // The stored name chooses the meter; the stored type number is not used.
    ReplaceMeter(NameToType(Name));
    // Read and dropped, so that the next integer is the COM number, in the order writeToStream
    // wrote them.
    reader.ReadInteger();
    SetComPort(reader.ReadInteger());
    BuildPinList();
    PropagateAddress();
}
