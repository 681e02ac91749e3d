#pragma once
// The fourteen-character display lines of the Metex family (M 3610 D and the rest, ME-22/32/42)
// and of the VC 630/650/670: per display the mode in characters 1-2, the number in 3-9, the
// unit in 10-13 and CR. A frame holds one line per display.

#include "hardware/meters/frames/MeterText.h"

// `displays` lines; channels 1 to `displays` the readings, the channel after them "Overrange"
// (5 when the first display shows "OL" or "O.L"; the readings then stay as they were). A
// display with a blank unit takes the prefix factor of the display before it.
std::optional<TMeterReading> DecodeMetex(std::string_view frame, int displays);
// One line; a "Hz" reading in any mode but the frequency generator's ("FG") is in kHz.
std::optional<TMeterReading> DecodeVC6x0(std::string_view frame);
