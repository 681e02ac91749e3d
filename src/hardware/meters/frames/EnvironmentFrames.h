#pragma once
// Text lines of the HYGROSENS hand-held environment meters (anemometer, hygrometer, thermometer,
// manometer) and of the Sartorius balance. The numbers are found by position and by scanning
// for number characters; a line without the marker a channel needs leaves that channel and the
// ones after it as they were.

#include "hardware/framework/kit/MeterText.h"

// Channel 1 the air speed (never scaled by a prefix), channel 2 the second reading; a line
// shorter than 16 characters, which cannot hold the speed whole, gives no reading.
std::optional<TMeterReading> DecodeAnemometer8903(std::string_view line);
// Channel 1 the humidity (the line must show "%"), channel 2 the temperature ("C" or "F").
std::optional<TMeterReading> DecodeHygrometer8711(std::string_view line);
// One or two temperature displays, each read only when it shows "C" or "F"; a line shorter
// than the first display (9 characters) gives no reading.
std::optional<TMeterReading> DecodeThermometer8851(std::string_view line, int displays);
// Channel 1 the first number of the line, read only when something follows it in the line.
std::optional<TMeterReading> DecodeManometer82xxx(std::string_view line);
// Channel 1 the weight, channel 2 "ready" (5 when the line shows a unit, i.e. the weighing is
// stable).
std::optional<TMeterReading> DecodeSartorius(std::string_view line);
// What the balance is asked for each reading: ESC "P" CR LF.
inline constexpr std::string_view SartoriusRequest = "\x1BP\r\n";
