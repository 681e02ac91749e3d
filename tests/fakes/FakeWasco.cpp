// A stand-in for the WASCO cards' library: "boards" cards numbered from 1, each opened with the
// handle 100 + its number; the test sets what a register reads ("in<register>"). Every call is
// logged.

#include "FakeLibrarySupport.h"

#include <cstring>

// Describes a board in a byte block, turns that block into a handle, and then answers register
// reads from settings. The caller must pass the block filled by wasco_getBoardInfo on to
// wasco_openBoard, because the board number travels inside it. Register writes are only logged.
FAKE_LIBRARY_TEST_SIDE

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

int32_t wasco_getBoardInfo(int32_t board, uint8_t* info)
{
    fake::Log("wasco_getBoardInfo", board);
    if (board < 1 || board > fake::Setting("boards"))
        return 3;
    // The caller's buffer must hold at least 336 bytes; a refused board leaves it untouched.
    std::memset(info, 0, 336);
    const std::string name = "WITIO-48 #" + std::to_string(board);
    std::memcpy(info, name.c_str(), name.size() + 1);
    info[300] = uint8_t(board);
    return 0;
}

int32_t wasco_openBoard(uint16_t* handle, const uint8_t* info)
{
    fake::Log("wasco_openBoard", int(info[300]));
    *handle = uint16_t(100 + info[300]);
    // Byte 300 is the number stored by wasco_getBoardInfo, so board 2 gets handle 102.
    return 0;
}

// The four analog functions take no arguments and leave no log line.
int32_t wasco_readAnalogInp()
{
    return 0;
}
int32_t wasco_setChannelProperties()
{
    return 0;
}
int32_t wasco_writeAnalogOut()
{
    return 0;
}
int32_t wasco_writeAnalogOutEx()
{
    return 0;
}

// All three widths read the same setting: "in4" of 0x12345 gives 0x45 here, 0x2345 as a word and
// 0x12345 as a double word.
uint8_t wasco_inportB(uint16_t handle, int32_t reg)
{
    fake::Log("wasco_inportB", handle, reg);
    return uint8_t(fake::Setting("in" + std::to_string(reg)));
}

uint16_t wasco_inportW(uint16_t handle, int32_t reg)
{
    fake::Log("wasco_inportW", handle, reg);
    return uint16_t(fake::Setting("in" + std::to_string(reg)));
}

uint32_t wasco_inportD(uint16_t handle, int32_t reg)
{
    fake::Log("wasco_inportD", handle, reg);
    return uint32_t(fake::Setting("in" + std::to_string(reg)));
}

void wasco_outportB(uint16_t handle, int32_t reg, uint16_t value)
{
    fake::Log("wasco_outportB", handle, reg, value);
}

void wasco_outportW(uint16_t handle, int32_t reg, uint16_t value)
{
    fake::Log("wasco_outportW", handle, reg, value);
}

void wasco_outportD(uint16_t handle, int32_t reg, uint32_t value)
{
    fake::Log("wasco_outportD", handle, reg, value);
}

} // extern "C"
