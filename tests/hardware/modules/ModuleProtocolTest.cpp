// The wire side of the measuring modules as tables: converter control bytes and commands, the
// firmware records, the Voltcraft records, the M232 and H-TRONIC answers and the weather frames.
#include "hardware/modules/ModuleProtocol.h"

#include <gtest/gtest.h>

#include <cmath>

namespace module_protocol_test {
using namespace modproto;

namespace {

// The value a decoded record gives pin, or NaN when it leaves the pin alone.
double PinOf(const TPinValues& pins, int pin)
{
    for (const auto& [index, value] : pins)
        if (index == pin)
            return value;
    return std::nan("");
}

std::string LcrRecord(std::string_view head, std::string_view main, char mainRange,
                      std::string_view sub, char subRange)
{
    std::string r(39, '0');
    r.replace(0, 5, head);
    r.replace(5, 5, main);
    r[10] = mainRange;
    r.replace(11, 4, sub);
    r[15] = subRange;
    r.replace(27, 10, "SFHVRLTBAB");
    return r;
}

} // namespace

TEST(ModuleProtocolTest, ConverterControlBytesAndCommands)
{
    const uint8_t serai[8] = {0xFE, 0xBE, 0xEE, 0xAE, 0xDE, 0x9E, 0xCE, 0x8E};
    const uint8_t ads12[8] = {0x8E, 0xCE, 0x9E, 0xDE, 0xAE, 0xEE, 0xBE, 0xFE};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(Serai812Control(c), serai[c]) << c;
        EXPECT_EQ(Ads12Control(c), ads12[c]) << c;
    }
    EXPECT_EQ(ConradCommand(0), "111101110001");
    EXPECT_EQ(ConradCommand(7), "111101111111");

    EXPECT_EQ(Ads12Result(0x7FF0), 0x7FF);
    EXPECT_EQ(Ads12Result(0xFFF0), 4095);
    for (uint16_t trailing : {0x1, 0x2, 0x8})
        EXPECT_EQ(Ads12Result(uint16_t(0x7FF0 | trailing)), 10000);
}

TEST(ModuleProtocolTest, CompuLabUsbAnalogValues)
{
    EXPECT_EQ(CompuLabUsbAnalogs({0, 0, 0xFF, 0, 0x03, 0, 0, 0})[0], 1023);
    // Each nibble of the shared byte belongs to one value (A4 = 0xF0: V1 gains 15, not 16).
    const auto v = CompuLabUsbAnalogs({0, 0, 0x10, 0x20, 0xF0, 0x30, 0x40, 0x5A});
    EXPECT_EQ(v, (std::array<uint16_t, 4>{64, 128 + 15, 192 + 10, 256 + 5}));
}

TEST(ModuleProtocolTest, IntelHexRecordsMakeTheImageOrAreRefused)
{
    // Three bytes at 0x0000, two at 0x0010, the end record.
    const std::vector<std::string> good = {":03000000021234B5", ":02001000ABCD76", ":00000001FF"};
    const THexImage image = ParseIntelHex(good, 401);
    ASSERT_TRUE(image.Error.empty()) << image.Error;
    ASSERT_EQ(image.Bytes.size(), 0x12u);
    EXPECT_EQ(image.Bytes[0], 0x02);
    EXPECT_EQ(image.Bytes[2], 0x34);
    EXPECT_EQ(image.Bytes[3], 0x00);
    EXPECT_EQ(image.Bytes[0x11], 0xCD);

    // Nothing after the end record counts.
    std::vector<std::string> ended = good;
    ended.push_back(":01002000558A");
    EXPECT_EQ(ParseIntelHex(ended, 401).Bytes.size(), 0x12u);

    const std::vector<std::string> bad[] = {
        {":03000000021234B6", ":00000001FF"}, // checksum
        {":0300000002123", ":00000001FF"},    // cut short
        {":03000000021G34B5"},                // no hex pair
        {"03000000021234B5"},                 // no colon
        {":02019000AABB08", ":00000001FF"},   // 0x190..0x191 beyond 401 bytes
        {":00000001FF"},                      // no data
    };
    for (const auto& lines : bad)
        EXPECT_FALSE(ParseIntelHex(lines, 401).Error.empty()) << lines[0];
}

TEST(ModuleProtocolTest, LcrRecordsDecodeValuesAndFlags)
{
    struct TCase {
        std::string record;
        int pin;
        double value;
    };
    const TCase cases[] = {
        {LcrRecord("CQAPA", "01234", '2', "0500", '2'), 0, 1.234e-8},
        {LcrRecord("CQAPA", "01234", '2', "0500", '2'), 5, 5.0},
        {LcrRecord("RDBSM", "10000", '6', "1234", '1'), 0, 1.0e7},
        {LcrRecord("RDBSM", "10000", '6', "1234", '1'), 5, 123.4},
        // R as secondary in ranges 3..5 is in kilo-ohms.
        {LcrRecord("LRA  ", "12345", '0', "1234", '3'), 5, 1234.0},
        // L at 120 Hz, range 6: five whole digits.
        {LcrRecord("LQB  ", "12345", '6', "0000", '0'), 0, 12345.0},
        // A range outside the table puts the point first, factor 1.
        {LcrRecord("CQA  ", "12345", '8', "0000", '0'), 0, 0.12345},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(PinOf(LcrDecode(c.record), c.pin), c.value, std::abs(c.value) * 1e-9)
            << c.record << " pin " << c.pin;

    const TPinValues flags = LcrDecode(LcrRecord("CQAPA", "91234", '2', "0500", '9'));
    for (int pin : {1, 3, 6, 7, 14, 15, 16, 17, 18, 19, 22, 24, 25, 26})
        EXPECT_EQ(PinOf(flags, pin), 5.0) << pin;
    for (int pin : {2, 4, 8, 9, 11, 13})
        EXPECT_EQ(PinOf(flags, pin), 0.0) << pin;
    EXPECT_EQ(PinOf(flags, 20), double('V'));

    // A digit that is no decimal digit leaves the value alone; a short record sets nothing.
    EXPECT_TRUE(std::isnan(PinOf(LcrDecode(LcrRecord("CQA  ", "0:234", '2', "0000", '0')), 0)));
    EXPECT_TRUE(LcrDecode(LcrRecord("CQA  ", "01234", '2', "0000", '0').substr(0, 38)).empty());
}

TEST(ModuleProtocolTest, An80RecordsSetSpeedOrTemperature)
{
    struct TCase {
        std::string record;
        TPinValues pins;
    };
    const TCase cases[] = {
        {"ABC080200001234x", {{0, 12.34}, {2, 0}}},
        {"ABC011100000053x", {{1, -5.3}, {3, 5.0}}},
        {"ABC020000000021x", {{1, 21}, {3, 0.0}}},
        {"ABC120400012345x", {{0, 1.2345}, {2, 1}}},
        {"ABC990000000001x", {}},  // unknown unit
        {"ABC0802000012x4x", {}},  // value field no integer
        {"ABC0802000012345x", {}}, // 17 characters
    };
    for (const TCase& c : cases) {
        const TPinValues pins = An80Decode(c.record);
        ASSERT_EQ(pins.size(), c.pins.size()) << c.record;
        for (size_t i = 0; i < pins.size(); ++i) {
            EXPECT_EQ(pins[i].first, c.pins[i].first) << c.record;
            EXPECT_NEAR(pins[i].second, c.pins[i].second, 1e-9) << c.record;
        }
    }
}

TEST(ModuleProtocolTest, M232FramesAndAnswers)
{
    EXPECT_EQ(M232OutputRequest(0xF5), (std::vector<uint8_t>{0x01, 'W', 'F', '5', 0x0D}));
    EXPECT_EQ(M232InputRequest(), (std::vector<uint8_t>{0x01, 'r', 0x0D}));
    EXPECT_EQ(M232AnalogRequest(3), (std::vector<uint8_t>{0x01, 'a', '3', 0x0D}));
    EXPECT_EQ(M232StartRequest(), (std::vector<uint8_t>{0x01, 'M', '0', 0x0D}));

    EXPECT_EQ(M232DigitalAnswer("A5"), 0xA5);
    EXPECT_EQ(M232DigitalAnswer(" a5\r"), 0xA5);
    EXPECT_FALSE(M232DigitalAnswer("5"));
    EXPECT_EQ(M232AnalogAnswer("3FF"), 1023);
    EXPECT_EQ(M232AnalogAnswer("100"), 256);
    EXPECT_FALSE(M232AnalogAnswer("3F"));
    EXPECT_FALSE(M232AnalogAnswer("3FZ"));

    std::string answer(17, '\0');
    answer[0] = 0x03;
    answer[1] = char(0xFF);
    answer[14] = char(0xFE); // only the two low bits of the high byte count
    answer[15] = 0x01;
    const std::array<uint16_t, 8> raws = HTronicRaws(answer);
    EXPECT_EQ(raws[0], 1023);
    EXPECT_EQ(raws[7], 513);
}

TEST(ModuleProtocolTest, WeatherDataDecodeBySensorCode)
{
    struct TCase {
        uint8_t code;
        std::array<uint8_t, 5> data;
        int pin;
        double value;
    };
    const TCase cases[] = {
        {3, {0x01, 0x2C, 0, 0, 0}, 0, 17.2},
        {3, {0x7F, 0x7E, 0, 0, 0}, 0, -0.2},
        {20, {0x00, 0x64, 55, 0, 0}, 1, 55},
        {33, {0x12, 0x05, 0, 0, 0}, 0, 261},
        {50, {0x00, 0x32, 0x07, 0x02, 0x0D}, 1, 269},
        {50, {0x00, 0x32, 0x07, 0x02, 0x0D}, 2, 3},
        {66, {0x00, 0xC8, 40, 0x47, 0x7F}, 2, -7169},
        {88, {0x00, 100, 2, 0, 0}, 0, 10000},
        {127, {0x0F, 0x01, 0x02, 0x03, 0x7E}, 0, 7},
        {127, {0x0F, 0x01, 0x02, 0x03, 0x7E}, 4, 6},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(PinOf(WeatherDecode(c.code, c.data), c.pin), c.value, 1e-9)
            << int(c.code) << " pin " << c.pin;
    for (uint8_t code : {80, 100, 120})
        EXPECT_TRUE(WeatherDecode(code, {}).empty()) << int(code);
}

TEST(ModuleProtocolTest, WeatherFramesCompleteOnlyFromStxToEtx)
{
    const auto feed = [](TWeatherFrame& frame, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            frame.Take(b);
    };
    TWeatherFrame frame;
    feed(frame, {0x55, 0x03, 0x02, 0x03, 0x01, 0xAC, 0, 0, 0});
    EXPECT_FALSE(frame.Complete());
    feed(frame, {0x03});
    ASSERT_TRUE(frame.Complete());
    EXPECT_EQ(frame.Code(), 3);
    EXPECT_EQ(frame.Data()[1], 0x2C); // bit 7 cleared

    // Bytes after the frame leave it as it is, until the next STX.
    feed(frame, {0x40, 0x41});
    EXPECT_TRUE(frame.Complete());
    EXPECT_EQ(frame.Code(), 3);
    // A frame cut short by STX restarts; ETX in the eighth place without STX first is no frame.
    feed(frame, {0x02, 0x40, 0x02, 0x08, 0x11, 0x12, 0x13, 0x14, 0x15, 0x03});
    EXPECT_TRUE(frame.Complete());
    EXPECT_EQ(frame.Code(), 8);
    TWeatherFrame noise;
    feed(noise, {0x11, 0x08, 1, 2, 3, 4, 5, 0x03});
    EXPECT_FALSE(noise.Complete());
}

} // namespace module_protocol_test
