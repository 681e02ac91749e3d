// Text lines of the environment meters and the balance: channels by position and number scan,
// and the lines that leave channels as they were.
#include "hardware/meters/MeterReadingCheck.h"
#include "hardware/meters/frames/EnvironmentFrames.h"

#include <functional>

TEST(EnvironmentFramesTest, LinesOfTheEnvironmentMetersAndTheBalance)
{
    const double keep = Unchanged;
    const TReadingCase anemometer[] = {
        // characters 1-7: a second reading with a prefix letter at 7; 9-16 the air speed
        {"second reading in k", " 1.25 k  12.5 m/s", std::nullopt, {12.5, 1250.0}},
        {"speed never scaled", "  20.0   3.75 km/h", std::nullopt, {3.75, 20.0}},
    };
    for (const auto& c : anemometer)
        ExpectReading(DecodeAnemometer8903(c.frame), c);

    const TReadingCase hygrometer[] = {
        {"humidity and celsius", " 23.4 C  45.6 %", std::nullopt, {45.6, 23.4}},
        {"fahrenheit", " 74.1 F  45.6 %", std::nullopt, {45.6, 74.1}},
        {"no temperature unit", " 23.4    45.6 %", std::nullopt, {45.6, keep}},
    };
    for (const auto& c : hygrometer)
        ExpectReading(DecodeHygrometer8711(c.frame), c);
    // Without "%" neither channel changes, even with the temperature there.
    EXPECT_FALSE(DecodeHygrometer8711(" 23.4 C  45.6  ").has_value());

    const std::string twoDisplays = " 21.5 C   -3.2 C";
    ExpectReading(DecodeThermometer8851(twoDisplays, 2),
                  {"two displays", twoDisplays, std::nullopt, {21.5, -3.2}});
    ExpectReading(DecodeThermometer8851(twoDisplays, 1),
                  {"one display", twoDisplays, std::nullopt, {21.5}});
    // The second display without "C" or "F" keeps channel 2.
    ExpectReading(DecodeThermometer8851(" 21.5 C   -3.2  ", 2),
                  {"second display lacking its unit", "", std::nullopt, {21.5}});
    EXPECT_FALSE(DecodeThermometer8851(" 21.5     -3.2 C", 2).has_value());

    ExpectReading(DecodeManometer82xxx("P:  1013.25 hPa"),
                  {"manometer", "", std::nullopt, {1013.25}});
    EXPECT_FALSE(DecodeManometer82xxx("Err").has_value());

    const TReadingCase balance[] = {
        {"stable weighing", "+   123.45 g \r\n", std::nullopt, {123.45, 5.0}},
        {"negative", "-     0.75 kg\r\n", std::nullopt, {-0.75, 5.0}},
        // an unstable weighing shows no unit: "ready" 0, the value still updates
        {"unstable", "+   123.40   \r\n", std::nullopt, {123.40, 0.0}},
    };
    for (const auto& c : balance)
        ExpectReading(DecodeSartorius(c.frame), c);
    EXPECT_FALSE(DecodeSartorius("+    Err  \r\n").has_value());
}

// A line cut short at its end, as a stray byte or a line the frame window closed within, gives
// no reading: the anemometer's and the thermometer's fields lie by position, and the
// manometer's number must end before the line does. (A line's tail after the port opened
// within it is kept out by the meter, which reads nothing of its first window.)
TEST(EnvironmentFramesTest, LinesCutShortGiveNoReading)
{
    const auto thermometer = [](int displays) {
        return [displays](std::string_view line) { return DecodeThermometer8851(line, displays); };
    };
    const struct {
        const char* name;
        std::function<std::optional<TMeterReading>(std::string_view)> decode;
        std::string line;
        size_t least; // the shortest beginning of the line that reads
    } cases[] = {
        {"anemometer", DecodeAnemometer8903, "  20.0   3.75 km/h\r\n", 16},
        {"thermometer", thermometer(1), " 21.5 C\r\n", 9},
        {"thermometer with two displays", thermometer(2), " 21.5 C   -3.2 C\r\n", 9},
        {"manometer", DecodeManometer82xxx, "P:  1013.25 hPa\r\n", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t n = 0; n <= c.line.size(); ++n)
            EXPECT_EQ(c.decode(c.line.substr(0, n)).has_value(), n >= c.least) << n << " characters";
    }
}
