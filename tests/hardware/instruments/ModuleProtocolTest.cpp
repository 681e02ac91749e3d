// The wire rules of the DLP modules, the Korvan relay card, the ChromoFlex frame and the IBP
// line, as tables.
#include "hardware/instruments/ModuleProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(ModuleProtocol, DlpCommandsAndAnswers)
{
    EXPECT_EQ(DlpReadCommand(0, TDlpMode::Analog), 'Z');
    EXPECT_EQ(DlpReadCommand(7, TDlpMode::Analog), ',');
    EXPECT_EQ(DlpReadCommand(3, TDlpMode::Digital), 'F');
    EXPECT_EQ(DlpReadCommand(6, TDlpMode::Temperature), '[');
    EXPECT_EQ(DlpOutputCommand(2, true), '3');
    EXPECT_EQ(DlpOutputCommand(2, false), 'E');
    EXPECT_EQ(DlpOutputCommand(7, false), 'I');
    EXPECT_DOUBLE_EQ(DlpVolts(0x03, 0xFF), 5.0);
    EXPECT_DOUBLE_EQ(DlpVolts(0x00, 0x00), 0.0);

    struct TCase {
        uint8_t low, high;
        TDlpSensor sensor;
        TDlpUnit unit;
        double value;
    };
    const TCase cases[] = {
        {0x91, 0x01, TDlpSensor::DS18B20, TDlpUnit::Celsius, 25.0625},
        {0x91, 0x01, TDlpSensor::DS18B20, TDlpUnit::Fahrenheit, 77.1125},
        {0x91, 0x01, TDlpSensor::DS18B20, TDlpUnit::Kelvin, 298.2125},
        {0xCE, 0xFF, TDlpSensor::DS1820, TDlpUnit::Celsius, -25.0},
        {0xCE, 0xFF, TDlpSensor::DS18S20, TDlpUnit::Kelvin, 248.15},
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(DlpTemperature(c.low, c.high, c.sensor, c.unit), c.value, 1e-9)
            << int(c.low) << " " << int(c.sensor) << " " << int(c.unit);
}

TEST(ModuleProtocol, KorvanRelayByte)
{
    EXPECT_EQ(KorvanRelayByte(3, true), 0x83);
    EXPECT_EQ(KorvanRelayByte(3, false), 0x03);
    EXPECT_EQ(KorvanRelayByte(8, true), 0x88);
}

TEST(ModuleProtocol, Usp3FramesAreEscapedAfterTheStartByte)
{
    using TBytes = std::vector<uint8_t>;
    EXPECT_EQ(Usp3Frame(1, 2, ""), (TBytes{0xCA, 0, 0, 1, 0, 0, 2, 0x31, 0xF1}));
    // Address byte 0xCB and command 0xCA are escaped; the CRC is over the plain bytes.
    EXPECT_EQ(Usp3Frame(0xCB, 0xCA, "AB"),
              (TBytes{0xCA, 0, 0, 0xCB, 0x01, 0, 2, 0xCB, 0x00, 'A', 'B', 0xC9, 0xA5}));
    // Limits: address 0..16777215, command 0..255, not a number 0.
    const TBytes high = Usp3Frame(2e9, 300, "");
    EXPECT_EQ(TBytes(high.begin() + 1, high.begin() + 7), (TBytes{0xFF, 0xFF, 0xFF, 0, 0, 0xFF}));
    const TBytes low = Usp3Frame(-5, std::nan(""), "");
    EXPECT_EQ(TBytes(low.begin() + 1, low.begin() + 7), (TBytes{0, 0, 0, 0, 0, 0}));
    // A text beyond the length field is refused; the longest one fits whole.
    EXPECT_TRUE(Usp3Frame(1, 1, std::string(kUsp3MaxData + 1, 'x')).empty());
    const TBytes longest = Usp3Frame(1, 1, std::string(kUsp3MaxData, 'x'));
    EXPECT_EQ(longest[4], 0xFF);
    EXPECT_GE(longest.size(), kUsp3MaxData + 9);
}

TEST(ModuleProtocol, IbpFieldsAreTrimmed)
{
    using TFields = std::vector<std::string>;
    EXPECT_EQ(IbpFields("12.5 / 3,2/7\r"), (TFields{"12.5", "3,2", "7"}));
    EXPECT_EQ(IbpFields(""), (TFields{""}));
    EXPECT_EQ(IbpFields("/ \t/"), (TFields{"", "", ""}));
}

TEST(ModuleProtocol, Ir365Frames)
{
    // Nibbles s0..s13; s1 the mode, s4..s7 the temperature, s9 sign and unit.
    const auto frame = [](uint8_t s9) {
        return std::string{0, 3, 0, 0, 1, 2, 0, 0, 0, char(s9), 0, 0, 0, 0};
    };
    const auto plain = DecodeIr365(frame(0));
    ASSERT_TRUE(plain);
    EXPECT_DOUBLE_EQ(plain->Temperature, 1.8);
    EXPECT_EQ(plain->Mode, 3);
    EXPECT_FALSE(plain->Fahrenheit);
    const auto negative = DecodeIr365(frame(5));
    ASSERT_TRUE(negative);
    EXPECT_DOUBLE_EQ(negative->Temperature, -1.8);
    EXPECT_TRUE(negative->Fahrenheit);
    EXPECT_FALSE(DecodeIr365(frame(0) + '\0'));
    EXPECT_TRUE(Ir365FrameEnd(0xE7));
    EXPECT_FALSE(Ir365FrameEnd(0xC7));
}

TEST(ModuleProtocol, HtronicCommandsAndAnswers)
{
    EXPECT_EQ(HtronicOutputCommand(0x05), (std::vector<uint8_t>{0x63, 0x31, 0x39, 0x05, 0xFA}));
    uint8_t answer[kHtronicAnalogLength] = {0x0F, 0xFF, 0xF1, 0x23};
    EXPECT_EQ(HtronicAnalogRaw(answer, 0), 4095);
    EXPECT_EQ(HtronicAnalogRaw(answer, 1), 0x123); // the high nibble of the first byte is not used
}

TEST(ModuleProtocol, Sla1FramesAreUnescaped)
{
    const auto feed = [](TSla1Reader& reader, const std::vector<uint8_t>& bytes) {
        std::vector<TSla1Reader::TValue> values;
        for (uint8_t b : bytes)
            if (const auto v = reader.Push(b))
                values.push_back(*v);
        return values;
    };
    TSla1Reader reader;
    // Channel 1, value 10000 (its byte 0x10 doubled).
    auto values = feed(reader, {2, 1, 7, 7, 0x10, 0x10, 0x27, 0, 0, 3});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Channel, 1);
    EXPECT_DOUBLE_EQ(values[0].Value, 100.0);
    // An escaped ETX is data; a value byte 0x10 just before the end still ends the frame.
    values = feed(reader, {2, 2, 0, 0, 0x10, 3, 0, 0, 0x10, 0x10, 3});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Channel, 2);
    EXPECT_DOUBLE_EQ(values[0].Value, (3 + (0x10 << 24)) / 100.0);
    // Channel 4, a short frame, a frame without STX, then garbage without end: nothing.
    EXPECT_TRUE(feed(reader, {2, 4, 0, 0, 1, 0, 0, 0, 3}).empty());
    EXPECT_TRUE(feed(reader, {2, 1, 0, 3}).empty());
    EXPECT_TRUE(feed(reader, {9, 1, 0, 0, 1, 0, 0, 0, 3}).empty());
    EXPECT_TRUE(feed(reader, std::vector<uint8_t>(500, 0xAA)).empty());
    values = feed(reader, {3, 2, 2, 0, 0, 0x64, 0, 0, 0, 3}); // back in step
    ASSERT_EQ(values.size(), 1u);
    EXPECT_DOUBLE_EQ(values[0].Value, 1.0);
}

TEST(ModuleProtocol, Uda7Frames)
{
    using TBytes = std::vector<uint8_t>;
    EXPECT_EQ(Uda7Frame(4, 1.0), (TBytes{2, 0x34, 0x64, 3}));
    EXPECT_EQ(Uda7Frame(4, 0.02), (TBytes{2, 0x34, 5, 0x12, 3}));
    EXPECT_EQ(Uda7Frame(4, 0.05), (TBytes{2, 0x34, 5, 0x15, 3}));
    EXPECT_EQ(Uda7Frame(4, 0.0), (TBytes{2, 0x34, 0, 3}));
    EXPECT_EQ(Uda7Frame(4, 3.1), (TBytes{2, 0x34, 0xFF, 3}));
    EXPECT_EQ(Uda7Frame(1, -1.0), (TBytes{2, 0x31, 0, 3}));
    EXPECT_EQ(Uda7Frame(8, std::nan("")), (TBytes{2, 0x38, 0, 3}));
}
