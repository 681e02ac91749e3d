// A stand-in for Data Translation's Open Layers library: the boards "DT9812" and "DT9816", one
// subsystem of each type on each. The test sets "resolution" (default 12), "encoding" (default
// 200, straight binary), "value<channel>" (what a channel reads), "events" (the counter),
// "norange" (the per-channel range query fails) and "fail" (single-value calls report error
// 17). Every call is logged.

#include "FakeLibrarySupport.h"

// Plays two boards that share one driver handle and one subsystem handle. A caller gets a board
// name from the enumeration, trades it for the driver and the driver for a subsystem; the calls
// after that ignore the handle they are given. Readings, encoding and resolution come from
// settings looked up at the time of the call, while configuration calls change nothing that is
// read back later.
FAKE_LIBRARY_TEST_SIDE

namespace {

// The two handles differ, so olDaGetDASS can refuse a subsystem passed as a driver. Neither tells
// which board was opened.
void* const kDriver = fake::Handle(1);
void* const kSubsystem = fake::Handle(2);

} // namespace

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

uint32_t olDaEnumBoards(int32_t (*callback)(char*, char*, void*, intptr_t), intptr_t context)
{
    fake::Log("olDaEnumBoards");
    char first[] = "DT9812", second[] = "DT9816", entry[] = "";
    // A callback result of 0 ends the enumeration after the first board. The names are local
    // arrays, so a callback that wants to keep one must copy it before this function returns.
    if (callback(first, entry, nullptr, context))
        callback(second, entry, nullptr, context);
    return 0;
}

uint32_t olDaInitialize(const char* name, void** driver)
{
    // The name is text, so the line is put together here, as in "olDaInitialize DT9812".
    fake::CallLog() += std::string("olDaInitialize ") + name + '\n';
    const std::string board = name;
    *driver = board == "DT9812" || board == "DT9816" ? kDriver : nullptr;
    // Any name but the two enumerated ones leaves a null driver and returns 1.
    return *driver ? 0 : 1;
}

uint32_t olDaTerminate(void*) { fake::Log("olDaTerminate"); return 0; }

uint32_t olDaGetDASS(void* driver, uint32_t type, uint32_t element, void** ss)
{
    // Type and element are only logged: every combination yields the same subsystem.
    fake::Log("olDaGetDASS", type, element);
    *ss = driver == kDriver ? kSubsystem : nullptr;
    return *ss ? 0 : 1;
}

uint32_t olDaReleaseDASS(void*) { fake::Log("olDaReleaseDASS"); return 0; }

uint32_t olDaGetSingleValue(void*, int32_t* value, uint32_t channel, double gain)
{
    fake::Log("olDaGetSingleValue", channel, gain);
    *value = int32_t(fake::Setting("value" + std::to_string(channel)));
    // The value has been stored even when "fail" is set, so only the status tells the caller that
    // the reading failed.
    return fake::Setting("fail") ? 17 : 0;
}

uint32_t olDaPutSingleValue(void*, int32_t value, uint32_t channel, double gain)
{
    fake::Log("olDaPutSingleValue", value, channel, gain);
    return fake::Setting("fail") ? 17 : 0;
}

uint32_t olDaSetDataFlow(void*, uint32_t flow) { fake::Log("olDaSetDataFlow", flow); return 0; }
uint32_t olDaConfig(void*) { fake::Log("olDaConfig"); return 0; }
// Neither channel list call leaves a log line, so a test cannot check the list through the log.
uint32_t olDaSetChannelListEntry(void*, uint32_t, uint32_t) { return 0; }
uint32_t olDaSetChannelListSize(void*, uint32_t) { return 0; }
uint32_t olDaSetRange(void*, double max, double min) { fake::Log("olDaSetRange", max, min); return 0; }

uint32_t olDaGetRange(void*, double* max, double* min)
{
    // Stays at -10 to 10 whatever olDaSetRange was given.
    fake::Log("olDaGetRange");
    *max = 10.0;
    *min = -10.0;
    return 0;
}

uint32_t olDaSetChannelRange(void*, uint32_t channel, double max, double min)
{
    fake::Log("olDaSetChannelRange", channel, max, min);
    return 0;
}

uint32_t olDaGetChannelRange(void*, uint32_t channel, double* max, double* min)
{
    fake::Log("olDaGetChannelRange", channel);
    // Fails before the out parameters are written, so the caller's variables keep what they held;
    // the attempt is already logged.
    if (fake::Setting("norange"))
        return 1;
    *max = 10.0;
    *min = -10.0;
    return 0;
}

uint32_t olDaSetChannelType(void*, uint32_t type) { fake::Log("olDaSetChannelType", type); return 0; }
// The type is fixed and does not follow olDaSetChannelType.
uint32_t olDaGetChannelType(void*, uint32_t* type) { *type = 100; return 0; }

uint32_t olDaGetEncoding(void*, uint32_t* encoding)
{
    *encoding = uint32_t(fake::Setting("encoding", 200));
    return 0;
}

uint32_t olDaGetResolution(void*, uint32_t* resolution)
{
    *resolution = uint32_t(fake::Setting("resolution", 12));
    return 0;
}

uint32_t olDaSetCTMode(void*, uint32_t v) { fake::Log("olDaSetCTMode", v); return 0; }
uint32_t olDaSetClockSource(void*, uint32_t v) { fake::Log("olDaSetClockSource", v); return 0; }
uint32_t olDaSetGateType(void*, uint32_t v) { fake::Log("olDaSetGateType", v); return 0; }
uint32_t olDaSetCascadeMode(void*, uint32_t v) { fake::Log("olDaSetCascadeMode", v); return 0; }
uint32_t olDaSetPulseType(void*, uint32_t v) { fake::Log("olDaSetPulseType", v); return 0; }
uint32_t olDaSetMeasureStartEdge(void*, uint32_t v) { fake::Log("olDaSetMeasureStartEdge", v); return 0; }
uint32_t olDaSetMeasureStopEdge(void*, uint32_t v) { fake::Log("olDaSetMeasureStopEdge", v); return 0; }
uint32_t olDaSetClockFrequency(void*, double v) { fake::Log("olDaSetClockFrequency", v); return 0; }
uint32_t olDaSetPulseWidth(void*, double v) { fake::Log("olDaSetPulseWidth", v); return 0; }

// Starting and stopping do not move the count; it changes only when the test changes "events".
uint32_t olDaReadEvents(void*, uint32_t* count)
{
    fake::Log("olDaReadEvents");
    *count = uint32_t(fake::Setting("events"));
    return 0;
}

uint32_t olDaStart(void*) { fake::Log("olDaStart"); return 0; }
uint32_t olDaStop(void*) { fake::Log("olDaStop"); return 0; }

} // extern "C"
