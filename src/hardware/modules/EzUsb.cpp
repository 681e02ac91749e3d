/*
 * Reads, writes and downloads controller memory through vendor control requests that each carry
 * the memory address, and treats a transfer of the wrong length as a failure.
 */
#include "hardware/modules/EzUsb.h"

#include <algorithm>

bool ezusb::ReadMemory(IUsbControlDevice& device, uint16_t address, uint8_t* data, uint16_t length)
{
    return device.VendorIn(kFirmwareLoad, address, 0, data, length) == length;
}

bool ezusb::WriteMemoryByte(IUsbControlDevice& device, uint16_t address, uint8_t value)
{
    return device.VendorOut(kFirmwareLoad, address, 0, &value, 1) == 1;
}

bool ezusb::Download(IUsbControlDevice& device, const std::vector<uint8_t>& image)
{
    for (size_t at = 0; at < image.size(); at += kChunk) {
        // The last request carries only the remainder: an image of 150 bytes goes out as 64, 64
        // and 22.
        const uint16_t length = uint16_t(std::min<size_t>(kChunk, image.size() - at));
        if (device.VendorOut(kFirmwareLoad, uint16_t(at), 0, image.data() + at, length) != length)
            return false;
    }
    return true;
}
