#pragma once
// Frames that carry an image of the meter's LCD, one bit per segment and annunciator: VC 820/840
// and UT60E (also on the USB cable), VC 608, DT 4000 ZC and VA18B.

#include "hardware/framework/kit/MeterText.h"

// VC 820/840, UT60E: 14 bytes, each with its position (1 to 14) in its high four bits, the last
// 0xE8 (or 0xE1 for a temperature). A digit the table does not know (a blank one included)
// shows " O.L".
std::optional<TMeterReading> DecodeVC8x0(std::string_view frame);

// VC 608: a frame taken after the decimal point moved is passed over, so the reading follows
// only a point that two frames in a row show. A digit the table does not know shows " O.L";
// a blank one reads 0.
class THC608Frames {
public:
    std::optional<TMeterReading> Decode(std::string_view frame);

private:
    int m_lastPoint = 0;
};

// DT 4000 ZC and VA18B: 14 bytes numbered from 1; the displays differ only in the last byte's
// units. A digit the table does not know reads 0; an "L" among the digits (the overload display
// " 0L ") shows " O.L" with the value 0.
std::optional<TMeterReading> DecodeDT4000ZC(std::string_view frame);
std::optional<TMeterReading> DecodeVA18B(std::string_view frame);
