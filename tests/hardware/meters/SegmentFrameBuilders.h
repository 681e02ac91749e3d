#pragma once
// Builders of LCD-segment frames for the meter tests: digits as seven-segment patterns and
// further bits set by their number.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// Seven-segment codes (a = 1 … g = 64) of the digits; a blank is no segment.
inline int SegmentCode(char digit)
{
    static const int codes[10] = {63, 6, 91, 79, 102, 109, 125, 39, 127, 111};
    return digit == ' ' ? 0 : digit == '7' ? -1 : codes[digit - '0'];
}

inline void SetBit(std::string& frame, int n, bool msbFirst)
{
    const int bit = msbFirst ? 7 - (n - 1) % 8 : (n - 1) % 8;
    frame[size_t(n - 1) / 8] = char(frame[size_t(n - 1) / 8] | (1 << bit));
}

// VC 820: four digits, further bits (from 1, most significant first), the end byte.
inline std::string VC8x0Frame(std::string_view digits, std::initializer_list<int> bits, int end = 0xE8)
{
    std::string frame(14, '\0');
    for (int i = 0; i < 13; ++i)
        frame[size_t(i)] = char((i + 1) << 4);
    frame[13] = char(end);
    for (int k = 1; k <= 4; ++k) {
        const int code = digits[size_t(k - 1)] == '7' ? 7 : SegmentCode(digits[size_t(k - 1)]);
        const int s = 16 * k;
        const int segments[7] = {s, s + 8, s + 6, s + 5, s - 2, s - 1, s + 7}; // a … g
        for (int g = 0; g < 7; ++g)
            if (code & (1 << g))
                SetBit(frame, segments[g], true);
    }
    for (int n : bits)
        SetBit(frame, n, true);
    return frame;
}

// DT 4000 ZC / VA18B: 14 bytes with their number in the high nibble; four digits (a blank and
// the "L" of the overload display included) and further bits as (byte, value) pairs.
inline std::string DTFrame(std::string_view digits,
                           std::initializer_list<std::pair<int, int>> bits)
{
    std::string frame(14, '\0');
    for (int n = 1; n <= 14; ++n)
        frame[size_t(n - 1)] = char(n << 4);
    for (int k = 1; k <= 4; ++k) {
        static const int codes[10] = {125, 40, 93, 121, 58, 115, 119, 41, 127, 123};
        const char digit = digits[size_t(k - 1)];
        const int code = digit == ' ' ? 0 : digit == 'L' ? 70 : codes[digit - '0'];
        frame[size_t(2 * k - 1)] = char(frame[size_t(2 * k - 1)] | (code & 7));
        frame[size_t(2 * k)] = char(frame[size_t(2 * k)] | (code >> 3));
    }
    for (const auto& [n, value] : bits)
        frame[size_t(n - 1)] = char(frame[size_t(n - 1)] | value);
    return frame;
}
