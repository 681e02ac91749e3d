// A stand-in for BMC's LIBAD4: one device, opened by the name the test sets ("open" = 1 lets
// any name open); analogue inputs are the settings "ai1" .. "ai16" in millivolts, the digital
// inputs "di". Every call is logged with its whole-number arguments (volts in millivolts, the
// name as its length).

#include "FakeLibrarySupport.h"

#include <cstring>

FAKE_LIBRARY_TEST_SIDE

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

int32_t ad_open(const char* name)
{
    fake::Log("ad_open", int64_t(std::strlen(name)));
    return fake::Setting("open") ? 7 : -1;
}

int32_t ad_close(int32_t adh)
{
    fake::Log("ad_close", adh);
    return 0;
}

int32_t ad_analog_in(int32_t adh, int32_t cha, int32_t range, float* volt)
{
    fake::Log("ad_analog_in", adh, cha, range);
    *volt = float(fake::Setting("ai" + std::to_string(cha & 0xFFFFFF))) / 1000.0f;
    return 0;
}

int32_t ad_analog_out(int32_t adh, int32_t cha, int32_t range, float volt)
{
    fake::Log("ad_analog_out", adh, cha, range, int64_t(volt * 1000.0f));
    return 0;
}

int32_t ad_digital_in(int32_t adh, int32_t cha, uint32_t* data)
{
    fake::Log("ad_digital_in", adh, cha);
    *data = uint32_t(fake::Setting("di"));
    return 0;
}

int32_t ad_digital_out(int32_t adh, int32_t cha, uint32_t data)
{
    fake::Log("ad_digital_out", adh, cha, data);
    return 0;
}

int32_t ad_set_line_direction(int32_t adh, int32_t cha, uint32_t mask)
{
    fake::Log("ad_set_line_direction", adh, cha, mask);
    return 0;
}

} // extern "C"
