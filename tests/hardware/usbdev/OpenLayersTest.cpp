// The Data Translation subsystems through a fake Open Layers library: the board opened by name,
// readings in the board's encoding and resolution, outputs written only on change (and in a
// run's first step), the counter/timer's settings, the analog pin dialog's texts, the stored
// record, and failures told once.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/framework/device/PinEdit.h"
#include "hardware/usbdev/OpenLayers.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"

#include <QCoreApplication>
#include <QLineEdit>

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
        TOpenLayerDevice::BoardList();
        device.DlgAddress = board;
        device.ChannelCount = channels;
        device.ApplySettings();
    }
    // Starts a run whose waits let the clock pass.
    void Start(TOpenLayerDevice& device)
    {
        device.SimStart();
        LetWaitsPass(device);
    }
    // A digital subsystem of eight channels on the first board, port `port`, running.
    void StartDigital(TOpenLayerDigital& device, int32_t port)
    {
        Choose(device, 1, 8);
        device.PortIndex = port;
        Start(device);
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

TEST_F(OpenLayersTest, AnalogInputScalesTheBoardsEncodingOntoTheChannelRange)
{
    const struct {
        int resolution;
        int encoding; // 200 straight binary, 201 two's complement
        int64_t value;
        Extended gain;
        double volts;
    } cases[] = {
        {12, 201, 0x800, 1, -10.0},
        {12, 201, 0x7FF, 1, 10.0},
        {12, 201, 0, 1, 10.0 / 4095.0}, // zero is the middle code 2048
        {12, 200, 4095, 2, 5.0},        // the reading divided by the gain
        {12, 200, 5000, 1, 10.0},       // beyond the resolution: the top of the range
        {24, 201, 0x800000, 1, -10.0},  // wider than the pins' 16-bit raw fields
        {24, 201, 0x7FFFFF, 1, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ol.Set("resolution", c.resolution);
        ol.Set("encoding", c.encoding);
        ol.Set("value0", c.value);
        TOpenLayer_AD ad;
        Choose(ad, 2, 1);
        EXPECT_EQ(ad.BoardName, QStringLiteral("DT9816"));
        ad.Ports[0]->Pins[0]->Factor = c.gain;
        Start(ad);
        EXPECT_EQ(TimedStep(ad), 1u); // one millisecond after each call
        EXPECT_NEAR(double(ad.GetInputValue(0)), c.volts, 1e-9);
        ad.SimStop();
    }
    EXPECT_EQ(Count("olDaInitialize DT9816"), std::size(cases));
    EXPECT_EQ(ol.Calls().back(), "olDaTerminate");
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(OpenLayersTest, AnalogInputOpensItsChannelsAsTheDialogChoseThem)
{
    TOpenLayer_AD ad;
    Choose(ad, 1, 3);
    ad.Ports[0]->Pins[0]->Option1 = 1; // "differential", as the dialog stores it
    ad.SimStart();
    EXPECT_EQ(Count("olDaGetDASS 0 0"), 1u);
    EXPECT_EQ(Count("olDaSetDataFlow 801"), 1u);
    EXPECT_EQ(Count("olDaSetChannelType 101"), 1u);
    EXPECT_EQ(Count("olDaSetChannelRange"), 3u);
    ad.SimStop();
    EXPECT_EQ(ol.Calls()[ol.Calls().size() - 2], "olDaReleaseDASS");
}

TEST_F(OpenLayersTest, OutputsAreWrittenInTheFirstStepAndThenOnlyOnChange)
{
    TOpenLayer_DA da;
    Choose(da, 1, 2);
    Start(da);
    da.SetValue(0, 5.0L);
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

    // Two's complement on the wire: -10 V is the code 0x800.
    ol.Set("encoding", 201);
    Start(da);
    da.SetValue(0, -10.0L);
    ol.ClearCalls();
    da.MachEsJetzt();
    EXPECT_EQ(ol.Calls().front(), "olDaPutSingleValue 2048 0 1.000000");
    da.SimStop();

    TOpenLayer_DOUT dout;
    StartDigital(dout, 2);
    ol.ClearCalls();
    for (int i = 0; i < 3; ++i)
        dout.MachEsJetzt();
    EXPECT_EQ(ol.Calls(), std::vector<std::string>{"olDaPutSingleValue 0 2 1.000000"});
    dout.SetValue(1, 5.0L);
    dout.MachEsJetzt();
    EXPECT_EQ(ol.Calls().back(), "olDaPutSingleValue 2 2 1.000000");
    dout.SimStop();

    ol.Set("value3", 0x10005);
    TOpenLayer_DIN din;
    StartDigital(din, 3);
    din.MachEsJetzt();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(din.GetInputValue(i), i == 0 || i == 2 ? 5.0L : 0.0L) << i;
    din.SimStop();
}

TEST_F(OpenLayersTest, CounterTimerIsSetUpFromItsListsAndRestartedOnANewFrequency)
{
    ol.Set("events", 4000000000);
    TOpenLayer_CT ct;
    Choose(ct, 1, 3);
    ct.Settings = {1, 2, 3, 1, 0, 2, 3};
    Start(ct);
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

TEST_F(OpenLayersTest, AnalogPinDialogTakesRangeAndGainOrFallsBackToZeroToFive)
{
    TOpenLayer_AD ad;
    ad.SettingsDialog = ad.CreateDialog();
    ad.getKonfigData(); // installs the configure action of the pin editor
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.ShowPin(0);
    const TPin& pin = *ad.Ports[0]->Pins[0];
    const struct {
        const char *min, *max, *gain;
        Extended wantMin, wantMax, wantGain;
    } cases[] = {
        {"-10", "10", "2", -10, 10, 2},
        {"-2,5", " 2.5 ", "1", -2.5L, 2.5L, 1},
        {"-10", "10", "x", 0, 5, 1},
        {"", "10", "2", 0, 5, 1},
    };
    TScopedDialogResponder dialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        dialogs.Answer([&c](QDialog& d) {
            const auto edits = d.findChildren<QLineEdit*>();
            EXPECT_EQ(edits.size(), 3);
            if (edits.size() == 3) {
                edits[0]->setText(QString::fromLatin1(c.min));
                edits[1]->setText(QString::fromLatin1(c.max));
                edits[2]->setText(QString::fromLatin1(c.gain));
            }
            return int(mrOk);
        });
        editor.ConfigureClick(); // the action stays installed after each use
        EXPECT_EQ(pin.Min, c.wantMin);
        EXPECT_EQ(pin.Max, c.wantMax);
        EXPECT_EQ(pin.Factor, c.wantGain);
    }
    EXPECT_EQ(dialogs.Count(), int(std::size(cases)));
    ad.DialogRows()->Clear();
    ad.RevertSettings();
    ad.SettingsDialog = nullptr;
}

TEST_F(OpenLayersTest, RecordKeepsBoardSubsystemAndCounterSettings)
{
    TOpenLayer_CT ct;
    Choose(ct, 2, 3);
    ct.Element = 7;
    ct.Reserved = {1, 2, 3};
    ct.Settings = {6, 17, 10, 1, 1, 3, 2};
    TOpenLayer_CT back;
    LoadRecord(back, StoreRecord(ct));
    EXPECT_EQ(back.BoardName, QStringLiteral("DT9816"));
    EXPECT_EQ(back.BaseAddress, 2);
    EXPECT_EQ(back.Element, 7);
    EXPECT_EQ(back.Reserved, ct.Reserved);
    EXPECT_EQ(back.Settings, ct.Settings);

    // The dialog finds the stored board by its name, wherever the library now lists it.
    back.BaseAddress = 1;
    back.getKonfigData();
    EXPECT_EQ(back.DlgAddress, 2);
    back.RevertSettings();
}

TEST_F(OpenLayersTest, FaultsAreToldOnceAndTheCircuitRunsOn)
{
    // A board that cannot be opened: the device stays idle.
    TOpenLayer_DIN din;
    Choose(din, 1, 8);
    din.BoardName = QStringLiteral("DT9999"); // a project from a computer with another board
    Start(din);
    ol.ClearCalls();
    din.MachEsJetzt();
    EXPECT_TRUE(ol.Calls().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_FALSE(din.StatusMessage().isEmpty());
    din.SimStop();

    // Failing reads keep the pins and are told once.
    ol.Set("fail", 1);
    ol.Set("value0", 4095);
    TOpenLayer_AD ad;
    Choose(ad, 1, 2);
    Start(ad);
    for (int i = 0; i < 3; ++i)
        ad.MachEsJetzt();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 2u);
    EXPECT_EQ(ad.GetInputValue(0), 0.0L);
    EXPECT_TRUE(ad.StatusMessage().contains(QStringLiteral("olDaGetSingleValue")));
    ad.SimStop();

    // No library: the driver-needed message once, and nothing is called.
    NoLibraries();
    Oldaapi().Free();
    ol.ClearCalls();
    TOpenLayer_DOUT dout;
    dout.BaseAddress = 1;
    dout.BoardName = QStringLiteral("DT9812");
    dout.SimStart();
    dout.MachEsJetzt();
    dout.SimStart();
    EXPECT_EQ(messages.Requests().size(), 3u);
    EXPECT_TRUE(ol.Calls().empty());
    dout.SimStop();
}
