/*
 * Builds the command bytes and frames for several small serial modules and turns their binary
 * answers into numbers. The free functions keep no state between calls. Channel and relay numbers
 * out of range are clamped, while USP3 data or an IR-365 frame of unusable length gives an empty
 * result. TSla1Reader is different: it collects a frame over many calls, so each byte stream needs
 * its own reader and must be fed in order.
 */
#include "hardware/instruments/ModuleProtocol.h"

#include "hardware/framework/device/HardwareHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Per channel: analog read, digital read, temperature read, output high, output low.
constexpr char kDlpCommands[8][5] = {
    {'Z', 'A', '9', '1', 'Q'}, {'X', 'S', '0', '2', 'W'}, {'C', 'D', '-', '3', 'E'},
    {'V', 'F', '=', '4', 'R'}, {'B', 'G', 'O', '5', 'T'}, {'N', 'H', 'P', '6', 'Y'},
    {'M', 'J', '[', '7', 'U'}, {',', 'K', ']', '8', 'I'},
};

int32_t Channel(int32_t channel)
{
    return std::clamp(channel, 0, 7);
}

// A value rounded and limited to 0..max; not a number gives 0.
uint32_t Limited(double value, double max)
{
    // std::clamp passes a NaN through, and converting that to an integer is undefined, so it is
    // caught first.
    if (std::isnan(value))
        return 0;
    return uint32_t(std::nearbyint(std::clamp(value, 0.0, max)));
}

} // namespace

char DlpReadCommand(int32_t channel, TDlpMode mode)
{
    // The cap at column 2 keeps any larger mode value from reaching the output commands in columns
    // 3 and 4.
    return kDlpCommands[Channel(channel)][std::min<int>(int(mode), 2)];
}

char DlpOutputCommand(int32_t channel, bool high)
{
    return kDlpCommands[Channel(channel)][high ? 3 : 4];
}

int32_t DlpAnswerLength(TDlpMode mode)
{
    return mode == TDlpMode::Digital ? 1 : 2;
}

double DlpVolts(uint8_t high, uint8_t low)
{
    // Full scale is 1023: bytes 3 and 255 give exactly 5 V, bytes 2 and 0 about 2.50 V.
    return (high * 256.0 + low) * 5.0 / 1023.0;
}

double DlpTemperature(uint8_t low, uint8_t high, TDlpSensor sensor, TDlpUnit unit)
{
    // The step through int16_t brings in the sign: 0xFF and 0xFF become -1, which is -0.0625 °C
    // for the DS18B20 and -0.5 °C for the other two.
    const int16_t raw = int16_t(uint16_t(low | high << 8));
    double t = sensor == TDlpSensor::DS18B20 ? raw / 16.0 : raw / 2.0;
    if (unit == TDlpUnit::Fahrenheit)
        t = t * 1.8 + 32.0;
    else if (unit == TDlpUnit::Kelvin)
        t += 273.15;
    return t;
}

uint8_t KorvanRelayByte(int32_t relay, bool on)
{
    // Relay 3 gives 0x83 for on and 0x03 for off.
    return uint8_t(std::clamp(relay, 1, 8) + (on ? 0x80 : 0));
}

std::vector<uint8_t> Usp3Frame(double address, double command, std::string_view data)
{
    if (data.size() > kUsp3MaxData)
        return {};
    const uint32_t adr = Limited(address, 16777215.0);
    std::vector<uint8_t> plain{0xCA,
                               uint8_t(adr >> 16),
                               uint8_t(adr >> 8),
                               uint8_t(adr),
                               uint8_t(data.size() >> 8),
                               uint8_t(data.size()),
                               uint8_t(Limited(command, 255.0))};
    plain.insert(plain.end(), data.begin(), data.end());
    // The CRC covers the start byte and the bytes before escaping, so it must be finished before
    // the loop below.
    uint16_t crc = 0xFFFF;
    for (uint8_t b : plain)
        Crc16Step(b, crc);
    plain.push_back(uint8_t(crc >> 8));
    plain.push_back(uint8_t(crc));
    std::vector<uint8_t> frame{plain.front()};
    frame.reserve(plain.size() + 8);
    // Starts behind the start byte, which has to stay unescaped. The two CRC bytes are part of
    // plain and are escaped like the rest, so 0xCA occurs in the frame only at its start.
    for (size_t i = 1; i < plain.size(); ++i) {
        if (plain[i] == 0xCA || plain[i] == 0xCB) {
            frame.push_back(0xCB);
            frame.push_back(plain[i] == 0xCA ? 0x00 : 0x01);
        } else {
            frame.push_back(plain[i]);
        }
    }
    return frame;
}

std::vector<std::string> IbpFields(std::string_view line)
{
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const size_t slash = line.find('/', start);
        std::string_view field = line.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Without the cast, characters above 0x7F would be negative where char is signed and would
        // be trimmed as blanks.
        while (!field.empty() && uint8_t(field.front()) <= ' ')
            field.remove_prefix(1);
        while (!field.empty() && uint8_t(field.back()) <= ' ')
            field.remove_suffix(1);
        // Empty fields are kept so that positions stay fixed: "1//2" gives three fields and an
        // empty line gives one.
        fields.emplace_back(field);
        if (slash == std::string_view::npos)
            return fields;
        start = slash + 1;
    }
}

std::optional<TIr365Reading> DecodeIr365(std::string_view s)
{
    if (s.size() != kIr365Nibbles)
        return std::nullopt;
    const auto n = [&s](size_t i) { return int32_t(uint8_t(s[i]) & 0x0F); };
    TIr365Reading reading;
    reading.Mode = n(1);
    // Two bytes, low byte first, each with its high nibble first: nibbles 4 and 5 of 0xF and 0xA
    // with 6 and 7 zero make 250, which is 25.0.
    reading.Temperature = (n(5) + 16 * n(4) + 256 * n(7) + 4096 * n(6)) / 10.0;
    if (n(9) & 1)
        reading.Temperature = -reading.Temperature;
    reading.Fahrenheit = (n(9) & 4) != 0;
    return reading;
}

std::vector<uint8_t> HtronicOutputCommand(uint8_t outputs)
{
    // The complement is computed as int and cut back to one byte: 0x05 is followed by 0xFA.
    return {'c', '1', '9', outputs, uint8_t(~outputs)};
}

uint16_t HtronicAnalogRaw(const uint8_t* answer, int32_t channel)
{
    // Channel 7 reads bytes 14 and 15, so the answer must hold at least 16 bytes. The upper four
    // bits of the first byte are dropped: 0x12 and 0x34 give 564.
    const size_t at = size_t(std::clamp(channel, 0, 7)) * 2;
    return uint16_t((answer[at] & 0x0F) * 256 + answer[at + 1]);
}

std::optional<TSla1Reader::TValue> TSla1Reader::Push(uint8_t byte)
{
    constexpr uint8_t kStx = 2, kEtx = 3, kDle = 16;
    // Longer than any frame: garbage.
    constexpr size_t kMaxFrame = 64;
    // The escape byte itself is not stored; m_escaped carries its effect over to the next call.
    if (!m_escaped && byte == kDle) {
        m_escaped = true;
        return std::nullopt;
    }
    const bool ends = !m_escaped && byte == kEtx;
    m_escaped = false;
    if (!ends) {
        // Byte 65 discards what was collected and starts a new collection with itself, so a stream
        // without an ETX cannot grow the buffer.
        if (m_frame.size() >= kMaxFrame)
            m_frame.clear();
        m_frame.push_back(byte);
        return std::nullopt;
    }
    std::optional<TValue> value;
    if (m_frame.size() >= 8 && m_frame[0] == kStx && m_frame[1] < 4) {
        // Assembled unsigned so that the top byte can reach the sign bit: 0x9C 0xFF 0xFF 0xFF is
        // -100, a value of -1.0.
        const auto raw = int32_t(uint32_t(m_frame[4]) | uint32_t(m_frame[5]) << 8
                                 | uint32_t(m_frame[6]) << 16 | uint32_t(m_frame[7]) << 24);
        value = TValue{m_frame[1], raw / 100.0};
    }
    m_frame.clear();
    return value;
}

std::vector<uint8_t> Uda7Frame(int32_t channel, double volts)
{
    const double v = std::isfinite(volts) ? std::clamp(volts, 0.0, 2.55) : 0.0;
    std::vector<uint8_t> frame{0x02};
    // The limit of 2.55 V keeps the value within one byte. The digits are 49 to 56, so only the
    // value can need the escape: 0.05 V is 5 and goes out as 5, 0x15.
    for (const uint8_t b : {uint8_t('0' + std::clamp(channel, 1, 8)), uint8_t(std::nearbyint(v * 100))}) {
        if (b == 2 || b == 3 || b == 5) {
            frame.push_back(5);
            frame.push_back(uint8_t(b + 0x10));
        } else {
            frame.push_back(b);
        }
    }
    frame.push_back(0x03);
    return frame;
}
