#pragma once
// Display lines whose fields are found by blanks, by position between STX bytes or by scanning
// for digits: Protek 506, GDM 703/704/705 and DMM 750, VC 350, VC 635/655/675.

#include "hardware/framework/kit/MeterText.h"

// Protek 506: mode, number and unit separated by blanks. Channel 2 "Overrange" (5 while the
// display shows "OL" or "O.L"; channel 1 then stays).
std::optional<TMeterReading> DecodePR506(std::string_view line);
// GDM 70x, DMM 750: the text between two STX bytes; channels 1 and 2 the main and second
// display. A text too short for the main display changes nothing.
std::optional<TMeterReading> DecodeGDM70x(std::string_view text);
// VC 350: characters 1-11 with character 11 blank or "z"; channel 2 "Overrange".
std::optional<TMeterReading> DecodeVC350(std::string_view line);
// VC 635/655/675: the text before a CR at position 2 to 15, of printable characters and the
// meter's ohm and degree signs, with the mode in characters 1-2 (no part of a number); its
// number runs from character 3 to the last digit and must read as one. A line without a digit
// is taken only when it shows an overload: its text is the display, the value 0.
std::optional<TMeterReading> DecodeVC6x5(std::string_view line);

// What the VC 350 is asked (the older meters end the request with 0xFF, the newer with CR).
inline constexpr std::string_view VC350OldRequest = "\xE0\xFF";
inline constexpr std::string_view VC350NewRequest = "\xE0\x0D";
