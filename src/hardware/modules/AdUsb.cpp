/*
 * Exchanges pin values with a USB measuring module through its ActiveX control. The device owns
 * four ports in a fixed order and lends each a plain pointer to its control along with the module
 * number, so PropagateAddress has to run again whenever either may have changed. A run first opens
 * the module; after that each step lets the port at NextPort do its transfer and moves the index
 * on, even if the transfer threw. The concrete modules supply the class id, the names, the port
 * classes and whether the module is closed at the end of a run.
 */
#include "hardware/modules/AdUsb.h"

#include "core/model/Translator.h"
#include "hardware/modules/ModuleHelp.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <exception>

namespace {

// Numbers start at 0 and go straight onto both texts: name "AI" with count 8 gives AI0 to AI7. The
// pin index is therefore also the channel number.
void AddNumberedPins(TIOPort& port, const QString& description, const char* name, int count,
                     Extended min, Extended max)
{
    for (int n = 0; n < count; ++n)
        port.AddPin(description + QString::number(n), QString::fromLatin1(name) + QString::number(n),
                    min, max, false);
}

// Waited after each call to the control, so a turn of the eight analog inputs adds up to 8 × 3 =
// 24 ms and a turn of a digital port to 3 ms.
constexpr double kExchangeWaitMs = 3;

} // namespace

TAdUsbAnalogIn::TAdUsbAnalogIn()
{
    Name = Lang3Q("Analog IN", "Analogue IN", "Analogique IN");
    AddNumberedPins(*this, Name, "AI", 8, -10, 10);
    SetInput(true);
}

void TAdUsbAnalogIn::MachEsJetzt()
{
    // Control stays null until the device has passed its own on; until then the pins keep their
    // values.
    if (!Control)
        return;
    for (size_t channel = 0; channel < Pins.size(); ++channel) {
        SetPinValue(*Pins[channel], Control->AnalogValue(Module(), int16_t(channel)));
        Wait(kExchangeWaitMs);
    }
}

TAdUsbAnalogOut::TAdUsbAnalogOut()
{
    Name = Lang3Q("Analog OUT", "Analogue OUT", "Analogique OUT");
    AddNumberedPins(*this, Name, "AO", 2, -10, 10);
    SetInput(false);
}

void TAdUsbAnalogOut::MachEsJetzt()
{
    if (!Control)
        return;
    for (size_t channel = 0; channel < Pins.size(); ++channel) {
        Control->SetAnalogValue(Module(), int16_t(channel), double(GetPinValue(*Pins[channel])));
        Wait(kExchangeWaitMs);
    }
}

TAdUsbDigitalIn::TAdUsbDigitalIn()
{
    Name = QStringLiteral("Digital IN");
    AddNumberedPins(*this, Name, "DI", 8, 0, 5);
    SetInput(true);
}

void TAdUsbDigitalIn::MachEsJetzt()
{
    if (!Control)
        return;
    // Only the low eight bits belong to the pins. The mask also drops a sign extension: -1 would
    // become 255, all eight inputs high.
    SetPinsFromWord(uint16_t(Control->DigitalByte(Module()) & 0xFF));
    Wait(kExchangeWaitMs);
}

TAdUsbDigitalOut::TAdUsbDigitalOut()
{
    Name = QStringLiteral("Digital OUT");
    AddNumberedPins(*this, Name, "DO", 8, 0, 5);
    SetInput(false);
}

void TAdUsbDigitalOut::MachEsJetzt()
{
    if (!Control)
        return;
    // All eight outputs travel in one call, so one wait is enough here.
    Control->SetDigitalByte(Module(), int16_t(GetPinsAsWord()));
    Wait(kExchangeWaitMs);
}

// --- The device ---

TAdUsbDevice::TAdUsbDevice(const QString& classId, bool closesModule)
    : TActiveXDevice(classId), m_closesModule(closesModule)
{
}

// Takes ownership of the ports. The order in which they are pushed is the order in which the steps
// serve them.
void TAdUsbDevice::Setup(const QString& name, std::unique_ptr<TAdUsbPort> analogIn,
                         std::unique_ptr<TAdUsbPort> analogOut,
                         std::unique_ptr<TAdUsbPort> digitalIn,
                         std::unique_ptr<TAdUsbPort> digitalOut)
{
    Name = name;
    Ports.push_back(std::move(analogIn));
    Ports.push_back(std::move(analogOut));
    Ports.push_back(std::move(digitalIn));
    Ports.push_back(std::move(digitalOut));
    // Two analog plus eight digital outputs.
    OutputCount = 10;
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

int32_t TAdUsbDevice::ExecuteDialog()
{
    // Without a usable control the dialog is not opened at all and the caller gets 2.
    if (!CheckControlForDialog())
        return 2;
    return TActiveXDevice::ExecuteDialog();
}

void TAdUsbDevice::getKonfigData()
{
    TActiveXDevice::getKonfigData();
    // The row is left out when there is no row container. It edits DlgAddress, which reaches
    // BaseAddress only through ApplySettings.
    if (TPropScrollbox* rows = DialogRows())
        rows->AddSpinProp(Translate(QStringLiteral("Gerät")) + QStringLiteral(" #"), DlgAddress, 0,
                          126, 50);
}

void TAdUsbDevice::ApplySettings()
{
    TActiveXDevice::ApplySettings();
    BaseAddress = uint16_t(DlgAddress);
    // The ports read the module number from their own BaseAddress, so a new number has no effect
    // on the exchange until it is copied to them.
    PropagateAddress();
    BuildPinList();
}

void TAdUsbDevice::PropagateAddress()
{
    for (auto& port : Ports) {
        port->BaseAddress = BaseAddress;
        // The pointer is borrowed from the device's Control and would dangle if the control were
        // replaced without another call of this method. Ports of another type get only the
        // address.
        if (auto* adusb = dynamic_cast<TAdUsbPort*>(port.get()))
            adusb->Control = Control.get();
    }
}

void TAdUsbDevice::readFromStream(TReader& reader)
{
    TActiveXDevice::readFromStream(reader);
    PropagateAddress();
    BuildPinList();
}

void TAdUsbDevice::SimStart()
{
    m_status.clear();
    // Cleared before the check, so that a run without a control leaves every step returning at
    // once.
    Opened = false;
    if (!CheckControl())
        return;
    NextPort = 0;
    try {
        // An exception while opening counts the same as a refusal: the run goes on with the device
        // idle.
        Opened = Control->OpenModule(int16_t(BaseAddress));
    } catch (const std::exception&) {
        Opened = false;
    }
    if (!Opened)
        return;
    // The ports need the control pointer before the first step, since they skip their exchange
    // while it is null.
    PropagateAddress();
    TActiveXDevice::SimStart();
}

void TAdUsbDevice::SimStop()
{
    TActiveXDevice::SimStop();
    // A module that was not opened in this run is not closed either.
    if (!Control || !Opened)
        return;
    if (m_closesModule) {
        // An error on closing is swallowed so that Opened is cleared in any case.
        try {
            Control->CloseModule();
        } catch (const std::exception&) {
        }
    }
    Opened = false;
}

void TAdUsbDevice::MachEsJetzt()
{
    // A step that finds a port still busy is dropped without moving NextPort, so no port loses its
    // turn.
    if (!Opened || AnyPortBusy())
        return;
    try {
        Ports[NextPort]->MachEsJetzt();
    } catch (const std::exception& e) {
        // The module stays open; its pins keep their values and the next port goes on.
        if (m_status.isEmpty()) {
            // Only the first error of a run is kept and shown, because SimStart empties m_status
            // and later errors find it filled.
            m_status = Lang3Q("Das Steuerelement meldet einen Fehler: ",
                              "The control reports an error: ", "Le contrôle signale une erreur : ")
                       + QString::fromLocal8Bit(e.what());
            // Name may contain a carriage return as a line break, which is replaced by a space for
            // the title.
            MessageBoxAfterStep(m_status, QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                                mtWarning);
        }
    }
    // Runs after a failure too, giving 0, 1, 2, 3, 0, so one failing port cannot hold up the
    // others.
    NextPort = uint8_t((NextPort + 1) % Ports.size());
}

void TAdUsbDevice::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TAdUsbDevice::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}

const TDeviceDescription TVoltcraft_AD_USB3::Description{
    .Name = "TVoltcraft_AD_USB3",
    .Ports = {ClassEntry<TVoltcraft_AD_USB3_AInPort>(), ClassEntry<TVoltcraft_AD_USB3_AOutPort>(),
              ClassEntry<TVoltcraft_AD_USB3_DinPort>(), ClassEntry<TVoltcraft_AD_USB3_DoutPort>()},
    .Prefix = {"AD-USB3-"},
    .PaletteName = {"Voltcraft\rAD-USB 3"},
    .Caption = {"Voltcraft AD-USB 3"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::AndereHersteller};

// The true makes SimStop call CloseModule for this module.
TVoltcraft_AD_USB3::TVoltcraft_AD_USB3() : TAdUsbDevice(kAdUsb3ClassId, true)
{
    Describe(Description);
    Setup(QStringLiteral("Voltcraft AD-USB 3"), std::make_unique<TVoltcraft_AD_USB3_AInPort>(),
          std::make_unique<TVoltcraft_AD_USB3_AOutPort>(),
          std::make_unique<TVoltcraft_AD_USB3_DinPort>(),
          std::make_unique<TVoltcraft_AD_USB3_DoutPort>());
}

const TDeviceDescription TVoltcraft_AD_USB4::Description{
    .Name = "TVoltcraft_AD_USB4",
    .Ports = {ClassEntry<TVoltcraft_AD_USB4_AInPort>(), ClassEntry<TVoltcraft_AD_USB4_AOutPort>(),
              ClassEntry<TVoltcraft_AD_USB4_DinPort>(), ClassEntry<TVoltcraft_AD_USB4_DoutPort>()},
    .Prefix = {"AD-USB4-"},
    .PaletteName = {"Voltcraft\rAD-USB 4"},
    .Caption = {"Voltcraft AD-USB 4"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::AndereHersteller};

// The AD-USB 4's control has no call that releases the module.
TVoltcraft_AD_USB4::TVoltcraft_AD_USB4() : TAdUsbDevice(kAdUsb4ClassId, false)
{
    Describe(Description);
    Setup(QStringLiteral("Voltcraft AD-USB 4"), std::make_unique<TVoltcraft_AD_USB4_AInPort>(),
          std::make_unique<TVoltcraft_AD_USB4_AOutPort>(),
          std::make_unique<TVoltcraft_AD_USB4_DinPort>(),
          std::make_unique<TVoltcraft_AD_USB4_DoutPort>());
}
