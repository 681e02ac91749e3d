#pragma once
// The wire rules of the small serial modules: the one-character commands and binary answers of
// the DLP-IO8 and DLP-IOR4, the relay byte of the Korvan USB relay card, the USP3 frame of the
// ChromoFlex controller and the "/"-separated value line of the IBP device. Pure functions,
// bytes in, values out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// --- DLP-IO8 and DLP-IOR4 ------------------------------------------------------------------------

enum class TDlpMode : uint8_t { Analog = 0, Digital = 1, Temperature = 2 };
enum class TDlpSensor : uint8_t { DS1820 = 0, DS18S20 = 1, DS18B20 = 2 };
enum class TDlpUnit : uint8_t { Celsius = 0, Fahrenheit = 1, Kelvin = 2 };

// The read command of channel 0..7 in a mode.
char DlpReadCommand(int32_t channel, TDlpMode mode);
// The output command of channel 0..7 (also relays 0..3 of the DLP-IOR4).
char DlpOutputCommand(int32_t channel, bool high);
// The bytes the module answers a read with.
int32_t DlpAnswerLength(TDlpMode mode);
// Volts of an analog answer (10 bits, high byte first, 5 V reference).
double DlpVolts(uint8_t high, uint8_t low);
// A temperature answer (signed 16 bits, low byte first) in the chosen unit.
double DlpTemperature(uint8_t low, uint8_t high, TDlpSensor sensor, TDlpUnit unit);

// --- Korvan USB relay card ---------------------------------------------------------------------

// The byte that switches relay 1..8: the number for off, 0x80 plus the number for on.
uint8_t KorvanRelayByte(int32_t relay, bool on);

// --- ChromoFlex (USP3) ---------------------------------------------------------------------------

// The longest data text a frame carries (its length field has 16 bits).
inline constexpr size_t kUsp3MaxData = 0xFFFF;
// The frame as it goes on the wire: start byte 0xCA, 24-bit address and 16-bit data length
// (high first), the command, the data, a CRC-16 (high first) over all of these, and every byte
// after the start escaped (0xCA as 0xCB 0x00, 0xCB as 0xCB 0x01). The address is limited to
// 0..16777215 and the command to 0..255 (not a number: 0). Empty for data beyond kUsp3MaxData.
std::vector<uint8_t> Usp3Frame(double address, double command, std::string_view data);

// --- IBP -----------------------------------------------------------------------------------------

// The fields of a value line, split at every "/" and trimmed of blanks and control characters.
std::vector<std::string> IbpFields(std::string_view line);

// --- Voltcraft IR-365 RF -------------------------------------------------------------------------

// A frame is 14 nibbles (the low nibbles of the bytes received); a byte with its three top bits
// set ends it.
inline constexpr size_t kIr365Nibbles = 14;
inline bool Ir365FrameEnd(uint8_t byte)
{
    return (byte & 0xE0) == 0xE0;
}
struct TIr365Reading {
    double Temperature = 0;
    bool Fahrenheit = false;
    int32_t Mode = 0;
};
// The reading of a frame of exactly 14 nibbles; nothing for another length.
std::optional<TIr365Reading> DecodeIr365(std::string_view nibbles);

// --- H-TRONIC Bluetooth modules ------------------------------------------------------------------

inline constexpr size_t kHtronicAckLength = 6;
inline constexpr size_t kHtronicAnalogLength = 17;
// "c19", the output byte and its complement.
std::vector<uint8_t> HtronicOutputCommand(uint8_t outputs);
// The raw 12-bit value of channel 0..7 in a 17-byte analog answer.
uint16_t HtronicAnalogRaw(const uint8_t* answer, int32_t channel);

// --- ELV SLA1 ------------------------------------------------------------------------------------

// Takes the SLA1's byte stream apart: DLE (16) escapes the byte after it, an unescaped ETX (3)
// ends a frame; a frame that starts with STX (2) and holds at least 8 bytes carries the channel
// (byte 1) and a signed 32-bit value (bytes 4..7, low byte first) in hundredths.
class TSla1Reader {
public:
    struct TValue {
        int32_t Channel;
        double Value;
    };
    // A value when the byte completed a frame for channel 0..3.
    std::optional<TValue> Push(uint8_t byte);

private:
    std::vector<uint8_t> m_frame;
    bool m_escaped = false;
};

// --- ELV UDA 7 -----------------------------------------------------------------------------------

// STX, the channel digit ("1".."8"), the value (0..2.55 V in hundredths; not a number: 0), ETX;
// a digit or value byte 2, 3 or 5 goes as 5 and the byte + 0x10.
std::vector<uint8_t> Uda7Frame(int32_t channel, double volts);
