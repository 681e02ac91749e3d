// What real serial lines bring besides whole frames: a port opened in the middle of a frame, a
// lost byte, a frame cut short, random bytes of a frame's length, a burst of noise. Per meter
// family one table of such streams: every good frame after the fault reads right, and nothing
// else gives a reading (neither a value with "ERR" 0 nor a false overload). Meters with a
// cutter get the stream in pieces of random size; the others get one frame window per piece.
#include "hardware/meters/MeterChannels.h"
#include "hardware/meters/MeterReadingCheck.h"
#include "hardware/meters/MeterTestSupport.h"
#include "hardware/meters/SegmentFrameBuilders.h"
#include "hardware/meters/frames/AnnunciatorFrames.h"
#include "hardware/meters/frames/DigitFrames.h"
#include "hardware/meters/frames/FrameCutters.h"
#include "hardware/meters/frames/FreeTextFrames.h"
#include "hardware/meters/frames/NibbleFrames.h"
#include "hardware/meters/frames/RangeFunctionFrames.h"
#include "hardware/meters/frames/SegmentFrames.h"
#include "hardware/meters/frames/TextLineFrames.h"
#include "platform/LocaleFormats.h"

#include <functional>
#include <random>

namespace {

using TDecode = std::function<std::optional<TMeterReading>(std::string_view)>;
using TCut = std::function<void(std::string_view, std::vector<std::string>&)>;

template <class Cutter, class... Args>
std::function<TCut()> CutterOf(Args... args)
{
    return [=] {
        auto cutter = std::make_shared<Cutter>(args...);
        return TCut([cutter](std::string_view bytes, std::vector<std::string>& frames) {
            cutter->Cut(bytes, frames);
        });
    };
}

struct TFamily {
    const char* name;
    std::function<TCut()> cutter; // none: one frame window per piece
    TDecode decode;
    std::vector<std::string> good; // three good frames and a spare one for the faults
    // Good frames a cutter may spend on finding its step again after a fault (the frame that
    // ends its search for a frame end).
    size_t mayLose = 0;
    // The byte lost from the spare frame, from its end (0: the middle one). A free-form line
    // has no fixed layout, so a digit lost inside it cannot be told: there it is its CR.
    size_t lostFromEnd = 0;
};

// Whether a reading shows "ERR" 0 on the meter.
bool ReadsAsValid(const TMeterReading& reading)
{
    TMeterChannels channels;
    channels.Apply(reading);
    return !channels.Overload();
}

bool SameReading(const TMeterReading& a, const TMeterReading& b)
{
    return a.Display == b.Display && a.Values == b.Values;
}

std::string Random(std::mt19937& random, size_t length)
{
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = char(random() % 256);
    return bytes;
}

// Feeds the pieces and checks what is read against the good frames 0 to 2.
void ExpectOnlyGoodReadings(const TFamily& family, const char* stream,
                            const std::vector<std::string>& pieces, std::mt19937& random)
{
    SCOPED_TRACE(std::string(family.name) + ": " + stream);
    std::vector<std::string> frames;
    if (family.cutter) {
        std::string all;
        for (const std::string& piece : pieces)
            all += piece;
        const TCut cut = family.cutter();
        const size_t length = family.good[0].size();
        for (size_t at = 0; at < all.size();) {
            const size_t n = 1 + random() % (2 * length);
            cut(std::string_view(all).substr(at, n), frames);
            at += n;
        }
    } else {
        frames = pieces;
    }
    std::vector<TMeterReading> expected;
    for (size_t i = 0; i < 3; ++i)
        expected.push_back(*family.decode(family.good[i]));
    size_t next = 0; // good frames read come in order
    std::vector<bool> read(3, false);
    for (const std::string& frame : frames) {
        const auto reading = family.decode(frame);
        if (!reading)
            continue;
        size_t match = next;
        while (match < 3 && !SameReading(*reading, expected[match]))
            ++match;
        ASSERT_LT(match, 3u) << "a reading that no good frame gives: "
                             << reading->Display.value_or("");
        read[match] = true;
        next = match + 1;
    }
    for (size_t i = family.mayLose; i < 3; ++i)
        EXPECT_TRUE(read[i]) << "good frame " << i << " not read";
}

void ExpectResynchronises(const TFamily& family)
{
    std::mt19937 random(72);
    const std::string& spare = family.good[3];
    const size_t length = spare.size();
    const std::vector<std::string> good(family.good.begin(), family.good.begin() + 3);
    auto after = [&](std::vector<std::string> faults) {
        faults.insert(faults.end(), good.begin(), good.end());
        return faults;
    };
    std::string lost = spare;
    lost.erase(family.lostFromEnd > 0 ? length - family.lostFromEnd : length / 2, 1);
    std::vector<std::string> chunks;
    for (int i = 0; i < 300; ++i)
        chunks.push_back(Random(random, length));

    ExpectOnlyGoodReadings(family, "opened mid-frame", after({spare.substr(length / 3)}), random);
    ExpectOnlyGoodReadings(family, "a lost byte", after({lost}), random);
    ExpectOnlyGoodReadings(family, "a frame cut short", after({spare.substr(0, length / 2)}),
                           random);
    ExpectOnlyGoodReadings(family, "random chunks of the frame's length", after(chunks), random);
    ExpectOnlyGoodReadings(family, "a burst of noise", after({Random(random, 4 * length)}),
                           random);
}

std::string Raw(std::string_view text)
{
    return std::string(text);
}

} // namespace

TEST(MeterResyncTest, CuttersFindTheirStepAgainAndReadNothingFromNoise)
{
    TScopedLocaleFormats locale(QStringLiteral("en_US"));
    using namespace std::string_view_literals;
    const TFamily families[] = {
        {"Benning MM10", CutterOf<TFixedLengthCutter>(true, true), DecodeBenningMM10,
         {Raw("13141;\0\0\0\r\n"sv), Raw("11234;\0\0\0\r\n"sv), Raw("10500;\4\0\0\r\n"sv),
          Raw("13141;\0\0\0\r\n"sv).replace(1, 4, "9876")},
         1},
        {"DPM822", CutterOf<TFixedLengthCutter>(false, true), DecodeDPM8xx,
         {Raw("11234;\0xx\r\n"sv), Raw("12345;\4xx\r\n"sv), Raw("40999?\0xx\r\n"sv),
          Raw("37777;\0xx\r\n"sv)},
         1},
        {"DT 4000 ZC", CutterOf<TSyncNibbleCutter>(true), DecodeDT4000ZC,
         {DTFrame("1234", {{6, 8}, {13, 4}}), DTFrame("0150", {{8, 8}, {11, 2}, {12, 4}}),
          DTFrame("0100", {{14, 2}}), DTFrame("9876", {{2, 8}, {4, 8}, {13, 8}})}},
        {"VA18B", CutterOf<TSyncNibbleCutter>(true), DecodeVA18B,
         {DTFrame("0215", {{8, 8}, {14, 2}}), DTFrame("1234", {{6, 8}, {13, 4}}),
          DTFrame("0470", {{4, 8}, {10, 8}, {12, 8}}), DTFrame("9876", {{2, 8}, {13, 8}})}},
        {"VC 635", CutterOf<TLineFeedCutter>(), DecodeVC6x5,
         {"DC +1.234 mV\r\n", "OH 12.3 k\xEA\r\n", "AC -230.1 V\r\n", "DC +9.876 V\r\n"},
         1, 2},
    };
    for (const TFamily& family : families)
        ExpectResynchronises(family);
}

TEST(MeterResyncTest, WindowedFramesReadOnlyWhenWholeAndInStep)
{
    auto metexLine = [](const char* text) { return std::string(text) + "\r"; };
    // VC 9x0 and UT803: digits, then the range, function and status characters, CR LF.
    auto vc9x0 = [](const char* digits, int status) {
        return std::string(digits) + Bytes({0x32, 0x31, 0x30, status, 0x30, 0x30, 0x30, 0x0D,
                                            0x0A});
    };
    auto ut803 = [](const char* digits, char function, int status) {
        return "2" + std::string(digits) + function + Bytes({status, 0x30, 0x30, 0x0D, 0x0A});
    };
    auto vc850 = [](char sign, const char* digits, int b9) {
        return std::string(1, sign) + digits + ' '
             + Bytes({0x32, 0x01, 0x00, b9, 0x00, 0x00, 0x0D, 0x0A});
    };
    const std::string four = metexLine("DC  1.234 V  ") + metexLine("AC  56.7 mV  ")
                           + metexLine("FR  0.500 kHz") + metexLine("DC  0.010    ");
    std::string fourOther = four;
    fourOther.replace(4, 5, "4.321");
    const TFamily families[] = {
        {"Metex", nullptr, [](std::string_view f) { return DecodeMetex(f, 1); },
         {metexLine("DC  1.234 V  "), metexLine("DC -0.500 mV "), metexLine("OH  12.34kOhm"),
          metexLine("DC  9.876 V  ")}},
        {"Metex, four displays", nullptr, [](std::string_view f) { return DecodeMetex(f, 4); },
         {four, fourOther, four.substr(14) + four.substr(0, 14),
          fourOther.substr(28) + four.substr(0, 28)}},
        {"VC 630", nullptr, DecodeVC6x0,
         {metexLine("DC  1.234 V  "), metexLine("FR  1.234  Hz"), metexLine("AC -0.500 V  "),
          metexLine("DC  9.876 V  ")}},
        {"VC 820", nullptr, DecodeVC8x0,
         {VC8x0Frame("1234", {29, 102, 6}), VC8x0Frame("0987", {29, 79, 94}),
          VC8x0Frame("0215", {61, 5, 102}, 0xE1), VC8x0Frame("5678", {13, 45, 85, 102})}},
        {"VC 850", nullptr, DecodeVC850,
         {vc850('+', "1234", 0x40), vc850('-', "0470", 0x80), vc850('+', "0072", 0x01),
          vc850('+', "9876", 0x20)}},
        {"UT803", nullptr, DecodeUT803,
         {ut803("1234", '3', 0x30), ut803("0725", '4', 0x38), ut803("1234", ';', 0x34),
          ut803("9876", '1', 0x30)}},
        {"VC 920", nullptr, DecodeVC9x0,
         {vc9x0("12345", 0x30), vc9x0("12346", 0x34), vc9x0("00001", 0x30),
          vc9x0("98765", 0x34)}},
    };
    for (const TFamily& family : families)
        ExpectResynchronises(family);
}

TEST(MeterResyncTest, OverloadsAndUnusualDisplaysReadAsTheMeterShowsThem)
{
    TScopedLocaleFormats locale(QStringLiteral("en_US"));
    const double keep = Unchanged;
    auto metexLine = [](const char* text) { return std::string(text) + "\r"; };
    auto vc9x0 = [](const char* digits) {
        return std::string(digits) + Bytes({0x32, 0x31, 0x30, 0x30, 0x30, 0x30, 0x30, 0x0D,
                                            0x0A});
    };
    const std::string overloadOnThree = metexLine("DC  1.234 V  ") + metexLine("AC  56.7 mV  ")
                                      + metexLine("FR   O.L  kHz") + metexLine("DC  0.010    ");
    struct TCase {
        TReadingCase reading;
        TDecode decode;
        bool error; // "ERR" reads 5
    };
    const TCase cases[] = {
        {{"DT 4000 ZC overload", DTFrame(" 0L ", {{13, 4}}), " O.L V", {0.0}}, DecodeDT4000ZC,
         true},
        {{"VA18B overload", DTFrame(" 0L ", {{12, 4}, {11, 2}}), " O.L MOhm", {0.0}}, DecodeVA18B,
         true},
        {{"Metex blank after the sign", metexLine("DC- 1.234   V"), metexLine("DC- 1.234   V"),
          {-1.234, 0.0}},
         [](std::string_view f) { return DecodeMetex(f, 1); }, false},
        {{"Metex overload on display 3", overloadOnThree, overloadOnThree.substr(0, 14),
          {1.234, 56.7e-3, keep, 10.0, 5.0}},
         [](std::string_view f) { return DecodeMetex(f, 4); }, true},
        {{"Metex overload spelt OL", metexLine("OH    OL MOhm"), metexLine("OH    OL MOhm"),
          {keep, 5.0}},
         [](std::string_view f) { return DecodeMetex(f, 1); }, true},
        {{"VC 630 overload", metexLine("DC   O.L V   "), metexLine("DC   O.L V   "), {0.0}},
         DecodeVC6x0, true},
        {{"VC 635 overload display", "DC  O.L V\r\n", "DC  O.L V", {0.0}}, DecodeVC6x5, true},
        {{"VC 920 under-limit display", vc9x0(":<0::"), " :<.0:: V", {0.0}}, DecodeVC9x0, true},
    };
    for (const TCase& c : cases) {
        const auto reading = c.decode(c.reading.frame);
        ExpectReading(reading, c.reading);
        if (reading) {
            EXPECT_EQ(!ReadsAsValid(*reading), c.error) << c.reading.name;
        }
    }

    // Lines that are no display of the meter leave it as it was.
    const std::pair<const char*, std::string> dropped[] = {
        {"Metex line without its CR", "DC  1.234 V  \n"},
        {"Metex number field without a digit", metexLine("DC  -.-   V  ")},
    };
    for (const auto& [name, frame] : dropped) {
        EXPECT_FALSE(DecodeMetex(frame, 1).has_value()) << name;
        EXPECT_FALSE(DecodeVC6x0(frame).has_value()) << name;
    }
    EXPECT_FALSE(DecodeVC6x5("DC  --- V\r\n").has_value());
}
