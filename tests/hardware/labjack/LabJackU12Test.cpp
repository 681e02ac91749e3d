// The LabJack U12 through a fake control: one exchange per 100 ms, direction masks and levels
// of the update call, the three sample calls with the differential pairs, the counter reset,
// the local ID, and a missing control.
#include "hardware/HardwareTestSupport.h"

#include "fakes/FakeLabJackU12.h"
#include "hardware/labjack/PinDialogAnswer.h"
#include "hardware/labjack/LabJackU12.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Runs TLabJack_U12 against a fake control that shares one module object with the test. A test
// sets the module's levels, counter or result code, moves the fake clock on, calls MachEsJetzt and
// then reads the pins and the logged calls. The clock has to move more than 100 ms between two
// steps, or the second makes no exchange.
class LabJackU12Test : public HardwareFixture {
protected:
    // Outputs: AO0, AO1, IO0..3, DIO0..3, DO0..15, DD0..15, /RES, LED.
    static constexpr int32_t kDio0 = 6, kDd0 = 26, kRes = 42, kLed = 43;
    // Inputs: AI0..7, IO0..3, DI0..15, CNT.
    static constexpr int32_t kIoIn0 = 8, kDi0 = 12, kCnt = 28;

    // Declared before the registration whose factory refers to it, so it is destroyed after that
    // registration.
    TLabJackU12Module module;
    TScopedActiveXControl registered{kLabJackU12ClassId, [this] {
                                         return std::make_unique<TFakeLabJackU12>(module);
                                     }};
    TScopedMessageResponder messages;

    size_t Updates() const
    {
        // rfind with start position 0 can match at the beginning of the text only, so this is a
        // prefix test that does not search the whole call.
        return size_t(std::count_if(module.Calls.begin(), module.Calls.end(),
                                    [](const std::string& c) { return c.rfind("Update", 0) == 0; }));
    }
};

} // namespace

TEST_F(LabJackU12Test, OneExchangeEvery100MsWithTheOutputsAndLevelsOfThePins)
{
    TLabJack_U12 u12;
    // 2 AO, 4 IO, 4 DIO, 16 DO, 16 DD, /RES and LED make 44 outputs; 8 AI, 4 IO, 16 DI and CNT
    // make the 29 inputs.
    ASSERT_EQ(u12.OutputCount, 44);
    ASSERT_EQ(u12.GetPinCount() - u12.OutputCount, 29);
    u12.BaseAddress = 5;
    u12.PropagateAddress();
    // A high direction pin clears its bit in the mask: bits 1 and 3 cleared leave 0x05 of 0x0F for
    // TrisIO, and bit 0 cleared leaves 0xFFFE, or 65534, for TrisD.
    u12.SetValue(kDio0 + 1, 5.0L); // DIO1, DIO3 high: inputs
    u12.SetValue(kDio0 + 3, 5.0L);
    u12.SetValue(kDd0, 5.0L);      // DD0 high: D0 an input
    u12.SetValue(2, 5.0L);         // IO0 output high
    u12.SetValue(0, 7.0L);         // AO0 clamped to 5 V
    u12.SetValue(kRes, 5.0L);
    module.LevelsIO = 0x08;
    module.LevelsD = 0x01;
    module.Count = 42;
    u12.SimStart();
    u12.MachEsJetzt();
    EXPECT_EQ(Updates(), 0u); // the first exchange comes more than 100 ms into the run
    fake.clock.AdvanceMs(101);
    u12.MachEsJetzt();
    ASSERT_EQ(Updates(), 1u);
    const auto update = std::find_if(module.Calls.begin(), module.Calls.end(),
                                     [](const std::string& c) { return c.rfind("Update", 0) == 0; });
    // local ID, TrisD, TrisIO 0x05, StateD, StateIO, 1, no reset
    EXPECT_EQ(*update, "Update 5 65534 5 0 1 1 0");
    EXPECT_EQ(module.Outputs[0], 5.0f);
    // LevelsIO is 0x08, with bit 0 clear, so the 5 V on IO0 comes from its output level, while IO3
    // shows the level set in the module.
    EXPECT_EQ(u12.GetInputValue(kIoIn0), 5.0L);     // written high
    EXPECT_EQ(u12.GetInputValue(kIoIn0 + 3), 5.0L); // input reading high
    EXPECT_EQ(u12.GetInputValue(kIoIn0 + 1), 0.0L);
    EXPECT_EQ(u12.GetInputValue(kDi0), 5.0L);
    EXPECT_EQ(u12.GetInputValue(kCnt), 42.0L);

    // Two steps of 50 ms reach exactly 100 ms, which is not yet enough. One more millisecond makes
    // it 101 and releases the second exchange.
    fake.clock.AdvanceMs(50);
    u12.MachEsJetzt();
    fake.clock.AdvanceMs(50);
    u12.MachEsJetzt();
    EXPECT_EQ(Updates(), 1u);
    fake.clock.AdvanceMs(1);
    u12.SetValue(kRes, 0.0L); // held low: reset in every exchange
    u12.MachEsJetzt();
    fake.clock.AdvanceMs(101);
    module.Count = 9;
    u12.MachEsJetzt();
    EXPECT_EQ(Updates(), 3u);
    // The update comes first in an exchange and the samples after it, so the log ends with a
    // sample.
    EXPECT_EQ(module.Calls.back().rfind("Sample", 0), 0u);
    // The module counts 9 by now, but with /RES held low the input shows 0.
    EXPECT_EQ(u12.GetInputValue(kCnt), 0.0L);
    u12.SimStop();
}

TEST_F(LabJackU12Test, ADifferentialPairShowsItsSampleWithTheGainFromTheRunStart)
{
    TLabJack_U12 u12;
    TPin& ai2 = *u12.Ports[0]->Pins[2];
    ASSERT_TRUE(ai2.Configurable);
    // A pair is configured at its even pin; AI3 follows what is chosen at AI2.
    EXPECT_FALSE(u12.Ports[0]->Pins[3]->Configurable);
    ai2.Option1 = 1;
    ai2.Params[2] = 2; // "+/- 5 V"
    ai2.Max = 5.0L;
    ai2.Min = -5.0L;
    // The single-ended values differ from the pair's -0.75, so a channel read the wrong way would
    // show up. AI6 belongs to no pair and must keep its own 3.0.
    module.Inputs[2] = 1.0f;
    module.Inputs[3] = 2.0f;
    module.Inputs[6] = 3.0f;
    module.Differential[1] = -0.75f;
    u12.SetValue(kLed, 5.0L);
    u12.SimStart();
    // The gain goes out at the run start, before any exchange: pair 1 (AI2 and AI3) has code 2,
    // the others 0.
    EXPECT_EQ(module.Calls.back(), "Code 0 2 0 0");
    fake.clock.AdvanceMs(101);
    u12.MachEsJetzt();
    EXPECT_EQ(u12.GetInputValue(2), Extended(-0.75f));
    EXPECT_EQ(u12.GetInputValue(3), Extended(-0.75f));
    EXPECT_EQ(u12.GetInputValue(6), 3.0L);
    const std::string diff = CallLine("Sample", 0, 1, 4, TFakeLabJackU12::Code(8, 9, 10, 11),
                                      TFakeLabJackU12::Code(0, 2, 0, 0));
    EXPECT_EQ(module.Calls.back(), diff);
    u12.SimStop();
}

TEST_F(LabJackU12Test, TheLocalIdIsDecimalInTheDialogAndHexadecimalInTheSettingsFile)
{
    TLabJack_U12 u12;
    u12.AddressText = QStringLiteral("12");
    u12.ApplySettings();
    EXPECT_EQ(u12.BaseAddress, 12);
    // Text that is not a number leaves the address at its last valid value, here 12.
    u12.AddressText = QStringLiteral("twelve");
    u12.ApplySettings();
    EXPECT_EQ(u12.BaseAddress, 12);
    QTemporaryDir folder;
    TIniFile ini(folder.filePath(QStringLiteral("hw.ini")));
    u12.writeToIni(ini, QStringLiteral("U"));
    // The settings file gets four hexadecimal digits, so decimal 12 becomes 000C.
    EXPECT_EQ(ini.ReadString(QStringLiteral("U"), QStringLiteral("Device"), {}),
              QStringLiteral("000C"));
}

TEST_F(LabJackU12Test, WithoutTheControlTheDialogSaysSoAndTheDeviceStaysIdle)
{
    // An empty factory takes the place of the fixture's one. This comes before the device is
    // constructed, because Control is checked right after that.
    RegisterActiveXControl(kLabJackU12ClassId, {});
    TLabJack_U12 u12;
    EXPECT_EQ(u12.Control, nullptr);
    u12.SimStart();
    fake.clock.AdvanceMs(200);
    u12.MachEsJetzt();
    // One message covers the constructor, the run start and a step that is due for an exchange.
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(module.Calls.empty());
    u12.SimStop();
}

TEST_F(LabJackU12Test, AFailingUpdateKeepsTheInputsAndIsToldOnce)
{
    TLabJack_U12 u12;
    module.LevelsD = 0xFFFF;
    u12.SetValue(kDd0, 5.0L);
    u12.SimStart();
    fake.clock.AdvanceMs(101);
    u12.MachEsJetzt();
    ASSERT_EQ(u12.GetInputValue(kDi0), 5.0L);
    // From here the calls fail while the module's levels drop to 0. If the device took inputs from
    // a failed exchange, D0 would fall from 5 V to 0 V.
    module.Result = 4;
    module.LevelsD = 0;
    for (int i = 0; i < 3; ++i) {
        fake.clock.AdvanceMs(101);
        u12.MachEsJetzt();
    }
    EXPECT_EQ(u12.GetInputValue(kDi0), 5.0L);
    // Lets posted events run before the messages are counted, so that a report deferred to the
    // event loop is included. Three failed exchanges give one message.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Requests().size(), 1u);
    u12.SimStop();
}

TEST_F(LabJackU12Test, TheInputDialogMakesAPairAndSetsItsRange)
{
    TLabJack_U12 u12;
    ConfigurePin(u12, "AI4", [](std::vector<QComboBox*>& combos, QCheckBox* check) {
        ASSERT_EQ(combos.size(), 2u);
        // This dialog has no check row, so ConfigurePin passes a null pointer.
        EXPECT_EQ(check, nullptr);
        combos[0]->setCurrentIndex(1); // "Differential"
        combos[1]->setCurrentIndex(6); // "+/- 1,25 V"
    });
    const TPin& pin = *u12.Ports[0]->Pins[4];
    EXPECT_EQ(pin.Option1, 1);
    // The index of the drop-down is stored as the range, and the pin's limits follow from it:
    // entry 6 gives -1.25 to 1.25 V.
    EXPECT_EQ(pin.Params[2], 6);
    EXPECT_EQ(pin.Min, -1.25L);
    EXPECT_EQ(pin.Max, 1.25L);
}
