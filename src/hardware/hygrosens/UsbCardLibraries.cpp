/*
 * Finds a card by opening the device indexes in turn and comparing identification words, and keeps
 * one binding object per library, built on first use and alive until the program ends, so
 * references to its functions stay valid.
 */
#include "hardware/hygrosens/UsbCardLibraries.h"

namespace {
const char* const kDeviceName = "EZUSB";
} // namespace

uint8_t THygrosensUsbLibrary::FindCard(uint16_t card) const
{
    for (int32_t device = 0; device < hygrosensusb::kDevices; ++device) {
        const auto id = OpenDevice.Call(device, kDeviceName, 0, 0);
        if (!id || GetDeviceError.Call(device).value_or(-1) != 0)
            continue;
        CloseDevice.Call(device);
        // Card 3 of the relay library (base 256) matches 259.
        if (*id == uint16_t(m_base + (card & 0xFF)))
            return uint8_t(device);
    }
    return hygrosensusb::kNoCard;
}

void THygrosensUsbLibrary::Open(uint8_t device) const
{
    OpenDevice.Call(device, kDeviceName, 0, 0);
    SetDeviceEnabled.Call(device, 1);
}

TUsb8IoLibrary& Usb8Io()
{
    static TUsb8IoLibrary library;
    return library;
}

TUsb32IoLibrary& Usb32Io()
{
    static TUsb32IoLibrary library;
    return library;
}

TUsb8IoAddLibrary& Usb8IoAdd()
{
    static TUsb8IoAddLibrary library;
    return library;
}
