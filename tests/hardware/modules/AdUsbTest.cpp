// The Voltcraft AD-USB 3 and 4 against the fake control: one port per step in turn, the module
// number from the dialog and the settings file, and the missing control told once.
#include "hardware/HardwareTestSupport.h"

#include "fakes/FakeActiveXControls.h"
#include "hardware/modules/AdUsb.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QTemporaryDir>

namespace {

using AdUsbTest = HardwareFixture;

} // namespace

TEST_F(AdUsbTest, OnePortPerStepInTurnOnTheChosenModule)
{
    TAdUsbModule module;
    module.Present = 5;
    module.Inputs[3] = -2.5;
    module.DigitalInputs = 0x1A5; // only the low byte counts
    TScopedActiveXControl registered(kAdUsb3ClassId,
                                     [&module] { return std::make_unique<TFakeAdUsbControl>(module); });
    TVoltcraft_AD_USB3 adusb;
    ASSERT_TRUE(adusb.Control);
    adusb.getKonfigData();
    adusb.DlgAddress = 5;
    adusb.ApplySettings();
    adusb.SetValue(0, 1.25L); // AO0
    adusb.SetValue(2, 2.6L);  // DO0: above 2.5
    adusb.SetValue(3, 2.5L);  // DO1: not above
    adusb.SimStart();
    AdvanceClockInWaits(adusb, fake.clock,
                        {adusb.Ports[0].get(), adusb.Ports[1].get(), adusb.Ports[2].get(),
                         adusb.Ports[3].get()});
    EXPECT_EQ(module.Calls.front(), "OpenModule 5");
    for (int step = 0; step < 5; ++step)
        adusb.MachEsJetzt();
    const std::vector<std::string> kinds = [&module] {
        std::vector<std::string> k;
        for (const std::string& call : module.Calls)
            k.push_back(call.substr(0, call.find(' ')));
        return k;
    }();
    std::vector<std::string> expected{"OpenModule"};
    expected.insert(expected.end(), 8, "AnalogValue");
    expected.insert(expected.end(), 2, "SetAnalogValue");
    expected.push_back("DigitalByte");
    expected.push_back("SetDigitalByte");
    expected.insert(expected.end(), 8, "AnalogValue");
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(adusb.GetInputValue(3), -2.5L);
    EXPECT_EQ(module.Outputs[0], 1.25);
    EXPECT_EQ(module.DigitalOutputs, 0x01);
    EXPECT_EQ(adusb.GetInputValue(8), 5.0L);  // DI0 of 0xA5
    EXPECT_EQ(adusb.GetInputValue(9), 0.0L);
    adusb.SimStop();
    EXPECT_EQ(module.Calls.back(), "CloseModule");

    QTemporaryDir folder;
    TIniFile ini(folder.filePath(QStringLiteral("HARDWARE.INI")));
    adusb.writeToIni(ini, QStringLiteral("D"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("D"), QStringLiteral("Device"), QString()),
              QStringLiteral("0005"));
}

TEST_F(AdUsbTest, WithoutTheControlTheUserIsToldOnceAndTheDeviceStaysIdle)
{
    TScopedMessageResponder messages;
    TVoltcraft_AD_USB4 adusb;
    EXPECT_FALSE(adusb.Control);
    EXPECT_EQ(adusb.ExecuteDialog(), 2);
    EXPECT_EQ(messages.Requests().size(), 1u);
    adusb.SimStart();
    adusb.MachEsJetzt();
    adusb.SimStart();
    EXPECT_EQ(messages.Requests().size(), 2u); // once for the run, not for each start
    adusb.SimStop();
}
