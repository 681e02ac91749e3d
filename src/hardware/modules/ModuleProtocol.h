#pragma once
// The wire side of the serial and USB measuring modules: control bytes and bit strings of the
// converters clocked over the COM-port lines, the answers of the byte-command modules, the
// records of the Voltcraft instruments, the weather-sensor frames and the firmware records of
// the EZ-USB module. Pure functions, bytes in and values out; a value that cannot be read is
// absent, so that the device keeps its pin.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modproto {

// Pin index and value, the pins a record sets (others keep their values).
using TPinValues = std::vector<std::pair<int, double>>;

// --- Converters on the COM-port lines ---
// SERAI 8-12: control byte of channel 0..7, sent most significant bit first.
uint8_t Serai812Control(int channel);
// Conrad 8-channel interface: the twelve-character command of channel 0..7.
std::string_view ConradCommand(int channel);
// ADS12: control byte of channel 0..7.
uint8_t Ads12Control(int channel);
// ADS12: the sixteen bits clocked in, the first in bit 15, 1 where CTS was off. The twelve
// result bits, or 10000 when one of the four trailing bits is 1.
uint16_t Ads12Result(uint16_t bits);

// --- CompuLAB USB ---
// The four 10-bit values of an exchange answer A0..A7.
std::array<uint16_t, 4> CompuLabUsbAnalogs(const std::array<uint8_t, 8>& answer);

// --- EZ-USB firmware ---
// A firmware image from Intel HEX records: the bytes from address 0 up to the highest address
// stored. Records must be well-formed (hex pairs, a matching length and checksum) and fit into
// capacity bytes; reading stops at the first record with a byte count of 0.
struct THexImage {
    std::vector<uint8_t> Bytes;
    std::string Error; // empty when the image is good
};
THexImage ParseIntelHex(const std::vector<std::string>& lines, size_t capacity);

// --- Voltcraft LCR 4080 and AN-80 ---
inline constexpr size_t kLcrRecordLength = 39;
inline constexpr int kLcrPinCount = 27;
// The pins of a record of at least kLcrRecordLength characters; a value whose digits are not
// all decimal is left out.
TPinValues LcrDecode(std::string_view record);
inline constexpr size_t kAn80RecordLength = 16;
// Pins of the AN-80 port: 0 "V", 1 "T", 2 "U", 3 "°C/F". Nothing for a record of another
// length, a value field that is no integer or an unknown unit code.
TPinValues An80Decode(std::string_view record);

// --- ELV M232 and H-TRONIC USB ---
std::vector<uint8_t> M232OutputRequest(uint8_t bits);
std::vector<uint8_t> M232InputRequest();
std::vector<uint8_t> M232AnalogRequest(int channel);
std::vector<uint8_t> M232StartRequest();
inline constexpr uint8_t kAck = 0x06;
// The line bits of a digital-input answer (the characters before the ACK): its first two
// hexadecimal digits.
std::optional<uint8_t> M232DigitalAnswer(std::string_view answer);
// The raw value of an analog answer: 256 × digit 1 + the byte of digits 2 and 3.
std::optional<uint16_t> M232AnalogAnswer(std::string_view answer);
inline constexpr size_t kHTronicAnswerLength = 17;
std::array<uint16_t, 8> HTronicRaws(std::string_view answer);

// --- ELV weather sensors ---
// The signed 13-bit number of two data bytes.
int WeatherSigned(uint8_t high, uint8_t low);
// The pins of a sensor code from the data bytes D1..D5; nothing for codes without a decoding.
TPinValues WeatherDecode(uint8_t code, const std::array<uint8_t, 5>& data);

// The frame being received on one receiver: STX, sensor code, five data bytes, ETX.
class TWeatherFrame {
public:
    void Take(uint8_t byte);
    bool Complete() const { return m_complete; }
    uint8_t Code() const { return m_buffer[1]; }
    std::array<uint8_t, 5> Data() const;
    void Reset();

private:
    std::array<uint8_t, 8> m_buffer{};
    size_t m_index = 0;
    bool m_complete = false;
};

} // namespace modproto
