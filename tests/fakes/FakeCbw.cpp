// A stand-in for the Universal Library ("cbw32.dll") with one module per board number. The test
// sets the module's inputs: "ain<channel>" raw readings, "bit<line>" auxiliary lines, "din<port>"
// port levels, "count", "tin<channel>" and "vin<channel>" in thousandths of a degree or volt,
// and "fail" (an error code every call returns). Every call is logged with its arguments.

#include "FakeLibrarySupport.h"

#include <cmath>

// Simulates the library's C interface so that driver code can run without hardware. A typical
// entry first logs its arguments, then takes its answer from the settings through Key and Result,
// so a call that is made to fail still shows in the log. Input entries write through the caller's
// pointer only on success. Values sent to outputs are not stored, so a test finds them in the log;
// the counter is the exception, since loading it changes what is read back. Board numbers are
// logged but do not select separate state.
FAKE_LIBRARY_TEST_SIDE

namespace {

// Builds the setting's name for one channel, line or port: "ain" with 3 gives "ain3".
std::string Key(const char* name, int32_t index)
{
    return name + std::to_string(index);
}

// The setting serves as both switch and code: 0 means no error, and a nonzero value is returned to
// the caller as it stands.
int32_t Result()
{
    return int32_t(fake::Setting("fail"));
}

// ±volts of a gain code of the PMD modules.
double GainVolts(int32_t gain)
{
    // A code outside the list is treated as ±10 V, like code 1, so a conversion always has a
    // nonzero span.
    switch (gain) {
    case 15: return 20.0;
    case 1: return 10.0;
    case 0: return 5.0;
    case 16: return 4.0;
    case 2: return 2.5;
    case 14: return 2.0;
    case 3: return 1.25;
    case 4: return 1.0;
    default: return 10.0;
    }
}

} // namespace

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

int32_t cbSetConfig(int32_t infoType, int32_t board, int32_t device, int32_t item, int32_t value)
{
    fake::Log("cbSetConfig", infoType, board, device, item, value);
    return Result();
}

int32_t cbAIn(int32_t board, int32_t channel, int32_t gain, uint16_t* raw)
{
    fake::Log("cbAIn", board, channel, gain);
    // On failure the caller's variable keeps its old value, as in the other input entries.
    if (Result() == 0)
        *raw = uint16_t(fake::Setting(Key("ain", channel)));
    return Result();
}

int32_t cbVIn(int32_t board, int32_t channel, int32_t range, float* volts, int32_t options)
{
    fake::Log("cbVIn", board, channel, range, options);
    // A setting of 1250 for the channel is read as 1.25 V; the range is only logged and does not
    // scale it.
    if (Result() == 0)
        *volts = float(double(fake::Setting(Key("vin", channel))) / 1000.0);
    return Result();
}

int32_t cbAOut(int32_t board, int32_t channel, int32_t range, uint16_t raw)
{
    fake::Log("cbAOut", board, channel, range, raw);
    return Result();
}

int32_t cbDBitIn(int32_t board, int32_t portType, int32_t bit, uint16_t* value)
{
    fake::Log("cbDBitIn", board, portType, bit);
    if (Result() == 0)
        *value = uint16_t(fake::Setting(Key("bit", bit)));
    return Result();
}

int32_t cbDBitOut(int32_t board, int32_t portType, int32_t bit, uint16_t value)
{
    fake::Log("cbDBitOut", board, portType, bit, value);
    return Result();
}

int32_t cbDConfigBit(int32_t board, int32_t portType, int32_t bit, int32_t direction)
{
    fake::Log("cbDConfigBit", board, portType, bit, direction);
    return Result();
}

int32_t cbDConfigPort(int32_t board, int32_t port, int32_t direction)
{
    fake::Log("cbDConfigPort", board, port, direction);
    return Result();
}

int32_t cbDIn(int32_t board, int32_t port, uint16_t* value)
{
    fake::Log("cbDIn", board, port);
    if (Result() == 0)
        *value = uint16_t(fake::Setting(Key("din", port)));
    return Result();
}

int32_t cbDOut(int32_t board, int32_t port, uint16_t value)
{
    fake::Log("cbDOut", board, port, value);
    return Result();
}

int32_t cbCLoad32(int32_t board, int32_t counter, uint32_t value)
{
    fake::Log("cbCLoad32", board, counter, value);
    // Stores the value under the setting that cbCIn32 reads, so a load is visible in the next
    // read. The counter number is not part of the key: all counters share one value. A failed load
    // leaves the count alone.
    if (Result() == 0)
        fake::Settings()["count"] = value;
    return Result();
}

int32_t cbCIn32(int32_t board, int32_t counter, uint32_t* count)
{
    fake::Log("cbCIn32", board, counter);
    if (Result() == 0)
        *count = uint32_t(fake::Setting("count"));
    return Result();
}

int32_t cbTIn(int32_t board, int32_t channel, int32_t scale, float* temperature, int32_t options)
{
    fake::Log("cbTIn", board, channel, scale, options);
    if (Result() == 0)
        *temperature = float(double(fake::Setting(Key("tin", channel))) / 1000.0);
    return Result();
}

// This and the following scan and buffer entries do nothing but return a fixed value; they leave
// the caller's arrays and status variables unwritten.
int32_t cbAInScan(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t, void*, int32_t)
{
    return 0;
}

int32_t cbDInScan(int32_t, int32_t, int32_t, int32_t*, void*, int32_t)
{
    return 0;
}

int32_t cbStopBackground(int32_t, int32_t)
{
    return 0;
}

int32_t cbWinBufToArray(void*, uint16_t*, int32_t, int32_t)
{
    return 0;
}

int32_t cbWinArrayToBuf(uint16_t*, void*, int32_t, int32_t)
{
    return 0;
}

void* cbWinBufAlloc(int32_t)
{
    return nullptr;
}

int32_t cbWinBufFree(void*)
{
    return 0;
}

int32_t cbGetStatus(int32_t, int16_t*, int32_t*, int32_t*, int32_t)
{
    return 0;
}

// 12 bits over ±volts of the gain.
int32_t cbToEngUnits(int32_t board, int32_t gain, uint16_t raw, float* value)
{
    fake::Log("cbToEngUnits", board, gain, raw);
    // With gain code 1 (±10 V), raw 0 gives -10 V, 4095 gives +10 V and 2048 about 0.0024 V. The
    // result is written even when an error code is returned.
    const double volts = GainVolts(gain);
    *value = float(-volts + double(raw) * 2.0 * volts / 4095.0);
    return Result();
}

// 10 bits over 0 .. 5 V.
int32_t cbFromEngUnits(int32_t board, int32_t range, float value, uint16_t* raw)
{
    // Logs the value in whole thousandths and before clamping, so 7 V appears as 7000 although it
    // converts to 1023. 2.5 V is logged as 2500 and becomes 512, as 511.5 rounds away from zero.
    fake::Log("cbFromEngUnits", board, range, int32_t(std::lround(value * 1000.0f)));
    *raw = uint16_t(std::lround(std::fmin(std::fmax(value, 0.0f), 5.0f) / 5.0 * 1023.0));
    return Result();
}

} // extern "C"
