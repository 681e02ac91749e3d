/*
 * Binds the functions of the vendor's library to typed members, so that the devices call them like
 * ordinary functions through one shared object. A caller opens a board with olDaInitialize, gets a
 * subsystem handle from it with olDaGetDASS, sets that up and applies the settings with olDaConfig
 * before it reads, writes or starts. Handles are given back in the opposite order, subsystem first
 * and board last. The numbers in namespace ol are the library's own codes and must match it.
 */
#pragma once
// Data Translation's Open Layers data-acquisition library ("Oldaapi32.dll"): boards are opened by
// name, their subsystems (A/D, D/A, digital in and out, counter/timer) by type and element, and
// single values are read and written per channel with a gain. Results are error codes, 0 for
// success; handles are the library's pointers.

#include "platform/VendorLibrary.h"

#include <cstdint>

using OL_HANDLE = void*;
// Called once per board with its name; returns nonzero to go on.
using OlBoardCallback = int32_t (*)(char* name, char* entry, void* module, intptr_t context);

namespace ol {
// Passed to olDaGetDASS as the type; together with the element number it picks one subsystem of
// the board.
inline constexpr uint32_t kSubsystemAd = 0, kSubsystemDa = 1, kSubsystemDin = 2,
                          kSubsystemDout = 3, kSubsystemCt = 5;
// The data flow in which each olDaGetSingleValue or olDaPutSingleValue call moves one value.
inline constexpr uint32_t kSingleValue = 801;
inline constexpr uint32_t kSingleEnded = 100, kDifferential = 101;
inline constexpr uint32_t kStraightBinary = 200;
// First codes of the counter settings. The counter device adds the index of a dialog entry to the
// base, so clock source entry 1 is sent as 400 + 1 = 401.
inline constexpr uint32_t kCtModeBase = 700, kClockSourceBase = 400, kGateTypeBase = 500,
                          kCascadeBase = 900, kPulseTypeBase = 600, kEdgeBase = 750;
} // namespace ol

// Each member hands itself this object and the exported name; the name string must match the
// library's export exactly, and the template argument its signature, since no compiler can check
// either against the DLL.
class TOldaapiLibrary : public TVendorLibrary {
public:
    TOldaapiLibrary() : TVendorLibrary(QStringLiteral("Oldaapi32.dll")) {}

    using TSetter = TVendorFunction<uint32_t(OL_HANDLE, uint32_t)>;

    // The second argument is passed through to the callback as its context.
    TVendorFunction<uint32_t(OlBoardCallback, intptr_t)> olDaEnumBoards{*this, "olDaEnumBoards"};
    TVendorFunction<uint32_t(const char* name, OL_HANDLE* driver)> olDaInitialize{
        *this, "olDaInitialize"};
    TVendorFunction<uint32_t(OL_HANDLE)> olDaTerminate{*this, "olDaTerminate"};
    // The handle comes back through ss; callers set it to null beforehand and test it afterwards.
    TVendorFunction<uint32_t(OL_HANDLE driver, uint32_t type, uint32_t element, OL_HANDLE* ss)>
        olDaGetDASS{*this, "olDaGetDASS"};
    TVendorFunction<uint32_t(OL_HANDLE)> olDaReleaseDASS{*this, "olDaReleaseDASS"};
    TVendorFunction<uint32_t(OL_HANDLE, int32_t* value, uint32_t channel, double gain)>
        olDaGetSingleValue{*this, "olDaGetSingleValue"};
    TVendorFunction<uint32_t(OL_HANDLE, int32_t value, uint32_t channel, double gain)>
        olDaPutSingleValue{*this, "olDaPutSingleValue"};
    // The setters below that take a handle and one number share this type, which lets the counter
    // device pass them to one helper.
    TSetter olDaSetDataFlow{*this, "olDaSetDataFlow"};
    TVendorFunction<uint32_t(OL_HANDLE)> olDaConfig{*this, "olDaConfig"};
    TVendorFunction<uint32_t(OL_HANDLE, uint32_t entry, uint32_t channel)>
        olDaSetChannelListEntry{*this, "olDaSetChannelListEntry"};
    TSetter olDaSetChannelListSize{*this, "olDaSetChannelListSize"};
    // The maximum comes before the minimum here and in the three range functions that follow;
    // swapped arguments would still compile.
    TVendorFunction<uint32_t(OL_HANDLE, double max, double min)> olDaSetRange{*this,
                                                                            "olDaSetRange"};
    TVendorFunction<uint32_t(OL_HANDLE, double* max, double* min)> olDaGetRange{*this,
                                                                              "olDaGetRange"};
    TVendorFunction<uint32_t(OL_HANDLE, uint32_t channel, double max, double min)>
        olDaSetChannelRange{*this, "olDaSetChannelRange"};
    TVendorFunction<uint32_t(OL_HANDLE, uint32_t channel, double* max, double* min)>
        olDaGetChannelRange{*this, "olDaGetChannelRange"};
    TSetter olDaSetChannelType{*this, "olDaSetChannelType"};
    TVendorFunction<uint32_t(OL_HANDLE, uint32_t*)> olDaGetChannelType{*this,
                                                                        "olDaGetChannelType"};
    TVendorFunction<uint32_t(OL_HANDLE, uint32_t*)> olDaGetEncoding{*this, "olDaGetEncoding"};
    TVendorFunction<uint32_t(OL_HANDLE, uint32_t*)> olDaGetResolution{*this,
                                                                       "olDaGetResolution"};
    TSetter olDaSetCTMode{*this, "olDaSetCTMode"};
    TSetter olDaSetClockSource{*this, "olDaSetClockSource"};
    TSetter olDaSetGateType{*this, "olDaSetGateType"};
    TSetter olDaSetCascadeMode{*this, "olDaSetCascadeMode"};
    TSetter olDaSetPulseType{*this, "olDaSetPulseType"};
    TSetter olDaSetMeasureStartEdge{*this, "olDaSetMeasureStartEdge"};
    TSetter olDaSetMeasureStopEdge{*this, "olDaSetMeasureStopEdge"};
    TVendorFunction<uint32_t(OL_HANDLE, double)> olDaSetClockFrequency{*this,
                                                                        "olDaSetClockFrequency"};
    TVendorFunction<uint32_t(OL_HANDLE, double)> olDaSetPulseWidth{*this, "olDaSetPulseWidth"};
    TVendorFunction<uint32_t(OL_HANDLE, uint32_t*)> olDaReadEvents{*this, "olDaReadEvents"};
    TVendorFunction<uint32_t(OL_HANDLE)> olDaStart{*this, "olDaStart"};
    TVendorFunction<uint32_t(OL_HANDLE)> olDaStop{*this, "olDaStop"};
};

// The one binding of the program.
TOldaapiLibrary& Oldaapi();
