// LCD-segment frames: VC 820/840 (MSB-first bits), VC 608 (LSB-first bits in bracketed hex
// pairs, with its decimal-point settling) and DT 4000 ZC / VA18B (with their resynchronising
// cutter).
#include "hardware/meters/MeterReadingCheck.h"
#include "hardware/meters/SegmentFrameBuilders.h"
#include "hardware/meters/frames/FrameCutters.h"
#include "hardware/meters/frames/SegmentFrames.h"
#include "platform/LocaleFormats.h"

namespace {

// VC 608: five digits and further bits (least significant first), 15 bytes.
std::string HC608Frame(std::string_view digits, std::initializer_list<int> bits)
{
    std::string frame(15, '\0');
    const int starts[5] = {45, 53, 61, 89, 97};
    for (int k = 0; k < 5; ++k) {
        const int code = digits[size_t(k)] == '7' ? 39 : SegmentCode(digits[size_t(k)]);
        const int s = starts[k];
        const int segments[7] = {s, s + 4, s + 6, s + 3, s + 2, s + 1, s + 5}; // a … g
        for (int g = 0; g < 7; ++g)
            if (code & (1 << g))
                SetBit(frame, segments[g], false);
    }
    for (int n : bits)
        SetBit(frame, n, false);
    return frame;
}

// The VC 608's line form of a frame: "[" and two characters per byte, the second one's code
// times 16 plus the first one's giving the byte.
std::string HC608Line(const std::string& frame)
{
    std::string line = "[";
    for (char c : frame) {
        const auto b = static_cast<unsigned char>(c);
        line += char(0x30 + (b & 0x0F));
        line += char(0x30 + (((b >> 4) - 3) & 0x0F));
    }
    return line + "]";
}

} // namespace

TEST(SegmentFramesTest, VC8x0Frames)
{
    const TReadingCase cases[] = {
        {"DC volts", VC8x0Frame("1234", {29, 102, 6}), "DC  1.234 V", {1.234}},
        // both AC and DC set: "DC " stands before "AC "
        {"negative millivolts", VC8x0Frame("1234", {13, 45, 85, 102, 5, 6}), "DC AC -12.34 mV",
         {-12.34e-3}},
        {"kilohm", VC8x0Frame("0987", {29, 79, 94}), " 0.987 KOhm", {987.0}},
        {"percent", VC8x0Frame("0500", {61, 86}), " 050.0 %", {50.0}},
        // a blank digit is no digit here: overload
        {"blank digit", VC8x0Frame(" 234", {102}), " O.L V", {0.0}},
        {"temperature", VC8x0Frame("0215", {61, 5, 102}, 0xE1), " 021.5 \xC2\xB0" "C", {21.5}},
    };
    for (const auto& c : cases)
        ExpectReading(DecodeVC8x0(c.frame), c);
    EXPECT_FALSE(DecodeVC8x0(VC8x0Frame("1234", {}, 0xE0)).has_value());
    EXPECT_FALSE(DecodeVC8x0(VC8x0Frame("1234", {}).substr(0, 13)).has_value());
}

TEST(SegmentFramesTest, VC608TakesAMovedPointFromItsSecondFrame)
{
    TBracketHexCutter cutter;
    std::vector<std::string> frames;
    const std::string line = HC608Line(HC608Frame("12345", {60, 114}));
    cutter.Cut(line.substr(0, 10), frames);
    EXPECT_TRUE(frames.empty());
    cutter.Cut(line.substr(10), frames);
    ASSERT_EQ(frames.size(), 1u);

    THC608Frames vc;
    EXPECT_FALSE(vc.Decode(frames[0]).has_value()); // the point moved
    ExpectReading(vc.Decode(frames[0]), {"volts", "", "12.345 V", {12.345}});
    // a blank digit reads 0 on this meter; a seven is the 39 pattern
    ExpectReading(vc.Decode(HC608Frame(" 7345", {60, 43, 119, 111})),
                  {"milliamps", "", "-07.345 mA", {-7.345e-3}});
    EXPECT_FALSE(vc.Decode(HC608Frame("12345", {52, 114})).has_value());
    ExpectReading(vc.Decode(HC608Frame("12345", {52, 114})), {"moved", "", "1.2345 V", {1.2345}});
    EXPECT_FALSE(vc.Decode(std::string(14, '\0')).has_value());
}

TEST(SegmentFramesTest, DT4000AndVA18BFramesAfterResynchronising)
{
    TScopedLocaleFormats locale(QStringLiteral("en_US"));
    TSyncNibbleCutter dt(false);
    std::vector<std::string> frames;
    const std::string volts = DTFrame("1234", {{6, 8}, {13, 4}});
    dt.Cut("\x05\xF0\x2A" + volts.substr(0, 6), frames); // bytes before the sync byte dropped
    EXPECT_TRUE(frames.empty());
    dt.Cut(volts.substr(6), frames);
    ASSERT_EQ(frames.size(), 1u);
    ExpectReading(DecodeDT4000ZC(frames[0]), {"volts", "", "12.340 V", {12.34}});

    const TReadingCase cases[] = {
        {"negative millivolts", DTFrame("1234", {{2, 8}, {4, 8}, {11, 8}, {13, 4}}),
         "-1.234 mV", {-1.234e-3}},
        {"megohm", DTFrame("0150", {{8, 8}, {11, 2}, {12, 4}}), "15.000 MOhm", {15e6}},
        {"hFE", DTFrame("0100", {{14, 2}}), "100.000 hFE", {100.0}},
    };
    for (const auto& c : cases)
        ExpectReading(DecodeDT4000ZC(c.frame), c);
    ExpectReading(DecodeVA18B(DTFrame("0215", {{8, 8}, {14, 2}})),
                  {"VA18B celsius", "", "21.500 \xC2\xB0" "C", {21.5}});

    TSyncNibbleCutter va(true); // two frames in one read, the rest waits
    frames.clear();
    const std::string two = volts + volts + volts.substr(0, 3);
    va.Cut(two, frames);
    EXPECT_EQ(frames.size(), 2u);
    frames.clear();
    va.Cut(volts.substr(3), frames);
    EXPECT_EQ(frames.size(), 1u);
}
