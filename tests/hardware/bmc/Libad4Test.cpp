// The USB-AD16f and the generic LIBADX device on BMC's LIBAD4 through the control binding: the
// channel numbers with their types, the lines written as whole channels after the channel was
// made an output, the pool's second open, and a device that does not open.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/bmc/Libad4Library.h"
#include "hardware/bmc/UsbAd16f.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

class Libad4Test : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        Releases.push_back([] {
            Libad4Lib().Free();
            RegisterActiveXControl(kLibadxClassId, {});
        });
        RegisterLibad4Library();
        UseLibraryFile(QStringLiteral("LIBAD4.dll"), lib.File);
    }
    TFakeVendorLibrary lib{FAKE_LIBAD4_LIBRARY};
};

} // namespace

TEST_F(Libad4Test, TheModuleReadsAndWritesThroughTheLibrarysChannels)
{
    lib.Set("open", 1);
    lib.Set("ai1", 7000); // channel 1 reads 7 V in every range
    lib.Set("di", 0x5);
    TAD16f module;
    module.Address = QStringLiteral("usbbase");
    module.SetInputUsed(0, true);
    module.SetValue(1, -2.5L); // AO1
    module.SetValue(4, 5.0L);  // DO2
    module.SimStart();
    fake.clock.AdvanceMs(51);
    module.MachEsJetzt();
    const std::vector<std::string> calls = lib.Calls();
    const auto has = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    };
    EXPECT_EQ(calls.front(), "ad_open 7"); // opened once by the pool, kept for the device
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ad_open 7"), 1);
    EXPECT_TRUE(has("ad_analog_in 7 16777217 3"));    // analog in, channel 1, largest range
    EXPECT_TRUE(has("ad_analog_out 7 33554434 0 -2500")); // analog out, channel 2
    EXPECT_TRUE(has("ad_digital_in 7 50331649"));     // digital channel 1
    // Channel 2 becomes an output once, then takes line 2 with the other lines low.
    const auto direction = std::find(calls.begin(), calls.end(), "ad_set_line_direction 7 50331650 0");
    const auto written = std::find(calls.begin(), calls.end(), "ad_digital_out 7 50331650 4");
    EXPECT_TRUE(direction < written && written != calls.end());
    EXPECT_EQ(module.GetInputValue(0), 7.0L);
    EXPECT_EQ(module.GetInputValue(16), 5.0L); // DI0
    EXPECT_EQ(module.GetInputValue(17), 0.0L);
    module.SimStop();
    EXPECT_EQ(lib.Calls().back(), "ad_close 7");
}

TEST_F(Libad4Test, ADeviceTheLibraryCannotOpenIsToldAndStaysIdle)
{
    TAD16f module;
    module.Address = QStringLiteral("usb-ad16f");
    module.SimStart();
    fake.clock.AdvanceMs(51);
    module.MachEsJetzt();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 1u);
    for (const std::string& call : lib.Calls())
        EXPECT_EQ(call.rfind("ad_open", 0), 0u) << call;
    module.SimStop();
}
