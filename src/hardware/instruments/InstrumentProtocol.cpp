/*
 * Turns instrument texts into values and set values into command texts, without touching a port.
 * Only TLineSplitter keeps state between calls: received bytes are appended, then lines are taken
 * until none is left. The decoders return nothing for input they cannot read, and LpsNumberText
 * and Digi35Command return an empty text, so callers have to check the result before using it.
 */
#include "hardware/instruments/InstrumentProtocol.h"

#include "hardware/framework/kit/MeterText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

void TLineSplitter::Append(const char* data, size_t count)
{
    m_pending.append(data, count);
    // A long backlog that holds a terminator is kept, since TakeLine can still cut it down.
    if (m_pending.size() > m_maxPending && m_pending.find(m_terminator) == std::string::npos)
        m_pending.clear();
}

std::optional<std::string> TLineSplitter::TakeLine()
{
    const size_t end = m_pending.find(m_terminator);
    if (end == std::string::npos)
        return std::nullopt;
    std::string line;
    // With CR as the terminator, "12\r\n34\r" leaves the LF at the head of the second line;
    // filtering here yields "12" and "34".
    for (size_t i = 0; i < end; ++i)
        if (m_pending[i] != '\r' && m_pending[i] != '\n')
            line.push_back(m_pending[i]);
    m_pending.erase(0, end + 1);
    if (line.size() > m_maxLine)
        line.resize(m_maxLine);
    return line;
}

std::optional<double> InstrumentNumber(std::string_view text)
{
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    const std::optional<Extended> value = MeterNumber(number);
    if (!value)
        return std::nullopt;
    return double(*value);
}

std::optional<int64_t> InstrumentInteger(std::string_view text)
{
    const std::string trimmed = TrimText(text);
    int64_t value = 0;
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    // std::from_chars accepts a minus sign but no plus sign.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // Comparing end with last rejects trailing text such as "12a"; a number too large for 64 bits
    // comes back as an error.
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

std::string LpsNumberText(double value)
{
    // Integer arithmetic: the C library's conversion would follow the locale's decimal point.
    if (!std::isfinite(value) || std::fabs(value) >= 1e12)
        return {};
    // 12.3456 becomes 12346 thousandths, giving "12" and "346". The sign is also taken from the
    // rounded number, so -0.0001 yields "0".
    const long long thousandths = std::llround(value * 1000.0);
    const long long magnitude = thousandths < 0 ? -thousandths : thousandths;
    std::string text = std::to_string(magnitude / 1000);
    if (thousandths < 0)
        text.insert(text.begin(), '-');
    // Adding 1000 keeps leading zeros: 5 thousandths become "1005", then "005".
    std::string fraction = std::to_string(1000 + magnitude % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        text += '.' + fraction;
    return text;
}

std::string LpsTrackCommand(int32_t code)
{
    return code == 1 ? "TRACK1" : code == 2 ? "TRACK2" : "TRACK0";
}

std::string LpsDigitalCommand(int32_t code)
{
    return code == 1 ? "VDD3" : code == 2 ? "VDD5" : "VDD0";
}

TLpsStatus DecodeLpsStatus(int64_t word)
{
    const auto bit = [word](int n) { return (word >> n & 1) != 0; };
    // Bits 2 and 3 are read as one number: 2 sets TR1, 3 sets TR2, and 0 or 1 sets neither.
    const int64_t tracking = word >> 2 & 3;
    return TLpsStatus{bit(0), bit(1), tracking == 2, tracking == 3, bit(4), bit(5),
                      bit(6), bit(7), bit(8),        bit(9),        bit(10)};
}

std::optional<TMxgReading> DecodeMxgLine(std::string_view line)
{
    // The exact length makes the fixed positions below valid, up to index 22.
    if (line.size() != kMxgLineLength || line.substr(17, 3) != "FRQ")
        return std::nullopt;
    const std::optional<double> number = InstrumentNumber(line.substr(0, 10));
    const std::optional<double> gate = InstrumentNumber(line.substr(15, 2));
    if (!number || !gate)
        return std::nullopt;
    double factor = 1;
    switch (line[10]) {
    case 'G': factor = 1e9; break;
    case 'M': factor = 1e6; break;
    case 'K': factor = 1e3; break;
    default: break;
    }
    TMxgReading reading;
    reading.Frequency = *number * factor;
    reading.GateTime = *gate;
    reading.ChannelA = line[13] == 'A';
    reading.Hold = line[20] == 'H';
    reading.Attenuator = line[21] == 'A' || line[22] == 'B';
    return reading;
}

std::string Digi35Command(char letter, double value, double max, double scale)
{
    if (!std::isfinite(value))
        return {};
    // max must not be below 0, as std::clamp requires. With max 35 and scale 10, a value of 40 is
    // sent as 350.
    const double limited = std::clamp(value, 0.0, max);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%03lld\r\n", letter,
                  static_cast<long long>(std::nearbyint(limited * scale)));
    return buffer;
}
