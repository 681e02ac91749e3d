// Fixed-position digit frames: MS-1280, LX 1108, DPM821/822, Benning MM10 and the VC1008's
// overload and decimal-point settling.
#include "hardware/meters/MeterReadingCheck.h"
#include "hardware/meters/MeterTestSupport.h"
#include "hardware/meters/frames/DigitFrames.h"
#include "platform/LocaleFormats.h"

namespace {

// Feeds hand-built frames to the decoders and compares display text and channel values through
// ExpectReading, then checks that malformed frames give no reading at all. Most decoders here are
// free functions, so each of their frames stands alone. TVC1008Frames keeps state between frames,
// so its test drives one object through a sequence whose order matters. The constant marks a
// channel that a frame must leave as it was.
const double keep = Unchanged;

// A frame written as a literal, zero bytes included.
template <size_t N>
std::string Raw(const char (&text)[N])
{
    // The explicit length keeps zero bytes inside the literal, which would end a plain C string
    // early; N - 1 leaves out only the terminator.
    return std::string(text, N - 1);
}

} // namespace

TEST(DigitFramesTest, MS1280Displays)
{
    // Digits are packed two to a byte, lowest first: 0x43, 0x21 reads as 1234.
    const TReadingCase cases[] = {
        {"fixed frequency text", Bytes({0, 0xB0, 0, 0, 0x99, 0x02, 0x43, 0x21, 0}), "1000 Hz",
         {1000.0, 1.234, 0.0}},
        // the sign bit makes the reading negative; the second display in overload keeps its
        // channel
        {"negative volts", Bytes({0, 0x01, 0x14, 0x43, 0x21, 0x20, 0, 0, 0}), "-12.34 V",
         {-12.34, keep, 0.0}},
        {"main overload", Bytes({0, 0x00, 0x20, 0, 0, 0x00, 0x00, 0x50, 0}), "O.L mV",
         {keep, 500e-3, 5.0}},
    };
    for (const auto& c : cases)
        ExpectReading(DecodeMS1280(c.frame), c);

    const auto lost = DecodeMS1280(std::string(10, '\x01'));
    ASSERT_TRUE(lost.has_value());
    EXPECT_TRUE(lost->Lost);
    EXPECT_EQ(lost->Display, "----");
    EXPECT_TRUE(lost->Values.empty());
    EXPECT_FALSE(DecodeMS1280(Bytes({0, 0x01, 0, 0x43, 0x2A, 0, 0, 0, 0})).has_value());
    EXPECT_FALSE(DecodeMS1280(std::string(8, '\0')).has_value());
}

TEST(DigitFramesTest, LightMeterPanelMeterAndBenning)
{
    // Counting from 0, character 4 picks the unit, 6 the range and 11 to 14 are the digits: 1234
    // reads 123.4 in range 1 and 123400 in range 8.
    const TReadingCase lx[] = {
        {"lux, one decimal", "xxxx5x1xxxx1234x", "123.4 Lux", {123.4, 0.0, 0.0, 5.0}},
        {"overrange", "xxxx0x0xxxx\x18\x18\x18\x18x", "0000 Fc", {0.0, 5.0, 0.0, 0.0}},
        {"underrange", "xxxx0x3xxxx\x19\x19\x19\x19x", "0.000 Fc", {0.0, 0.0, 5.0, 0.0}},
        {"times a hundred", "xxxx0x8xxxx1234x", "123400 Fc", {123400.0, 0.0, 0.0, 0.0}},
    };
    for (const auto& c : lx)
        ExpectReading(DecodeLX1108(c.frame), c);
    EXPECT_FALSE(DecodeLX1108("xxxx0x5xxxx1234x").has_value()); // no such range
    EXPECT_FALSE(DecodeLX1108("xxxx0x0xxxx12a4x").has_value());
    EXPECT_FALSE(DecodeLX1108("xxxx0x0xxxx1234").has_value());

    // The display keeps the bare digits while the value is scaled: 0500 volts in range 2 gives
    // 5.0.
    const TReadingCase dpm[] = {
        {"amps, range 6", Raw("61234?\x04xx\r\n"), "-1234 A", {-1234.0 * 100000}},
        {"volts, range 2", Raw("20500;\x00xx\r\n"), " 0500 V", {5.0}},
        {"unknown function", Raw("31234!\x00xx\r\n"), " 1234 ", {1234.0}},
    };
    for (const auto& c : dpm)
        ExpectReading(DecodeDPM8xx(c.frame), c);
    EXPECT_FALSE(DecodeDPM8xx("61234?\x04xx\n\r").has_value());

    // The Benning display text has grouped thousands, so the locale is pinned before decoding.
    TScopedLocaleFormats locale(QStringLiteral("en_US"));
    const TReadingCase benning[] = {
        {"millivolts", Raw("41234;\x00xxxx"), "123.400 mV", {0.1234}},
        {"volts", Raw("01234" "1" "\x04xxxx"), "-1.234 V", {-1.234}},
        {"kilohertz with separators", Raw("61234" "2" "\x00xxxx"), "1,234,000.000 kHz", {1.234e9}},
        {"microamps", Raw("11234=\x00xxxx"), "1,234.000 \xC2\xB5" "A", {1.234e-3}},
    };
    for (const auto& c : benning)
        ExpectReading(DecodeBenningMM10(c.frame), c);
    EXPECT_FALSE(DecodeBenningMM10(Raw("01234" "5" "\x00xxxx")).has_value());
    EXPECT_FALSE(DecodeBenningMM10(Raw("01x34" "1" "\x00xxxx")).has_value());
}

TEST(DigitFramesTest, VC1008SettlesAfterThePointMovesAndShowsOverloadOnTheFourthFrame)
{
    auto frame = [](const char* value) {
        return std::string(20, 'x') + value + "V  Z";
    };
    TVC1008Frames vc;
    for (int i = 0; i < 6; ++i) // the point moved: that frame and five more are passed over
        EXPECT_FALSE(vc.Decode(frame(" 1.234")).has_value()) << i;
    ExpectReading(vc.Decode(frame(" 1.234")), {"taken", "", " 1.234 V  ", {1.234}});
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(vc.Decode(frame("   O.L")).has_value()) << i;
    ExpectReading(vc.Decode(frame("   O.L")), {"overload", "", " O.L V  ", {0.0}});
    // The point stands where it did before the overload, so this frame is taken at once, without
    // settling again.
    ExpectReading(vc.Decode(std::string(20, 'x') + " 0.012uA Z"),
                  {"micro", "", " 0.012 \xC2\xB5" "A ", {0.012e-6}});
    EXPECT_FALSE(vc.Decode("garbage Z").has_value());
}
