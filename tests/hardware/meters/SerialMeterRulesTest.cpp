// The timing rules of the second-half meters on scripted pty meters: the ME-32's delayed
// request and longer frame window, a polled meter's silence count, frames cut between STX bytes
// across reads, and a panel meter out of step.
#include "hardware/meters/SerialMeter.h"

#include "fakes/ScriptedSerialDevice.h"
#include "hardware/meters/MeterTestSupport.h"
#include "hardware/meters/SegmentFrameBuilders.h"

#include <gtest/gtest.h>

namespace {

struct SerialMeterRules : ::testing::Test {
    TScopedFakeClock time;
    TScriptedSerialPorts ports;
    TScriptedSerialDevice device;

    SerialMeterRules() { ports.Attach(7, device); }

    void Run(TSerialMeter& meter, int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            time.clock.AdvanceMs(10);
            meter.Poll();
        }
    }
};

std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

TEST_F(SerialMeterRules, ME32AsksFourHundredMillisecondsLateAndWaitsLongerForItsFrame)
{
    device.Expect(Text("D")).Answer(Text("DC  1.2"), 20).Answer(Text("34V   \r"), 300);
    device.Expect(Text("D"));
    TSerialMeter meter(SerialMeterKind(5));
    meter.Start();
    meter.SetComPort(7); // asked twice at opening: one request, 400 ms later
    ASSERT_FALSE(device.Frames.empty());
    EXPECT_EQ(device.Frames.back().Baud, 600);
    Run(meter, 390);
    EXPECT_TRUE(device.Received.empty());
    Run(meter, 20);
    EXPECT_EQ(device.Received, Text("D"));
    Run(meter, 380); // the second part came within the 400-ms window of the first
    EXPECT_EQ(meter.Channels().Value(1), 0.0);
    Run(meter, 60);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 1.234);
    EXPECT_EQ(meter.ErrorValue(), 0.0);
    Run(meter, 360); // the next request 400 ms after the frame was decoded
    EXPECT_EQ(device.Received.size(), 1u);
    Run(meter, 20);
    EXPECT_EQ(device.Received.size(), 2u);
    EXPECT_TRUE(device.ScriptDone());
    EXPECT_TRUE(device.Unexpected.empty());
}

TEST_F(SerialMeterRules, PolledMeterKeepsItsValueForTenSilentPolls)
{
    TSerialMeter meter(SerialMeterKind(24)); // VA18B
    meter.SetComPort(7);
    meter.Start();
    std::string frame(14, '\0');
    for (int n = 1; n <= 14; ++n)
        frame[size_t(n - 1)] = char(n << 4);
    frame[2] = char(0x30 | 5); // digit 1: 1 (code 40)
    frame[12] = char(0xD0 | 4); // volts
    device.Send(Text("\x01\x02" + frame.substr(0, 5)));
    device.Send(Text(frame.substr(5)), 30);
    Run(meter, 100);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 1000.0);
    EXPECT_EQ(meter.ErrorValue(), 0.0);
    Run(meter, 2900);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 1000.0);
    EXPECT_EQ(meter.ErrorValue(), 0.0);
    Run(meter, 400);
    EXPECT_EQ(meter.Channels().Value(1), 0.0);
    EXPECT_EQ(meter.ErrorValue(), 5.0);
    EXPECT_TRUE(device.Received.empty());
}

TEST_F(SerialMeterRules, GdmFrameSplitOverReadsWaitsForTheNextStx)
{
    TSerialMeter meter(SerialMeterKind(19)); // DMM 750
    meter.SetComPort(7);
    meter.Start();
    device.Send(Text("\x02" "DC 1.234   VAC 0.5"));
    Run(meter, 50);
    device.Send(Text("00  V \x02" "DC 9.9"));
    Run(meter, 50);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 1.234);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(2), 0.5);
    EXPECT_EQ(meter.ErrorValue(), 0.0);
    Run(meter, 2000); // a silent second: not receiving, the values stay
    EXPECT_EQ(meter.ErrorValue(), 5.0);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 1.234);
}

TEST_F(SerialMeterRules, PanelMeterOutOfStepDropsWhatItHasAndReadsTheNextFrame)
{
    TSerialMeter meter(SerialMeterKind(25)); // DPM822
    meter.SetComPort(7);
    meter.Start();
    EXPECT_EQ(device.Frames.back().Baud, 2400);
    device.Send(Text(std::string("xx51234;\0xx\r\n", 13))); // two bytes too many: out of step
    Run(meter, 50);
    EXPECT_EQ(meter.Channels().Value(1), 0.0);
    device.Send(Text(std::string("11234;\0xx\r\n", 11)));
    Run(meter, 50);
    EXPECT_DOUBLE_EQ(meter.Channels().Value(1), 1.234);
}
