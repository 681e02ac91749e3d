#pragma once
// The fourteen-character display lines of the Metex family (M 3610 D and the rest, ME-22/32/42)
// and of the VC 630/650/670: per display the mode in characters 1-2, the number in 3-9, the
// unit in 10-13 and CR. A frame holds one line per display.

#include "hardware/framework/kit/MeterText.h"

// `displays` lines, each ending in CR (a frame whose lines do not is dropped); channels 1 to
// `displays` the readings, the channel after them "Overrange". An overload on the first display
// keeps every reading; on another display it keeps that display's reading; either sets
// "Overrange" to 5. A display with a blank unit takes the prefix factor of the display before
// it. A display whose number field is no number changes nothing (on the first display the
// frame is dropped); a blank between sign and digits belongs to the number.
std::optional<TMeterReading> DecodeMetex(std::string_view frame, int displays);
// One line ending in CR whose number field is a number or which shows an overload (value 0);
// a "Hz" reading in any mode but the frequency generator's ("FG") is in kHz.
std::optional<TMeterReading> DecodeVC6x0(std::string_view frame);
