// The FTDI device base and the ELV CSI 8 through the fake FTDI library: the module chosen by
// its position among those passing the filter, opened by location, its frames as tables, and a
// module that stays silent told once.
#include "hardware/VendorLibraryTestSupport.h"

#include "fakes/FakeFtdi.h"
#include "hardware/usbdev/ElvCsi8.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

class ElvCsi8Test : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        UseLibraryFile(QStringLiteral("FTD2XX.dll"), ftdi.File);
        Releases.push_back([] { Ftd2xx().Free(); });
    }
    // The bytes written since the last call, one FT_Write each.
    std::vector<int> Written()
    {
        std::vector<int> bytes;
        const auto calls = ftdi.Calls();
        for (size_t i = m_seen; i < calls.size(); ++i)
            if (calls[i].rfind("FT_Write ", 0) == 0)
                bytes.push_back(std::stoi(calls[i].substr(9), nullptr, 16));
        m_seen = calls.size();
        return bytes;
    }
    // A step once the module's 10 ms have passed.
    void Step(TELV_CSI8& module)
    {
        fake.clock.AdvanceMs(11);
        module.MachEsJetzt();
    }

    TFakeFtdi ftdi;

private:
    size_t m_seen = 0;
};

} // namespace

TEST_F(ElvCsi8Test, PositionCountsOnlyModulesThatPassTheFilter)
{
    ftdi.AddDevice("ELV CSI 8");
    ftdi.AddDevice("FT232R USB UART");
    ftdi.AddDevice("ELV CSI 8");
    TELV_CSI8 module;
    EXPECT_EQ(module.DeviceItems(),
              (QStringList{QStringLiteral("Kein"), QStringLiteral("ELV CSI 8 #1"),
                           QStringLiteral("ELV CSI 8 #3")}));
    const struct {
        uint16_t position;
        int32_t index;
    } cases[] = {{0, -1}, {1, 0}, {2, 2}, {3, -1}};
    for (const auto& c : cases) {
        module.BaseAddress = c.position;
        EXPECT_EQ(module.FindDevice(), c.index) << c.position;
    }
    module.BaseAddress = 2;
    module.SimStart();
    auto calls = ftdi.Calls();
    const auto open = std::find(calls.begin(), calls.end(), "FT_ListDevices 2 location");
    ASSERT_NE(open, calls.end());
    EXPECT_EQ(std::vector<std::string>(open, calls.end()),
              (std::vector<std::string>{"FT_ListDevices 2 location", "FT_OpenEx @18 4",
                                        "FT_ResetDevice", "FT_SetTimeouts 100 100",
                                        "FT_SetBaudRate 38400", "FT_SetDataCharacteristics 8 2 1",
                                        "FT_Purge 2", "FT_Purge 1"}));
    module.SimStop();
    calls = ftdi.Calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"FT_ResetDevice", "FT_Close"}));
    EXPECT_TRUE(messages.Requests().empty());

    // No module at the position: the device does not run, and that is told once.
    module.BaseAddress = 3;
    module.SimStart();
    EXPECT_FALSE(module.Running);
    module.SimStart();
    EXPECT_EQ(messages.Requests().size(), 1u);
}

TEST_F(ElvCsi8Test, OutputsAndInputsAreExchangedInTurnAsFrames)
{
    ftdi.AddDevice("ELV CSI 8");
    // The module answers the input request with 16, 20, EOT (the input byte 4: only IN3) and
    // acknowledges each output frame with an EOT.
    ftdi.AddAnswer(std::string("\x01\x44\x45\x04", 4), std::string("\x10\x14\x04", 3));
    const struct {
        int outputs;
        std::vector<int> frame;
    } frames[] = {{0x00, {1, 65, 0, 64, 4}},
                  {0x01, {1, 65, 16, 17, 65, 4}},
                  {0x44, {1, 65, 68, 16, 20, 4}}};
    for (const auto& f : frames) {
        std::string frame(f.frame.begin(), f.frame.end());
        ftdi.AddAnswer(frame, "\x04");
    }
    TELV_CSI8 module;
    module.BaseAddress = 1;
    module.SimStart();
    Written();
    // One exchange a step: the request, three answer bytes, the output frame and its EOT. The
    // outputs go out in the first round of a run even when they are all low.
    const std::vector<int> request{1, 68, 69, 4};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.outputs);
        for (int i = 0; i < 8; ++i)
            module.SetValue(i, (f.outputs >> i) & 1 ? 5.0L : 0.0L);
        for (int i = 0; i < 6; ++i)
            Step(module);
        std::vector<int> expected = request;
        expected.insert(expected.end(), f.frame.begin(), f.frame.end());
        EXPECT_EQ(Written(), expected);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(module.GetInputValue(i), i == 2 ? 5.0L : 0.0L) << i;
    }
    // Outputs unchanged: the output turn sends nothing and the inputs are asked again.
    for (int i = 0; i < 6; ++i)
        Step(module);
    EXPECT_EQ(Written(), (std::vector<int>{1, 68, 69, 4, 1, 68, 69, 4}));
    module.SimStop();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(ElvCsi8Test, SilentModuleIsToldOnceAndTheRequestIsRepeated)
{
    ftdi.AddDevice("ELV CSI 8");
    TELV_CSI8 module;
    module.BaseAddress = 1;
    module.SimStart();
    Written();
    for (int i = 0; i < 200; ++i) // two seconds without an answer
        Step(module);
    QCoreApplication::processEvents(); // the box comes after the step
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_GE(Written().size(), 8u); // the request went out again after the time-out
    module.SimStop();
}

TEST_F(ElvCsi8Test, FailingListingIsShownOnceAndTheDeviceStaysIdle)
{
    ftdi.AddDevice("ELV CSI 8");
    ftdi.FailListing(4);
    TELV_CSI8 module;
    module.BaseAddress = 1;
    module.SimStart();
    EXPECT_FALSE(module.Running);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].text, QStringLiteral("GetFTDeviceCount - General IO error..."));
}
