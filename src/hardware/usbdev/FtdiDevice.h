#pragma once
// The base of devices on an FTDI USB serial chip driven through FTDI's D2XX library: the
// attached FTDI devices whose description passes the filter are offered by position, the chosen
// one is opened by its location at run start and closed at run stop.

#include "hardware/transport/Ftd2xxLibrary.h"
#include "hardware/transport/VendorLibraryDevice.h"

#include <vector>

class TFTDIDevice : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TFTDIDevice)
    static const TDeviceDescription Description;
    TFTDIDevice();

    QString DescriptionFilter; // empty: every FTDI device
    FT_HANDLE Handle = nullptr;

    // The items of the device row: "Kein", then "description #n" of every device that passes
    // the filter (n counted from 1 among all devices).
    QStringList DeviceItems();
    // The library index of the device at the selected position (BaseAddress, from 1) among
    // those passing the filter; -1 for none. listingFailed: whether a listing call failed (its
    // error box was shown).
    int32_t FindDevice(bool* listingFailed = nullptr);

    void getKonfigData() override;
    void ApplySettings() override;
    void SimStart() override;
    void SimStop() override;

protected:
    // The error box of a failing listing call ("GetFTDeviceCount - Device not found...").
    static QString ListingError(const char* operation, uint32_t status);

private:
    struct TListed {
        int32_t index;
        QString description;
    };
    // The attached devices whose description passes the filter, in the library's order. A
    // failing listing call is shown in an error box, once per listing (failed: whether one
    // did). Nothing without the library.
    std::vector<TListed> ListDevices(bool* failed = nullptr);
};
