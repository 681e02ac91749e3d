// The iM-AD25a and the generic LIBADX device on the shared LIBADX pool with a fake control:
// sharing by address text, the last release closing the control, the exchange in the first
// and every 101st step, the functions, and a missing control.
#include "hardware/HardwareTestSupport.h"

#include "fakes/FakeActiveXControls.h"
#include "hardware/bmc/LibadxDevices.h"
#include "hardware/transport/LibadxPool.h"
#include "platform/MessageBox.h"

#include <stdexcept>

namespace {

// Drives the LIBADX devices through their run cycle against a fake control and checks the calls
// that reach it. The fakes made by the registered factory share one device record, which supplies
// readings and collects the call log, so a test prepares it before a start and reads it after the
// steps. SimStart takes a control from the pool by address text, MachEsJetzt does one step and
// SimStop gives the control back. Tests clear the log after the start where the opening calls
// would hide those of a step.
class LibadxDevicesTest : public HardwareFixture {
protected:
    TLibadxDevice device;
    // Declared after the device record because the factory hands that record to its controls;
    // members are destroyed in reverse order, so the factory goes first.
    TScopedActiveXControl registered{kLibadxClassId,
                                     [this] { return std::make_unique<TFakeLibadxControl>(device); }};
    TScopedMessageResponder messages;

    // Each step inside a wait moves the clock by a millisecond (again at every run start).
    void LetSteps(TIOInterface& d)
    {
        // Borrowed pointers only: the ports stay owned by the device, which must outlive the use
        // of this list.
        std::vector<TIOPort*> ports;
        for (auto& port : d.Ports)
            ports.push_back(port.get());
        AdvanceClockInWaits(d, fake.clock, ports);
    }

    // The function has to be set before the pin list is built, since it decides whether the single
    // pin is an input or an output: 5 gives the output DOUT, 0 the input AIN.
    static void Configure(TBMC_LIBADX& libadx, const QString& address, int32_t function,
                          int32_t index, int32_t rangeOrLine)
    {
        libadx.Address = address;
        libadx.Port().SetFunction(function);
        libadx.Port().Index = index;
        libadx.Port().RangeOrLine = rangeOrLine;
        libadx.BuildPinList();
    }
};

// A control whose analog reads fail.
class TFailingLibadxControl : public TFakeLibadxControl {
public:
    using TFakeLibadxControl::TFakeLibadxControl;
    // Only the analog read is replaced, so opening still succeeds and the failure first shows
    // inside a step.
    float AnalogIn(int32_t, int32_t) override { throw std::runtime_error("no answer"); }
};

} // namespace

TEST_F(LibadxDevicesTest, DevicesOnOneAddressShareOneControlUntilTheLastStops)
{
    device.Address = QStringLiteral("usb:1");
    TBMC_LIBADX first, second;
    Configure(first, QStringLiteral("usb:1"), 2, 1, 0);
    Configure(second, QStringLiteral("usb:1"), 2, 2, 0);
    first.SimStart();
    second.SimStart();
    EXPECT_EQ(device.Created, 1);
    // Opened once by the pool, and once more by each device at its start.
    EXPECT_EQ(device.Calls, (std::vector<std::string>{"Open usb:1", "Open usb:1", "Open usb:1"}));
    device.Calls.clear();
    first.SimStop();
    // The first stop only lowers the use count. A Close here would take the control from the
    // second device while it still runs.
    EXPECT_TRUE(device.Calls.empty());
    second.SimStop();
    EXPECT_EQ(device.Calls, std::vector<std::string>{"Close"});
    EXPECT_EQ(LibadxPool().UseCount(QStringLiteral("usb:1")), 0);
}

TEST_F(LibadxDevicesTest, AnImModuleSharesWithAGenericDeviceOfTheSameText)
{
    device.Address = QStringLiteral("im:10.1.2.3");
    TBMC_AD25A module;
    // The module stores the bare number and puts "im:" in front for the pool, so its key equals
    // the text that the generic device has to spell out in full.
    module.Address = QStringLiteral("10.1.2.3");
    TBMC_LIBADX libadx;
    Configure(libadx, QStringLiteral("im:10.1.2.3"), 0, 1, 0);
    module.SimStart();
    libadx.SimStart();
    EXPECT_EQ(device.Created, 1);
    EXPECT_EQ(LibadxPool().UseCount(QStringLiteral("im:10.1.2.3")), 2);
    libadx.SimStop();
    module.SimStop();
    EXPECT_EQ(LibadxPool().UseCount(QStringLiteral("im:10.1.2.3")), 0);
    EXPECT_EQ(device.Calls.back(), "Close");
}

TEST_F(LibadxDevicesTest, OutputLineIsWrittenAtStartThenOnChangeEvery101stStep)
{
    device.Address = QStringLiteral("usb:1");
    TBMC_LIBADX libadx;
    Configure(libadx, QStringLiteral("usb:1"), 5, 1, 3);
    ASSERT_EQ(libadx.OutputCount, 1);
    EXPECT_EQ(libadx.GetOutputLabel(0), QStringLiteral("DOUT"));
    LetSteps(libadx);
    libadx.SimStart();
    device.Calls.clear();
    libadx.MachEsJetzt(); // low, written all the same
    libadx.SetValue(0, 5.0);
    // The first step has already exchanged, so these 100 steps must pass without a write although
    // the pin is now at 5 V.
    for (int step = 1; step <= 100; ++step)
        libadx.MachEsJetzt();
    EXPECT_EQ(device.Calls, std::vector<std::string>{"DigitalOutLine 1 3 0"});
    libadx.MachEsJetzt(); // the 101st step after the first
    libadx.MachEsJetzt();
    EXPECT_EQ(device.Calls.back(), "DigitalOutLine 1 3 1");
    // The extra step after the exchange adds nothing: two writes in 103 steps, the low one in step
    // 1 and the high one in step 102.
    EXPECT_EQ(device.Calls.size(), 2u);
    libadx.SimStop();

    // Function 0 makes the pin an input named "AIN".
    libadx.Port().SetFunction(0);
    libadx.BuildPinList();
    EXPECT_EQ(libadx.OutputCount, 0);
    EXPECT_EQ(libadx.GetInputLabel(0), QStringLiteral("AIN"));
}

TEST_F(LibadxDevicesTest, FunctionsCallTheControlAndAFailureSetsThePinToZero)
{
    device.Address = QStringLiteral("d");
    device.Analog[4] = 2.5f;
    device.Digital[2] = 0x08;
    // The pin is set before the step and compared after it. Input functions begin at 0, so their
    // result must come from the control; output functions must leave the pin as it was.
    struct Case {
        int32_t function;
        Extended pin;
        const char* call;
        Extended after;
    };
    // With 0x08 in port 2, function 2 delivers the whole byte as 8.0, while function 4 looks at
    // bit 3 alone and delivers 5.0 for high. Function 3 sends 6 for a pin at 6.5 and the pin keeps
    // its fraction.
    const Case cases[] = {
        {0, 0.0L, "AnalogIn 4 3", 2.5L},      {1, 1.25L, "AnalogOut 4 3", 1.25L},
        {2, 0.0L, "DigitalIn 2", 8.0L},       {4, 0.0L, "DigitalInLine 2 3", 5.0L},
        {3, 6.5L, "DigitalOut 2 6", 6.5L},    {6, 3.0L, "DigitalDirection 2 3", 3.0L},
    };
    for (const Case& c : cases) {
        TBMC_LIBADX libadx;
        Configure(libadx, QStringLiteral("d"), c.function, c.function < 2 ? 4 : 2, 3);
        LetSteps(libadx);
        libadx.SimStart();
        libadx.SetValue(0, c.pin);
        device.Calls.clear();
        libadx.MachEsJetzt();
        // Must stop the test here, because back() on an empty log is undefined.
        ASSERT_FALSE(device.Calls.empty()) << c.function;
        EXPECT_EQ(device.Calls.back(), c.call);
        EXPECT_EQ(libadx.Port().Pins[0]->Value, c.after) << c.function;
        libadx.SimStop();
    }

    // Takes effect only because each case above stopped its device: the pool holds no control for
    // "d" any more, so the next start has to create one with this factory.
    TScopedActiveXControl failing(kLibadxClassId,
                                  [this] { return std::make_unique<TFailingLibadxControl>(device); });
    TBMC_LIBADX libadx;
    Configure(libadx, QStringLiteral("d"), 0, 4, 3);
    LetSteps(libadx);
    libadx.SimStart();
    // A value other than 0, so that the zero below proves that the failed read cleared the pin.
    // The exception must also stay inside the step.
    libadx.Port().Pins[0]->Value = 1.0L;
    libadx.MachEsJetzt();
    EXPECT_EQ(libadx.GetInputValue(0), 0.0L);
    libadx.SimStop();
}

TEST_F(LibadxDevicesTest, ImModuleReadsSixteenInputsWithPausesAndWritesEveryLineFirst)
{
    // The module's address is left at its default, which must give this text or the fake would not
    // open.
    device.Address = QStringLiteral("im:0.0.0.0");
    device.Analog[16] = 9.5f;
    TBMC_AD25A module;
    LetSteps(module);
    module.SimStart();
    module.SetValue(2, 5.0); // D3
    device.Calls.clear();
    const uint32_t start = fake.clock.TickCount();
    module.MachEsJetzt();
    // One step takes 500 ms on the program's clock: 25 ms for each of 16 inputs and 4 lines. The
    // start time is read after SimStart, so waits there do not count.
    EXPECT_EQ(fake.clock.TickCount() - start, 16u * 25u + 4u * 25u);
    EXPECT_EQ(device.Calls.front(), "AnalogIn 1 1");
    EXPECT_EQ(device.Calls.back(), "DigitalOutLine 1 3 0");
    EXPECT_EQ(device.Calls[16 + 2], "DigitalOutLine 1 2 1");
    EXPECT_EQ(module.GetInputValue(15), Extended(9.5f));
    module.SimStop();
}

TEST_F(LibadxDevicesTest, MissingControlIsToldOnceAndReleased)
{
    // An empty factory replaces the one of the fixture, so no control can be created.
    RegisterActiveXControl(kLibadxClassId, {});
    TBMC_LIBADX libadx;
    libadx.Address = QStringLiteral("x");
    for (int run = 0; run < 2; ++run) {
        libadx.SimStart();
        libadx.MachEsJetzt();
        EXPECT_FALSE(libadx.Running);
        libadx.SimStop();
        // A failed start must not leave a use behind, or the address would stay occupied in the
        // pool.
        EXPECT_EQ(LibadxPool().UseCount(QStringLiteral("x")), 0);
    }
    EXPECT_EQ(messages.Requests().size(), 2u); // once in each run

    // A device that does not open is told too, once.
    RegisterActiveXControl(kLibadxClassId,
                           [this] { return std::make_unique<TFakeLibadxControl>(device); });
    device.Address = QStringLiteral("elsewhere");
    libadx.SimStart();
    // A second start without a stop between them still belongs to the same run and adds no
    // message: two from the loop plus one here make three.
    libadx.SimStart();
    EXPECT_FALSE(libadx.Running);
    EXPECT_EQ(messages.Requests().size(), 3u);
    libadx.SimStop();
}

TEST_F(LibadxDevicesTest, IndexThatIsNoNumberKeepsTheOldOne)
{
    TBMC_LIBADX libadx;
    libadx.Port().Index = 4;
    libadx.DlgFunction = 1;
    libadx.DlgIndex = QStringLiteral("abc");
    libadx.DlgRangeOrLine = QStringLiteral(" 7 ");
    // Each field is taken over by itself: "abc" leaves the index at 4, while " 7 " is read as 7
    // despite its blanks. The pin list is rebuilt as well, hence the AOUT label.
    libadx.ApplySettings();
    EXPECT_EQ(libadx.Port().Index, 4);
    EXPECT_EQ(libadx.Port().RangeOrLine, 7);
    EXPECT_EQ(libadx.GetOutputLabel(0), QStringLiteral("AOUT"));
}
