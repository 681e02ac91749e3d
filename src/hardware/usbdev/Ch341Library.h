/*
 * Describes the entry points of two libraries as typed function members, each made from its
 * library object, a signature and the exported name. Devices reach them through one shared object
 * per library and invoke an entry with Call, whose result can be empty as well as a value.
 */
#pragma once
// The CH341 USB interface chip through its maker's library ("CH341DLL.dll"), shared by the
// general-purpose CH341A device and the Korvan modules built on the chip; and Korvan's own copy
// of three of its functions for the nine-channel output module ("PellionDLL.dll"). Every entry
// takes the device index first; the transfer functions return whether they succeeded.

#include "platform/VendorLibrary.h"

#include <cstdint>

// The members are initialized after the base class, so the library object they are given as *this
// already has its file name.
class TCh341Library : public TVendorLibrary {
public:
    TCh341Library() : TVendorLibrary(QStringLiteral("CH341DLL.dll")) {}

    using TLengthCall = TVendorFunction<int32_t(uint32_t index, void* buffer, uint32_t* length)>;

    // The handle serves only to judge the opening: an empty result or the value -1 counts as no
    // answer. Later calls name the chip by its index again.
    TVendorFunction<void*(uint32_t index)> CH341OpenDevice{*this, "CH341OpenDevice"};
    TVendorFunction<void(uint32_t index)> CH341CloseDevice{*this, "CH341CloseDevice"};
    // The memory and EPP transfers share one shape. The length goes in as the wanted count and is
    // passed by pointer, so a caller must read it again after the call.
    TLengthCall CH341MemWriteAddr0{*this, "CH341MemWriteAddr0"};
    TLengthCall CH341MemWriteAddr1{*this, "CH341MemWriteAddr1"};
    TLengthCall CH341MemReadAddr0{*this, "CH341MemReadAddr0"};
    TLengthCall CH341MemReadAddr1{*this, "CH341MemReadAddr1"};
    TLengthCall CH341EppReadData{*this, "CH341EppReadData"};
    TLengthCall CH341EppWriteData{*this, "CH341EppWriteData"};
    TLengthCall CH341EppReadAddr{*this, "CH341EppReadAddr"};
    TLengthCall CH341EppWriteAddr{*this, "CH341EppWriteAddr"};
    TVendorFunction<int32_t(uint32_t index, uint8_t address)> CH341EppSetAddr{*this,
                                                                             "CH341EppSetAddr"};
    // The result tells success; the lines themselves arrive through the pointer, which must
    // therefore point to a full 32-bit value.
    TVendorFunction<int32_t(uint32_t index, uint32_t* status)> CH341GetStatus{*this,
                                                                             "CH341GetStatus"};
    TVendorFunction<int32_t(uint32_t index, uint32_t* status)> CH341GetInput{*this,
                                                                            "CH341GetInput"};
    // Three words of the same type follow the index, so the compiler cannot notice a swapped
    // order: enable, direction, data.
    TVendorFunction<int32_t(uint32_t index, uint32_t enable, uint32_t direction, uint32_t data)>
        CH341SetOutput{*this, "CH341SetOutput"};
    // Unlike CH341SetOutput it takes no enable word.
    TVendorFunction<int32_t(uint32_t index, uint32_t direction, uint32_t data)> CH341Set_D5_D0{
        *this, "CH341Set_D5_D0"};
    // One call sends and receives, with a separate length and buffer for each way.
    TVendorFunction<int32_t(uint32_t index, uint32_t writeLength, void* writeBuffer,
                            uint32_t readLength, void* readBuffer)>
        CH341StreamI2C{*this, "CH341StreamI2C"};
    // Handles a single byte, with an address of eight bits; the EEPROM entries below take a 32-bit
    // address and a length.
    TVendorFunction<int32_t(uint32_t index, uint8_t device, uint8_t address, uint8_t* byte)>
        CH341ReadI2C{*this, "CH341ReadI2C"};
    TVendorFunction<int32_t(uint32_t index, uint8_t device, uint8_t address, uint8_t byte)>
        CH341WriteI2C{*this, "CH341WriteI2C"};
    TVendorFunction<int32_t(uint32_t index, uint32_t type, uint32_t address, uint32_t length,
                            void* buffer)>
        CH341ReadEEPROM{*this, "CH341ReadEEPROM"};
    // Has the same signature as the read, but here the buffer is the source. It is not const, so
    // callers need writable memory.
    TVendorFunction<int32_t(uint32_t index, uint32_t type, uint32_t address, uint32_t length,
                            void* buffer)>
        CH341WriteEEPROM{*this, "CH341WriteEEPROM"};
    TVendorFunction<int32_t(uint32_t index, uint32_t mode)> CH341SetStream{*this,
                                                                          "CH341SetStream"};
    // One buffer serves both ways: it holds the bytes to send and afterwards the answer.
    TVendorFunction<int32_t(uint32_t index, uint32_t length, void* buffer)> CH341BitStreamSPI{
        *this, "CH341BitStreamSPI"};
    // The chip select comes before the length, and both are 32-bit words that could be swapped
    // unnoticed.
    TVendorFunction<int32_t(uint32_t index, uint32_t chipSelect, uint32_t length, void* buffer)>
        CH341StreamSPI4{*this, "CH341StreamSPI4"};
    TVendorFunction<int32_t(uint32_t index, uint32_t chipSelect, uint32_t length, void* buffer)>
        CH341StreamSPI3{*this, "CH341StreamSPI3"};
};

// The entry names repeat those of TCh341Library on purpose: TCh341Device::StopAndClose is a
// template that needs IsLoaded and CH341CloseDevice, and so works with either class.
class TPellionLibrary : public TVendorLibrary {
public:
    TPellionLibrary() : TVendorLibrary(QStringLiteral("PellionDLL.dll")) {}

    TVendorFunction<void*(uint32_t index)> CH341OpenDevice{*this, "CH341OpenDevice"};
    TVendorFunction<void(uint32_t index)> CH341CloseDevice{*this, "CH341CloseDevice"};
    TVendorFunction<int32_t(uint32_t index, uint32_t enable, uint32_t direction, uint32_t data)>
        CH341SetOutput{*this, "CH341SetOutput"};
};

// The one binding of each library in the program.
TCh341Library& Ch341Lib();
TPellionLibrary& PellionLib();
