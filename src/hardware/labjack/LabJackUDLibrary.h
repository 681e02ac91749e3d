#pragma once
// LabJack's UD library ("LabJackUD.dll") for the UE9 and U3 modules: a device is opened by
// type, connection and address; requests are queued per device, run together by GoOne and
// their results fetched one by one. Every call returns the library's error code (0 = none).
// One binding for the program; it stays loaded until the program ends.

#include "platform/VendorLibrary.h"

#include <cstdint>

class TLabJackUDLibrary : public TVendorLibrary {
public:
    TLabJackUDLibrary() : TVendorLibrary(QStringLiteral("LabJackUD.dll")) {}

    TVendorFunction<int32_t(int32_t deviceType, int32_t connectionType, const char* address,
                            int32_t firstFound, int32_t* handle)>
        OpenLabJack{*this, "OpenLabJack"};
    TVendorFunction<int32_t(int32_t handle, int32_t ioType, int32_t channel, double* value,
                            int32_t extra)>
        eGet{*this, "eGet"};
    TVendorFunction<int32_t(int32_t handle, int32_t ioType, int32_t channel, double value,
                            int32_t extra)>
        ePut{*this, "ePut"};
    TVendorFunction<int32_t(int32_t handle, int32_t ioType, int32_t channel, double value,
                            int32_t extra, double userData)>
        AddRequest{*this, "AddRequest"};
    TVendorFunction<int32_t(int32_t handle)> GoOne{*this, "GoOne"};
    TVendorFunction<int32_t(int32_t handle, int32_t ioType, int32_t channel, double* value)>
        GetResult{*this, "GetResult"};
};

// The one binding of the program.
TLabJackUDLibrary& LabJackUDLib();

// The library's values that the drivers pass.
namespace lj {
constexpr int32_t kUE9 = 9, kU3 = 3;
constexpr int32_t kUsb = 1, kEthernet = 2;
constexpr int32_t kGetAin = 10, kGetAinDiff = 15, kPutDac = 20, kGetDigitalBit = 30,
                  kPutDigitalBit = 40, kGetCounter = 50, kGetTimer = 60, kBuzzer = 300,
                  kPutConfig = 1000, kPutAinRange = 2000, kPutDacEnable = 2002,
                  kPutTimerMode = 2004, kPutTimerValue = 2006, kPutCounterEnable = 2008,
                  kPutCounterReset = 2012, kPutAnalogEnableBit = 2013, kPinConfigurationReset = 2017;
// Configuration channels of kPutConfig.
constexpr int32_t kNumberTimersEnabled = 1000, kTimerClockBase = 1001,
                  kTimerClockDivisor = 1002, kTimerCounterPinOffset = 1003;
constexpr int32_t kBipolar5V = 3;
constexpr int32_t kUnipolarRanges[4] = {103, 105, 107, 109}; // 5, 2.5, 1.25, 0.625 V
} // namespace lj
