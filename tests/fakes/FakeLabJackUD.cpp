// A stand-in for LabJack's UD library: one device whatever the address; the test sets what the
// requests read ("ain<channel>" in millivolts, "din<channel>", "counter<c>", "timer<t>") and
// "fail", an error code every call returns. Every call is logged; values and the extra argument
// of requests print as numbers ("AddRequest 7 40 3 1 0").

#include "FakeLibrarySupport.h"

#include <cstdio>

FAKE_LIBRARY_TEST_SIDE

namespace {

constexpr int32_t kHandle = 7;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void LogLine(const std::string& line)
{
    fake::CallLog() += line;
    fake::CallLog() += '\n';
}

int32_t Result()
{
    return int32_t(fake::Setting("fail"));
}

double Reading(int32_t ioType, int32_t channel)
{
    const std::string c = std::to_string(channel);
    switch (ioType) {
    case 10:
    case 15: return double(fake::Setting("ain" + c)) / 1000.0;
    case 30: return double(fake::Setting("din" + c));
    case 50: return double(fake::Setting("counter" + c));
    case 60: return double(fake::Setting("timer" + c));
    default: return 0.0;
    }
}

} // namespace

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

int32_t OpenLabJack(int32_t deviceType, int32_t connectionType, const char* address,
                    int32_t firstFound, int32_t* handle)
{
    LogLine("OpenLabJack " + std::to_string(deviceType) + ' ' + std::to_string(connectionType)
            + ' ' + address + ' ' + std::to_string(firstFound));
    *handle = kHandle;
    return Result();
}

int32_t eGet(int32_t handle, int32_t ioType, int32_t channel, double* value, int32_t extra)
{
    LogLine("eGet " + std::to_string(handle) + ' ' + std::to_string(ioType) + ' '
            + std::to_string(channel) + ' ' + Number(*value) + ' ' + std::to_string(extra));
    return Result();
}

int32_t ePut(int32_t handle, int32_t ioType, int32_t channel, double value, int32_t extra)
{
    LogLine("ePut " + std::to_string(handle) + ' ' + std::to_string(ioType) + ' '
            + std::to_string(channel) + ' ' + Number(value) + ' ' + std::to_string(extra));
    return Result();
}

int32_t AddRequest(int32_t handle, int32_t ioType, int32_t channel, double value, int32_t extra,
                   double userData)
{
    LogLine("AddRequest " + std::to_string(handle) + ' ' + std::to_string(ioType) + ' '
            + std::to_string(channel) + ' ' + Number(value) + ' ' + std::to_string(extra)
            + (userData != 0.0 ? " user" : ""));
    return Result();
}

int32_t GoOne(int32_t handle)
{
    fake::Log("GoOne", handle);
    return Result();
}

int32_t GetResult(int32_t handle, int32_t ioType, int32_t channel, double* value)
{
    fake::Log("GetResult", handle, ioType, channel);
    if (Result() == 0)
        *value = Reading(ioType, channel);
    return Result();
}

} // extern "C"
