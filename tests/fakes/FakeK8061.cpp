// A stand-in for Velleman's K8061 library: the boards' inputs are the test's settings ("ai1" ..
// "ai8" analog readings, "di" the input byte); every call is logged with its arguments, the
// eight analog outputs as eight numbers.

#include "FakeLibrarySupport.h"

FAKE_LIBRARY_TEST_SIDE

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

int32_t OpenDevice()
{
    fake::Log("OpenDevice");
    return 0;
}

void CloseDevices()
{
    fake::Log("CloseDevices");
}

void ReadAllAnalog(int32_t address, int32_t* values)
{
    fake::Log("ReadAllAnalog", address);
    for (int i = 0; i < 8; ++i)
        values[i] = int32_t(fake::Setting("ai" + std::to_string(i + 1)));
}

int32_t ReadAllDigital(int32_t address)
{
    fake::Log("ReadAllDigital", address);
    return int32_t(fake::Setting("di"));
}

void OutputAllAnalog(int32_t address, const int32_t* v)
{
    fake::Log("OutputAllAnalog", address, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void OutputAllDigital(int32_t address, int32_t value)
{
    fake::Log("OutputAllDigital", address, value);
}

void OutputPWM(int32_t address, int32_t value)
{
    fake::Log("OutputPWM", address, value);
}

} // extern "C"
