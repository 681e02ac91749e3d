/*
 * Connects the board's five ports to the functions of one shared library binding. The device loads
 * the library and opens the boards at the run start, and closes and frees them at the stop. In
 * between each port converts its pins to or from raw values in its own step, addressing the board
 * by the propagated address. The output ports remember what they sent last and compare against it
 * before calling the library.
 */
#include "hardware/usbio/K8061.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "hardware/usbio/K8061Library.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

#include <algorithm>

// The static is built on the first call, so the device constructors and the ports all share one
// binding.
TK8061Library& K8061Lib()
{
    static TK8061Library library;
    return library;
}

// --- Ports ---------------------------------------------------------------------------------------

bool TK8061_Port::Ready()
{
    return K8061Lib().IsLoaded();
}

TK8061_AInPort::TK8061_AInPort()
{
    Name = AnalogInputsName();
    AddNumberedPins(*this, 8, "AI", "Analogeingang ", "Analogue input ", "Entrée analogique ",
                    10.0L, true);
    // 1023 is the raw full scale that the conversion in MachEsJetzt sets against the pin's 10.0
    // range.
    for (auto& pin : Pins)
        pin->RawMax = 1023;
    SetInput(true);
}

void TK8061_AInPort::MachEsJetzt()
{
    if (!Ready())
        return;
    std::array<int32_t, 8> values{};
    // The library fills the whole array in one call; when the call yields nothing, the pins keep
    // their values.
    if (K8061Lib().ReadAllAnalog.Call(Address(), values.data()))
        for (size_t i = 0; i < Pins.size() && i < values.size(); ++i)
            PinRawToValue(*Pins[i], uint16_t(values[i] & 0xFFFF));
    Pause();
}

TK8061_DInPort::TK8061_DInPort()
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    AddNumberedPins(*this, 8, "DI", "Digitaleingang ", "Digital input ", "Entrée digitale ", 5.0L,
                    false);
    SetInput(true);
}

void TK8061_DInPort::MachEsJetzt()
{
    if (!Ready())
        return;
    // Only the low eight bits are kept, one for each pin: 0x1FF becomes 0xFF. An empty result
    // leaves the pins alone.
    if (const auto byte = K8061Lib().ReadAllDigital.Call(Address()))
        SetPinsFromWord(uint16_t(*byte & 0xFF));
    Pause();
}

TK8061_AOutPort::TK8061_AOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    AddNumberedPins(*this, 8, "AO", "Analogausgang ", "Analogue output ", "Sortie analogique ",
                    10.0L, true);
    for (auto& pin : Pins)
        pin->RawMax = 255;
    SetInput(false);
}

void TK8061_AOutPort::SimStart()
{
    TK8061_Port::SimStart();
    // -1 serves as "nothing sent", so the first comparison of a run differs and all eight values
    // go out.
    m_lastRaw.fill(-1);
}

void TK8061_AOutPort::MachEsJetzt()
{
    if (!Ready())
        return;
    std::array<int32_t, 8> raw{};
    // Everything is converted before comparing, because the library call takes all eight values
    // together.
    for (size_t i = 0; i < Pins.size() && i < raw.size(); ++i)
        raw[i] = PinValueToRaw(*Pins[i]);
    if (raw != m_lastRaw) {
        m_lastRaw = raw;
        K8061Lib().OutputAllAnalog.Call(Address(), raw.data());
    }
    // This port pauses in every step, whether or not it sent something; the digital and PWM
    // outputs pause only after sending.
    Pause();
}

TK8061_DOutPort::TK8061_DOutPort()
{
    Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    AddNumberedPins(*this, 8, "DO", "Digitalausgang ", "Digital output ", "Sortie digitale ",
                    5.0L, false);
    SetInput(false);
}

void TK8061_DOutPort::SimStart()
{
    TK8061_Port::SimStart();
    m_lastWord = -1;
}

void TK8061_DOutPort::MachEsJetzt()
{
    if (!Ready())
        return;
    const int32_t word = GetPinsAsWord();
    if (word == m_lastWord)
        return;
    K8061Lib().OutputAllDigital.Call(Address(), word);
    m_lastWord = word;
    Pause();
}

TK8061_PWMPort::TK8061_PWMPort()
{
    Name = QStringLiteral("PWM");
    TPin& pin = AddPin(QStringLiteral("Pulse width [%]"), QStringLiteral("PWM"), 0.0L, 100.0L,
                       false);
    // The pin counts in percent and the board in raw steps up to 1023, so 50 % is about raw 512.
    pin.RawMax = 1023;
    SetInput(false);
}

void TK8061_PWMPort::SimStart()
{
    TK8061_Port::SimStart();
    m_lastRaw = -1;
}

void TK8061_PWMPort::MachEsJetzt()
{
    // The check for an empty list guards the access to Pins[0] below.
    if (!Ready() || Pins.empty())
        return;
    const int32_t raw = PinValueToRaw(*Pins[0]);
    if (raw == m_lastRaw)
        return;
    m_lastRaw = raw;
    K8061Lib().OutputPWM.Call(Address(), raw);
    Pause();
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TK8061::Description{
    .Name = "TK8061",
    .Ports = {ClassEntry<TK8061_AInPort>(), ClassEntry<TK8061_DInPort>(),
              ClassEntry<TK8061_AOutPort>(), ClassEntry<TK8061_DOutPort>(),
              ClassEntry<TK8061_PWMPort>()},
    .Prefix = {"K8061-"},
    .PaletteName = {"Velleman K8061\rUSB-Interface"},
    .Caption = {"Velleman K8061"},
    .Category = TPaletteCategory::Velleman,
    .MakerFiles = {"K8061.DLL", "MPUSBAPI.DLL"}};

TK8061::TK8061() : TVendorLibraryDevice(K8061Lib())
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("Velleman K8061");
    // The ports stand in the same order as in Description; the pin list and the address follow
    // once all of them exist.
    Ports.push_back(std::make_unique<TK8061_AInPort>());
    Ports.push_back(std::make_unique<TK8061_DInPort>());
    Ports.push_back(std::make_unique<TK8061_AOutPort>());
    Ports.push_back(std::make_unique<TK8061_DOutPort>());
    Ports.push_back(std::make_unique<TK8061_PWMPort>());
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

void TK8061::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddSpinProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [0..7]"),
                          DlgAddress, 0, 7, 50);
}

void TK8061::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // Clamping comes before the cast, since a negative number would wrap to a large uint16_t: -1
    // gives 0, and 9 gives 7.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 7));
    PropagateAddress();
}

void TK8061::SimStart()
{
    // Cleared first, so that after an early return SimStop does not close boards this run never
    // opened.
    m_opened = false;
    // Without the library the board stays closed for the run.
    if (!CheckLibrary())
        return;
    // OpenDevice takes no address, so it is called once for each of the eight possible boards.
    for (int i = 0; i < 8; ++i)
        K8061Lib().OpenDevice.Call();
    m_opened = true;
    PropagateAddress();
    TVendorLibraryDevice::SimStart();
}

void TK8061::SimStop()
{
    // The base class stops while the boards are still open. CloseDevices must then come before
    // Free, because it is a function of the library being released.
    TVendorLibraryDevice::SimStop();
    if (!m_opened)
        return;
    m_opened = false;
    K8061Lib().CloseDevices.Call();
    K8061Lib().Free();
}

void TK8061::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TK8061::readFromIni(TIniFile& ini, const QString& section)
{
    // An address above 7 in the file is taken as 7.
    BaseAddress = uint16_t(std::min<int32_t>(ReadDeviceKey(ini, section), 7));
    PropagateAddress();
}
