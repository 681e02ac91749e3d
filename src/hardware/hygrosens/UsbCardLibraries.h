#pragma once
// The libraries of HYGROSENS' USB cards: USB8IO (relay card), USB32IO (IN32-OUT32) and
// USB8IOADD (OUT8-IN8-AD4-DA). They share the device calls (open, close, enable, error); a
// card is found among the devices 0 .. 31 by the identification word it reports when opened:
// the library's base plus the card number 0 .. 31.

#include "platform/VendorLibrary.h"

#include <cstdint>

namespace hygrosensusb {
constexpr uint8_t kNoCard = 255;
constexpr int32_t kDevices = 32;
constexpr int32_t kI2cConverter = 144; // the converter's I2C address 0x90
} // namespace hygrosensusb

class THygrosensUsbLibrary : public TVendorLibrary {
public:
    THygrosensUsbLibrary(QString windowsName, uint16_t identificationBase, bool unloadAtExit)
        : TVendorLibrary(std::move(windowsName), unloadAtExit), m_base(identificationBase)
    {
    }

    TVendorFunction<uint16_t(int32_t device, const char* name, int32_t, int32_t)> OpenDevice{
        *this, "OpenDevice"};
    TVendorFunction<void(int32_t device)> CloseDevice{*this, "CloseDevice"};
    TVendorFunction<void(int32_t device, int32_t enable)> SetDeviceEnabled{*this,
                                                                           "SetDeviceEnabled"};
    TVendorFunction<void(int32_t device)> SetDeviceDisabled{*this, "SetDeviceDisabled"};
    TVendorFunction<int32_t(int32_t device)> GetDeviceError{*this, "GetDeviceError"};

    // The device that reports card number card (its low byte), kNoCard when none does. Each
    // device that opens is closed again; one whose open failed is left alone.
    uint8_t FindCard(uint16_t card) const;
    // Opens and enables the device for a run.
    void Open(uint8_t device) const;

private:
    uint16_t m_base;
};

class TUsb8IoLibrary : public THygrosensUsbLibrary {
public:
    TUsb8IoLibrary() : THygrosensUsbLibrary(QStringLiteral("USB8IO.DLL"), 256, true) {}
    // Sets the 8 outputs and returns the 8 inputs.
    TVendorFunction<uint8_t(int32_t device, int32_t outputs)> PB_ReadByte{*this, "PB_ReadByte"};
};

class TUsb32IoLibrary : public THygrosensUsbLibrary {
public:
    TUsb32IoLibrary() : THygrosensUsbLibrary(QStringLiteral("USB32IO.DLL"), 512, true) {}
    using TBlock = void(int32_t device, int32_t start, uint8_t* buffer, int32_t count);
    TVendorFunction<TBlock> PB_WriteBlockInc{*this, "PB_WriteBlockInc"};
    TVendorFunction<TBlock> PB_ReadBlockInc{*this, "PB_ReadBlockInc"};
};

class TUsb8IoAddLibrary : public THygrosensUsbLibrary {
public:
    TUsb8IoAddLibrary() : THygrosensUsbLibrary(QStringLiteral("USB8IOADD.DLL"), 1024, false) {}
    TVendorFunction<uint8_t(int32_t device, int32_t outputs)> PB_ReadByte{*this, "PB_ReadByte"};
    using TBlock = void(int32_t device, int32_t address, uint8_t* buffer, int32_t count);
    TVendorFunction<TBlock> I2C_ReadBlock{*this, "I2C_ReadBlock"};
    TVendorFunction<TBlock> I2C_WriteBlock{*this, "I2C_WriteBlock"};
};

// The program's bindings.
TUsb8IoLibrary& Usb8Io();
TUsb32IoLibrary& Usb32Io();
TUsb8IoAddLibrary& Usb8IoAdd();
