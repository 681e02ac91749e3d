/*
 * Exchanges the K8055 board with the simulation, with one port class for each kind of line.
 * SimStart opens the device at the set address and only then lets the base class start;
 * MachEsJetzt passes steps on while m_opened holds, and SimStop closes the device last. The analog
 * and digital output ports remember what they wrote and call the library on a change, and the
 * counter reset port remembers the last level; their SimStart resets that memory for each run.
 */
#include "hardware/usbio/K8055.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "hardware/usbio/K8055Library.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"
#include "ui/PropertySheet.h"

#include <algorithm>

TK8055Library& K8055Lib()
{
    static TK8055Library library;
    return library;
}

// --- Ports ---------------------------------------------------------------------------------------

TK8055_AInPort::TK8055_AInPort()
{
    Name = AnalogInputsName();
    AddNumberedPins(*this, 2, "AI", "Analogeingang ", "Analogue input ", "Entrée analogique ",
                   5.0L, true);
    SetInput(true);
}

void TK8055_AInPort::MachEsJetzt()
{
    int32_t raw[2] = {};
    // One call fills both channels; if it cannot be made, the pins keep their values and no pause
    // follows.
    if (!K8055Lib().ReadAllAnalog.Call(&raw[0], &raw[1]))
        return;
    // Clamped before the cast, so a negative reading becomes 0 instead of a large number.
    for (size_t i = 0; i < 2 && i < Pins.size(); ++i)
        PinRawToValue(*Pins[i], uint16_t(std::clamp(raw[i], 0, 0xFFFF)));
    Pause();
}

TK8055_DInPort::TK8055_DInPort()
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    AddNumberedPins(*this, 5, "DI", "Digitaleingang ", "Digital input ", "Entrée digitale ",
                   5.0L, false);
    SetInput(true);
}

void TK8055_DInPort::MachEsJetzt()
{
    const auto bits = K8055Lib().ReadAllDigital.Call();
    if (!bits)
        return;
    // The five inputs sit in bits 0 to 4: 0x15 sets the first, third and fifth pin.
    SetPinsFromWord(uint16_t(*bits & 0x1F));
    Pause();
}

TK8055_AOutPort::TK8055_AOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    AddNumberedPins(*this, 2, "AO", "Analogausgang ", "Analogue output ", "Sortie analogique ",
                   5.0L, true);
    SetInput(false);
}

void TK8055_AOutPort::SimStart()
{
    TK8055_Port::SimStart();
    // A mark for nothing written, so that levels unchanged since the last run are sent again.
    m_lastRaw = {0xFFFF, 0xFFFF};
}

void TK8055_AOutPort::MachEsJetzt()
{
    if (Pins.size() < 2)
        return;
    const std::array<uint16_t, 2> raw{uint16_t(PinValueToRaw(*Pins[0])),
                                      uint16_t(PinValueToRaw(*Pins[1]))};
    if (raw == m_lastRaw)
        return;
    // Both channels go out together, even if one changed. The memory is updated only after the
    // call, so one that could not be made is tried again on a later step.
    if (!K8055Lib().OutputAllAnalog.Call(raw[0], raw[1]))
        return;
    m_lastRaw = raw;
    Pause();
}

TK8055_DOutPort::TK8055_DOutPort()
{
    Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    AddNumberedPins(*this, 8, "DO", "Digitalausgang ", "Digital output ", "Sortie digitale ",
                   5.0L, false);
    SetInput(false);
}

void TK8055_DOutPort::SimStart()
{
    TK8055_Port::SimStart();
    // Eight pins give at most 0x00FF, so the first word of a run differs from this.
    m_lastWord = 0xFFFF;
}

void TK8055_DOutPort::MachEsJetzt()
{
    const uint16_t word = GetPinsAsWord();
    if (word == m_lastWord)
        return;
    if (!K8055Lib().WriteAllDigital.Call(word))
        return;
    m_lastWord = word;
    Pause();
}

TK8055_CInPort::TK8055_CInPort()
{
    Name = Lang3Q("Zähler", "Counter", "Compteur");
    // The range up to 65535 lets a count be set as the pin value without scaling.
    AddNumberedPins(*this, 2, "C", "Zähler ", "Counter ", "Compteur ", 65535.0L, true);
    SetInput(true);
}

void TK8055_CInPort::MachEsJetzt()
{
    bool read = false;
    // The library numbers the counters from 1, the pins count from 0; one pause covers both
    // readings.
    for (int32_t c = 1; c <= 2 && size_t(c) <= Pins.size(); ++c)
        if (const auto count = K8055Lib().ReadCounter.Call(c)) {
            SetPinValue(*Pins[size_t(c - 1)], *count);
            read = true;
        }
    if (read)
        Pause();
}

TK8055_CCPort::TK8055_CCPort()
{
    Name = Lang3Q("Zähler Reset", "Counter control", "Compteur reset");
    AddNumberedPins(*this, 2, "/RC", "Reset Zähler", "Reset counter ", "Compteur reset ",
                   5.0L, false);
    SetInput(false);
}

void TK8055_CCPort::SimStart()
{
    TK8055_Port::SimStart();
    // Both pins start as not low, so one that is already low at the first step resets its counter.
    m_wasLow = {};
}

// Resets a counter on the falling edge alone: levels of 5, 0, 0 and 5 V over four steps give one
// reset, at the second. The pause follows either edge.
void TK8055_CCPort::MachEsJetzt()
{
    for (size_t i = 0; i < 2 && i < Pins.size(); ++i) {
        const bool low = GetPinValue(*Pins[i]) < 2.5L;
        if (low == m_wasLow[i])
            continue;
        if (low)
            K8055Lib().ResetCounter.Call(int32_t(i + 1));
        m_wasLow[i] = low;
        Pause();
    }
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TK8055::Description{
    .Name = "TK8055",
    .Ports = {ClassEntry<TK8055_AInPort>(), ClassEntry<TK8055_DInPort>(),
              ClassEntry<TK8055_AOutPort>(), ClassEntry<TK8055_DOutPort>(),
              ClassEntry<TK8055_CInPort>(), ClassEntry<TK8055_CCPort>()},
    .Prefix = {"UIO"},
    .PaletteName = {"Velleman K8055\rUSB-Interface"},
    .Caption = {"Velleman K8055"},
    .Category = TPaletteCategory::Velleman,
    .MakerFiles = {"K8055D.DLL"}};

TK8055::TK8055() : TVendorLibraryDevice(K8055Lib())
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("Velleman K8055");
    Ports.push_back(std::make_unique<TK8055_AInPort>());
    Ports.push_back(std::make_unique<TK8055_DInPort>());
    Ports.push_back(std::make_unique<TK8055_AOutPort>());
    Ports.push_back(std::make_unique<TK8055_DOutPort>());
    Ports.push_back(std::make_unique<TK8055_CInPort>());
    Ports.push_back(std::make_unique<TK8055_CCPort>());
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

void TK8055::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddSpinProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" [0..3]"),
                          DlgAddress, 0, 3, 50);
}

void TK8055::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // Keeps the address within the range the dialog offers: 7 becomes 3 and -1 becomes 0.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 3));
    PropagateAddress();
}

void TK8055::SimStart()
{
    if (!CheckLibrary())
        return;
    K8055Lib().OpenDevice.Call(BaseAddress);
    // Reached only with the library present; otherwise neither the steps nor SimStop call it.
    m_opened = true;
    PropagateAddress();
    TVendorLibraryDevice::SimStart();
}

void TK8055::SimStop()
{
    // The base class stops first, while the device is still open.
    TVendorLibraryDevice::SimStop();
    if (m_opened)
        K8055Lib().CloseDevice.Call();
    m_opened = false;
}

void TK8055::MachEsJetzt()
{
    if (m_opened)
        TVendorLibraryDevice::MachEsJetzt();
}

void TK8055::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TK8055::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}
