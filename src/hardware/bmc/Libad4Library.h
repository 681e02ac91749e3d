#pragma once
// The LIBADX control on this system: BMC's measurement library LIBAD4 ("LIBAD4.dll"; on Linux
// the maker's libad4) in the role the BMC drivers call. The library numbers a channel by its
// type in the high byte and its number from 1 in the rest, and reads and writes whole digital
// channels; the binding keeps the written levels of each digital channel so that a line can be
// set on its own, and turns a channel that is written into an output first.

#include "platform/ActiveXRoles.h"
#include "platform/VendorLibrary.h"

#include <cstdint>

class TLibad4Library : public TVendorLibrary {
public:
    TLibad4Library() : TVendorLibrary(QStringLiteral("LIBAD4.dll")) {}

    TVendorFunction<int32_t(const char* name)> ad_open{*this, "ad_open"};
    TVendorFunction<int32_t(int32_t adh)> ad_close{*this, "ad_close"};
    TVendorFunction<int32_t(int32_t adh, int32_t cha, int32_t range, float* volt)> ad_analog_in{
        *this, "ad_analog_in"};
    TVendorFunction<int32_t(int32_t adh, int32_t cha, int32_t range, float volt)> ad_analog_out{
        *this, "ad_analog_out"};
    TVendorFunction<int32_t(int32_t adh, int32_t cha, uint32_t* data)> ad_digital_in{
        *this, "ad_digital_in"};
    TVendorFunction<int32_t(int32_t adh, int32_t cha, uint32_t data)> ad_digital_out{
        *this, "ad_digital_out"};
    // mask: a set bit makes its line an input.
    TVendorFunction<int32_t(int32_t adh, int32_t cha, uint32_t mask)> ad_set_line_direction{
        *this, "ad_set_line_direction"};
};

// The library's channel types.
namespace libad {
constexpr int32_t kAnalogIn = 0x01000000, kAnalogOut = 0x02000000, kDigitalIo = 0x03000000;
} // namespace libad

// The one binding of the program.
TLibad4Library& Libad4Lib();

// Makes the LIBADX control come from the library from now on (none while the library does not
// load or lacks a call).
void RegisterLibad4Library();
