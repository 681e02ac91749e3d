#pragma once
// The frames of the Korvan frequency counter module: the 10-byte request that also carries the
// digital outputs and the PWM settings, the 37-byte answer, the frequency it gives and the
// significant digits that frequency is shown with.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr size_t kKorvanRequestSize = 10;
inline constexpr size_t kKorvanFrameSize = 37;
// The module's reference clock for period measurement, in Hz.
inline constexpr double kKorvanClock = 18432000.0;

// outputs: DO1..DO5 as bits 0..4; gate: the gate code; pwm: the nine PWM and configuration
// values (rounded and limited to 0..255).
std::array<uint8_t, kKorvanRequestSize> KorvanRequest(uint8_t outputs, uint8_t gate,
                                                      const std::array<double, 9>& pwm);

struct TKorvanFrame {
    int64_t T1 = 0, T2 = 0;  // 40-bit time stamps of the period measurement
    int32_t Count = 0;       // pulses in the gate time
    uint8_t Gate = 0;        // gate time in hundredths of a second
    std::array<uint8_t, 4> Digital{};
    std::array<uint16_t, 8> Analog{};
};
TKorvanFrame DecodeKorvanFrame(const std::array<uint8_t, kKorvanFrameSize>& frame);

// The frequency of a frame: pulses per gate time, or, at 100 Hz and below with a gate time,
// from the period between the time stamps (-1 when the period is not positive).
double KorvanFrequency(const TKorvanFrame& frame);
// The significant digits a frequency is shown with for a gate byte; 0 for unrounded.
int32_t KorvanDigits(double frequency, uint8_t gate);
