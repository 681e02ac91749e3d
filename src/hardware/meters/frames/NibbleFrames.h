#pragma once
// Frames of the VC 920, VC 940 and VC 960: five nibble-coded display digits, then range,
// function and status bytes. The same frame comes over the serial cable and, without the
// cable's leading byte, over the USB cable.

#include "hardware/framework/kit/MeterText.h"

// Channel 1 is the reading. Frames shorter than 9 bytes, with a digit, range, function or
// status byte out of step, or with other bytes than CR LF after the twelfth give no reading.
// Digit 2 ":" is the overload " O.L". A first digit above 9 (":" to "?") is the under-limit
// display (such as ":<0::"): shown as the meter shows it, with the value 0 and "ERR" as for
// an overload. Any other digit above 9 gives no reading.
std::optional<TMeterReading> DecodeVC9x0(std::string_view frame);
