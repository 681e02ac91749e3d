/*
 * Turns pin words, relay bytes and DAC values into the bits the chip's lines carry, and the
 * converter's answers into counts. Apart from the scanner these are pure functions without state.
 * In the scanner, Take files each answer and adjusts the mode and polarity that Command reads for
 * a later selection.
 */
#include "hardware/usbdev/KorvanProtocol.h"

#include <cstdlib>

namespace korvan {

uint32_t PellionDataWord(uint16_t pins)
{
    // Indexed by pin number: pins 0 and 2 (0x005) give bits 10 and 9, so 0x600. Bits above pin 8
    // are ignored.
    static constexpr uint8_t kDataBit[9] = {10, 13, 9, 11, 14, 8, 16, 15, 17};
    uint32_t data = 0;
    for (int pin = 0; pin < 9; ++pin)
        if (pins & (1u << pin))
            data |= 1u << kDataBit[pin];
    return data;
}

std::array<TLineStep, kRelaySteps> RelaySequence(uint8_t relays)
{
    constexpr uint8_t kStrobe = 1, kClock = 8, kData = 32, kPause = 5;
    std::array<TLineStep, kRelaySteps> steps{};
    size_t at = 2; // the lines low twice
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t d = (relays >> bit) & 1 ? kData : 0;
        steps[at++] = {d, 0};
        steps[at++] = {uint8_t(d + kClock), kPause};
        steps[at++] = {d, 0};
    }
    // Two idle steps and 8 * 3 shift steps fill 0..25; these last three end at index 28, the end
    // of the array.
    steps[at++] = {0, 0};
    steps[at++] = {kStrobe, kPause};
    steps[at] = {0, 0};
    return steps;
}

namespace {

// One DAC frame of the 24-bit word w at stream[at]; returns the position after it.
size_t PutDacFrame(std::array<uint8_t, kDacStreamLength>& stream, size_t at, uint32_t w)
{
    constexpr uint8_t kData = 0x10, kClock = 0x04, kFrameHigh = 0x01;
    // A frame takes 1 + 24 * 2 + 1 = 50 bytes, so two fill kDacStreamLength exactly.
    stream[at++] = 0x00;
    for (int bit = 23; bit >= 0; --bit) {
        const uint8_t d = (w >> bit) & 1 ? kData : 0;
        stream[at++] = d;
        stream[at++] = uint8_t(d + kClock);
    }
    stream[at++] = kFrameHigh;
    return at;
}

} // namespace

std::array<uint8_t, kDacStreamLength> DacStream(uint16_t a, uint16_t b)
{
    std::array<uint8_t, kDacStreamLength> stream{};
    // The factor 16 puts a 12-bit value in bits 4..15, below the command byte: 4095 becomes
    // 0xFFF0. A larger value would run into the command.
    const size_t middle = PutDacFrame(stream, 0, 0x00u * 65536u + uint32_t(a) * 16u);
    PutDacFrame(stream, middle, 0x21u * 65536u + uint32_t(b) * 16u);
    return stream;
}

int32_t AdcCount(uint8_t high, uint8_t low)
{
    // The low nibble is dropped: 0x80 and 0x1F give 0x801, 2049.
    return ((int32_t(high) << 8) | low) >> 4;
}

uint8_t TAdcScanner::Command(int32_t ch) const
{
    static constexpr uint8_t kSingleBase[8] = {0x80, 0xC0, 0x90, 0xD0, 0xA0, 0xE0, 0xB0, 0xF0};
    if (ch < 0 || ch >= kAdcChannels)
        return 0;
    if (ch < 8)
        return uint8_t(kSingleBase[ch] + Mode[size_t(ch)]);
    // Channel 9 in mode 8 with polarity 64 gives 0x10 + 8 + 64 = 0x58.
    return uint8_t((ch - 8) * 0x10 + Mode[size_t(ch)] + Polarity[size_t(ch)]);
}

bool TAdcScanner::Take(int32_t c, int32_t ch, bool currentEnabled)
{
    const auto cur = size_t(Current);
    if (!currentEnabled)
        c = 0;
    // The transfer just made selected ch in its old mode. Only when ch is also the current channel
    // must a mode change be followed by another transfer at once.
    const bool again = ch == Current;
    // In mode 0 the converter answers in two's complement around 2047.
    const auto centred = [](int32_t count) {
        return count & 0x800 ? (count & 0x7FF) - 2047 : count;
    };
    if (cur < 8) {
        if (Mode[cur] == 8) {
            if (c != 0)
                Stored[cur] = c;
            if (c < 500) {
                Mode[cur] = 0;
                return again;
            }
            return false;
        }
        c = centred(c);
        if (c != 2047)
            Stored[cur] = c;
        if (c > 1500) {
            Mode[cur] = 8;
            return again;
        }
        return false;
    }
    if (Mode[cur] == 8) {
        // Taken before the reset below, because the count was measured under the old polarity.
        const bool negative = Polarity[cur] != 0;
        bool switched = false;
        if (c < 500) {
            Mode[cur] = 0;
            Polarity[cur] = 0;
            switched = true;
        }
        if (negative)
            c = -c;
        if (c != 0)
            Stored[cur] = c;
        return switched && again;
    }
    c = centred(c);
    if (c != 2047 && c != -2046)
        Stored[cur] = c;
    if (std::abs(c) > 1500) {
        Mode[cur] = 8;
        if (c < 0)
            Polarity[cur] = 64;
        return again;
    }
    return false;
}

} // namespace korvan
