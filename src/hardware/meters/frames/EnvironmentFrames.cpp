#include "hardware/meters/frames/EnvironmentFrames.h"

namespace {

double Number(std::string_view text)
{
    return static_cast<double>(MeterNumberOrZero(text));
}

// The number before a unit letter at `marker` (counted from 1): characters 2 to marker - 1.
double NumberBefore(std::string_view text, size_t marker)
{
    return marker > 2 ? Number(TrimText(Chars(text, 2, marker - 1))) : 0.0;
}

// The least frames whose fields, taken by position, lie whole in them: the anemometer's air
// speed ends at character 16, the thermometer's first display at character 9. A shorter frame
// (a stray byte, the tail of a line when the port opened within it) is no frame of the meter.
constexpr size_t kAnemometerFrame = 16;
constexpr size_t kThermometerFrame = 9;

} // namespace

std::optional<TMeterReading> DecodeAnemometer8903(std::string_view line)
{
    if (line.size() < kAnemometerFrame)
        return std::nullopt;
    const double speed = Number(ExtractNumber(Chars(line, 9, 16)).substr(0, 8));
    const std::string_view second = Chars(line, 1, 7);
    const std::string unit = TrimText(Chars(second, 7, 7));
    const double value = static_cast<double>(MeterNumberOrZero(ExtractNumber(second))
                                             * (unit.empty() ? 1.0L : PrefixFactor(unit)));
    return TMeterReading{std::nullopt, {speed, value}};
}

std::optional<TMeterReading> DecodeHygrometer8711(std::string_view line)
{
    const std::string_view humidityText = Chars(line, 8, 15);
    const size_t percent = humidityText.find('%');
    if (percent == std::string_view::npos)
        return std::nullopt;
    TMeterReading reading{std::nullopt, {NumberBefore(humidityText, percent + 1), Unchanged}};
    const std::string_view temperatureText = Chars(line, 1, 9);
    size_t unit = temperatureText.find('C');
    if (unit == std::string_view::npos)
        unit = temperatureText.find('F');
    if (unit != std::string_view::npos)
        reading.Values[1] = NumberBefore(temperatureText, unit + 1);
    return reading;
}

std::optional<TMeterReading> DecodeThermometer8851(std::string_view line, int displays)
{
    if (line.size() < kThermometerFrame)
        return std::nullopt;
    const std::string_view texts[2] = {Chars(line, 1, 9), Chars(line, 10, 23)};
    TMeterReading reading{std::nullopt, {}};
    for (int i = 0; i < displays && i < 2; ++i) {
        if (texts[i].find_first_of("CF") == std::string_view::npos)
            break;
        reading.Values.push_back(Number(ExtractNumber(texts[i])));
    }
    if (reading.Values.empty())
        return std::nullopt;
    return reading;
}

std::optional<TMeterReading> DecodeManometer82xxx(std::string_view line)
{
    // The number ends before the line does (a unit or the line's end follows it): one that runs
    // to the frame's end may be cut off, a stray digit or a frame whose window closed within it.
    const std::string number = ExtractNumber(line);
    if (number.empty() || line.find(number) + number.size() >= line.size())
        return std::nullopt;
    const auto value = MeterNumber(number.substr(0, 8));
    if (!value)
        return std::nullopt;
    return TMeterReading{std::nullopt, {static_cast<double>(*value)}};
}

std::optional<TMeterReading> DecodeSartorius(std::string_view line)
{
    const std::string_view text = line.substr(0, 13);
    const std::string number = TrimText(Chars(text, 3, 10)).substr(0, 8);
    const std::string unit = TrimText(Chars(text, 12, 13)).substr(0, 3);
    const auto parsed = MeterNumber(number);
    if (!parsed)
        return std::nullopt; // not a weighing line
    const double value = static_cast<double>(*parsed);
    const bool negative = !text.empty() && text.front() == '-';
    return TMeterReading{std::nullopt, {negative ? -value : value, unit.empty() ? 0.0 : 5.0}};
}
