// What the Korvan modules put on the CH341 chip's lines and buses, as tables: the output
// module's data bits, the relay board's shift sequence, the DAC's bit stream and the ADC's
// auto-ranging scan.
#include "hardware/usbdev/KorvanProtocol.h"

#include <gtest/gtest.h>

#include <map>

namespace korvan_protocol_test {
using namespace korvan;

TEST(KorvanProtocolTest, OutputPinsMapToTheChipsDataBits)
{
    const struct {
        uint16_t pins;
        uint32_t data;
    } cases[] = {{0x000, 0}, {0x100, 0x20000}, {0x001, 1u << 10}, {0x002, 1u << 13},
                 {0x1FF, 0x3EF00}}; // all nine: bits 8 to 11 and 13 to 17, bit 12 clear
    for (const auto& c : cases)
        EXPECT_EQ(PellionDataWord(c.pins), c.data) << c.pins;
}

TEST(KorvanProtocolTest, RelayByteIsShiftedOutMostSignificantBitFirstAndLatchedOnce)
{
    const auto steps = RelaySequence(0xA5);
    std::vector<int> data;
    int strobes = 0, pauses = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].Lines & 8) // a clock pulse: the data line at that moment is the bit
            data.push_back(steps[i].Lines & 32 ? 1 : 0);
        strobes += steps[i].Lines & 1;
        pauses += steps[i].PauseMs;
    }
    EXPECT_EQ(data, (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(strobes, 1);
    EXPECT_EQ(pauses, 45);
    EXPECT_EQ(steps.front(), (TLineStep{0, 0}));
    EXPECT_EQ(steps[steps.size() - 2], (TLineStep{1, 5}));
    EXPECT_EQ(steps.back(), (TLineStep{0, 0}));
    // Each bit: data, data with clock (then the pause), data again.
    EXPECT_EQ(steps[2], (TLineStep{32, 0}));
    EXPECT_EQ(steps[3], (TLineStep{40, 5}));
    EXPECT_EQ(steps[4], (TLineStep{32, 0}));
}

TEST(KorvanProtocolTest, DacStreamCarriesBothFramesWithTheirCommands)
{
    const auto stream = DacStream(2500, 4095);
    // Reads one 24-bit word back from the data line at each clock byte.
    const auto word = [&stream](size_t at) {
        uint32_t w = 0;
        EXPECT_EQ(stream[at], 0x00);
        for (int bit = 0; bit < 24; ++bit) {
            const uint8_t d = stream[at + 1 + 2 * size_t(bit)];
            const uint8_t clock = stream[at + 2 + 2 * size_t(bit)];
            EXPECT_EQ(clock, d + 0x04);
            w = (w << 1) | (d == 0x10 ? 1u : 0u);
        }
        EXPECT_EQ(stream[at + 49], 0x01);
        return w;
    };
    EXPECT_EQ(word(0), 0x009C40u); // 2500 × 16 = 40000, command 0x00
    EXPECT_EQ(word(50), 0x21FFF0u);
}

TEST(KorvanProtocolTest, AdcCommandsAndCounts)
{
    TAdcScanner scan;
    EXPECT_EQ(scan.Command(0), 0x80);
    EXPECT_EQ(scan.Command(7), 0xF0);
    EXPECT_EQ(scan.Command(9), 0x10);
    scan.Mode[1] = 8;
    scan.Mode[11] = 8;
    scan.Polarity[11] = 64;
    EXPECT_EQ(scan.Command(1), 0xC8);
    EXPECT_EQ(scan.Command(11), 0x30 + 8 + 64);
    EXPECT_EQ(AdcCount(0xFF, 0xF0), 4095);
    EXPECT_EQ(AdcCount(0x3E, 0x80), 1000);
}

namespace {

// One scan step that makes a transfer (a step may end the round without one).
template <class Transfer, class Enabled>
void ScanOnce(TAdcScanner& scan, Transfer&& transfer, Enabled&& enabled)
{
    for (int i = 0; i < 2 && scan.Step(transfer, enabled) < 0; ++i) {
    }
}

// A converter whose count per channel the test sets; records the transfers.
struct TConverter {
    std::map<int32_t, int32_t> counts;
    std::vector<int32_t> asked;
    int32_t operator()(int32_t ch)
    {
        asked.push_back(ch);
        return counts[ch];
    }
};

} // namespace

TEST(KorvanProtocolTest, SingleEndedChannelSwitchesModeWithHysteresis)
{
    TAdcScanner scan;
    TConverter converter;
    const auto onlyZero = [](int32_t ch) { return ch == 0; };
    converter.counts[0] = 1600;
    scan.Step(std::ref(converter), onlyZero);
    // The answer to the first transfer belongs to the current channel (0, mode 0): 1600 is
    // above 1500, so it switches to mode 8 and is asked again at once.
    EXPECT_EQ(scan.Mode[0], 8);
    EXPECT_EQ(scan.Stored[0], 1600);
    EXPECT_EQ(converter.asked, (std::vector<int32_t>{0, 0}));
    converter.counts[0] = 800; // between the thresholds: stays in mode 8
    ScanOnce(scan, std::ref(converter), onlyZero);
    EXPECT_EQ(scan.Mode[0], 8);
    EXPECT_EQ(scan.Stored[0], 800);
    converter.counts[0] = 499;
    ScanOnce(scan, std::ref(converter), onlyZero);
    EXPECT_EQ(scan.Mode[0], 0);
    EXPECT_EQ(scan.Stored[0], 499);
}

TEST(KorvanProtocolTest, DifferentialChannelTakesPolarityAndNegatesLaterReadings)
{
    TAdcScanner scan;
    scan.Current = 8;
    scan.Pointer = 8;
    TConverter converter;
    const auto onlyEight = [](int32_t ch) { return ch == 8; };
    converter.counts[8] = 0x800 | 447; // -1600 in the two's complement of mode 0
    scan.Step(std::ref(converter), onlyEight);
    EXPECT_EQ(scan.Stored[8], -1600);
    EXPECT_EQ(scan.Mode[8], 8);
    EXPECT_EQ(scan.Polarity[8], 64);
    converter.counts[8] = 1200;
    ScanOnce(scan, std::ref(converter), onlyEight);
    EXPECT_EQ(scan.Stored[8], -1200);
    EXPECT_EQ(scan.Command(8), 0x00 + 8 + 64);
}

TEST(KorvanProtocolTest, ScanSkipsDisabledChannelsAndMakesNoTransferWhenAllAreOff)
{
    TAdcScanner scan;
    TConverter converter;
    EXPECT_EQ(scan.Step(std::ref(converter), [](int32_t) { return false; }), -1);
    EXPECT_TRUE(converter.asked.empty());
    EXPECT_EQ(scan.Pointer, 0);
    const auto odd = [](int32_t ch) { return ch % 2 == 1; };
    for (int i = 0; i < 6; ++i)
        scan.Step(std::ref(converter), odd);
    EXPECT_EQ(converter.asked, (std::vector<int32_t>{1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(scan.Current, 11);
}

} // namespace korvan_protocol_test
