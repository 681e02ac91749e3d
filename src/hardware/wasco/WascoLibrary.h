#pragma once
// The WASCO PCI cards' library ("Wasco.dll"): boards counted from 1, opened by the information
// record the library fills, and their registers read and written by number. One binding for
// the program, released at program end, with the table of the boards opened so far.

#include "platform/VendorLibrary.h"

#include <array>
#include <cstdint>

class TWascoLibrary : public TVendorLibrary {
public:
    TWascoLibrary() : TVendorLibrary(QStringLiteral("Wasco.dll"), true) {}

    // The board's information record; it starts with the board's name, zero-terminated.
    static constexpr size_t kInfoSize = 336;

    TVendorFunction<int32_t(int32_t board, uint8_t* info)> wasco_getBoardInfo{
        *this, "wasco_getBoardInfo"};
    TVendorFunction<int32_t(uint16_t* handle, const uint8_t* info)> wasco_openBoard{
        *this, "wasco_openBoard"};
    // Resolved only: the analogue functions serve no device of the program.
    TVendorEntry wasco_readAnalogInp{*this, "wasco_readAnalogInp"};
    TVendorEntry wasco_setChannelProperties{*this, "wasco_setChannelProperties"};
    TVendorEntry wasco_writeAnalogOut{*this, "wasco_writeAnalogOut"};
    TVendorEntry wasco_writeAnalogOutEx{*this, "wasco_writeAnalogOutEx"};
    TVendorFunction<uint8_t(uint16_t handle, int32_t reg)> wasco_inportB{*this, "wasco_inportB"};
    TVendorFunction<uint16_t(uint16_t handle, int32_t reg)> wasco_inportW{*this, "wasco_inportW"};
    TVendorFunction<uint32_t(uint16_t handle, int32_t reg)> wasco_inportD{*this, "wasco_inportD"};
    TVendorFunction<void(uint16_t handle, int32_t reg, uint16_t value)> wasco_outportB{
        *this, "wasco_outportB"};
    TVendorFunction<void(uint16_t handle, int32_t reg, uint16_t value)> wasco_outportW{
        *this, "wasco_outportW"};
    TVendorFunction<void(uint16_t handle, int32_t reg, uint32_t value)> wasco_outportD{
        *this, "wasco_outportD"};

    // The handle of each opened board by board number (0: not open). Board numbers beyond the
    // table are never opened.
    std::array<uint16_t, 32> Handles{};

    // The handle of a board, 0 when it is not open or out of the table.
    uint16_t HandleOf(int32_t board) const
    {
        return board > 0 && size_t(board) < Handles.size() ? Handles[size_t(board)] : 0;
    }

protected:
    void BeforeFree() override { Handles.fill(0); }
};

// The one binding of the program.
TWascoLibrary& WascoLib();
