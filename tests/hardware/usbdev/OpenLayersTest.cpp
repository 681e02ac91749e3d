// The Data Translation subsystems through a fake Open Layers library: the board opened by name,
// two's-complement readings, outputs written only on change (and in a run's first step), the
// counter/timer's settings and a board that cannot be opened.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/usbdev/OpenLayers.h"

#include <QCoreApplication>

namespace {

class OpenLayersTest : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        UseLibraryFile(QStringLiteral("Oldaapi32.dll"), ol.File);
        Releases.push_back([] { Oldaapi().Free(); });
    }
    // Chooses board number `board` of the list and channels as the dialog does.
    static void Choose(TOpenLayerDevice& device, int32_t board, int32_t channels)
    {
        device.DlgAddress = board;
        device.ChannelCount = channels;
        device.ApplySettings();
    }
    size_t Count(const std::string& prefix)
    {
        size_t n = 0;
        for (const auto& call : ol.Calls())
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    TFakeVendorLibrary ol{FAKE_OLDAAPI_LIBRARY};
};

} // namespace

TEST_F(OpenLayersTest, AnalogInputReadsTwosComplementOnTheBoardsRange)
{
    ol.Set("encoding", 201);
    ol.Set("value0", 0x800);
    ol.Set("value1", 0x7FF);
    ol.Set("value2", 0);
    TOpenLayer_AD ad;
    Choose(ad, 2, 3);
    EXPECT_EQ(ad.BoardName, QStringLiteral("DT9816"));
    ad.Ports[0]->Pins[0]->Option1 = 1; // differential, as the dialog stores it
    ad.SimStart();
    LetWaitsPass(ad);
    EXPECT_EQ(TimedStep(ad), 3u);
    const struct {
        int32_t channel;
        Extended volts;
    } cases[] = {{0, -10.0L}, {1, 10.0L}};
    for (const auto& c : cases)
        EXPECT_NEAR(double(ad.GetInputValue(c.channel)), double(c.volts), 1e-9) << c.channel;
    EXPECT_NEAR(double(ad.GetInputValue(2)), 10.0 / 4095.0, 1e-9); // 0 is the middle: 2048
    const auto calls = ol.Calls();
    EXPECT_EQ(calls[1], "olDaInitialize DT9816");
    EXPECT_EQ(Count("olDaSetChannelType 101"), 1u);
    EXPECT_EQ(Count("olDaSetChannelRange"), 3u);
    ad.SimStop();
    EXPECT_EQ(ol.Calls().back(), "olDaTerminate");
}

TEST_F(OpenLayersTest, OutputsAreWrittenInTheFirstStepAndThenOnlyOnChange)
{
    TOpenLayer_DA da;
    Choose(da, 1, 2);
    da.SetValue(0, 5.0L);
    da.SimStart();
    LetWaitsPass(da);
    ol.ClearCalls();
    da.MachEsJetzt();
    EXPECT_EQ(ol.Calls(), (std::vector<std::string>{"olDaPutSingleValue 3071 0 1.000000",
                                                   "olDaPutSingleValue 2048 1 1.000000"}));
    ol.ClearCalls();
    da.MachEsJetzt();
    EXPECT_TRUE(ol.Calls().empty());
    da.SetValue(1, -10.0L);
    da.MachEsJetzt();
    EXPECT_EQ(ol.Calls(), std::vector<std::string>{"olDaPutSingleValue 0 1 1.000000"});
    da.SimStop();

    TOpenLayer_DOUT dout;
    Choose(dout, 1, 8);
    dout.PortIndex = 2;
    dout.SimStart();
    LetWaitsPass(dout);
    ol.ClearCalls();
    for (int i = 0; i < 3; ++i)
        dout.MachEsJetzt();
    EXPECT_EQ(ol.Calls(), std::vector<std::string>{"olDaPutSingleValue 0 2 1.000000"});
    dout.SimStop();
}

TEST_F(OpenLayersTest, CounterTimerIsSetUpFromItsListsAndRestartedOnANewFrequency)
{
    ol.Set("events", 4000000000);
    TOpenLayer_CT ct;
    Choose(ct, 1, 3);
    ct.Settings = {1, 2, 3, 1, 0, 2, 3};
    ct.SimStart();
    LetWaitsPass(ct);
    for (const char* call : {"olDaSetCTMode 701", "olDaSetClockSource 402", "olDaSetGateType 503",
                             "olDaSetCascadeMode 901", "olDaSetPulseType 600",
                             "olDaSetMeasureStartEdge 752", "olDaSetMeasureStopEdge 753"})
        EXPECT_EQ(Count(call), 1u) << call;
    ct.SetValue(0, 1000.0L);
    ct.MachEsJetzt();
    ol.ClearCalls();
    ct.SetValue(0, 2000.0L);
    ct.MachEsJetzt();
    EXPECT_EQ(ol.Calls(), (std::vector<std::string>{"olDaStop", "olDaSetClockFrequency 2000.000000",
                                                   "olDaConfig", "olDaStart", "olDaReadEvents"}));
    EXPECT_EQ(ct.GetInputValue(0), 4000000000.0L);
    ct.SimStop();
    EXPECT_EQ(ol.Calls()[ol.Calls().size() - 3], "olDaStop");
}

TEST_F(OpenLayersTest, BoardThatCannotBeOpenedIsToldOnceAndTheDeviceStaysIdle)
{
    TOpenLayer_DIN din;
    Choose(din, 1, 8);
    din.BoardName = QStringLiteral("DT9999"); // a project from a computer with another board
    din.SimStart();
    LetWaitsPass(din);
    ol.ClearCalls();
    din.MachEsJetzt();
    EXPECT_TRUE(ol.Calls().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_FALSE(din.StatusMessage().isEmpty());
    din.SimStop();
}
