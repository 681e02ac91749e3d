/*
 * Runs a multimeter on a USB-HID cable as a circuit component. Two choices are kept apart: the
 * name selects the decoder through NameToType and CreateDecoder, and Wanted describes the cable.
 * The open cable is DeviceHandle, which SetHandle, AttachMeter, PropagateAddress and SimStart each
 * pass on to the meter, so that a new meter and a new cable find each other in either order. The
 * dialog fills its lists in getKonfigData, and ApplySettings takes the chosen entries over.
 */
#include "hardware/meters/HidDmmInterface.h"

#include "core/model/Translator.h"
#include "hardware/hid/HidRecord.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QToolButton>
#include <algorithm>

namespace {

// Names of meters that are read alike share a type number: VC920, VC960 and VC940 all give 1. The
// stored name must match a text here, so rewording an entry cuts off circuits saved with it.
constexpr TMeterName HidMeters[] = {
    {"Multimeter M-3890D USB", 0},
    {"VC920 (@USB via Voltcraft 121598)", 1},
    {"VC960 (@USB via Voltcraft 121598)", 1},
    {"VC820 (@USB via Voltcraft 121598)", 2},
    {"VC840 (@USB via Voltcraft 121598)", 2},
    {"VC940 (@USB via Voltcraft 121598)", 1},
    {"VC1008", 3},
    {"UNI-T UT803", 4},
    {"VC830 (@USB via Voltcraft 120317)", 5},
    {"VC850 (@USB via Voltcraft 120317)", 6},
    {"VC870 (@USB via Voltcraft 120317)", 7},
};

} // namespace

void THIDDMMInPort::SetHandle(std::shared_ptr<IHidDevice> handle)
{
    // The inherited call comes first, because the meter is then given DeviceHandle, the port's own
    // member, and not the argument. Without a THidMeter on the port the cast gives null and the
    // port alone has the cable.
    THIDPort::SetHandle(handle);
    if (auto* meter = dynamic_cast<THidMeter*>(Meter))
        meter->SetDevice(DeviceHandle);
}

const TDeviceDescription THID_DMM::Description{
    .Name = "THID_DMM",
    .Ports = {ClassEntry<THIDDMMInPort>()},
    .Prefix = {"DMM"},
    .PaletteName = {"Multimeter\r(USB)", "Multimeter\r(USB)", "Multimètre\r(USB)"},
    .Caption = {"DMM"},
    .HelpContext = 36000,
    .Category = TPaletteCategory::Multimeter};

THID_DMM::THID_DMM()
{
    Describe(Description);
    Ports.push_back(std::make_unique<THIDDMMInPort>());
    FillDeviceList(DeviceNames);
    ReplaceMeter(0);
    Name = QStringLiteral("Multimeter M-3890D USB");
    OutputCount = 0;
    BuildPinList();
    PropagateAddress();
}

int32_t THID_DMM::NameToType(const QString& name) const
{
    return MeterType(HidMeters, name);
}

std::unique_ptr<THidMeter> THID_DMM::CreateDecoder(int32_t type) const
{
    return std::make_unique<THidMeter>(HidMeterKind(type));
}

void THID_DMM::FillDeviceList(QStringList& list) const
{
    list = MeterNames(HidMeters);
}

void THID_DMM::ReleaseMeter(THidMeter& meter)
{
    meter.Stop();
}

void THID_DMM::AttachMeter(THidMeter& meter)
{
    // The callback holds a bare pointer to this device, so the meter must not call it once the
    // device is gone.
    meter.OnLost = [this] { ReportLost(); };
    meter.SetDevice(DeviceHandle);
}

void THID_DMM::ReportLost()
{
    // The text names the cable, or the component if the cable has no display name. Carriage
    // returns in the name become spaces to keep the title on one line.
    MessageBoxAfterStep(Lang3Q("Das USB-Gerät \"%1\" wurde während der Simulation getrennt.\n"
                               "Die Simulation läuft ohne das Gerät weiter.",
                               "The USB device \"%1\" was disconnected during the simulation.\n"
                               "The simulation goes on without the device.",
                               "L'appareil USB \"%1\" a été déconnecté pendant la simulation.\n"
                               "La simulation continue sans l'appareil.")
                            .arg(Wanted.DisplayName.isEmpty() ? Name : Wanted.DisplayName),
                        QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mtWarning);
}

void THID_DMM::PropagateAddress()
{
    TIOInterface::PropagateAddress();
    // The meter keeps its own reference to the cable, so it has to be told whenever the device's
    // may have changed.
    m_meter->SetDevice(DeviceHandle);
}

void THID_DMM::SimStart()
{
    THIDInterface::SimStart();
    // A cable that was never chosen opens nothing; say so rather than read as silent.
    if (!DeviceHandle && Wanted.VendorID == 0)
        MessageBoxText(Lang3Q("Für das Multimeter \"%1\" ist kein USB-Gerät gewählt.\nWählen "
                              "Sie in seinen Einstellungen unter \"%2\" das Kabel des "
                              "Messgeräts. Die Simulation läuft ohne das Gerät weiter.",
                              "No USB device is chosen for the multimeter \"%1\".\nChoose the "
                              "meter's cable under \"%2\" in its settings. The simulation goes on "
                              "without the device.",
                              "Aucun appareil USB n'est choisi pour le multimètre \"%1\".\n"
                              "Choisissez le câble de l'appareil sous \"%2\" dans ses réglages. "
                              "La simulation continue sans l'appareil.")
                           .arg(Name, Translate(QStringLiteral("Treiber"))
                                          + QStringLiteral(" [HID]")),
                       QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mbOK,
                       mtWarning);
    // Handed over after the inherited SimStart, which opens the cable, and before Start, so that
    // the meter starts with the current one. Both calls are also made without a cable.
    m_meter->SetDevice(DeviceHandle);
    m_meter->Start();
}

void THID_DMM::SimStop()
{
    // The meter stops first, so it has ended its work before the inherited code ends the run for
    // the cable.
    m_meter->Stop();
    THIDInterface::SimStop();
}

void THID_DMM::getKonfigData()
{
    TIOInterface::getKonfigData();
    // The cables are listed afresh each time the dialog is filled. PresentNames is built in the
    // same order as Devices, so PresentIndex is valid for both lists.
    ListDevices(Devices, 0, 0);
    if (DialogNames.isEmpty())
        DialogNames = DeviceNames;
    PresentNames.clear();
    for (const TDeviceInfo& info : Devices)
        PresentNames << info.DisplayName;
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog)) {
        dialog->setWindowTitle(QStringLiteral("DMM (USB)"));
        dialog->PinBtn->hide();
    }
    const qsizetype at = DialogNames.indexOf(Name);
    if (at >= 0)
        ChosenIndex = int32_t(at);
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // A compiled program and a running circuit keep their meter.
    if (!DlgRuntimeMode && !DlgSimRunning)
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), ChosenIndex, DialogNames, 250);
    // Looked up anew, as an index from an earlier list may now point to another cable.
    PresentIndex = FindDevice(Wanted);
    rows->AddComboProp(Translate(QStringLiteral("Treiber")) + QStringLiteral(" [HID]"),
                       PresentIndex, PresentNames, 250);
}

void THID_DMM::ApplySettings()
{
    ChooseDevice(PresentIndex);
    // Copied after ChooseDevice, so that it belongs to the cable just chosen.
    BaseAddress = Wanted.Occurrence;
    // TakeChosenName must stand to the left of &&. With Running first, a stopped circuit would
    // skip the call and the newly chosen meter would not be taken over.
    if (TakeChosenName(DialogNames) && Running)
        m_meter->Start();
    BuildPinList();
    TIOInterface::ApplySettings();
}

void THID_DMM::writeToStream(TWriter& writer)
{
    WriteHidRecord(*this, writer);
}

void THID_DMM::readFromStream(TReader& reader)
{
    ReadHidRecord(*this, reader);
    // The stored name chooses the meter.
    SetDeviceType(NameToType(Name));
}
