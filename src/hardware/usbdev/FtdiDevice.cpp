#include "hardware/usbdev/FtdiDevice.h"

#include "core/model/Translator.h"
#include "hardware/usbdev/UsbDevHelp.h"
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

bool TFTDIDevice::PassesFilter(const QString& description) const
{
    return DescriptionFilter.isEmpty() || description == DescriptionFilter;
}

QStringList TFTDIDevice::DeviceItems()
{
    QStringList items{Translate(QStringLiteral("Kein"))};
    TFtd2xxLibrary& lib = Ftd2xx();
    uint32_t status = 0;
    const int32_t count = lib.DeviceCount(&status);
    for (int32_t i = 0; i < count; ++i) {
        const QString description = lib.Description(i, &status);
        if (status == 0 && PassesFilter(description))
            items << description + QStringLiteral(" #") + QString::number(i + 1);
    }
    return items;
}

int32_t TFTDIDevice::FindDevice()
{
    TFtd2xxLibrary& lib = Ftd2xx();
    uint32_t status = 0;
    const int32_t count = lib.DeviceCount(&status);
    // A failing listing call is shown once per search.
    if (status != 0) {
        MessageBoxText(ListingError("GetFTDeviceCount", status), Name, mbOK, mtError);
        return -1;
    }
    int32_t position = 0;
    bool told = false;
    for (int32_t i = 0; i < count; ++i) {
        const QString description = lib.Description(i, &status);
        if (status != 0) {
            if (!told)
                MessageBoxText(ListingError("GetFTDeviceDescription", status), Name, mbOK,
                               mtError);
            told = true;
            continue;
        }
        if (PassesFilter(description) && ++position == int32_t(BaseAddress))
            return i;
    }
    return -1;
}

void TFTDIDevice::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (SettingsDialog)
        SettingsDialog->setWindowTitle(DescriptionFilter);
    if (!CheckLibraryForDialog())
        return;
    static QStringList items;
    items = DeviceItems();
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
    Handle = nullptr;
    const int32_t index = FindDevice();
    if (index < 0)
        return;
    uint32_t location = 0;
    Ftd2xx().FT_ListDevices.Call(reinterpret_cast<void*>(intptr_t(index)), &location,
                                 kFtListByIndex | kFtOpenByLocation);
    Ftd2xx().FT_OpenEx.Call(reinterpret_cast<void*>(uintptr_t(location)), kFtOpenByLocation,
                            &Handle);
    TVendorLibraryDevice::SimStart();
}

void TFTDIDevice::SimStop()
{
    TVendorLibraryDevice::SimStop();
    if (Handle) {
        Ftd2xx().FT_ResetDevice.Call(Handle);
        Ftd2xx().FT_Close.Call(Handle);
        Handle = nullptr;
    }
}
