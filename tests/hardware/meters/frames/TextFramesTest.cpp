// Display-text frames: the fourteen-character lines of the Metex family and the VC 6x0, and the
// free-form lines of the Protek 506, GDM 70x, VC 350 and VC 6x5, with the cutters that find the
// GDM's and the VC 6x5's frames in the byte stream.
#include "hardware/meters/MeterReadingCheck.h"
#include "hardware/meters/frames/FrameCutters.h"
#include "hardware/meters/frames/FreeTextFrames.h"
#include "hardware/meters/frames/TextLineFrames.h"

#include <cstdio>

namespace {

const double keepText = Unchanged;

// One display line: mode (2), number (7), unit (4), CR.
std::string Line(const char* mode, const char* number, const char* unit)
{
    char line[15];
    std::snprintf(line, sizeof line, "%-2s%7s%-4s\r", mode, number, unit);
    return line;
}

} // namespace

TEST(TextFramesTest, MetexLines)
{
    const std::string four = Line("DC", "1.234", "V") + Line("AC", "56.7", "mV")
                           + Line("FR", "0.500", "kHz") + Line("DC", "0.010", "");
    const TReadingCase cases[] = {
        {"one display", Line("DC", "-1.234", "mV"), Line("DC", "-1.234", "mV"), {-1.234e-3, 0.0}},
        // the blank unit of display 4 takes the factor of display 3
        {"four displays", four, four.substr(0, 14), {1.234, 56.7e-3, 500.0, 10.0, 0.0}},
        {"temperature mode gets the degree sign", Line("TE", "21.5", " C"),
         "TE   21.5\xC2\xB0" "C  \r", {21.5, 0.0}},
        {"decibels", Line("DB", "-3.2", "DB"), "dB   -3.2dB  \r", {-3.2, 0.0}},
        {"overload keeps the readings", Line("DC", "O.L", "V"), Line("DC", "O.L", "V"),
         {keepText, 5.0}},
    };
    for (const auto& c : cases)
        ExpectReading(DecodeMetex(c.frame, int(c.values.size()) - 1), c);
    EXPECT_FALSE(DecodeMetex(four.substr(0, 42), 4).has_value());
    EXPECT_FALSE(DecodeMetex(four.substr(0, 13), 1).has_value());

    ExpectReading(DecodeVC6x0(Line("FR", "1.234", " Hz")),
                  {"frequency in kHz", "", "FR  1.234kHz \r", {1234.0}});
    ExpectReading(DecodeVC6x0(Line("FG", "1.234", " Hz")),
                  {"generator stays in Hz", "", Line("FG", "1.234", " Hz"), {1.234}});
}

TEST(TextFramesTest, FreeFormLines)
{
    const TReadingCase protek[] = {
        {"unit at the end", "DC -12.5 mV", "-12.5 mV", {-12.5e-3, 0.0}},
        // a blank before the unit: the unit text begins with it (factor 1) and leaves out the
        // line's last character
        {"blank before the unit", "DC 12.5 x mV\r", " 12.5  mV", {12.5, 0.0}},
        {"degrees", "TE 21.5 ^C", " 21.5 \xC2\xB0" "C", {21.5, 0.0}},
        {"overload keeps the reading", "DC O.L V", " O.L V", {keepText, 5.0}},
    };
    for (const auto& c : protek)
        ExpectReading(DecodePR506(c.frame), c);
    EXPECT_FALSE(DecodePR506("DC 1").has_value());

    ExpectReading(DecodeGDM70x("DC 1.234KOHMAC 0.050  V "),
                  {"two displays", "", "1.234 KOhm", {1234.0, 0.05}});
    EXPECT_FALSE(DecodeGDM70x("DC 1.2").has_value());

    const TReadingCase vc350[] = {
        {"volts", "  -1.234 V \r", "  -1.234 V ", {-1.234, 0.0}},
        {"kilohm", "   1.234k\xEA \r", "   1.234kOhm", {1234.0, 0.0}},
        {"hertz", "   50.00 Hz\r", "   50.00 Hz", {50.0, 0.0}},
        {"degrees", "    21.5\xF8" "C \r", "    21.5\xC2\xB0" "C ", {21.5, 0.0}},
        {"overload", "     O.L V \r", std::nullopt, {keepText, 5.0}},
    };
    for (const auto& c : vc350)
        ExpectReading(DecodeVC350(c.frame), c);
    EXPECT_FALSE(DecodeVC350("  -1.234 V+\r").has_value()); // character 11 neither blank nor z

    ExpectReading(DecodeVC6x5("DC +1.234 mV\r\n"), {"vc6x5", "", "DC +1.234 mV", {1.234e-3}});
    ExpectReading(DecodeVC6x5("OH 12.3 k\xEA\r\n"), {"ohms", "", "OH 12.3 kOhm", {12300.0}});
    EXPECT_FALSE(DecodeVC6x5("DC 1.234 mV").has_value());    // no CR
    EXPECT_FALSE(DecodeVC6x5("\rDC 1.234 mV\n").has_value()); // CR first
}

TEST(TextFramesTest, CuttersFindFramesInTheStream)
{
    TStxCutter stx;
    std::vector<std::string> frames;
    stx.Cut("\x02" "first", frames);
    EXPECT_TRUE(frames.empty()); // decoded only when the next STX has arrived
    stx.Cut("-part\x02sec", frames);
    ASSERT_EQ(frames, std::vector<std::string>{"first-part"});
    frames.clear();
    stx.Cut(std::string("ond\x02", 4) + std::string("\0junk", 5), frames);
    EXPECT_EQ(frames, std::vector<std::string>{"second"});

    TLineFeedCutter lf;
    frames.clear();
    lf.Cut("DC 1.2", frames);
    lf.Cut("34 V\r\n", frames);
    EXPECT_EQ(frames, std::vector<std::string>{"DC 1.234 V\r\n"});
}
