#pragma once
// What the Korvan modules on the CH341 chip put on the chip's lines and buses: the output
// module's data word, the relay board's shift-register sequence, the DAC's serial frames as a
// bit stream, and the ADC's channel commands, counts and auto-ranging scan.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvan {

// --- Nine-channel output module -----------------------------------------------------------------

// The chip's data word for the output pins (bit k = pin OUTk): each pin's data bit set.
uint32_t PellionDataWord(uint16_t pins);

// --- Relay board -------------------------------------------------------------------------------

// One setting of the chip's lines D0..D5 (D0 latch strobe, D3 shift clock, D5 serial data) and
// the pause in milliseconds after it.
struct TLineStep {
    uint8_t Lines = 0;
    uint8_t PauseMs = 0;
    bool operator==(const TLineStep&) const = default;
};
constexpr size_t kRelaySteps = 29;
// The steps that shift relay byte into the board, bit 7 first, and latch it with one strobe.
std::array<TLineStep, kRelaySteps> RelaySequence(uint8_t relays);

// --- DAC ---------------------------------------------------------------------------------------

constexpr size_t kDacStreamLength = 100;
// The line states that send raw a to channel A (command 0x00) and raw b to channel B
// (command 0x21): per frame a low frame line, 24 data bits with their clock pulses (D4 data,
// D2 clock), and the frame line high again.
std::array<uint8_t, kDacStreamLength> DacStream(uint16_t a, uint16_t b);

// --- ADC ---------------------------------------------------------------------------------------

constexpr int kAdcChannels = 12;   // 8 single-ended, then the pairs 0-1, 2-3, 4-5, 6-7
constexpr uint8_t kAdcAddress = 0x10;

// The converter's count in a two-byte answer (12 bits, 0..4095).
int32_t AdcCount(uint8_t high, uint8_t low);

// The scan over the channels: one transfer per step, each answering the channel the previous
// transfer selected; every channel switches between the converter's two modes with hysteresis
// (to mode 8 above 1500 counts, back below 500), a differential one also its polarity.
class TAdcScanner {
public:
    int32_t Current = 0;               // the channel the next answer belongs to
    int32_t Pointer = 0;               // the next channel to look at (0..11)
    std::array<uint8_t, kAdcChannels> Mode{};     // 0 or 8
    std::array<uint8_t, kAdcChannels> Polarity{}; // 0 or 64 (differential channels only)
    std::array<int32_t, kAdcChannels> Stored{};   // the last stored count per channel

    // The command byte that selects channel ch in its present mode.
    uint8_t Command(int32_t ch) const;
    // One scan step. transfer(ch) makes the transfer that selects ch and returns its count (0
    // when it failed); enabled(ch) says whether the user left the channel on. Returns the
    // channel whose transfer was made, -1 when every channel is disabled.
    template <class Transfer, class Enabled>
    int32_t Step(Transfer&& transfer, Enabled&& enabled);

private:
    // Stores count c for the current channel; whether ch must be asked again at once (the
    // current channel changed mode).
    bool Take(int32_t c, int32_t ch, bool currentEnabled);
};

template <class Transfer, class Enabled>
int32_t TAdcScanner::Step(Transfer&& transfer, Enabled&& enabled)
{
    int32_t found = -1;
    do {
        const int32_t ch = Pointer++;
        if (enabled(ch))
            found = ch;
    } while (found < 0 && Pointer < kAdcChannels);
    if (found >= 0) {
        const int32_t c = transfer(found);
        if (Take(c, found, enabled(Current)))
            transfer(found);
    }
    if (Pointer >= kAdcChannels)
        Pointer = 0;
    if (found >= 0)
        Current = found;
    return found;
}

} // namespace korvan
