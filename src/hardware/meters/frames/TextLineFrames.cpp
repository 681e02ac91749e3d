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

} // namespace

std::optional<TMeterReading> DecodeMetex(std::string_view frame, int displays)
{
    if (displays < 1 || frame.size() != size_t(displays) * LineLength)
        return std::nullopt;
    TMeterReading reading{MetexDisplay(frame), std::vector<double>(size_t(displays) + 1, Unchanged)};
    const bool overrange = reading.Display->find("OL") != std::string::npos
                        || reading.Display->find("O.L") != std::string::npos;
    reading.Values.back() = overrange ? 5.0 : 0.0;
    if (overrange)
        return reading;
    Extended factor = 1.0L;
    for (int i = 0; i < displays; ++i) {
        const std::string_view line = frame.substr(size_t(i) * LineLength, LineLength);
        const std::string unit = TrimText(Chars(line, 10, 13)).substr(0, 5);
        const std::string number = TrimText(Chars(line, 3, 9)).substr(0, 8);
        if (!unit.empty())
            factor = PrefixFactor(unit);
        reading.Values[size_t(i)] = static_cast<double>(MeterNumberOrZero(number) * factor);
    }
    return reading;
}

std::optional<TMeterReading> DecodeVC6x0(std::string_view frame)
{
    if (frame.size() != LineLength)
        return std::nullopt;
    std::string display(frame);
    std::string unit = TrimText(Chars(frame, 10, 13));
    const std::string number = TrimText(Chars(frame, 3, 9));
    const std::string mode = TrimText(Chars(frame, 1, 2));
    if (unit == "Hz" && mode != "FG") {
        unit = "kHz";
        const size_t hz = display.find("Hz");
        if (hz != std::string::npos && hz > 0)
            display[hz - 1] = 'k';
    }
    const Extended factor = unit.empty() ? 1.0L : PrefixFactor(unit);
    return TMeterReading{display, {static_cast<double>(MeterNumberOrZero(number) * factor)}};
}
