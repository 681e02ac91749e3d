/*
 * Maps the pins of twelve ports onto fixed offsets of one memory area that FTLib shares with the
 * device. At simulation start the device opens the chosen interface, starts the transfer area and
 * gets its address; PropagateAddress then hands that pointer to the ports. In each step the ports
 * copy between their pins and the area without calling the library. At the stop the pointer is
 * withdrawn again, and ports without it read 0 and drop their writes.
 */
#include "hardware/usbio/RoboInterface.h"

#include "core/model/Translator.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "hardware/usbio/FtLibLibrary.h"
#include "hardware/usbio/UsbIoProtocol.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

namespace {

// Transfer-area offsets.
constexpr uint32_t kInputs = 0x00;
// One byte, of which the port uses the low five bits.
constexpr uint32_t kInfrared = 0x0E;
// Sixteen words, 0x10 to 0x2F, ending right before the timers.
constexpr uint32_t kAnalog = 0x10;
// Six words, 0x30 to 0x3B.
constexpr uint32_t kTimers = 0x30;
// Four bytes, 0x40 to 0x43: one for the interface and one for each extension.
constexpr uint32_t kOutputs = 0x40;
// One byte for each of the 32 outputs, 0x50 to 0x6F.
constexpr uint32_t kPwm = 0x50;

// Index 0 is the interface itself and gets no prefix; 2 gives "ROBO Ext.2: ".
QString ExtensionPrefix(int32_t index)
{
    return index == 0 ? QString() : QStringLiteral("ROBO Ext.%1: ").arg(index);
}

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

void TRoboInterfaceDINPort::Build(int32_t index)
{
    ClearPins();
    // Index 2 gives E17..E24, read from the byte at offset 0x02.
    const int32_t first = index * 8 + 1;
    Name = ExtensionPrefix(index) + QStringLiteral("E%1..E%2").arg(first).arg(first + 7);
    for (int32_t n = first; n < first + 8; ++n)
        AddPin(QStringLiteral("E%1").arg(n), QStringLiteral("E%1").arg(n), 0.0L, 5.0L, false);
    m_offset = kInputs + uint32_t(index);
    SetInput(true);
}

void TRoboInterfaceDINPort::MachEsJetzt()
{
    SetPinsFromWord(GetByte(m_offset));
}

void TRoboInterfaceDOUTPort::Build(int32_t index)
{
    ClearPins();
    const int32_t first = index * 8 + 1;
    // Eight outputs make four motors, so the motor numbers advance half as fast: index 1 gives
    // O9..O16 and M5-M8, at offset 0x41.
    const int32_t motor = index * 4 + 1;
    Name = ExtensionPrefix(index)
           + QStringLiteral("O%1..O%2 (M%3-M%4)").arg(first).arg(first + 7).arg(motor).arg(motor + 3);
    for (int32_t n = first; n < first + 8; ++n)
        AddPin(QStringLiteral("O%1").arg(n), QStringLiteral("O%1").arg(n), 0.0L, 5.0L, false);
    m_offset = kOutputs + uint32_t(index);
    SetInput(false);
}

void TRoboInterfaceDOUTPort::MachEsJetzt()
{
    PutByte(m_offset, uint8_t(GetPinsAsWord() & 0xFFu));
}

TRoboInterfacePWMPort1::TRoboInterfacePWMPort1()
{
    ClearPins();
    Name = QStringLiteral("PWM");
    for (int32_t n = 1; n <= 32; ++n)
        AddPin(QStringLiteral("PW%1").arg(n), QStringLiteral("PW%1").arg(n), 0.0L, 100.0L, false);
    m_offset = kPwm;
    SetInput(false);
}

// Pin k goes to the byte at 0x50 + k after RoboPwmLevel has turned its value, 0 to 100, into a
// level. The bound of 32 keeps the writes inside the PWM block.
void TRoboInterfacePWMPort::MachEsJetzt()
{
    for (size_t k = 0; k < Pins.size() && k < 32; ++k)
        PutByte(m_offset + uint32_t(k), usbio::RoboPwmLevel(GetPinValue(*Pins[k])));
}

TRoboInterfaceAINPort::TRoboInterfaceAINPort()
{
    ClearPins();
    Name = QStringLiteral("A1,A2, AY, AY, ...");
    struct TAnalogPin {
        const char* name;
        const char* description;
        Extended max;
    };
    // The position in this table decides which word a pin reads, so the rows must stay in the
    // order of the transfer area.
    static const TAnalogPin pins[] = {
        {"AX", "AX", 1023}, {"AY", "AY", 1023}, {"A1", "A1", 10}, {"A2", "A2", 10},
        {"AZ", "AZ", 10}, {"AV", "AV", 10}, {"D1", "D1", 10}, {"D2", "D2", 10},
        {"AXE1", "AX (Ext1)", 1023}, {"AXE2", "AX (Ext2)", 1023}, {"AXE3", "AX (Ext3)", 1023},
        {"DS1", "DS1", 1023}, {"DS2", "DS2", 1023}, {"Res1", "Res1", 1023},
        {"Res2", "Res2", 1023}, {"Res3", "Res3", 1023}};
    for (size_t k = 0; k < std::size(pins); ++k) {
        // The offset shown in the description is the one MachEsJetzt reads: row 3, A2, gives 0x10
        // + 6 and so "A2 (0x16)". Only the digits are put in upper case, not the x.
        const QString offset = QStringLiteral("%1").arg(kAnalog + 2 * k, 2, 16, QLatin1Char('0'));
        TPin& pin = AddPin(QLatin1String(pins[k].description) + QStringLiteral(" (0x")
                               + offset.toUpper() + QLatin1Char(')'),
                           QLatin1String(pins[k].name), 0.0L, pins[k].max, true);
        // The raw range is the same for all rows, while the upper end of the value range is 10 or
        // 1023 by row. PinRawToValue is given the raw word and the pin that carries both ranges.
        pin.RawMin = 0;
        pin.RawMax = 1023;
    }
    m_offset = kAnalog;
    SetInput(true);
}

void TRoboInterfaceAINPort::MachEsJetzt()
{
    for (size_t k = 0; k < Pins.size() && k < 16; ++k)
        PinRawToValue(*Pins[k], GetWord(m_offset + 2 * uint32_t(k)));
}

TRoboInterfaceRFPort::TRoboInterfaceRFPort()
{
    ClearPins();
    Name = QStringLiteral("IR Control");
    for (int32_t n = 0; n <= 3; ++n)
        AddPin(QStringLiteral("T%1").arg(n), QStringLiteral("T%1").arg(n), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("C"), QStringLiteral("C"), 0.0L, 5.0L, false);
    m_offset = kInfrared;
    SetInput(true);
}

void TRoboInterfaceRFPort::MachEsJetzt()
{
    // The mask keeps five bits, one each for T0 to T3 and C.
    SetPinsFromWord(GetByte(m_offset) & 0x1Fu);
}

TRoboInterfaceTimerPort::TRoboInterfaceTimerPort()
{
    ClearPins();
    Name = QStringLiteral("Timer");
    const char* steps[][2] = {{"1ms", "1ms"}, {"10ms", "10ms"}, {"100ms", "100ms"},
                              {"1s", "1s"},   {"10s", "10s"},   {"1m", "1min"}};
    for (const auto& step : steps)
        AddPin(QStringLiteral("Timer %1 inc.").arg(QLatin1String(step[1])),
               QLatin1String(step[0]), 0.0L, 5.0L, false);
    m_offset = kTimers;
    SetInput(true);
}

void TRoboInterfaceTimerPort::MachEsJetzt()
{
    // The count is passed on unscaled, two bytes per timer: the 10ms timer is pin 1 and reads the
    // word at 0x32.
    for (size_t k = 0; k < Pins.size() && k < 6; ++k)
        SetPinValue(*Pins[k], GetWord(m_offset + 2 * uint32_t(k)));
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TRoboInterface::Description{
    .Name = "TRoboInterface",
    .Ports = {ClassEntry<TRoboInterfaceDINPort1>(), ClassEntry<TRoboInterfaceDINPort2>(),
              ClassEntry<TRoboInterfaceDINPort3>(), ClassEntry<TRoboInterfaceDINPort4>(),
              ClassEntry<TRoboInterfaceDOUTPort1>(), ClassEntry<TRoboInterfaceDOUTPort2>(),
              ClassEntry<TRoboInterfaceDOUTPort3>(), ClassEntry<TRoboInterfaceDOUTPort4>(),
              ClassEntry<TRoboInterfaceAINPort>(), ClassEntry<TRoboInterfaceRFPort>(),
              ClassEntry<TRoboInterfacePWMPort1>(), ClassEntry<TRoboInterfaceTimerPort>()},
    .Prefix = {"ROBO Interface-"},
    .PaletteName = {"fischertechnik\rROBO Interface"},
    .Caption = {"ROBO Interface (93293)"},
    .Category = TPaletteCategory::Fischertechnik,
    .MakerFiles = {"FTLIB.DLL"}};

TRoboInterface::TRoboInterface() : TVendorLibraryDevice(FtLib())
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("ROBO Interface");
    Ports.push_back(std::make_unique<TRoboInterfaceDINPort1>());
    Ports.push_back(std::make_unique<TRoboInterfaceDINPort2>());
    Ports.push_back(std::make_unique<TRoboInterfaceDINPort3>());
    Ports.push_back(std::make_unique<TRoboInterfaceDINPort4>());
    Ports.push_back(std::make_unique<TRoboInterfaceDOUTPort1>());
    Ports.push_back(std::make_unique<TRoboInterfaceDOUTPort2>());
    Ports.push_back(std::make_unique<TRoboInterfaceDOUTPort3>());
    Ports.push_back(std::make_unique<TRoboInterfaceDOUTPort4>());
    Ports.push_back(std::make_unique<TRoboInterfaceAINPort>());
    Ports.push_back(std::make_unique<TRoboInterfaceRFPort>());
    Ports.push_back(std::make_unique<TRoboInterfacePWMPort1>());
    Ports.push_back(std::make_unique<TRoboInterfaceTimerPort>());
    BaseAddress = 0;
    BuildPinList();
    // Within the constructor this runs the class's own override, which gives the ports the still
    // empty area pointer.
    PropagateAddress();
}

// DeviceList is filled only while it is empty; later calls reuse it. An entry's position is the
// value kept in BaseAddress, with 0 for no device, so the order must not change.
void TRoboInterface::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    const bool loaded = CheckLibraryForDialog();
    if (loaded) {
        FtLib().InitFtLib.Call();
        FtLib().InitFtUsbDeviceList.Call();
    }
    if (DeviceList.isEmpty()) {
        DeviceList << Translate(QStringLiteral("Kein"));
        const int32_t count = loaded ? FtLib().DeviceCount() : 0;
        for (int32_t n = 1; n <= count; ++n) {
            // The library counts from 0 and the list from 1, because "Kein" takes the first place.
            // A device without a handle or name still gets its entry, such as "Interface #2-", so
            // that the positions stay right.
            void* handle = FtLib().GetFtUsbDeviceHandle.Call(uint32_t(n - 1)).value_or(nullptr);
            const char* name = handle ? FtLib().GetFtLongNameStrg.Call(handle).value_or(nullptr)
                                      : nullptr;
            DeviceList << QStringLiteral("Interface #%1-").arg(n)
                              + (name ? QString::fromLocal8Bit(name) : QString());
        }
    }
    // A saved number beyond the devices found falls back to "Kein": with two devices the list has
    // three entries, so 3 becomes 0.
    if (DlgAddress >= DeviceList.size())
        DlgAddress = 0;
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), DlgAddress, DeviceList, 250);
}

int32_t TRoboInterface::ExecuteDialog()
{
    // Without the library no dialog is shown and the caller gets a cancel.
    return Library().IsLoaded() ? TVendorLibraryDevice::ExecuteDialog() : mrCancel;
}

void TRoboInterface::ApplySettings()
{
    BaseAddress = uint16_t(DlgAddress);
    TVendorLibraryDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

// Besides the base class's work this hands m_area to the ports. It has to run whenever m_area
// changes, or the ports would go on using the old pointer.
void TRoboInterface::PropagateAddress()
{
    TVendorLibraryDevice::PropagateAddress();
    for (auto& port : Ports)
        if (auto* robo = dynamic_cast<TRoboInterfacePort*>(port.get()))
            robo->Area = m_area;
}

void TRoboInterface::SimStart()
{
    if (!CheckLibrary())
        return;
    TFtLibLibrary& lib = FtLib();
    lib.InitFtLib.Call();
    lib.InitFtUsbDeviceList.Call();
    // Device 0 is "none": nothing is opened, and nobody is told.
    if (BaseAddress == 0)
        return;
    // Number 1 in the list is device 0 in the library.
    m_handle = lib.GetFtUsbDeviceHandle.Call(uint32_t(BaseAddress - 1)).value_or(nullptr);
    // Only a returned 0 counts as opened; a call that gives no result does not.
    m_opened = m_handle && lib.OpenFtUsbDevice.Call(m_handle) == 0u;
    if (!m_opened)
        return;
    lib.SetDistanceMode(m_handle);
    // The area is started before its address is asked for. If the address comes back null,
    // m_opened stays true, so that SimStop still stops and closes the device, while MachEsJetzt
    // does nothing.
    lib.StartFtTransferArea.Call(m_handle, nullptr);
    m_area = lib.GetFtTransferAreaAddress.Call(m_handle).value_or(nullptr);
    TVendorLibraryDevice::SimStart();
    PropagateAddress();
}

void TRoboInterface::SimStop()
{
    TVendorLibraryDevice::SimStop();
    // A run that never opened a device has nothing to stop. The transfer ends before the handle it
    // uses is closed.
    if (m_opened && Library().IsLoaded()) {
        FtLib().StopFtTransferArea.Call(m_handle);
        FtLib().CloseFtDevice.Call(m_handle);
    }
    m_opened = false;
    m_handle = nullptr;
    m_area = nullptr;
    // Takes the pointer away from the ports, since the area is no longer theirs to use after the
    // close.
    PropagateAddress();
}

void TRoboInterface::MachEsJetzt()
{
    // Without a transfer area the ports have nothing to read or write.
    if (m_opened && m_area)
        TVendorLibraryDevice::MachEsJetzt();
}

void TRoboInterface::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TRoboInterface::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
}
