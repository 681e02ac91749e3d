/*
 * Packs the counter's request, unpacks its answer and works out the frequency and how many digits
 * of it to show. The functions keep no state: the caller passes a decoded frame to
 * KorvanFrequency, and a frequency with a gate byte to KorvanDigits.
 */
#include "hardware/instruments/CounterProtocol.h"

#include <algorithm>
#include <cmath>

std::array<uint8_t, kKorvanRequestSize> KorvanRequest(uint8_t outputs, uint8_t gate,
                                                      const std::array<double, 9>& pwm)
{
    std::array<uint8_t, kKorvanRequestSize> request{};
    // Outputs take the upper five bits and the gate code the lower three: outputs 3 with gate 2
    // give 0x1A. A gate above 7 would spill into the output bits.
    request[0] = uint8_t(((outputs & 0x1F) << 3) + gate);
    // NaN and infinity become 0, since converting them to a byte is undefined.
    for (size_t i = 0; i < pwm.size(); ++i)
        request[i + 1] = std::isfinite(pwm[i]) ? uint8_t(std::clamp(std::nearbyint(pwm[i]), 0.0, 255.0))
                                               : 0;
    return request;
}

TKorvanFrame DecodeKorvanFrame(const std::array<uint8_t, kKorvanFrameSize>& f)
{
    // Five bytes, lowest first. Each is widened before the shift, as shifting a plain int by 32 is
    // undefined.
    const auto stamp = [&f](size_t at) {
        return int64_t(f[at]) | int64_t(f[at + 1]) << 8 | int64_t(f[at + 2]) << 16
               | int64_t(f[at + 3]) << 24 | int64_t(f[at + 4]) << 32;
    };
    TKorvanFrame frame;
    frame.T1 = stamp(0);
    frame.T2 = stamp(5);
    frame.Count = int32_t(uint32_t(f[10]) | uint32_t(f[11]) << 8 | uint32_t(f[12]) << 16
                          | uint32_t(f[13]) << 24);
    // The fourth digital byte lies apart from the others, behind the analog block at 18 to 33.
    frame.Digital = {f[14], f[15], f[16], f[34]};
    frame.Gate = f[17];
    // Unlike the stamps and the count, the analog words have their high byte first.
    for (size_t i = 0; i < 8; ++i)
        frame.Analog[i] = uint16_t(f[18 + 2 * i] << 8 | f[19 + 2 * i]);
    return frame;
}

// Count 20 with Gate 50 gives 20 / 0.5 = 40 Hz, low enough for the period: a stamp difference of
// 460800 gives 18432000 / 460800 = 40 Hz. Gate 0 counts as one second and skips the period.
double KorvanFrequency(const TKorvanFrame& frame)
{
    const double gateTime = frame.Gate == 0 ? 1.0 : frame.Gate / 100.0;
    const double f = std::nearbyint(frame.Count / gateTime);
    if (f > 100 || frame.Gate == 0)
        return f;
    const int64_t period = frame.T2 - frame.T1;
    return period > 0 ? kKorvanClock / double(period) : -1.0;
}

int32_t KorvanDigits(double f, uint8_t gate)
{
    // Tested before the gate, so the -1 of a failed period measurement also gives 7.
    if (f < 0.1)
        return 7;
    static constexpr uint8_t gates[] = {3, 7, 15, 31, 63, 127, 255};
    // Rows from 0.1 Hz up by decades; columns the gate bytes above.
    static constexpr int32_t digits[8][7] = {
        {5, 5, 5, 5, 5, 5, 5}, {4, 4, 4, 4, 4, 4, 4}, {3, 3, 3, 3, 3, 3, 3},
        {2, 2, 2, 2, 3, 3, 3}, {2, 2, 2, 2, 3, 3, 4}, {3, 3, 3, 4, 4, 4, 5},
        {3, 3, 4, 4, 5, 5, 6}, {3, 3, 4, 4, 4, 5, 7},
    };
    if (gate == 0)
        return 0;
    const uint8_t* column = std::find(std::begin(gates), std::end(gates), gate);
    if (column == std::end(gates))
        return 7;
    int32_t row = 0;
    // Each decade from 1 Hz up moves one row down, and everything from 1 MHz shares the last row.
    // 5000 Hz reaches row 4; gate 127 is column 5, which gives 3 digits.
    for (double limit = 1.0; row < 7 && f >= limit; limit *= 10)
        ++row;
    return digits[row][column - std::begin(gates)];
}
