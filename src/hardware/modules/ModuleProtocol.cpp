/*
 * Builds the bytes sent to the measuring modules and turns what comes back into raw counts, pin
 * values or a firmware image. The free functions keep no state, so a result depends on the
 * arguments alone. M232 requests share one framing helper, and the instrument records are read by
 * fixed character positions. The digit helpers report a bad character instead of guessing, and the
 * decoders turn that into a missing pin, an empty result or an error text. Only TWeatherFrame
 * remembers anything: bytes enter through Take, and once Complete is true its Code and Data can go
 * to WeatherDecode.
 */
#include "hardware/modules/ModuleProtocol.h"

#include "hardware/framework/kit/MeterText.h"

#include <algorithm>
#include <charconv>

namespace modproto {

namespace {

// Accepts both letter cases; the -1 for other characters must be tested before the result is used
// in arithmetic.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<uint8_t> HexPair(std::string_view text, size_t at)
{
    // A lone digit at the end of the text makes no pair.
    if (at + 2 > text.size())
        return std::nullopt;
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return uint8_t(high * 16 + low);
}

char HexChar(int nibble)
{
    // The mask lets a caller pass a whole byte: 0x5A gives 'A', its low half.
    return "0123456789ABCDEF"[nibble & 0x0F];
}

// The digits of record[first, first + count) (the low nibble of each character) with "." put
// before the point-th digit when 0 < point <= count; nothing when a nibble is no decimal digit.
std::optional<double> LcrNumber(std::string_view record, size_t first, size_t count, int point)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const int digit = record[first + i] & 0x0F;
        if (digit > 9)
            return std::nullopt;
        // The digits 12345 become 12.345 with point 3 and .12345 with point 1; point 0 leaves a
        // whole number.
        if (point > 0 && size_t(point) == i + 1)
            text += '.';
        text += char('0' + digit);
    }
    const std::optional<Extended> value = MeterNumber(text);
    if (!value)
        return std::nullopt;
    return double(*value);
}

// Finds the point position that LcrNumber expects for the main value. Frequency 'A', quantity 'C'
// and range 0 give 5, so 12345 reads 1234.5, which LcrMainFactor then scales by 1e-12. Unlisted
// letters or ranges fall back to 1.
int LcrMainPoint(char frequency, char quantity, int range)
{
    if (range < 0 || range > 6)
        return 1;
    static constexpr int kCycleFromFive[7] = {5, 3, 4, 5, 3, 4, 5};
    static constexpr int kCycleFromThree[7] = {3, 4, 5, 3, 4, 5, 3};
    // Position 6 lies beyond the five digits; LcrDecode replaces it with 0, so the digits stay a
    // whole number.
    static constexpr int kInductance120[7] = {3, 4, 5, 3, 4, 5, 6};
    if (frequency == 'A' && (quantity == 'C' || quantity == 'L'))
        return kCycleFromFive[range];
    if ((frequency == 'A' && quantity == 'R') || (frequency == 'B' && (quantity == 'C' || quantity == 'R')))
        return kCycleFromThree[range];
    if (frequency == 'B' && quantity == 'L')
        return kInductance120[range];
    return 1;
}

// The factor completes the point position from LcrMainPoint. Both are chosen by the same three
// characters, so a change to one table must be checked against the other.
double LcrMainFactor(char frequency, char quantity, int range)
{
    if (range < 0 || range > 6)
        return 1.0;
    struct TRow {
        char Frequency, Quantity;
        double Factor[7];
    };
    static constexpr TRow kRows[] = {
        {'A', 'C', {1e-12, 1e-9, 1e-9, 1e-9, 1e-6, 1e-6, 1e-6}},
        {'A', 'L', {1e-6, 1e-3, 1e-3, 1e-3, 1, 1, 1}},
        {'A', 'R', {1, 1, 1, 1e3, 1e3, 1e3, 1e6}},
        {'B', 'C', {1e-9, 1e-9, 1e-9, 1e-6, 1e-6, 1e-6, 1e-3}},
        {'B', 'L', {1e-3, 1e-3, 1e-3, 1, 1, 1, 1}},
        {'B', 'R', {1, 1, 1, 1e3, 1e3, 1e3, 1e6}},
    };
    for (const TRow& row : kRows)
        if (row.Frequency == frequency && row.Quantity == quantity)
            return row.Factor[range];
    return 1.0;
}

// The four digits 1234 read 123.4 in range 1, 12.34 in range 2, 1.234 in range 3 and 0.1234 in any
// other.
int LcrSmallPoint(int range)
{
    switch (range) {
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    default: return 1;
    }
}

std::vector<uint8_t> M232Frame(std::string_view body)
{
    // Sized once: growing a one-byte vector by an insert makes GCC see a copy out of bounds.
    std::vector<uint8_t> frame(body.size() + 2);
    frame.front() = 0x01;
    std::copy(body.begin(), body.end(), frame.begin() + 1);
    frame.back() = 0x0D;
    return frame;
}

} // namespace

uint8_t Serai812Control(int channel)
{
    static constexpr uint8_t kCode[8] = {7, 3, 6, 2, 5, 1, 4, 0};
    // The code fills bits 4 to 6, which are clear in 0x8E, so the sum has no carry: channel 0
    // gives 0xFE, channel 1 0xBE and channel 7 0x8E.
    return uint8_t(0x8E + 16 * kCode[channel & 7]);
}

std::string_view ConradCommand(int channel)
{
    static constexpr std::string_view kCommands[8] = {
        "111101110001", "111101110011", "111101111001", "111101111011",
        "111101110101", "111101110111", "111101111101", "111101111111"};
    // The views refer to string literals, so the result stays valid for the whole run.
    return kCommands[channel & 7];
}

uint8_t Ads12Control(int channel)
{
    // Channel bits 2 and 1 move to bits 5 and 4, channel bit 0 to bit 6: channel 5 gives 0x8E + 32
    // + 64 = 0xEE.
    return uint8_t(0x8E + 8 * (channel & 6) + 64 * (channel & 1));
}

uint16_t Ads12Result(uint16_t bits)
{
    // The 10000 cannot be confused with a reading, because the shifted result ends at 4095.
    return (bits & 0x0F) ? uint16_t(10000) : uint16_t(bits >> 4);
}

std::array<uint16_t, 4> CompuLabUsbAnalogs(const std::array<uint8_t, 8>& a)
{
    // One byte holds the upper bits of a value, and a nibble of a shared byte supplies the lowest:
    // a[2] = 0x80 with a[4] = 0x21 gives 4 * 128 + 1 = 513.
    return {uint16_t(4 * a[2] + (a[4] & 0x0F)), uint16_t(4 * a[3] + (a[4] >> 4)),
            uint16_t(4 * a[5] + (a[7] & 0x0F)), uint16_t(4 * a[6] + (a[7] >> 4))};
}

// Checks a record completely before storing its bytes. A failure returns at once with the line
// number in Error and Bytes empty. Gaps between records stay zero, and a later record overwrites
// an earlier one at the same address.
THexImage ParseIntelHex(const std::vector<std::string>& lines, size_t capacity)
{
    THexImage image;
    size_t end = 0;
    std::vector<uint8_t> bytes(capacity, 0);
    for (size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        // Trailing blanks and carriage returns would upset the test for an odd length below.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const std::string where = "record " + std::to_string(n + 1) + ": ";
        // The shortest record is a colon and five bytes (count, two address bytes, type,
        // checksum), so 11 characters; whole pairs after the colon make every length odd.
        if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0) {
            image.Error = where + "not an Intel HEX record";
            return image;
        }
        std::vector<uint8_t> fields;
        for (size_t at = 1; at < line.size(); at += 2) {
            const std::optional<uint8_t> b = HexPair(line, at);
            if (!b) {
                image.Error = where + "not a hexadecimal pair";
                return image;
            }
            fields.push_back(*b);
        }
        const size_t count = fields[0];
        if (fields.size() != count + 5) {
            image.Error = where + "length does not match its byte count";
            return image;
        }
        // All bytes, checksum included, must add up to 0 modulo 256: 03 00 00 00 02 00 03 adds up
        // to 8, so its checksum is F8.
        uint8_t sum = 0;
        for (uint8_t b : fields)
            sum = uint8_t(sum + b);
        if (sum != 0) {
            image.Error = where + "checksum does not match";
            return image;
        }
        // Tested after the checksum, so a damaged end record is still an error; the lines behind
        // it are not read.
        if (count == 0 || fields[3] == 0x01)
            break;
        if (fields[3] != 0x00) {
            image.Error = where + "record type is not data";
            return image;
        }
        const size_t address = size_t(fields[1]) * 256 + fields[2];
        if (address + count > capacity) {
            image.Error = where + "data beyond the controller's memory";
            return image;
        }
        for (size_t j = 0; j < count; ++j)
            bytes[address + j] = fields[4 + j];
        // The maximum allows records in any address order.
        end = std::max(end, address + count);
    }
    if (end == 0 && image.Error.empty()) {
        image.Error = "no data records";
        return image;
    }
    bytes.resize(end);
    image.Bytes = std::move(bytes);
    return image;
}

// The length is checked once here because neither LcrNumber nor the direct indexing checks it. An
// unreadable number only drops its own pin; the flags are still set, as 5.0 or 0.0.
TPinValues LcrDecode(std::string_view r)
{
    TPinValues pins;
    if (r.size() < kLcrRecordLength)
        return pins;
    const auto flag = [&pins](int pin, bool on) { pins.emplace_back(pin, on ? 5.0 : 0.0); };
    // A character that is no digit gives a number outside the tables, for which the point and
    // factor helpers use their defaults.
    const auto range = [&r](size_t at) { return int(r[at]) - '0'; };
    const char quantity = r[0], secondary = r[1], frequency = r[2];

    const int mainRange = range(10);
    const int point = LcrMainPoint(frequency, quantity, mainRange);
    if (const auto main = LcrNumber(r, 5, 5, point < 6 ? point : 0))
        pins.emplace_back(0, *main * LcrMainFactor(frequency, quantity, mainRange));
    // Looks at the leading digit of the value, whereas pins 6, 11 and 13 look at a range
    // character.
    flag(1, (r[5] & 0x0F) == 9);
    flag(2, quantity == 'L');
    flag(3, quantity == 'C');
    flag(4, quantity == 'R');

    const int subRange = range(15);
    if (auto sub = LcrNumber(r, 11, 4, LcrSmallPoint(subRange))) {
        // For 'R' the digits 1234 in range 3 read 1.234 and become 1234 here.
        if (secondary == 'R' && subRange >= 3 && subRange <= 5)
            *sub *= 1000.0;
        pins.emplace_back(5, *sub);
    }
    flag(6, subRange == 9);
    flag(7, secondary == 'Q');
    flag(8, secondary == 'D');
    flag(9, secondary == 'R');

    const int qRange = range(26);
    if (const auto q = LcrNumber(r, 22, 4, LcrSmallPoint(qRange)))
        pins.emplace_back(10, *q);
    flag(11, qRange == 9);
    const int dRange = range(21);
    if (const auto d = LcrNumber(r, 17, 4, LcrSmallPoint(dRange)))
        pins.emplace_back(12, *d);
    flag(13, dRange == 9);

    flag(14, frequency == 'A');
    flag(15, r[3] == 'P');
    flag(16, r[4] == 'A');
    flag(17, r[27] == 'S');
    flag(18, r[28] == 'F');
    flag(19, r[29] == 'H');
    pins.emplace_back(20, double(uint8_t(r[30])));
    pins.emplace_back(21, double(uint8_t(r[31])));
    flag(22, r[32] == 'L');
    pins.emplace_back(23, double(uint8_t(r[33])));
    flag(24, r[34] == 'B');
    flag(25, r[35] == 'A');
    flag(26, r[36] == 'B');
    return pins;
}

TPinValues An80Decode(std::string_view r)
{
    if (r.size() != kAn80RecordLength)
        return {};
    std::string_view field = r.substr(7, 8);
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    int32_t integer = 0;
    // from_chars takes neither leading spaces nor a plus sign, hence the stripping above.
    // Comparing end with the field's end rejects trailing characters, and a number too large for
    // int32_t is reported in fault.
    const auto [end, fault] = std::from_chars(field.data(), field.data() + field.size(), integer);
    if (field.empty() || fault != std::errc() || end != field.data() + field.size())
        return {};
    double v = integer;
    // Character 6 tells the number of decimals and character 5 the sign: 1234 with '2' and '1'
    // becomes -12.34.
    switch (r[6]) {
    case '1': v /= 10.0; break;
    case '2': v /= 100.0; break;
    case '3': v /= 1000.0; break;
    case '4': v /= 10000.0; break;
    default: break;
    }
    if (r[5] == '1')
        v = -v;
    const std::string_view code = r.substr(3, 2);
    if (code == "01")
        return {{1, v}, {3, 5.0}};
    if (code == "02")
        return {{1, v}, {3, 0.0}};
    struct TSpeedUnit {
        std::string_view Code;
        double Unit;
    };
    // These codes put the value on pin 0 and the unit number on pin 2, while codes 01 and 02 use
    // pins 1 and 3.
    static constexpr TSpeedUnit kUnits[] = {{"08", 0}, {"09", 3}, {"10", 4}, {"11", 2}, {"12", 1}};
    for (const TSpeedUnit& unit : kUnits)
        if (code == unit.Code)
            return {{0, v}, {2, unit.Unit}};
    return {};
}

std::vector<uint8_t> M232OutputRequest(uint8_t bits)
{
    // Bits 0x5A are sent as "W5A" between the frame bytes.
    const char body[3] = {'W', HexChar(bits >> 4), HexChar(bits)};
    return M232Frame(std::string_view(body, 3));
}

std::vector<uint8_t> M232InputRequest()
{
    return M232Frame("r");
}

std::vector<uint8_t> M232AnalogRequest(int channel)
{
    // The channel is a single character, so it must be 0 to 9.
    const char body[2] = {'a', char('0' + channel)};
    return M232Frame(std::string_view(body, 2));
}

std::vector<uint8_t> M232StartRequest()
{
    return M232Frame("M0");
}

std::optional<uint8_t> M232DigitalAnswer(std::string_view answer)
{
    std::string digits;
    // Skips characters that are no hexadecimal digits, but a letter from A to F counts wherever it
    // stands.
    for (char c : answer)
        if (HexDigit(c) >= 0 && digits.size() < 2)
            digits += c;
    if (digits.size() < 2)
        return std::nullopt;
    return HexPair(digits, 0);
}

std::optional<uint16_t> M232AnalogAnswer(std::string_view answer)
{
    // Unlike the digital answer, the digits must start at the first character: "3FF" gives 3 * 256
    // + 255 = 1023.
    if (answer.size() < 3 || HexDigit(answer[0]) < 0)
        return std::nullopt;
    const std::optional<uint8_t> low = HexPair(answer, 1);
    if (!low)
        return std::nullopt;
    return uint16_t(256 * HexDigit(answer[0]) + *low);
}

std::array<uint16_t, 8> HTronicRaws(std::string_view answer)
{
    std::array<uint16_t, 8> raws{};
    // Each value is a pair with the high byte first, cut to ten bits: 0x02 0x10 gives 528. A short
    // answer leaves the remaining values at 0.
    for (size_t n = 0; n < 8 && 2 * n + 1 < answer.size(); ++n)
        raws[n] = uint16_t(256 * (uint8_t(answer[2 * n]) & 3) + uint8_t(answer[2 * n + 1]));
    return raws;
}

int WeatherSigned(uint8_t high, uint8_t low)
{
    // Each byte carries seven bits, and bit 6 of the high byte is the sign: 0x7F 0x7F gives 8191 -
    // 8192 = -1. low must not exceed 127, which TWeatherFrame ensures.
    const int value = (high & 0x3F) * 128 + low;
    return (high & 0x40) ? value - 8192 : value;
}

TPinValues WeatherDecode(uint8_t code, const std::array<uint8_t, 5>& d)
{
    const double temperature = WeatherSigned(d[0], d[1]) / 10.0;
    // The tests up to 79 check only an upper limit, so their ascending order matters.
    if (code <= 15)
        return {{0, temperature}};
    if (code <= 31)
        return {{0, temperature}, {1, double(d[2])}};
    if (code <= 47)
        return {{0, double((d[0] & 0x0F) * 128 + d[1])}};
    if (code <= 63)
        return {{0, temperature}, {1, double((d[3] & 0x7F) * 128 + d[4])}, {2, double(d[2] & 3)}};
    if (code <= 79)
        return {{0, temperature}, {1, double(d[2])}, {2, double(WeatherSigned(d[3], d[4]))}};
    if ((code >= 88 && code <= 95) || (code >= 104 && code <= 111)) {
        static constexpr double kFactor[4] = {1, 10, 100, 1000};
        // The low two bits of the third byte choose the factor: 1, 0, 2 gives 128 * 100 = 12800.
        return {{0, ((d[0] & 0x7F) * 128 + d[1]) * kFactor[d[2] & 3]}};
    }
    if (code == 127)
        return {{0, double(d[0] & 7)}, {1, double(d[1] & 7)}, {2, double(d[2] & 7)},
                {3, double(d[3] & 7)}, {4, double(d[4] & 7)}};
    return {};
}

void TWeatherFrame::Take(uint8_t byte)
{
    // A start byte begins a new frame at any time, even in the middle of one or after a complete
    // one.
    if (byte == 0x02) {
        m_index = 0;
        m_complete = false;
    } else if (m_complete) {
        return; // a stray byte after a frame must not change the frame that is complete
    }
    // Bit 7 is dropped only in storage, while the tests use the byte as received: 0x82 is stored
    // as 2 but does not restart the frame.
    m_buffer[m_index] = uint8_t(byte & 0x7F);
    if (byte == 0x03 && m_index == 7 && m_buffer[0] == 0x02)
        m_complete = true;
    // Without an end byte in the eighth place the index wraps, and the next byte overwrites the
    // start byte, so the frame cannot complete until another start byte comes.
    m_index = (m_index + 1) % m_buffer.size();
}

std::array<uint8_t, 5> TWeatherFrame::Data() const
{
    return {m_buffer[2], m_buffer[3], m_buffer[4], m_buffer[5], m_buffer[6]};
}

void TWeatherFrame::Reset()
{
    m_buffer.fill(0);
    m_index = 0;
    m_complete = false;
}

} // namespace modproto
