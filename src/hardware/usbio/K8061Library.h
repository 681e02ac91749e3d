#pragma once
// Velleman's K8061 library ("K8061.dll") for the K8061 USB interface board: up to eight boards,
// each chosen by its address 0..7 in every call.

#include "platform/VendorLibrary.h"

#include <cstdint>

class TK8061Library : public TVendorLibrary {
public:
    TK8061Library() : TVendorLibrary(QStringLiteral("K8061.dll")) {}

    TVendorFunction<int32_t()> OpenDevice{*this, "OpenDevice"};
    TVendorFunction<void()> CloseDevices{*this, "CloseDevices"};
    TVendorFunction<void(int32_t address, int32_t* values)> ReadAllAnalog{*this, "ReadAllAnalog"};
    TVendorFunction<int32_t(int32_t address)> ReadAllDigital{*this, "ReadAllDigital"};
    TVendorFunction<void(int32_t address, int32_t* values)> OutputAllAnalog{*this,
                                                                           "OutputAllAnalog"};
    TVendorFunction<void(int32_t address, int32_t value)> OutputAllDigital{*this,
                                                                          "OutputAllDigital"};
    TVendorFunction<void(int32_t address, int32_t value)> OutputPWM{*this, "OutputPWM"};
};

// The one binding of the program.
TK8061Library& K8061Lib();
