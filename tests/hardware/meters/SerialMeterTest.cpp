// Meters on a COM port, played by a scripted device on a pty: frames at the meter's rate, a
// gap, garbage between frames, and a meter that must be asked.
#include "hardware/meters/SerialMeter.h"

#include "fakes/ScriptedSerialDevice.h"
#include "hardware/meters/MeterTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct SerialMeterFixture : ::testing::Test {
    TScopedFakeClock time;
    TScriptedSerialPorts ports;
    TScriptedSerialDevice device;

    SerialMeterFixture() { ports.Attach(7, device); }

    static void Run(TSerialMeter& meter, TFakeClock& clock, int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            meter.Poll();
        }
    }
};

} // namespace

TEST_F(SerialMeterFixture, StreamingMeterThroughFramesGarbageAndAGap)
{
    TSerialMeter meter(SerialMeterKind(21));
    meter.SetComPort(7);
    ASSERT_TRUE(meter.Port().Connected());
    ASSERT_FALSE(device.Frames.empty());
    EXPECT_EQ(device.Frames.back().Baud, 2400);
    meter.Start();
    EXPECT_EQ(meter.ErrorValue(), 5.0); // nothing received yet

    for (const char* digits : {"12345", "12346", "12347"}) { // about two frames a second
        device.Send(VC920Frame(digits));
        Run(meter, time.clock, 500);
    }
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 12.347);
    EXPECT_EQ(meter.Channels().DisplayText(), QStringLiteral(" 12.347 V"));
    EXPECT_EQ(meter.ErrorValue(), 0.0);

    device.Send(Bytes("\xff\x13garbage")); // noise on the line changes nothing
    Run(meter, time.clock, 500);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 12.347);
    device.Send(VC920Frame("12345", 0x34));
    Run(meter, time.clock, 500);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), -12.345);

    Run(meter, time.clock, 4000); // switched off: "receiving" ends, the values stay a period
    EXPECT_EQ(meter.ErrorValue(), 5.0);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), -12.345);
    Run(meter, time.clock, 2000);
    EXPECT_EQ(meter.Channels().Value(1), 0.0);

    device.Send(VC920Frame("00500"));
    Run(meter, time.clock, 500);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 0.5); // same range as before: 00.500 V
    EXPECT_EQ(meter.ErrorValue(), 0.0);
    EXPECT_TRUE(device.Received.empty()); // a streaming meter is never asked
    meter.Stop();
}

TEST_F(SerialMeterFixture, RequestedMeterIsAskedAfterEachFrameAndWhenSilent)
{
    std::vector<uint8_t> frame{0x00, 0xF8, 0x8A, 0x00, 0x08, 0x30, 0x30, 0x3A, 0x30, 0x30,
                               0x00, 0x00};
    device.Expect({0x89}).Answer(frame, 50);
    device.Expect({0x89});
    TSerialMeter meter(SerialMeterKind(28));
    meter.Start();
    meter.SetComPort(7);
    Run(meter, time.clock, 300);
    EXPECT_TRUE(device.ScriptDone());
    EXPECT_EQ(meter.Channels().Value(2), 5.0); // overrange
    EXPECT_EQ(meter.Channels().DisplayText(), QStringLiteral(" O.L V"));
    EXPECT_EQ(meter.ErrorValue(), 5.0);
    ASSERT_EQ(meter.Channels().ShortNames(), (QStringList{"K1", "OL"}));

    Run(meter, time.clock, 4000); // silent: asked again at each watchdog period
    EXPECT_EQ(device.Received.size(), 3u);
}

TEST_F(SerialMeterFixture, MissingPortStaysClosedAndReadsAsError)
{
    TSerialMeter meter(SerialMeterKind(31));
    meter.SetComPort(9); // nothing behind COM9
    EXPECT_FALSE(meter.Port().Connected());
    meter.Start();
    Run(meter, time.clock, 5000);
    EXPECT_EQ(meter.ErrorValue(), 5.0);
    EXPECT_EQ(meter.Channels().Value(1), 0.0);
}

// Bytes that never decode (another model, another baud rate) are no data: the error channel
// says so all along, for a framing by time window, by line end, by sync nibble, and for a meter
// that is asked.
TEST_F(SerialMeterFixture, BytesThatNeverDecodeReadAsNoData)
{
    const struct {
        int Type;
        const char* Framing;
    } kinds[] = {{21, "time window"}, {13, "line feed"}, {24, "sync nibble, polled"},
                 {0, "asked, time window"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Framing);
        TSerialMeter meter(SerialMeterKind(kind.Type));
        meter.SetComPort(7);
        ASSERT_TRUE(meter.Port().Connected());
        meter.Start();
        int readAsFine = 0;
        for (int t = 0; t < 6000; t += 100) {
            device.Send(Bytes("\x13\xfe wrong rate\r\n\x81\x7f"));
            Run(meter, time.clock, 100);
            readAsFine += meter.ErrorValue() == 0.0;
        }
        EXPECT_EQ(readAsFine, 0);
        EXPECT_EQ(meter.Channels().Value(1), 0.0);
        meter.Stop();
    }
}

// The environment meters send unasked lines with nothing that marks a line's start: the first
// window after the start, which may hold the tail of a line the port opened within, reads
// nothing; the lines after it read.
TEST_F(SerialMeterFixture, AnEnvironmentMeterReadsNoTailOfALineAfterTheStart)
{
    const struct {
        int Type;
        std::string Line;
        size_t TailAt;  // where the port opened within the first line
        int Channel;
        double Value;
    } kinds[] = {{9, "  20.0   3.75 km/h\r\n", 2, 1, 3.75},
                 {16, " 21.5 C\r\n", 0, 1, 21.5},
                 {18, " 21.5 C   -3.2 C\r\n", 2, 2, -3.2},
                 {17, "P:  1013.25 hPa\r\n", 5, 1, 1013.25}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Type);
        TSerialMeter meter(SerialMeterKind(kind.Type));
        meter.SetComPort(7);
        ASSERT_TRUE(meter.Port().Connected());
        meter.Start();
        const std::string tail = kind.Line.substr(kind.TailAt);
        device.Send(std::vector<uint8_t>(tail.begin(), tail.end()));
        Run(meter, time.clock, 1000);
        EXPECT_EQ(meter.Channels().Value(kind.Channel), 0.0);
        device.Send(std::vector<uint8_t>(kind.Line.begin(), kind.Line.end()));
        Run(meter, time.clock, 1000);
        EXPECT_DOUBLE_EQ(meter.Channels().Value(kind.Channel), kind.Value);
        meter.Stop();
    }
}
