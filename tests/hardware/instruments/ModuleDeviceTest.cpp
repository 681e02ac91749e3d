// The DLP modules, the Korvan relay card, the ChromoFlex controller and the IBP device against
// a scripted pty device.
#include "hardware/instruments/InstrumentTestSupport.h"

#include "hardware/instruments/ChromoFlex.h"
#include "hardware/instruments/DlpModules.h"
#include "hardware/instruments/Ibp.h"
#include "hardware/instruments/KorvanRelais.h"
#include "hardware/instruments/ModuleProtocol.h"

namespace {

using ModuleDeviceTest = InstrumentFixture;

} // namespace

TEST_F(ModuleDeviceTest, DlpIo8ServesOneChannelPerStep)
{
    TDLP_IO8 device;
    auto& pins = device.Ports[0]->Pins;
    pins[1]->Option1 = 1; // CH2 digital output
    pins[1]->IsOutput = 1;
    pins[2]->Option1 = 2; // CH3 DS18B20 in °F
    pins[2]->Params[0] = 2;
    pins[2]->Params[1] = 1;
    for (size_t i = 3; i < 8; ++i)
        pins[i]->Option2 = 1; // disabled
    device.BuildPinList();
    device.SetInputUsed(2, true);
    pins[3]->Value = 4.0L;
    Start(device);
    EXPECT_EQ(instrument.Frames.back().Baud, 115200);
    EXPECT_EQ(Written(), "\\");
    const auto input = [&device](int32_t i) { return double(device.GetInputValue(i)); };

    Steps(device, 1);
    EXPECT_EQ(Written(), "Z");
    Steps(device, 1); // no answer yet: the channel waits
    instrument.Send({0x03, 0xFF});
    Steps(device, 1);
    EXPECT_DOUBLE_EQ(input(0), 5.0);
    Steps(device, 1);
    EXPECT_EQ(Written(), "W"); // the output's level goes out once at run start
    Steps(device, 1);
    EXPECT_EQ(Written(), "-");
    instrument.Send({0x91, 0x01, 0x55}); // a byte too many goes with the answer
    Steps(device, 1);
    EXPECT_NEAR(input(1), 77.1125, 1e-9);
    Steps(device, 5);
    EXPECT_EQ(Written(), ""); // disabled channels send nothing and read 0
    EXPECT_EQ(input(2), 0.0);

    // A read that stays unanswered gives up its channel's turn after a second.
    device.SetValue(0, 5.0L);
    Steps(device, 1);
    EXPECT_EQ(Written(), "Z");
    Steps(device, 1, 999);
    EXPECT_EQ(Written(), "");
    Steps(device, 1, 1);
    Steps(device, 1);
    EXPECT_EQ(Written(), "2"); // CH2's turn: it rose
}

TEST_F(ModuleDeviceTest, DlpIor4SwitchesEachRelayOncePerChange)
{
    TDLP_IOR4 device;
    Start(device);
    EXPECT_EQ(instrument.Frames.back().Baud, 9600);
    Steps(device, 4);
    EXPECT_EQ(Written(), "QWER");
    device.SetValue(2, 5.0L);
    Steps(device, 8);
    EXPECT_EQ(Written(), "3");
    device.SetValue(2, 0.0L);
    Steps(device, 4);
    EXPECT_EQ(Written(), "E");
}

TEST_F(ModuleDeviceTest, KorvanRelayCardSendsAChangedRelayInItsTurn)
{
    TKorvanRelais device;
    Start(device);
    Steps(device, 8, 10);
    EXPECT_EQ(Written(), std::string("\x01\x02\x03\x04\x05\x06\x07\x08"));
    device.SetValue(2, 5.0L); // relay 3
    Steps(device, 2, 10);
    EXPECT_EQ(Written(), ""); // relays 1 and 2 first
    Steps(device, 8, 1);      // one relay at most every 10 ms
    EXPECT_EQ(Written(), "");
    Steps(device, 8, 10);
    EXPECT_EQ(Written(), "\x83");
    device.SetValue(2, 0.0L);
    Steps(device, 8, 10);
    EXPECT_EQ(Written(), "\x03");
}

TEST_F(ModuleDeviceTest, ChromoFlexSendsAFrameOnTheFallingClock)
{
    TChromoFlex device;
    Start(device);
    device.SetValue(0, 1.0L); // ADR
    device.SetValue(1, 2.0L); // CMD
    Steps(device, 2);
    device.SetValue(3, 5.0L); // CLK rises
    Steps(device, 2);
    EXPECT_EQ(Written(), "");
    device.SetValue(3, 0.0L);
    Steps(device, 2);
    EXPECT_EQ(Written(), TextOf(Usp3Frame(1, 2, "")));
    device.SetText(2, QStringLiteral("AB"));
    device.SetValue(3, 5.0L);
    Steps(device, 1);
    device.SetValue(3, 0.0L);
    Steps(device, 1);
    EXPECT_EQ(Written(), TextOf(Usp3Frame(1, 2, "AB")));
}

TEST_F(ModuleDeviceTest, IbpRequestsLinesAndRestartsAfterSilence)
{
    TIBP device;
    static_cast<TIBPAInPort&>(*device.Ports[0]).SetChannelCount(3);
    device.BuildPinList();
    Start(device);
    const auto input = [&device](int32_t i) { return double(device.GetInputValue(i)); };
    Steps(device, 1, 100);
    EXPECT_EQ(Written(), ""); // a pause first
    Steps(device, 1, 400);
    EXPECT_EQ(Written(), "HDMCMO\r");
    Steps(device, 1);
    EXPECT_EQ(Written(), "hdm\r");
    instrument.Send(Bytes("12.5 / 3,2"));
    Steps(device, 1);
    instrument.Send(Bytes("/7\r\n"));
    Steps(device, 1);
    EXPECT_DOUBLE_EQ(input(0), 12.5);
    EXPECT_DOUBLE_EQ(input(1), 3.2);
    EXPECT_DOUBLE_EQ(input(2), 7.0);
    Steps(device, 1, 100);
    EXPECT_EQ(Written(), ""); // half a second after a line
    Steps(device, 1, 400);
    EXPECT_EQ(Written(), "hdm\r");

    static_cast<TIBPAInPort&>(*device.Ports[0]).SetChannelCount(4);
    device.BuildPinList();
    instrument.Send(Bytes("1/2/3\n"));
    Steps(device, 1);
    EXPECT_DOUBLE_EQ(input(2), 3.0);
    EXPECT_DOUBLE_EQ(input(3), 0.0); // no field for it

    // Five seconds without a complete line: off, a pause, on again.
    Steps(device, 1, 500);
    EXPECT_EQ(Written(), "hdm\r");
    instrument.Send(Bytes("garbage without an end"));
    Steps(device, 1, 4600);
    EXPECT_EQ(Written(), "HDMCMF\r");
    Steps(device, 1, 500);
    EXPECT_EQ(Written(), "HDMCMO\r");
    device.SimStop();
    EXPECT_EQ(Written(), "HDMCMF\r");
}
