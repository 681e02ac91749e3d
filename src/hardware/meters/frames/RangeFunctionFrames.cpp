/*
 * Decodes frames that carry a range and a function byte beside the digits. Two of the decoders
 * share DecodeUTFrame, which picks the point and prefix tables by its ut803 flag; DecodeUT70D has
 * a layout and tables of its own. In each case the function and range select point position,
 * prefix and unit, the status byte gives sign and overload, and Finish builds the reading. The
 * point and prefix tables for a meter describe the same ranges, so a change to one usually needs
 * the other.
 */
#include "hardware/meters/frames/RangeFunctionFrames.h"

namespace {


// Unit of the UT803 and UT70B function characters; "5" is a resistance range on the UT803 only.
std::string UnitUT(char f, bool celsius, bool ut803)
{
    // A function character not listed gives an empty unit; the frame is still decoded.
    switch (f) {
    case '1':
    case ';': return "V";
    case '2': return "Hz";
    case '3': return "Ohm";
    case '5': return ut803 ? "Ohm" : "";
    case '4': return std::string(Degree) + (celsius ? "C" : "F");
    case '6': return "F";
    case '9':
    case '=':
    case '?': return "A";
    default: return "";
    }
}

// Gives the position handed to WithPointOrBlank with the four digits. For function "3", ranges 1,
// 2 and 3 give 1, 2 and 3 while PrefixUT803 says "k"; range 4 falls back to 1 with "M". The
// fallback r + 1 can reach 16, far beyond the digits.
int PointUT803(char f, int r)
{
    switch (f) {
    case '1': return 1;
    case '2':
        if (r == 1 || r == 4) return 2;
        if (r == 2 || r == 5) return 3;
        if (r == 3) return 1;
        if (r == 0 || r == 6 || r == 7) return 4;
        return r + 1;
    case '3':
        if (r == 0 || r == 3) return 3;
        if (r == 1 || r == 4) return 1;
        if (r == 2 || r == 5) return 2;
        return r + 1;
    case '4':
    case '5':
    case '>': return 4;
    case '6':
        if (r == 0 || r == 3 || r == 6) return 1;
        if (r == 1 || r == 4) return 2;
        if (r == 2 || r == 5) return 3;
        return r + 1;
    case ';': return r == 4 ? 3 : r + 1;
    case '=': return r == 0 ? 3 : r == 1 ? 4 : r + 1;
    case '?': return r == 0 ? 2 : r == 1 ? 3 : r + 1;
    default: return r + 1;
    }
}

std::string PrefixUT803(char f, int r)
{
    switch (f) {
    case '2': return r == 1 || r == 2 ? "k" : r == 3 || r == 4 ? "M" : "";
    case '3': return r >= 1 && r <= 3 ? "k" : r == 4 || r == 5 ? "M" : "";
    case '6': return r <= 2 ? "n" : r <= 5 ? "u" : r == 6 ? "m" : "";
    case '=': return "u";
    case ';': return r == 4 ? "m" : "";
    case '?': return "m";
    default: return "";
    }
}

// Takes the range as the raw character, not as a number, because DecodeUTFrame does not check this
// meter's range byte. Any unexpected character thus ends in a default instead of passing for a
// valid range with the same low four bits.
int PointUT70B(char f, char r)
{
    switch (f) {
    case '1': return 1;
    case '2':
        if (r == '0' || r == '3') return 1;
        if (r == '1' || r == '4') return 2;
        if (r == '2' || r == '5') return 3;
        return 2;
    case '3':
        if (r == '0' || r == '3') return 3;
        if (r == '1' || r == '4') return 1;
        if (r == '2' || r == '5') return 2;
        return 2;
    case '4': return 4;
    case '6':
        if (r == '0' || r == '3' || r == '6') return 1;
        if (r == '1' || r == '4' || r == '7') return 2;
        if (r == '2' || r == '5') return 3;
        return 2;
    case '9': return r == '0' ? 2 : r == '1' ? 3 : 2;
    case ';':
        if (r == '0' || r == '3') return 3;
        if (r == '1') return 1;
        if (r == '2') return 2;
        if (r == '4') return 4;
        return 2;
    case '=': return r == '0' ? 3 : r == '1' ? 4 : 2;
    default: return 2;
    }
}

// For functions "2", "3" and "6" the last alternative takes every range not named before it: with
// function "2", "3" gives "M", and so does any character outside "0" to "5".
std::string PrefixUT70B(char f, char r)
{
    switch (f) {
    case '2': return r >= '0' && r <= '2' ? "k" : "M";
    case '3': return r == '0' ? "" : r >= '1' && r <= '3' ? "k" : "M";
    case '6': return r >= '0' && r <= '2' ? "n" : r >= '3' && r <= '5' ? "u" : "m";
    case '=': return "u";
    case ';': return r == '0' ? "m" : "";
    case '9': return "m";
    default: return "";
    }
}

// The common end of every decoder here: overload mark or number, unit, value and flag.
TMeterReading Finish(std::string number, bool overloadMark, bool overloadBit,
                     const std::string& unit)
{
    // The mark alone replaces only the number; channel 2 is set to 5 by the overload bit.
    if (overloadMark)
        number = std::string(OverloadText);
    TMeterReading reading{number + " " + unit, {ScaledValue(number, unit), 0.0}};
    // Comes last, so that the bit wins when mark and bit are both set.
    if (overloadBit) {
        reading.Display = std::string(OverloadText) + " " + unit;
        reading.Values[0] = 0.0; // the digits of an overloaded display mean nothing
        reading.Values[1] = 5.0;
    }
    return reading;
}

// The UT803 and UT70B share the frame; only range coding and tables differ.
std::optional<TMeterReading> DecodeUTFrame(std::string_view frame, bool ut803)
{
    if (frame.size() < (ut803 ? 9u : 12u))
        return std::nullopt;
    // The UT803's range, digits, function, status and option bytes are all characters "0" to
    // "?"; of the UT70B's only the digits are checked.
    for (size_t i = ut803 ? 0 : 1; i < (ut803 ? 9u : 5u); ++i)
        if (!InStep(static_cast<unsigned char>(frame[i])))
            return std::nullopt;
    const char f = frame[5];
    const auto status = static_cast<unsigned char>(frame[6]);
    const bool overloadBit = (status & 0x01) != 0;
    const bool overloadMark = NibbleChar(frame[2]) == ':';
    // With an overload shown, the digit places may hold characters above 9, so they are checked
    // only when neither sign of it is present.
    if (!overloadBit && !overloadMark && !PlainDigits(frame, 1, 4))
        return std::nullopt;

    std::string digits;
    for (size_t i = 1; i <= 4; ++i)
        digits += NibbleChar(frame[i]);
    // For the UT803, range "1", digits "1234" and function "3" give position 1 and the unit
    // "kOhm". A status of "4" (0x34) has bit 0x04 set and makes the number negative, without
    // overload.
    const int r = frame[0] & 0x0F;
    const int point = ut803 ? PointUT803(f, r) : PointUT70B(f, frame[0]);
    const std::string prefix = ut803 ? PrefixUT803(f, r) : PrefixUT70B(f, frame[0]);
    const std::string unit = prefix + UnitUT(f, (status & 0x08) != 0, ut803);
    return Finish(Signed(WithPointOrBlank(digits, point), (status & 0x04) != 0), overloadMark,
                  overloadBit, unit);
}

// Ranges of one function lie 8 apart. For 0xE0, the ranges 0x8A, 0x92 and 0x9A give 1, 2 and 3
// with "k" from PrefixUT70D, and 0xA2 starts again at 1 with "M". A function not listed gets 2.
int PointUT70D(unsigned f, unsigned r)
{
    switch (f) {
    case 0xA8:
    case 0xA9: return r == 0x82 ? 1 : 2;
    case 0xB0:
    case 0xB1: return r == 0x8A ? 3 : 2;
    case 0xD8: return 1;
    case 0xE0:
        if (r == 0x82 || r == 0x9A) return 3;
        if (r == 0x8A || r == 0xA2) return 1;
        return 2;
    case 0xE1:
        if (r == 0x80 || r == 0x98) return 1;
        if (r == 0x90 || r == 0xA8) return 3;
        return 2;
    case 0xE8: return r == 0x8A ? 3 : 2;
    case 0xF0: return r == 0x82 ? 1 : r == 0x92 ? 3 : r == 0x9A ? 4 : 2;
    case 0xF8:
        if (r == 0x82 || r == 0x9A) return 3;
        if (r == 0x8A) return 1;
        if (r == 0xA2) return 4;
        return 2;
    default: return 2;
    }
}

std::string_view UnitUT70D(unsigned f, unsigned r)
{
    switch (f) {
    case 0xA8:
    case 0xA9:
    case 0xB0:
    case 0xB1: return "A";
    case 0xD8:
    case 0xE8:
    case 0xF0:
    case 0xF8: return "V";
    // Range 0xB2 of this function shows "S" instead of "Ohm"; with its prefix the unit is "nS".
    case 0xE0: return r == 0xB2 ? "S" : "Ohm";
    case 0xE1: return "F";
    default: return "";
    }
}

std::string_view PrefixUT70D(unsigned f, unsigned r)
{
    switch (f) {
    case 0xB0:
    case 0xB1: return "m";
    case 0xE0:
        if (r == 0xA2 || r == 0xAA) return "M";
        if (r == 0x8A || r == 0x92 || r == 0x9A) return "k";
        if (r == 0xB2) return "n";
        return "";
    case 0xE1:
        if (r == 0x80 || r == 0x88 || r == 0x90) return "n";
        if (r == 0x98 || r == 0xA0 || r == 0xA8) return "u";
        return "";
    case 0xE8: return "m";
    case 0xF8: return r == 0x82 ? "m" : "";
    default: return "";
    }
}

} // namespace

std::optional<TMeterReading> DecodeUT803(std::string_view frame)
{
    return DecodeUTFrame(frame, true);
}

std::optional<TMeterReading> DecodeUT70B(std::string_view frame)
{
    return DecodeUTFrame(frame, false);
}

std::optional<TMeterReading> DecodeUT70D(std::string_view frame)
{
    if (frame.size() < 12)
        return std::nullopt;
    const auto f = static_cast<unsigned char>(frame[1]);
    // Bit 6 is cleared because the tables list ranges without it: 0xCA and 0x8A both count as
    // 0x8A.
    const unsigned r = static_cast<unsigned char>(frame[2]) & 0xBF;
    const auto status = static_cast<unsigned char>(frame[4]);
    const bool frequency = (status & 0x04) != 0;
    const bool overloadBit = (status & 0x08) != 0;
    const bool overloadMark = NibbleChar(frame[6]) == ':';
    // A frequency has five digits, from byte 5 on, other readings four. The overload mark is
    // looked for in byte 6 either way, so it is the second digit of a frequency and the first
    // digit otherwise.
    const size_t first = frequency ? 5 : 6;
    if (!overloadBit && !overloadMark) {
        // Only the low four bits are tested, the same bits that carry the digit; the high ones are
        // not checked here.
        for (size_t i = first; i <= 9; ++i)
            if ((frame[i] & 0x0F) > 9)
                return std::nullopt;
    }

    std::string digits;
    for (size_t i = first; i <= 9; ++i)
        digits += NibbleChar(frame[i]);
    // These are starting values from the function byte. The frequency flag and then range 0x9D may
    // replace them below, so the order of the steps matters.
    int point = PointUT70D(f, r);
    std::string_view unit = UnitUT70D(f, r);
    std::string_view prefix = PrefixUT70D(f, r);
    if (frequency) {
        unit = "Hz";
        // Ranges 0x94, 0x9C and 0xA4 move the point through 1, 2 and 3 with "k", and 0xAC returns
        // to 1 with "M". A range not listed keeps the point and prefix of the function.
        if (r == 0x8C || r == 0xA4) point = 3;
        else if (r == 0x94 || r == 0xAC) point = 1;
        else if (r == 0x9C) point = 2;
        if (r == 0x8C) prefix = "";
        else if (r == 0x94 || r == 0x9C || r == 0xA4) prefix = "k";
        else if (r == 0xAC) prefix = "M";
    }
    // Applies with or without the frequency flag and has to follow it, or "Hz" would replace "%".
    // The point position is left as it was.
    if (r == 0x9D) {
        unit = "%";
        prefix = "";
    }
    return Finish(Signed(WithPointOrBlank(digits, point), (status & 0x10) != 0), overloadMark,
                  overloadBit, std::string(prefix) + std::string(unit));
}
