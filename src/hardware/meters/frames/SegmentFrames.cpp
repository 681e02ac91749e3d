#include "hardware/meters/frames/SegmentFrames.h"

#include <tuple>

namespace {

// The overload mark of a digit: a pattern the table does not know.
constexpr char Unknown = '/';

// VC 8x0 bit n (from 1) counts from the most significant bit of each byte.
bool MsbBit(std::string_view frame, int n)
{
    const auto byte = static_cast<unsigned char>(frame[size_t(n - 1) / 8]);
    return (byte >> (7 - (n - 1) % 8)) & 1;
}

// VC 608 bit n (from 1) counts from the least significant bit of each byte.
bool LsbBit(std::string_view frame, int n)
{
    const auto byte = static_cast<unsigned char>(frame[size_t(n - 1) / 8]);
    return (byte >> ((n - 1) % 8)) & 1;
}

// A seven-segment code (a = 1, b = 2, c = 4, d = 8, e = 16, f = 32, g = 64) as a digit.
// `blankIsZero`: the empty pattern reads 0 (VC 608), else it is unknown; the two meters also
// differ in which of 7 and 39 shows a seven.
char SegmentDigit(int code, bool blankIsZero)
{
    switch (code) {
    case 63: return '0';
    case 0: return blankIsZero ? '0' : Unknown;
    case 6: return '1';
    case 91: return '2';
    case 79: return '3';
    case 102: return '4';
    case 109: return '5';
    case 125: return '6';
    case 7: return blankIsZero ? Unknown : '7';
    case 39: return blankIsZero ? '7' : Unknown;
    case 127: return '8';
    case 111: return '9';
    default: return Unknown;
    }
}

std::string OverloadOr(std::string number)
{
    return number.find(Unknown) != std::string::npos ? std::string(OverloadText) : number;
}

// The prefix and units from (bit, text) pairs: a later prefix replaces an earlier one, every
// unit whose bit is set is appended.
template <class Bit>
std::string UnitText(Bit bit, std::initializer_list<std::pair<int, const char*>> prefixes,
                     std::initializer_list<std::pair<int, const char*>> units)
{
    std::string prefix;
    for (const auto& [n, text] : prefixes)
        if (bit(n))
            prefix = text;
    for (const auto& [n, text] : units)
        if (bit(n))
            prefix += text;
    return prefix;
}

// DT 4000 ZC and VA18B; `last` maps the units of byte 14.
std::optional<TMeterReading> DecodeDT(std::string_view frame,
                                      std::initializer_list<std::pair<int, const char*>> last)
{
    if (frame.size() < 14)
        return std::nullopt;
    auto byte = [&](int n) { return static_cast<unsigned char>(frame[size_t(n - 1)]); };
    int number = 0;
    bool overload = false;
    for (int k = 1; k <= 4; ++k) {
        const int code = ((byte(2 * k + 1) * 8) & 0x7F) | (byte(2 * k) & 7);
        int digit = 0;
        switch (code) {
        case 70: overload = true; break; // "L" of the overload display " 0L "
        case 40: digit = 1; break;
        case 41: digit = 7; break;
        case 58: digit = 4; break;
        case 93: digit = 2; break;
        case 115: digit = 5; break;
        case 119: digit = 6; break;
        case 121: digit = 3; break;
        case 123: digit = 9; break;
        case 127: digit = 8; break;
        default: break;
        }
        number = number * 10 + digit;
    }
    double value = number;
    if (byte(4) & 8)
        value /= 1000;
    else if (byte(6) & 8)
        value /= 100;
    else if (byte(8) & 8)
        value /= 10;
    if (byte(2) & 8)
        value = -value;

    double factor = 1.0;
    std::string unit;
    const std::tuple<int, int, double, const char*> prefixes[] = {
        {11, 2, 1e6, "M"}, {10, 2, 1e3, "K"}, {11, 8, 1e-3, "m"}, {10, 8, 1e-6, "u"},
        {10, 4, 1e-9, "n"}};
    for (const auto& [n, mask, f, text] : prefixes)
        if (byte(n) & mask) {
            factor = f;
            unit = text;
        }
    const std::pair<int, int> unitBits[] = {{12, 4}, {12, 8}, {13, 2}, {13, 4}, {13, 8}};
    const char* const unitTexts[] = {"Ohm", "F", "Hz", "V", "A"};
    for (size_t i = 0; i < 5; ++i)
        if (byte(unitBits[i].first) & unitBits[i].second)
            unit += unitTexts[i];
    for (const auto& [mask, text] : last)
        if (byte(14) & mask)
            unit += text;
    if (overload)
        return TMeterReading{std::string(OverloadText) + " " + unit, {0.0}};
    return TMeterReading{LocaleFixed3(value) + " " + unit, {value * factor}};
}

} // namespace

std::optional<TMeterReading> DecodeVC8x0(std::string_view frame)
{
    if (frame.size() <= 13)
        return std::nullopt;
    const auto end = static_cast<unsigned char>(frame[13]);
    if (end != 0xE8 && end != 0xE1)
        return std::nullopt;
    // Every byte carries its position (1 to 14) in its high four bits.
    for (size_t i = 0; i < 13; ++i)
        if (static_cast<unsigned char>(frame[i]) >> 4 != i + 1)
            return std::nullopt;
    auto bit = [&](int n) { return MsbBit(frame, n); };
    auto digit = [&](int k) {
        const int s = 16 * k;
        const int code = bit(s) * 1 + bit(s + 8) * 2 + bit(s + 6) * 4 + bit(s + 5) * 8
                       + bit(s - 2) * 16 + bit(s - 1) * 32 + bit(s + 7) * 64;
        return SegmentDigit(code, false);
    };
    std::string number = bit(13) ? "-" : "";
    number += digit(1);
    if (bit(29)) number += '.';
    number += digit(2);
    if (bit(45)) number += '.';
    number += digit(3);
    if (bit(61)) number += '.';
    number += digit(4);
    number = OverloadOr(number);
    if (number.front() != '-' && number.front() != ' ')
        number.insert(0, 1, ' ');

    // A temperature frame shows degrees, the percent mark wins over the unit annunciators.
    const std::string unit =
        end == 0xE1 ? std::string(DegreeC)
        : bit(86)   ? std::string("%")
                    : UnitText(bit, {{77, "u"}, {85, "m"}, {79, "K"}, {87, "M"}, {78, "n"}},
                               {{101, "A"}, {102, "V"}, {103, "Hz"}, {94, "Ohm"}, {93, "F"}});
    std::string display = number + " " + unit;
    if (end != 0xE1) {
        if (bit(5))
            display.insert(0, "AC ");
        if (bit(6))
            display.insert(0, "DC ");
    }
    return TMeterReading{display, {ScaledValue(number, unit)}};
}

std::optional<TMeterReading> THC608Frames::Decode(std::string_view frame)
{
    if (frame.size() < 15) // bits up to 120
        return std::nullopt;
    auto bit = [&](int n) { return LsbBit(frame, n); };
    auto digit = [&](int s) {
        const int code = bit(s) * 1 + bit(s + 4) * 2 + bit(s + 6) * 4 + bit(s + 3) * 8
                       + bit(s + 2) * 16 + bit(s + 1) * 32 + bit(s + 5) * 64;
        return SegmentDigit(code, true);
    };
    std::string number = bit(43) ? "-" : "";
    const int starts[5] = {45, 53, 61, 89, 97};
    const int points[4] = {52, 60, 68, 96};
    int point = 0;
    for (int i = 0; i < 5; ++i) {
        number += digit(starts[i]);
        if (i < 4 && bit(points[i])) {
            number += '.';
            point = i + 1;
        }
    }
    number = OverloadOr(number);
    if (point != m_lastPoint) {
        m_lastPoint = point;
        return std::nullopt;
    }
    const std::string unit = UnitText(
        bit, {{118, "u"}, {119, "m"}, {113, "K"}, {117, "M"}, {120, "n"}},
        {{111, "A"}, {114, "V"}, {106, "Hz"}, {110, "Ohm"}, {112, "F"}, {115, "S"},
         {116, "\xC2\xB0" "C"}, {107, "\xC2\xB0" "F"}});
    return TMeterReading{number + " " + unit, {ScaledValue(number, unit)}};
}

std::optional<TMeterReading> DecodeDT4000ZC(std::string_view frame)
{
    return DecodeDT(frame, {{2, "hFE"}, {4, "\xC2\xB0" "C"}});
}

std::optional<TMeterReading> DecodeVA18B(std::string_view frame)
{
    return DecodeDT(frame, {{2, "\xC2\xB0" "C"}});
}
