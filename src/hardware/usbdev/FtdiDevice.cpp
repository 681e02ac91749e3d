/*
 * Finds, opens and closes an FTDI device for the classes derived from this one. The user's choice
 * is kept in BaseAddress as a position in the filtered list, with 0 for none. ListDevices builds
 * that list for both the settings dialog and FindDevice, so a position means the same in both as
 * long as the attached devices stay the same. At run start the position becomes a library index,
 * then a location, then the open Handle that derived classes work with until run stop.
 */
#include "hardware/usbdev/FtdiDevice.h"

#include "core/model/Translator.h"
#include "hardware/usbdev/UsbDevHelp.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <QDialog>

const TDeviceDescription TFTDIDevice::Description{
    .Name = "TFTDIDevice",
    .Prefix = {"LPT"},
    .PaletteName = {"FTDI"},
    .Caption = {"FTDI"},
    .HelpContext = kUsbDevHelpContext,
    .MakerFiles = {"FTD2XX.DLL"}};

TFTDIDevice::TFTDIDevice() : TVendorLibraryDevice(Ftd2xx())
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("FTDI");
    OutputCount = 0;
    BaseAddress = 0;
}

QString TFTDIDevice::ListingError(const char* operation, uint32_t status)
{
    // Indexed by the status. Status 0 adds no text, and from 18 on, past the table, only the name
    // of the operation is shown.
    static const char* const kTexts[] = {
        "",
        " - Invalid handle...",
        " - Device not found...",
        " - Device not opened...",
        " - General IO error...",
        " - Insufficient resources...",
        " - Invalid parameter...",
        " - Invalid baud rate...",
        " Device not opened for erase...",
        " Device not opened for write...",
        " - Failed to write...",
        " - EEPROM read failed...",
        " - EEPROM write failed...",
        " - EEPROM erase failed...",
        " - EEPROM not present...",
        " - EEPROM not programmed...",
        " - Invalid arguments...",
        " - Other error ..."};
    return QString::fromLatin1(operation)
           + QString::fromLatin1(status < std::size(kTexts) ? kTexts[status] : "");
}

std::vector<TFTDIDevice::TListed> TFTDIDevice::ListDevices(bool* failed)
{
    std::vector<TListed> listed;
    // Several devices can fail in one pass; this keeps it to one error box.
    bool told = false;
    if (failed)
        *failed = false;
    if (!LibraryReady())
        return listed;
    TFtd2xxLibrary& lib = Ftd2xx();
    uint32_t status = 0;
    const int32_t count = lib.DeviceCount(&status);
    if (status != 0) {
        MessageBoxText(ListingError("GetFTDeviceCount", status), Name, mbOK, mtError);
        if (failed)
            *failed = true;
        return listed;
    }
    for (int32_t i = 0; i < count; ++i) {
        const QString description = lib.Description(i, &status);
        if (status != 0) {
            if (!told)
                MessageBoxText(ListingError("GetFTDeviceDescription", status), Name, mbOK,
                               mtError);
            told = true;
            if (failed)
                *failed = true;
            // A device without a readable description is left out, and the ones after it move up
            // one position.
            continue;
        }
        // The match is exact, and the library index is kept because positions in the filtered list
        // can differ from it.
        if (DescriptionFilter.isEmpty() || description == DescriptionFilter)
            listed.push_back({i, description});
    }
    return listed;
}

QStringList TFTDIDevice::DeviceItems()
{
    // "Kein" takes item 0, so the item number can serve directly as BaseAddress.
    QStringList items{Translate(QStringLiteral("Kein"))};
    for (const TListed& device : ListDevices())
        items << device.description + QStringLiteral(" #") + QString::number(device.index + 1);
    return items;
}

int32_t TFTDIDevice::FindDevice(bool* listingFailed)
{
    if (listingFailed)
        *listingFailed = false;
    // With no device chosen, the devices are not listed at all, so no listing error can appear.
    if (BaseAddress == 0)
        return -1;
    const auto listed = ListDevices(listingFailed);
    // With library devices 0 (filtered out), 1 and 2, position 2 reads listed[1] and returns index
    // 2. A position past the end, as after unplugging, gives -1.
    return BaseAddress <= listed.size() ? listed[BaseAddress - 1].index : -1;
}

void TFTDIDevice::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (SettingsDialog)
        SettingsDialog->setWindowTitle(DescriptionFilter);
    if (!CheckLibraryForDialog())
        return;
    // Static, so the list outlives this call; it is filled anew each time the dialog is set up.
    static QStringList items;
    items = DeviceItems();
    // A stored choice beyond the present list falls back to "Kein" to keep the selection in range.
    if (DlgAddress < 0 || DlgAddress >= items.size())
        DlgAddress = 0;
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Gerät")), DlgAddress, items, 120);
}

void TFTDIDevice::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    BaseAddress = uint16_t(std::max(DlgAddress, 0));
    PropagateAddress();
}

void TFTDIDevice::SimStart()
{
    // Cleared before the early returns, because derived classes take a non-null Handle as the sign
    // of an open device.
    Handle = nullptr;
    if (!CheckLibrary())
        return;
    bool listingFailed = false;
    const int32_t index = FindDevice(&listingFailed);
    if (index < 0) {
        // A failed listing has shown its error box already.
        if (BaseAddress > 0 && !listingFailed)
            CheckService(false, Lang3Q("Das gewählte Gerät „%1“ ist nicht angeschlossen.\n"
                                       "Die Simulation läuft ohne dieses Gerät weiter.",
                                       "The chosen device \"%1\" is not connected.\n"
                                       "The simulation goes on without this device.",
                                       "L'appareil choisi « %1 » n'est pas connecté.\n"
                                       "La simulation continue sans cet appareil.")
                                    .arg(Name));
        // Leaving here skips the run start of the base class as well.
        return;
    }
    // The index goes in as a pointer-sized value, not as an address. It yields the location, by
    // which FT_OpenEx then opens the device.
    uint32_t location = 0;
    Ftd2xx().FT_ListDevices.Call(reinterpret_cast<void*>(intptr_t(index)), &location,
                                 kFtListByIndex | kFtOpenByLocation);
    Ftd2xx().FT_OpenEx.Call(reinterpret_cast<void*>(uintptr_t(location)), kFtOpenByLocation,
                            &Handle);
    TVendorLibraryDevice::SimStart();
}

void TFTDIDevice::SimStop()
{
    // The base class stops first, while the handle is still open.
    TVendorLibraryDevice::SimStop();
    if (Handle) {
        Ftd2xx().FT_ResetDevice.Call(Handle);
        Ftd2xx().FT_Close.Call(Handle);
        // Set to null so that a second stop does not close the handle again.
        Handle = nullptr;
    }
}
