/*
 * Decodes one frame into a single reading. DecodeVC9x0 first turns away frames whose bytes do not
 * fit the format, then takes the range r and the function f from the low four bits of their bytes.
 * Point, Prefix and Units turn this pair into a point position and a unit, from which display and
 * value are built.
 */
#include "hardware/meters/frames/NibbleFrames.h"

namespace {

const char* const Units[16] = {"", "V", "V", "V", "Ohm", "F", "\xC2\xB0" "C", "A",
                               "A", "A", "Ohm", "V", "Hz", "\xC2\xB0" "F", "W", "%"};

// The position goes to WithPoint and moves in step with Prefix. For function 4, ranges 2, 3 and 4
// give 1, 2 and 3 with "k", and range 5 falls back to 1 with "M", so the two tables must be
// changed together. Ranges not listed can give positions beyond the digits, up to 18 for function
// 3.
int Point(int f, int r)
{
    switch (f) {
    case 3: return r + 3;
    case 4:
        if (r == 1 || r == 4) return 3;
        if (r == 2 || r == 5) return 1;
        if (r == 3 || r == 6) return 2;
        return r;
    case 5:
        if (r == 1 || r == 4 || r == 7) return 2;
        if (r == 2 || r == 5) return 3;
        if (r == 3 || r == 6) return 1;
        return r;
    case 6: return 4;
    case 7: return r == 0 ? 3 : r == 1 ? 4 : r;
    case 8: return r == 0 ? 2 : r == 1 ? 3 : r;
    case 9: return 2;
    case 10: return 3;
    case 11: return 1;
    case 12:
        if (r == 0 || r == 3 || r == 6) return 2;
        if (r == 1 || r == 4 || r == 7) return 3;
        if (r == 2 || r == 5) return 1;
        return r;
    case 13:
    case 14: return 4;
    default: return r; // 0, 1, 2, 15
    }
}

const char* Prefix(int f, int r)
{
    switch (f) {
    case 3:
    case 8: return "m";
    case 4: return r >= 2 && r <= 4 ? "k" : r == 5 || r == 6 ? "M" : "";
    case 5: return r == 1 || r == 2 ? "n" : r >= 3 && r <= 5 ? "u" : r == 6 || r == 7 ? "m" : "";
    case 7: return "u";
    case 12: return r >= 2 && r <= 4 ? "k" : r >= 5 && r <= 7 ? "M" : "";
    default: return "";
    }
}

} // namespace

std::optional<TMeterReading> DecodeVC9x0(std::string_view frame)
{
    if (frame.size() < 9)
        return std::nullopt;
    // Digits, range, function and status bytes are characters "0" to "?"; CR LF ends a
    // serial frame.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 8})
        if (!InStep(static_cast<unsigned char>(frame[i])))
            return std::nullopt;
    if (!CrLfAt(frame, 12))
        return std::nullopt;
    // The bytes "3" and "<" give r = 3 and f = 12, hence position 2 and the unit "kHz". The mask
    // keeps f within 0 to 15, the bounds of Units.
    const int r = frame[5] & 0x0F;
    const int f = frame[6] & 0x0F;
    const bool negative = (frame[8] & 0x04) != 0;
    const size_t count = (f == 4 || f == 10) ? 4 : 5;
    // Tested before the first digit, so a frame that shows both marks counts as an overload.
    const bool overload = NibbleChar(frame[1]) == ':';
    // The under-limit display begins with a character above 9 (":<0::"); any other digit
    // above 9 is no display of the meter.
    const bool underLimit = !overload && (frame[0] & 0x0F) > 9;
    if (!overload && !underLimit && !PlainDigits(frame, 0, count))
        return std::nullopt;

    std::string digits;
    for (size_t i = 0; i < count; ++i)
        digits += NibbleChar(frame[i]);
    std::string number = overload ? std::string(OverloadText)
                                   : Signed(WithPoint(digits, Point(f, r)), negative);
    const std::string unit = std::string(Prefix(f, r)) + Units[f];
    TMeterReading reading{number + " " + unit, {underLimit ? 0.0 : ScaledValue(number, unit)}};
    reading.Overload = underLimit;
    return reading;
}
