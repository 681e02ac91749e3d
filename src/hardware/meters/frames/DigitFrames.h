#pragma once
// Frames with the digits at fixed positions, as ASCII characters or packed nibbles, beside range
// and function codes: VC1008 (USB), MS-1280, LX 1108 light meter, DPM821/822 panel meters and
// Benning MM10.

#include "hardware/framework/kit/MeterText.h"

// MS-1280: 9 bytes; channel 1 the main display, 2 the second display, 3 "Overrange". A longer
// frame means the meter is out of step: it shows "----" and reads as lost.
std::optional<TMeterReading> DecodeMS1280(std::string_view frame);
// LX 1108: 16 bytes; channel 1 the light, 2 "Overrange", 3 "Underrange", 4 5 in lux, 0 in
// foot-candles.
std::optional<TMeterReading> DecodeLX1108(std::string_view frame);
// DPM821/822: 11 bytes ending in CR LF; number, range and function characters.
std::optional<TMeterReading> DecodeDPM8xx(std::string_view frame);
// Benning MM10: 11 bytes (bit 7 cleared); a continuity or unknown function changes nothing.
std::optional<TMeterReading> DecodeBenningMM10(std::string_view frame);

// VC1008 on its USB cable: the reading in characters 21-26, the unit in 27-29. Up to three
// overload frames in a row are passed over, the fourth shows " O.L"; when the decimal point
// moves, that frame and the five after it are passed over.
class TVC1008Frames {
public:
    std::optional<TMeterReading> Decode(std::string_view frame);

private:
    int m_overloads = 0;
    int m_lastPoint = 0;
    int m_settle = 0;
};
