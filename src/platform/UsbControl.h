#pragma once
// USB devices reached by vendor requests on their control endpoint, through libusb: the way
// the program loads firmware into and reads the memory of an EZ-USB controller. A device that
// is missing, or that the user may not open, gives nullptr and a reason in the current
// language; the program goes on without it. Tests install an opener of their own.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class IUsbControlDevice {
public:
    virtual ~IUsbControlDevice() = default;
    // Vendor request to the device with length bytes of data; the bytes sent, or negative on
    // failure.
    virtual int32_t VendorOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                              uint16_t length) = 0;
    // Vendor request from the device into data; the bytes received, or negative on failure.
    virtual int32_t VendorIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                             uint16_t length) = 0;
};

// The number-th (from 0) device with the vendor and product identifiers, opened; nullptr with
// *reason set when there is none or it cannot be opened.
std::unique_ptr<IUsbControlDevice> OpenUsbControlDevice(uint16_t vendor, uint16_t product,
                                                        int number, QString* reason);

using TUsbControlOpener = std::function<std::unique_ptr<IUsbControlDevice>(
    uint16_t vendor, uint16_t product, int number, QString* reason)>;
// Installs an opener (tests); an empty one restores libusb.
void SetUsbControlOpener(TUsbControlOpener opener);
