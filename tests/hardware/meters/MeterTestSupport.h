#pragma once
// Helpers of the meter tests.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// A byte string from byte values.
inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// A VC 920 frame: five digits, range 2, function (volts), unused, status, CR LF.
inline std::vector<uint8_t> VC920Frame(const char* digits, int status = 0x30)
{
    std::vector<uint8_t> frame(digits, digits + std::strlen(digits));
    for (int b : {0x32, 0x31, 0x30, status, 0x30, 0x30, 0x30, 0x0D, 0x0A})
        frame.push_back(static_cast<uint8_t>(b));
    return frame;
}
