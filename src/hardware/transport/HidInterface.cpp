/*
 * Keeps a list of the HID devices present and ties one of them to the ports for the length of a
 * run. The choice is held in Wanted as vendor, product and occurrence, not as a list index,
 * because the list is rebuilt before each run. SimPrepare refreshes the list, SimStart looks up
 * Wanted in it and opens the device, and SetHandle gives the handle to the ports. SimStop takes it
 * back from them.
 */
#include "hardware/transport/HidInterface.h"

#include "hardware/framework/device/HardwareHelpers.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

namespace {

// Devices with this pair of numbers get an extra suffix in their display name.
constexpr uint16_t kM3890Vendor = 0x0925;
constexpr uint16_t kM3890Product = 0x1234;

} // namespace

// The entries made by ListDevices carry no occurrence, so ChooseDevice counts it after this copy.
void TDeviceInfo::CopyFrom(const TDeviceInfo& other)
{
    DisplayName = other.DisplayName;
    DevicePath = other.DevicePath;
    VendorID = other.VendorID;
    ProductID = other.ProductID;
}

int32_t THIDPort::WriteReport(const uint8_t* data, int32_t size)
{
    return DeviceHandle ? DeviceHandle->Write(data, size) : -1;
}

int32_t THIDPort::ReadReport(uint8_t* data, int32_t size, int32_t timeoutMs)
{
    return DeviceHandle ? DeviceHandle->Read(data, size, timeoutMs) : -1;
}

const TDeviceDescription THIDInterface::Description{
    .Name = "THIDInterface",
    .Ports = {ClassEntry<THIDPort>()},
    .Prefix = {"HW"}, .PaletteName = {"Hardware"}, .Caption = {"Interface"}};

THIDInterface::THIDInterface()
{
    Describe(Description);
    SetHandle(nullptr);
    // Leaves at least the "none" entry in Devices, which ChooseDevice and SimStart rely on when
    // they fall back to index 0.
    ListDevices(Devices, 0, 0);
    OutputCount = 0;
    Name = Lang3Q("HID-Schnittstelle", "HID Interface", "Interface HID");
}

THIDInterface::~THIDInterface()
{
    CloseDevice();
}

void THIDInterface::ListDevices(std::vector<TDeviceInfo>& list, uint16_t vendorId,
                                uint16_t productId)
{
    list.clear();
    // Its empty path keeps SimStart from opening anything, and its vendor number 0 keeps the
    // warning away.
    TDeviceInfo none;
    none.DisplayName = Lang3Q("Kein", "None", "Aucun");
    list.push_back(none);
    IHidSystem& system = HidSystem();
    if (!system.Available())
        return;
    // Asks for all devices and filters them below, so the number in the display name counts in the
    // full enumeration: the third device shows [3] even if the two before it are filtered out.
    const std::vector<THidDeviceEntry> present = system.Enumerate(0, 0);
    for (size_t i = 0; i < present.size(); ++i) {
        const THidDeviceEntry& e = present[i];
        TDeviceInfo info;
        info.VendorID = e.VendorId;
        info.ProductID = e.ProductId;
        info.DevicePath = e.Path;
        info.DisplayName = e.Manufacturer + QStringLiteral(": ") + e.Product;
        if (info.VendorID == kM3890Vendor && info.ProductID == kM3890Product)
            info.DisplayName += QStringLiteral("[") + QString::number(i + 1)
                                + QStringLiteral("] = M-3890D USB");
        const bool passes = (vendorId == 0 || vendorId == info.VendorID)
                            && (productId == 0 || productId == info.ProductID);
        // One cable family answers under a second product number.
        const bool alias = vendorId == 0x1B67 && productId == 10 && info.ProductID == 4;
        if (passes || alias)
            list.push_back(info);
    }
}

int32_t THIDInterface::FindDevice(const TDeviceInfo& info) const
{
    // Only entries with the same numbers raise seen. With entries A, B, A at 1 to 3, occurrence 2
    // of A gives index 3. Occurrence 0 never matches, since seen is already 1 at the first hit,
    // and so gives the "none" entry.
    int32_t seen = 0;
    for (size_t i = 1; i < Devices.size(); ++i) {
        if (Devices[i].VendorID == info.VendorID && Devices[i].ProductID == info.ProductID
            && ++seen == info.Occurrence)
            return int32_t(i);
    }
    return 0;
}

void THIDInterface::ChooseDevice(int32_t index)
{
    // An index outside the list chooses "none".
    if (index < 0 || size_t(index) >= Devices.size())
        index = 0;
    Wanted.CopyFrom(Devices[size_t(index)]);
    // The chosen entry counts itself, so the first of its kind gets 1; in a list A, B, A index 3
    // gets 2. For index 0 the loop does not run and the occurrence stays 0. FindDevice must count
    // in the same way to find the entry again.
    uint16_t occurrence = 0;
    for (int32_t i = 1; i <= index; ++i)
        if (Devices[size_t(i)].VendorID == Wanted.VendorID
            && Devices[size_t(i)].ProductID == Wanted.ProductID)
            ++occurrence;
    Wanted.Occurrence = occurrence;
}

void THIDInterface::OpenDevice(const QString& path)
{
    // A device that is already open stays, whatever the new path; call CloseDevice first to change
    // it.
    if (DeviceHandle)
        return;
    std::shared_ptr<IHidDevice> device = HidSystem().Open(path);
    SetHandle(device);
}

void THIDInterface::CloseDevice()
{
    if (DeviceHandle)
        SetHandle(nullptr);
}

void THIDInterface::SetHandle(std::shared_ptr<IHidDevice> handle)
{
    // The interface and its ports share ownership, so the device is let go only when all of them
    // drop it. Change the handle through here, or a port keeps an old one.
    DeviceHandle = handle;
    for (auto& port : Ports)
        if (auto* hid = dynamic_cast<THIDPort*>(port.get()))
            hid->SetHandle(handle);
}

void THIDInterface::SimPrepare()
{
    // Devices may have been plugged in or removed since the last listing; SimStart searches this
    // list and does not refresh it.
    ListDevices(Devices, 0, 0);
    TIOInterface::SimPrepare();
}

void THIDInterface::SimStart()
{
    const TDeviceInfo& entry = Devices[size_t(FindDevice(Wanted))];
    if (!entry.DevicePath.isEmpty())
        OpenDevice(entry.DevicePath);
    // Vendor number 0 means that no device was chosen, and the run starts without a message.
    if (!DeviceHandle && Wanted.VendorID != 0) {
        // Without a display name the numbers are shown in hex with four digits: 0x1B67 and 4
        // become "1b67:0004".
        const QString device = Wanted.DisplayName.isEmpty()
                                   ? QStringLiteral("%1:%2")
                                         .arg(Wanted.VendorID, 4, 16, QLatin1Char('0'))
                                         .arg(Wanted.ProductID, 4, 16, QLatin1Char('0'))
                                   : Wanted.DisplayName;
        MessageBoxText(Lang3Q("Das USB-Gerät \"%1\" ist nicht angeschlossen oder lässt sich nicht "
                              "öffnen.\nDie Simulation läuft ohne das Gerät weiter.",
                              "The USB device \"%1\" is not connected or cannot be opened.\n"
                              "The simulation goes on without the device.",
                              "L'appareil USB \"%1\" n'est pas connecté ou ne peut pas être "
                              "ouvert.\nLa simulation continue sans l'appareil.")
                           .arg(device),
                       QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mbOK,
                       mtWarning);
    }
    // Runs after the opening, so the ports already hold the handle, and runs even when no device
    // was opened.
    TIOInterface::SimStart();
}

void THIDInterface::SimStop()
{
    // The base stops while the device is still open; closing first would leave the ports without a
    // handle during the stop.
    TIOInterface::SimStop();
    CloseDevice();
}

void THIDInterface::writeToIni(TIniFile& ini, const QString& section)
{
    ini.WriteString(section, QStringLiteral("Name"), Name);
    ini.WriteString(section, QStringLiteral("DeviceIndex"), WordToHex(BaseAddress));
}

void THIDInterface::readFromIni(TIniFile& ini, const QString& section)
{
    // A missing key reads as 0001, the first among identical devices. Only the occurrence is
    // restored here; the vendor and product numbers in Wanted stay as they are.
    BaseAddress = HexToWord(ini.ReadString(section, QStringLiteral("DeviceIndex"),
                                           QStringLiteral("0001")));
    Wanted.Occurrence = BaseAddress;
}
