/*
 * Decodes frames that carry digits at fixed places and code bytes that select unit and scale. The
 * free functions need nothing but the frame: they check its length, extract the digits, and use
 * the range or function code to place the point or choose a factor. TVC1008Frames also counts
 * across frames, so its result depends on the order in which they arrive and each meter needs its
 * own object. A nullopt means the frame gives no reading, while the value Unchanged is used for a
 * single channel that has none.
 */
#include "hardware/meters/frames/DigitFrames.h"

#include <cmath>

namespace {

// Unsigned, so that masks and comparisons see 0 to 255 even where char is signed. The index is not
// checked.
auto Byte(std::string_view frame, size_t i)
{
    return static_cast<unsigned char>(frame[i]);
}

// MS-1280: four nibble digits of two bytes (low and high nibble of `first`, then of `second`)
// with the points chosen by the low four bits of `flags`; bit 4 of flags the sign, bit 5 the
// overload. None when a nibble is no digit.
std::optional<std::string> MS1280Display(unsigned char flags, unsigned char first,
                                         unsigned char second)
{
    // Tested before the digits, so an overloaded display is accepted whatever its nibbles hold.
    if (flags & 0x20)
        return std::string("O.L");
    // The low nibble comes first: flags 0x14, first 0x21 and second 0x43 give the digits 1, 2, 3,
    // 4, a point after the second and a sign, so "-12.34".
    const int nibbles[4] = {first & 0x0F, first >> 4, second & 0x0F, second >> 4};
    const int points = flags & 0x0F;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (nibbles[i] > 9)
            return std::nullopt;
        text += static_cast<char>(nibbles[i] | 0x30);
        if ((i == 0 && points == 2) || (i == 1 && points == 4) || (i == 2 && points == 8))
            text += '.';
    }
    // The meter sets the sign bit for negative readings: the sign stands in front, so the
    // text reads as the negative number it is.
    return (flags & 0x10) ? "-" + text : text;
}

const char* MS1280FixedText(unsigned char code)
{
    switch (code) {
    case 0x11: return "1";
    case 0x22: return "5";
    case 0x33: return "10";
    case 0x44: return "50";
    case 0x55: return "60";
    case 0x66: return "100";
    case 0x77: return "400";
    case 0x88: return "500";
    case 0x99: return "1000";
    case 0xAA: return "2000";
    case 0xBB: return "4000";
    case 0xCC: return "5000";
    case 0xDD: return "10000";
    default: return "";
    }
}

// The units of the main and the second display by the function byte.
std::pair<const char*, const char*> MS1280Units(unsigned char code)
{
    switch (code) {
    case 0x00: return {"mV", "mV"};
    case 0xE1: return {"mV", ""};
    case 0x01: return {"V", "V"};
    case 0x11: return {"V", "KHz"};
    case 0x20: return {"Ohm", "Ohm"};
    case 0x21: return {"KOhm", "KOhm"};
    case 0x22: return {"MOhm", "MOhm"};
    case 0x30: return {"uA", "uA"};
    case 0x60: return {"uA", "KHz"};
    case 0x41: return {"mA", "mA"};
    case 0x71: return {"mA", "KHz"};
    case 0x90:
    case 0x91: return {"MHz", "V"};
    case 0x92:
    case 0x93:
    case 0x94: return {"KHz", "V"};
    case 0xA0: return {"nF", "nF"};
    case 0xB0: return {"Hz", "V"};
    // The literal is split because a hexadecimal escape runs on as long as hex digits follow:
    // "\xB0C" would be read as one escape.
    case 0xE3: return {"\xC2\xB0" "C", "\xC2\xB0" "F"};
    default: return {"", ""};
    }
}

} // namespace

std::optional<TMeterReading> DecodeMS1280(std::string_view frame)
{
    if (frame.size() > 9)
        return TMeterReading{std::string("----"), {}, true};
    if (frame.size() != 9)
        return std::nullopt;
    const unsigned char function = Byte(frame, 1);
    std::optional<std::string> main;
    // Three sources for the main text, in this order: the overload bit, then a fixed text for
    // function bytes with bits 4, 5 and 7 set, such as 0xB0, then the digits. Byte 4 holds the two
    // leading digits and byte 3 the two trailing ones, hence the swapped arguments.
    if (Byte(frame, 2) & 0x20)
        main = "O.L";
    else if ((function & 0xB0) == 0xB0)
        main = MS1280FixedText(Byte(frame, 4));
    else
        main = MS1280Display(Byte(frame, 2), Byte(frame, 4), Byte(frame, 3));
    const auto second = MS1280Display(Byte(frame, 5), Byte(frame, 7), Byte(frame, 6));
    if (!main || !second)
        return std::nullopt;
    const auto [unit1, unit2] = MS1280Units(function);
    const bool overload = main->find("O.L") != std::string::npos;
    TMeterReading reading{(*main + " " + unit1).substr(0, 14),
                          {overload ? Unchanged : ScaledValue(*main, unit1), Unchanged,
                           overload ? 5.0 : 0.0}};
    // An overload of the second display leaves channel 2 as it was and does not raise channel 3,
    // which follows the main display alone.
    if (second->find("O.L") == std::string::npos)
        reading.Values[1] = ScaledValue(*second, unit2);
    return reading;
}

std::optional<TMeterReading> DecodeLX1108(std::string_view frame)
{
    if (frame.size() != 16)
        return std::nullopt;
    std::string number(Chars(frame, 12, 15));
    double overrange = 0.0;
    double underrange = 0.0;
    // The marker is replaced by zeros so that the text still parses as an integer; the light then
    // reads 0 and only the flag channel tells why.
    if (number.find('\x19') != std::string::npos) {
        underrange = 5.0;
        number = "0000";
    }
    if (number.find('\x18') != std::string::npos) {
        number = "0000";
        overrange = 5.0;
    }
    const auto integer = MeterInteger(number);
    if (!integer)
        return std::nullopt;
    const bool lux = frame[4] == '5';
    double factor = 1.0;
    // Text and factor must move together: "1234" in range '1' becomes "123.4" and 1234 * 0.1, in
    // range '7' "12340" and 1234 * 10. The inserts rely on the four characters taken above.
    switch (frame[6]) {
    case '0': break;
    case '1': factor = 0.1; number.insert(3, 1, '.'); break;
    case '2': factor = 0.01; number.insert(2, 1, '.'); break;
    case '3': factor = 0.001; number.insert(1, 1, '.'); break;
    case '7': factor = 10.0; number += "0"; break;
    case '8': factor = 100.0; number += "00"; break;
    default: return std::nullopt; // a range the meter does not define
    }
    return TMeterReading{number + (lux ? " Lux" : " Fc"),
                         {double(*integer) * factor, overrange, underrange, lux ? 5.0 : 0.0}};
}

std::optional<TMeterReading> DecodeDPM8xx(std::string_view frame)
{
    if (frame.size() < 11 || frame[9] != '\r' || frame[10] != '\n')
        return std::nullopt;
    std::string number(frame.substr(1, 4));
    auto value = MeterNumber(number);
    if (!value)
        return std::nullopt;
    const bool negative = (Byte(frame, 6) & 0x04) != 0;
    number.insert(number.begin(), negative ? '-' : ' ');
    // Rows follow the function character, columns the range digit 0 to 6. Function ';' with range
    // '3' has the factor 0.1, so "1234" reads 123.4.
    static constexpr double Scales[4][7] = {
        {1e-5, 1e-4, 1e-3, 0.01, 0.1, 1, 10},     // "9" mA
        {1e-4, 1e-3, 0.01, 0.1, 1, 10, 100},      // ";" V
        {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 0.01, 1},  // "=" mA
        {0.01, 0.1, 1, 10, 100, 1000, 100000},    // "?" A
    };
    int row = -1;
    const char* unit = "";
    switch (frame[5]) {
    case '9': row = 0; unit = "mA"; break;
    case ';': row = 1; unit = "V"; break;
    case '=': row = 2; unit = "mA"; break;
    case '?': row = 3; unit = "A"; break;
    default: break;
    }
    const int range = frame[0] - '0';
    // An unknown function or a range outside 0 to 6 must not index the table; the number then
    // counts as it stands, with factor 1.
    const double factor = row >= 0 && range >= 0 && range <= 6 ? Scales[row][range] : 1.0;
    const double reading = double(*value) * factor;
    return TMeterReading{number + " " + unit, {negative ? -reading : reading}};
}

std::optional<TMeterReading> DecodeBenningMM10(std::string_view frame)
{
    if (frame.size() < 11)
        return std::nullopt;
    auto number = MeterInteger(frame.substr(1, 4));
    if (!number)
        return std::nullopt;
    if (Byte(frame, 6) & 0x04)
        *number = -*number;
    const int d = Byte(frame, 0) & 0x0F;
    auto tenTo = [](int n) { return std::pow(10.0, n); };
    std::string unit;
    double factor = 1.0;
    // Each factor turns the count into the unit without its prefix. Function '3' with d = 1 has
    // 1e4 / 10^4 = 1, so 1234 is 1234 Ohm; function '2' with d = 3 has 1e6 / 10^3 = 1000, so 1234
    // is 1234000 Hz.
    switch (frame[5]) {
    case '0': unit = "A"; factor = 0.01 / tenTo(1 - d); break;
    case '1': unit = "V"; factor = 0.001; break;
    case '2': unit = d >= 3 && d <= 5 ? "MHz" : "kHz"; factor = 1e6 / tenTo(6 - d); break;
    case '3':
        unit = d >= 1 && d <= 3 ? "KOhm" : d == 4 || d == 5 ? "MOhm" : "Ohm";
        factor = 1e4 / tenTo(5 - d);
        break;
    case '6':
        unit = d >= 3 && d <= 5 ? std::string(Micro) + "F" : d == 6 ? "mF" : "nF";
        factor = 1e-5 / tenTo(7 - d);
        break;
    case ';':
        unit = d == 4 ? "mV" : "V";
        // With d = 4 the division by 1e5 brings the factor from 10 down to 0.0001, so 1234 is
        // 0.1234 V, in the text 123.4 mV.
        factor = 1.0 / tenTo(3 - d) / (d == 4 ? 1e5 : 1.0);
        break;
    case '=': unit = std::string(Micro) + "A"; factor = 1e-6 / tenTo(1 - d); break;
    default: return std::nullopt; // continuity and unknown functions carry no reading
    }
    const double value = double(*number) * factor;
    // The text divides the prefix out again, while the channel keeps the full value.
    return TMeterReading{
        LocaleFixed3(value / static_cast<double>(PrefixFactor(unit))) + " " + unit, {value}};
}

std::optional<TMeterReading> TVC1008Frames::Decode(std::string_view frame)
{
    if (frame.size() < 29) // too short for the reading and its unit
        return std::nullopt;
    std::string value(Chars(frame, 21, 26).substr(0, 8));
    if (value.find('L') != std::string::npos) {
        // These frames return before the point check, so they leave m_lastPoint and m_settle
        // alone.
        if (m_overloads < 3) {
            ++m_overloads;
            return std::nullopt;
        }
        value = std::string(OverloadText);
    }
    m_overloads = 0;
    const size_t dot = value.find('.');
    // Counted from 1, so that 0 is free for a number without a point. As m_lastPoint starts at 0,
    // the first number with a point is treated like a moved point.
    const int point = dot == std::string::npos ? 0 : int(dot) + 1;
    if (point != m_lastPoint) {
        // This test stands before the countdown, so another move while settling starts the five
        // frames again.
        m_lastPoint = point;
        m_settle = 5;
        return std::nullopt;
    }
    if (m_settle > 0) {
        --m_settle;
        return std::nullopt;
    }
    std::string unit;
    // The meter's characters are translated before ScaledValue gets the unit: "k?" becomes "kOhm".
    for (char c : Chars(frame, 27, 29)) {
        if (c == '?')
            unit += "Ohm";
        else if (c == 'u')
            unit += Micro;
        else
            unit += c;
    }
    return TMeterReading{value + " " + unit, {ScaledValue(value, unit)}};
}
