#pragma once
// What a meter's frame decodes to, and the text rules every meter decoder shares: the unit
// prefix factor, the strict number conversion of display texts and the building of a number
// text from display digits. Texts are UTF-8 ("°C", "µF").

#include "platform/Types.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One decoded frame: the display as text and the values of the channels it sets, in base
// units. A decoder that cannot read a frame returns no reading and the meter keeps its values.
struct TMeterReading {
    std::optional<std::string> Display; // none: the display stays as it was
    std::vector<double> Values;         // Unchanged: that channel keeps its value
    bool Lost = false;                  // the meter lost its frames: "receiving" ends
    // The meter shows an overload that its display text does not spell " O.L" ("OL", an
    // under-limit display): "ERR" reads as for " O.L".
    bool Overload = false;
};
// A channel value that a frame leaves as it was.
inline constexpr double Unchanged = std::numeric_limits<double>::quiet_NaN();

// Factor of the unit's prefix: "p" 1e-12 … "G" 1e9, "µ" and "u" 1e-6, "k" and "K" 1e3; 1 for
// an empty unit, for "psi" and for any other first character.
Extended PrefixFactor(std::string_view unit);

// The text without leading and trailing blanks (only the blank character itself).
std::string TrimText(std::string_view text);

// The longest run of "+-.0123456789E" that begins at the first character of that set.
std::string ExtractNumber(std::string_view text);

// A display number with "." as the decimal point: blanks around it, a sign, digits, one point
// and an exponent. Any other character (an overload text such as " O.L") gives no number.
std::optional<Extended> MeterNumber(std::string_view text);
// MeterNumber, 0 when the text is no number.
Extended MeterNumberOrZero(std::string_view text);
// A whole number of decimal digits (an optional sign and blanks around it).
std::optional<int64_t> MeterInteger(std::string_view text);

// The value with three decimals in the locale's number format, with thousands separators.
std::string LocaleFixed3(double value);

// Characters `first` to `last` (counted from 1), as far as the text reaches.
std::string_view Chars(std::string_view text, size_t first, size_t last);

// The text with its first `from` replaced by `to`.
std::string ReplaceFirst(std::string text, std::string_view from, std::string_view to);

inline constexpr std::string_view Degree = "\xC2\xB0"; // "°" in UTF-8
inline constexpr std::string_view Micro = "\xC2\xB5";  // "µ" in UTF-8
inline constexpr std::string_view DegreeC = "\xC2\xB0" "C";
inline constexpr std::string_view DegreeF = "\xC2\xB0" "F";

// The display character of a nibble-coded digit byte: its low four bits OR "0", so 10 to 15
// give ":" to "?".
inline char NibbleChar(unsigned char byte) { return static_cast<char>((byte & 0x0F) | 0x30); }

// Whether a digit byte of an ASCII-coded frame is in step: bits 4 to 6 read 011 (bit 7 is left
// out because some cables set it on every byte).
inline bool InStep(unsigned char byte) { return (byte & 0x70) == 0x30; }

// True when every byte of frame[first, first + count) is an in-step digit 0 to 9.
bool PlainDigits(std::string_view frame, size_t first, size_t count);

// Whether the frame's bytes at `at` and `at + 1` are CR LF as far as the frame reaches (a serial
// frame ends in CR LF; the USB cables deliver the same frame without it).
bool CrLfAt(std::string_view frame, size_t at);

// Inserts "." after `point` characters when point lies inside the digits.
std::string WithPoint(std::string digits, int point);

// The four-digit rule: "." after `point` digits when point < 4, otherwise a blank at the end.
std::string WithPointOrBlank(std::string digits, int point);

// "-" or a blank in front, cut to eight characters.
std::string Signed(const std::string& number, bool negative);

// Whether a display text shows an overload ("OL" or "O.L").
bool ShowsOverload(std::string_view text);

// The overload display text and the value of a number text multiplied by the unit's prefix.
inline constexpr std::string_view OverloadText = " O.L";
double ScaledValue(std::string_view number, std::string_view unit);
