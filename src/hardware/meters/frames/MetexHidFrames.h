#pragma once
// The M-3890D USB meter: three displays in two 9-byte HID reports (report ID first), digits as
// nibbles, sign and decimal-point bits per display, one unit byte for all three.

#include "hardware/framework/kit/MeterText.h"

// Channels 1 to 3 the displays, channel 4 overrange (5.0 when display 1 shows the overflow
// nibble 15). Fewer than 18 bytes give no reading; a digit 10 to 14 makes its display read 0
// while the other displays still count.
std::optional<TMeterReading> DecodeMetexHid(std::string_view frame);

// The last byte of the report that ends a frame.
inline constexpr unsigned char MetexHidFrameEnd = 0xFA;
