// The USB-AD16f on the shared LIBADX pool with a fake control: the ranges chosen around each
// reading, the used channels read in turn every 50 ms, outputs written once at run start and
// then on change, two modules on one address, and the stored address.
#include "hardware/HardwareTestSupport.h"

#include "fakes/FakeActiveXControls.h"
#include "hardware/bmc/UsbAd16f.h"
#include "hardware/transport/LibadxPool.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace {

class UsbAd16fTest : public HardwareFixture {
protected:
    TLibadxDevice device;
    TScopedActiveXControl registered{kLibadxClassId,
                                     [this] { return std::make_unique<TFakeLibadxControl>(device); }};
    TScopedMessageResponder messages;

    void SetUp() override
    {
        HardwareFixture::SetUp();
        device.Address = QStringLiteral("usbbase");
    }

    // The calls of one kind ("AnalogIn") since the log was last cleared.
    std::vector<std::string> CallsOf(const std::string& kind) const
    {
        std::vector<std::string> calls;
        std::copy_if(device.Calls.begin(), device.Calls.end(), std::back_inserter(calls),
                     [&](const std::string& call) { return call.rfind(kind + ' ', 0) == 0; });
        return calls;
    }

    static void Start(TAD16f& module)
    {
        module.Address = QStringLiteral("usbbase");
        module.SimStart();
        ASSERT_TRUE(module.Running);
    }
};

} // namespace

TEST_F(UsbAd16fTest, RangeStepsDownBeforeAndUpAfterEachReading)
{
    struct Case {
        uint8_t range;  // the channel's range before the step
        Extended last;  // the pin's value before the step
        float reading;  // what the channel gives in every range
        std::vector<std::string> reads;
        uint8_t after;
    };
    const Case cases[] = {
        {3, 0.5L, 0.5f, {"AnalogIn 1 0"}, 0},  // three steps down in one scan
        {3, 3.0L, 3.0f, {"AnalogIn 1 2"}, 2},
        {3, -7.0L, -7.0f, {"AnalogIn 1 3"}, 3},
        {0, 0.0L, 6.0f, {"AnalogIn 1 0", "AnalogIn 1 1", "AnalogIn 1 2", "AnalogIn 1 3"}, 3},
        {0, 0.0L, 1.5f, {"AnalogIn 1 0", "AnalogIn 1 1"}, 1},
        {1, 0.0L, 3.0f, {"AnalogIn 1 0", "AnalogIn 1 1", "AnalogIn 1 2"}, 2},
    };
    for (const Case& c : cases) {
        TAD16f module;
        module.SetInputUsed(0, true);
        device.Analog[1] = c.reading;
        Start(module);
        module.AnalogInputs().Ranges[0] = c.range;
        module.AnalogInputs().Pins[0]->Value = c.last;
        device.Calls.clear();
        fake.clock.AdvanceMs(51);
        module.AnalogInputs().MachEsJetzt();
        EXPECT_EQ(CallsOf("AnalogIn"), c.reads) << int(c.range) << ' ' << c.reading;
        EXPECT_EQ(module.AnalogInputs().Ranges[0], c.after) << int(c.range) << ' ' << c.reading;
        EXPECT_EQ(module.GetInputValue(0), Extended(c.reading));
        module.SimStop();
    }
}

TEST_F(UsbAd16fTest, UsedChannelsAreReadInTurnEvery50Ms)
{
    TAD16f module;
    module.SetInputUsed(2, true);  // AI2
    module.SetInputUsed(9, true);  // AI9
    Start(module);
    device.Calls.clear();
    for (int ms = 1; ms <= 200; ++ms) {
        fake.clock.AdvanceMs(1);
        module.AnalogInputs().MachEsJetzt();
    }
    // Unused channels cost a step each but no wait: the two used ones alternate, one reading
    // per 50 ms (in the finest range, the inputs being at 0 V).
    EXPECT_EQ(CallsOf("AnalogIn"), (std::vector<std::string>{"AnalogIn 3 0", "AnalogIn 10 0",
                                                             "AnalogIn 3 0"}));
    module.SimStop();
}

TEST_F(UsbAd16fTest, OutputsAreWrittenAtRunStartThenOnChangeAtMostEvery50Ms)
{
    device.Digital[1] = 0b0100;
    TAD16f module;
    ASSERT_EQ(module.OutputCount, 6);
    EXPECT_EQ(module.GetOutputLabel(0), QStringLiteral("AO0"));
    EXPECT_EQ(module.GetOutputLabel(2), QStringLiteral("DO0"));
    Start(module);
    device.Calls.clear();
    module.SetValue(1, 2.5);  // AO1
    module.SetValue(3, 5.0);  // DO1
    fake.clock.AdvanceMs(51);
    module.MachEsJetzt();
    EXPECT_EQ(CallsOf("AnalogOut"), (std::vector<std::string>{"AnalogOut 1 0", "AnalogOut 2 0"}));
    EXPECT_EQ(CallsOf("DigitalOutLine"),
              (std::vector<std::string>{"DigitalOutLine 2 0 0", "DigitalOutLine 2 1 1",
                                        "DigitalOutLine 2 2 0", "DigitalOutLine 2 3 0"}));
    EXPECT_EQ(device.Analog[2], 2.5f);
    EXPECT_EQ(module.GetInputValue(16 + 2), 5.0L);  // DI2
    EXPECT_EQ(module.GetInputValue(16 + 1), 0.0L);  // DI1

    device.Calls.clear();
    module.SetValue(3, 0.0);
    fake.clock.AdvanceMs(10);
    module.MachEsJetzt();  // too soon
    EXPECT_TRUE(CallsOf("DigitalOutLine").empty());
    fake.clock.AdvanceMs(41);
    module.MachEsJetzt();
    EXPECT_EQ(CallsOf("DigitalOutLine"), std::vector<std::string>{"DigitalOutLine 2 1 0"});
    EXPECT_TRUE(CallsOf("AnalogOut").empty());
    module.SimStop();
}

TEST_F(UsbAd16fTest, TwoModulesOnOneAddressShareOneControlUntilTheSecondStops)
{
    TAD16f first, second;
    Start(first);
    Start(second);
    EXPECT_EQ(device.Created, 1);
    EXPECT_EQ(LibadxPool().UseCount(QStringLiteral("usbbase")), 2);
    device.Calls.clear();
    first.SimStop();
    EXPECT_TRUE(device.Calls.empty());
    second.SimStop();
    EXPECT_EQ(device.Calls, std::vector<std::string>{"Close"});
    EXPECT_TRUE(messages.Requests().empty());

    // A module that does not open stays idle, and says so once.
    first.Address = QStringLiteral("usb:9");
    first.SimStart();
    first.SimStart();
    EXPECT_FALSE(first.Running);
    EXPECT_EQ(messages.Requests().size(), 1u);
    first.SimStop();
    EXPECT_EQ(LibadxPool().UseCount(QStringLiteral("usb:9")), 0);
}

TEST_F(UsbAd16fTest, AddressDefaultsInTheDialogAndIsStored)
{
    TAD16f module;
    module.getKonfigData();
    EXPECT_EQ(module.Address, QStringLiteral("usbbase"));
    module.Address = QStringLiteral("usb:2");
    TAD16f copy;
    LoadRecord(copy, StoreRecord(module));
    EXPECT_EQ(copy.Address, QStringLiteral("usb:2"));
    EXPECT_EQ(copy.OutputCount, 6);
}
