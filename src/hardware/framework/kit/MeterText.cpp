/*
 * Turns the display texts and raw frame bytes of meters into numbers, and digits back into display
 * text. A decoder checks its frame bytes, builds a number text with its point and sign, and has
 * ScaledValue convert that text and multiply it by the unit's prefix. The functions share no state
 * and can be called in any order. Text that is no number comes back as an empty optional or, from
 * the forms that return a plain number, as 0.
 */
#include "hardware/framework/kit/MeterText.h"

#include "platform/LocaleFormats.h"

#include <cmath>
#include <cstdio>

Extended PrefixFactor(std::string_view unit)
{
    // "psi" has to be caught before the switch, where its "p" would count as pico.
    if (unit.empty() || unit == "psi")
        return 1.0L;
    // In UTF-8 the micro sign takes two bytes, so it is compared as a pair; the single byte 0xB5
    // in the switch covers the one-byte coding. "°C" also starts with 0xC2 but fails the
    // comparison and gets factor 1.
    if (unit.substr(0, 2) == "\xC2\xB5") // the micro sign in UTF-8
        return 1e-6L;
    switch (static_cast<unsigned char>(unit.front())) {
    case 'p': return 1e-12L;
    case 'n': return 1e-9L;
    case 'u':
    case 0xB5: return 1e-6L;
    case 'm': return 1e-3L;
    case 'k':
    case 'K': return 1e3L;
    case 'M': return 1e6L;
    case 'G': return 1e9L;
    default: return 1.0L;
    }
}

std::string TrimText(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The result need not be a number: "E" belongs to the set, so "ERR" gives "E", which MeterNumber
// then refuses.
std::string ExtractNumber(std::string_view text)
{
    constexpr std::string_view set = "+-.0123456789E";
    const size_t first = text.find_first_of(set);
    if (first == std::string_view::npos)
        return {};
    size_t end = text.find_first_not_of(set, first);
    if (end == std::string_view::npos)
        end = text.size();
    return std::string(text.substr(first, end - first));
}

std::optional<Extended> MeterNumber(std::string_view text)
{
    // Read by hand: the C library's conversion follows the process locale's decimal point.
    const std::string t = TrimText(text);
    size_t i = 0;
    Extended mantissa = 0.0L;
    // Digits are gathered as one whole number and the point only moves the scale: "1.5E-3" gives
    // mantissa 15 and scale -1, the exponent makes the scale -4, and 15 / 10^4 is 0.0015.
    int scale = 0; // power of ten of the mantissa's last digit
    size_t count = 0;
    auto digits = [&](bool fraction) {
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            mantissa = mantissa * 10.0L + (t[i] - '0');
            if (fraction)
                --scale;
            ++count;
            ++i;
        }
    };
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    digits(false);
    if (i < t.size() && t[i] == '.') {
        ++i;
        digits(true);
    }
    // At least one digit is required on either side of the point: "5." and ".5" pass, while "-",
    // "." and " O.L" give no number.
    if (count == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            negativeExponent = t[i++] == '-';
        int exponent = 0;
        const size_t start = i;
        // The bound keeps the int from overflowing. Digits left over after it stops make the
        // end-of-text check below refuse the text.
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && exponent < 10000)
            exponent = exponent * 10 + (t[i++] - '0');
        if (i == start)
            return std::nullopt;
        scale += negativeExponent ? -exponent : exponent;
    }
    if (i != t.size())
        return std::nullopt;
    // A negative scale divides by a whole power of ten, because 0.1 or 0.0001 has no exact binary
    // form and multiplying by it would add a rounding error.
    const Extended value = scale < 0 ? mantissa / std::pow(10.0L, -scale)
                                     : mantissa * std::pow(10.0L, scale);
    return negative ? -value : value;
}

Extended MeterNumberOrZero(std::string_view text)
{
    return MeterNumber(text).value_or(0.0L);
}

// The caller makes sure that the frame reaches to first + count; the bytes are read without a
// length check. 0x35 and 0xB5 both pass as 5, while 0x3A is in step but fails because its low half
// is 10.
bool PlainDigits(std::string_view frame, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i) {
        const auto byte = static_cast<unsigned char>(frame[i]);
        if (!InStep(byte) || (byte & 0x0F) > 9)
            return false;
    }
    return true;
}

bool CrLfAt(std::string_view frame, size_t at)
{
    return (frame.size() <= at || frame[at] == '\r')
        && (frame.size() <= at + 1 || frame[at + 1] == '\n');
}

// "1234" with point 2 becomes "12.34" and with point 0 ".1234"; a negative point, or one at or
// past the end, leaves the digits as they are.
std::string WithPoint(std::string digits, int point)
{
    if (point >= 0 && point < static_cast<int>(digits.size()))
        digits.insert(static_cast<size_t>(point), 1, '.');
    return digits;
}

std::string WithPointOrBlank(std::string digits, int point)
{
    if (point < 4)
        return WithPoint(std::move(digits), point);
    // The blank takes the place of the point, so four digits fill five characters either way.
    return digits + ' ';
}

std::string Signed(const std::string& number, bool negative)
{
    return ((negative ? "-" : " ") + number).substr(0, 8);
}

bool ShowsOverload(std::string_view text)
{
    return text.find("OL") != std::string_view::npos || text.find("O.L") != std::string_view::npos;
}

double ScaledValue(std::string_view number, std::string_view unit)
{
    return static_cast<double>(MeterNumberOrZero(number) * PrefixFactor(unit));
}

std::optional<int64_t> MeterInteger(std::string_view text)
{
    const std::string t = TrimText(text);
    size_t i = t.size() > 0 && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // Eighteen digits fit into 64 bits whatever they are, so the loop below needs no overflow
    // check. A lone sign or an empty text ends here too, which makes t[0] valid at the end.
    if (i == t.size() || t.size() - i > 18)
        return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        value = value * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -value : value;
}

std::string LocaleFixed3(double value)
{
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.3f", std::isfinite(value) ? value : 0.0);
    std::string digits(plain);
    const bool negative = !digits.empty() && digits.front() == '-';
    // The sign comes off before grouping, otherwise it would count as a digit and -123 would
    // become "-.123" with "." as the separator.
    if (negative)
        digits.erase(0, 1);
    const size_t point = digits.find('.');
    const TLocaleFormats& locale = LocaleFormats();
    const std::string thousands = locale.thousandSeparator.isNull()
                                      ? std::string()
                                      : QString(locale.thousandSeparator).toStdString();
    std::string whole = digits.substr(0, point);
    // Working from the right keeps the positions still to come valid: "1234567" is split at 4 and
    // then at 1, giving "1.234.567" with "." as the separator.
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(size_t(at), thousands);
    const QChar separator =
        locale.decimalSeparator.isNull() ? QChar(u'.') : locale.decimalSeparator;
    return (negative ? "-" : "") + whole + QString(separator).toStdString()
         + digits.substr(point + 1);
}

std::string_view Chars(std::string_view text, size_t first, size_t last)
{
    // Position 0 does not exist in this count. Characters 2 to 4 of "ABCDEF" are "BCD"; a last
    // position beyond the end is cut by substr.
    if (first == 0 || first > text.size() || last < first)
        return {};
    return text.substr(first - 1, last - first + 1);
}

std::string ReplaceFirst(std::string text, std::string_view from, std::string_view to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
