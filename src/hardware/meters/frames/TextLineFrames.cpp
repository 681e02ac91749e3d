#include "hardware/meters/frames/TextLineFrames.h"

namespace {

constexpr size_t LineLength = 14;

// The display of the first line: "°" before the "C" of a temperature mode, "dB" for "DB".
std::string MetexDisplay(std::string_view frame)
{
    std::string display(frame.substr(0, LineLength));
    if (display.find("TM") != std::string::npos || display.find("TE") != std::string::npos) {
        const size_t c = display.find('C');
        if (c != std::string::npos && c > 0)
            display.replace(c - 1, 1, Degree);
    }
    for (size_t at = display.find("DB"); at != std::string::npos; at = display.find("DB")) {
        display[display.find('D')] = 'd';
    }
    return display;
}

// Each line of a frame ends in CR; a frame whose lines do not is out of step.
bool LinesEndInCr(std::string_view frame)
{
    for (size_t end = LineLength - 1; end < frame.size(); end += LineLength)
        if (frame[end] != '\r')
            return false;
    return true;
}

// The number of characters 3-9 of a line; a blank between the sign and the digits ("- 1.234")
// is the meter's layout. None when the field is no number (no digit at all, noise).
std::optional<Extended> LineNumber(std::string_view line)
{
    std::string number = TrimText(Chars(line, 3, 9));
    if (!number.empty() && (number[0] == '-' || number[0] == '+'))
        number.erase(1, number.find_first_not_of(' ', 1) - 1);
    return MeterNumber(number);
}

} // namespace

std::optional<TMeterReading> DecodeMetex(std::string_view frame, int displays)
{
    if (displays < 1 || frame.size() != size_t(displays) * LineLength || !LinesEndInCr(frame))
        return std::nullopt;
    TMeterReading reading{MetexDisplay(frame),
                          std::vector<double>(size_t(displays) + 1, Unchanged)};
    // An overload on the first display keeps every reading.
    const bool overrange = ShowsOverload(*reading.Display);
    reading.Values.back() = overrange ? 5.0 : 0.0;
    reading.Overload = overrange;
    if (overrange)
        return reading;
    Extended factor = 1.0L;
    for (int i = 0; i < displays; ++i) {
        const std::string_view line = frame.substr(size_t(i) * LineLength, LineLength);
        const std::string unit = TrimText(Chars(line, 10, 13)).substr(0, 5);
        if (!unit.empty())
            factor = PrefixFactor(unit);
        if (ShowsOverload(line)) { // that display keeps its reading
            reading.Values.back() = 5.0;
            reading.Overload = true;
            continue;
        }
        const auto number = LineNumber(line);
        if (!number) {
            if (i == 0) // the first display is the frame's display text: no frame
                return std::nullopt;
            continue;
        }
        reading.Values[size_t(i)] = static_cast<double>(*number * factor);
    }
    return reading;
}

std::optional<TMeterReading> DecodeVC6x0(std::string_view frame)
{
    if (frame.size() != LineLength || !LinesEndInCr(frame))
        return std::nullopt;
    std::string display(frame);
    std::string unit = TrimText(Chars(frame, 10, 13));
    const std::string mode = TrimText(Chars(frame, 1, 2));
    const bool overload = ShowsOverload(frame);
    const auto number = LineNumber(frame);
    if (!number && !overload)
        return std::nullopt;
    if (unit == "Hz" && mode != "FG") {
        unit = "kHz";
        const size_t hz = display.find("Hz");
        if (hz != std::string::npos && hz > 0)
            display[hz - 1] = 'k';
    }
    const Extended factor = unit.empty() ? 1.0L : PrefixFactor(unit);
    TMeterReading reading{display, {static_cast<double>(number.value_or(0.0L) * factor)}};
    reading.Overload = overload;
    return reading;
}
