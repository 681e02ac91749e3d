// A stand-in for HYGROSENS' USB card libraries, built once per library (FAKE_USB8IO,
// FAKE_USB32IO, FAKE_USB8IOADD choose the data calls it exports). The test sets the
// identification word each attached device reports ("id0" .. "id31"; a device without one is
// absent and its open fails), the input byte ("input"), the block read's bytes ("in0" ..) and
// the converter's bytes ("ad0" ..). Every call is logged with its arguments.

#include "FakeLibrarySupport.h"

#include <string>

FAKE_LIBRARY_TEST_SIDE

namespace {

bool Attached(int32_t device)
{
    return fake::Settings().count("id" + std::to_string(device)) != 0;
}

[[maybe_unused]] void LogBytes(std::string line, const uint8_t* buffer, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        line += ' ' + std::to_string(buffer[i]);
    fake::CallLog() += line + '\n';
}

} // namespace

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

uint16_t OpenDevice(int32_t device, const char* name, int32_t a, int32_t b)
{
    fake::CallLog() += "OpenDevice " + std::to_string(device) + ' ' + name + ' '
                       + std::to_string(a) + ' ' + std::to_string(b) + '\n';
    return uint16_t(fake::Setting("id" + std::to_string(device)));
}

int32_t GetDeviceError(int32_t device)
{
    fake::Log("GetDeviceError", device);
    return Attached(device) ? 0 : 1;
}

void CloseDevice(int32_t device)
{
    fake::Log("CloseDevice", device);
}

void SetDeviceEnabled(int32_t device, int32_t enable)
{
    fake::Log("SetDeviceEnabled", device, enable);
}

void SetDeviceDisabled(int32_t device)
{
    fake::Log("SetDeviceDisabled", device);
}

#if defined(FAKE_USB8IO) || defined(FAKE_USB8IOADD)
uint8_t PB_ReadByte(int32_t device, int32_t outputs)
{
    fake::Log("PB_ReadByte", device, outputs);
    return uint8_t(fake::Setting("input"));
}
#endif

#ifdef FAKE_USB32IO
void PB_WriteBlockInc(int32_t device, int32_t start, uint8_t* buffer, int32_t count)
{
    LogBytes("PB_WriteBlockInc " + std::to_string(device) + ' ' + std::to_string(start) + ' '
                 + std::to_string(count) + ':',
             buffer, count);
}

void PB_ReadBlockInc(int32_t device, int32_t start, uint8_t* buffer, int32_t count)
{
    fake::Log("PB_ReadBlockInc", device, start, count);
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = uint8_t(fake::Setting("in" + std::to_string(i)));
}
#endif

#ifdef FAKE_USB8IOADD
void I2C_ReadBlock(int32_t device, int32_t address, uint8_t* buffer, int32_t count)
{
    fake::Log("I2C_ReadBlock", device, address, count);
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = uint8_t(fake::Setting("ad" + std::to_string(i)));
}

void I2C_WriteBlock(int32_t device, int32_t address, uint8_t* buffer, int32_t count)
{
    LogBytes("I2C_WriteBlock " + std::to_string(device) + ' ' + std::to_string(address) + ' '
                 + std::to_string(count) + ':',
             buffer, count);
}
#endif

} // extern "C"
