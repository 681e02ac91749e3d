#include "hardware/meters/frames/FreeTextFrames.h"

#include <algorithm>

namespace {

// The meters' own code page: 0xEA is the ohm sign, 0xF8 the degree sign.
constexpr char OhmByte = '\xEA';
constexpr char DegreeByte = '\xF8';

std::string WithOhm(std::string text)
{
    const size_t ohm = text.find(OhmByte);
    return ohm == std::string::npos ? text : text.substr(0, ohm) + "Ohm";
}

} // namespace

std::optional<TMeterReading> DecodePR506(std::string_view line)
{
    if (line.size() <= 5)
        return std::nullopt;
    std::string rest(line);
    const size_t mode = rest.find(' ');
    if (mode == std::string::npos)
        return std::nullopt;
    rest.erase(0, mode + 1);
    const size_t end = rest.find(' ');
    if (end == std::string::npos)
        return std::nullopt;
    std::string number = rest.substr(0, std::min<size_t>(end, 8));
    rest.erase(0, end + 1);
    if (number.empty() || number.front() != '-')
        number.insert(0, 1, ' ');

    // The unit runs from the blank before the last word to the character before the line's
    // end (so it starts with that blank); without such a blank it is the whole rest.
    std::string unit = rest;
    size_t p = rest.size();
    while (p > 0 && rest[p - 1] == ' ')
        --p;
    while (p > 0 && rest[p - 1] != ' ')
        --p;
    if (p > 1) // the blank stands after the first character
        unit = rest.substr(p - 1, rest.size() - p);

    std::string display = ReplaceFirst(number + " " + unit, "^", Degree);
    const size_t ohm = display.find("ohm");
    if (ohm != std::string::npos)
        display[ohm] = 'O';
    const bool overload = ShowsOverload(display);
    const double value = ScaledValue(number, unit);
    return TMeterReading{display, {overload ? Unchanged : value, overload ? 5.0 : 0.0}};
}

std::optional<TMeterReading> DecodeGDM70x(std::string_view text)
{
    if (text.size() < 12) // not even the main display
        return std::nullopt;
    const std::string number1 = TrimText(Chars(text, 3, 8));
    const std::string unit1 = TrimText(Chars(text, 9, 12));
    const std::string number2 = TrimText(Chars(text, 15, 20));
    const std::string unit2 = TrimText(Chars(text, 21, 24));
    const std::string display = ReplaceFirst((number1 + " " + unit1).substr(0, 14), "OHM", "Ohm");
    return TMeterReading{display, {ScaledValue(number1, unit1), ScaledValue(number2, unit2)}};
}

std::optional<TMeterReading> DecodeVC350(std::string_view line)
{
    if (ShowsOverload(line))
        return TMeterReading{std::nullopt, {Unchanged, 5.0}};
    if (line.size() < 12 || (line[10] != ' ' && line[10] != 'z'))
        return std::nullopt;
    std::string display = ReplaceFirst(std::string(Chars(line, 1, 11)), "\xF8", Degree);
    display = WithOhm(display);
    const std::string unit = TrimText(Chars(line, 9, 11));
    const std::string number = TrimText(Chars(line, 1, 8));
    const bool numberOk = !number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
        return c == '-' || c == '.' || (c >= '0' && c <= '9');
    });
    const bool unitOk = std::all_of(unit.begin(), unit.end(), [](char c) {
        return c == ' ' || c == OhmByte || c == DegreeByte || (c >= 'a' && c <= 'z')
            || (c >= 'A' && c <= 'Z');
    });
    TMeterReading reading{display, {Unchanged, 0.0}};
    if (numberOk && unitOk)
        reading.Values[0] = ScaledValue(number, unit);
    return reading;
}

std::optional<TMeterReading> DecodeVC6x5(std::string_view line)
{
    const size_t cr = line.find('\r');
    if (cr == std::string_view::npos || cr < 1 || cr > 14)
        return std::nullopt;
    const std::string_view text = line.substr(0, cr);
    // The meter sends printable characters and its own ohm and degree signs, nothing else.
    if (!std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= ' ' && c <= '~') || c == OhmByte || c == DegreeByte;
        }))
        return std::nullopt;
    // Characters 1 and 2 are the mode: a line that begins with a number is the tail of one.
    if (text.substr(0, 2).find_first_of("0123456789+-.") != std::string_view::npos)
        return std::nullopt;
    const std::string display = ReplaceFirst(WithOhm(std::string(text)), "\xF8", Degree);
    const size_t lastDigit = text.find_last_of("0123456789");
    if (lastDigit == std::string_view::npos) {
        // The overload display has no digit: it is shown, and the value is 0.
        if (!ShowsOverload(text))
            return std::nullopt;
        TMeterReading reading{display, {0.0}};
        reading.Overload = true;
        return reading;
    }
    const std::string unit = TrimText(text.substr(lastDigit + 1)).substr(0, 5);
    std::string number = TrimText(Chars(text, 3, lastDigit + 1)).substr(0, 8);
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    const size_t plus = number.find('+');
    if (plus != std::string::npos)
        number[plus] = ' ';
    const auto value = MeterNumber(number);
    if (!value) // digits among other characters: no display line of the meter
        return std::nullopt;
    return TMeterReading{display, {static_cast<double>(*value * PrefixFactor(unit))}};
}
