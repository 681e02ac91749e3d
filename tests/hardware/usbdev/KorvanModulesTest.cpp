// The Korvan modules on the CH341 chip through the fake libraries: the output module's data
// words, the relay board's clocked byte, the DAC's frames and the ADC's scan, each sent only
// on change and forced in a run's first step; a module that does not answer is told once.
#include "hardware/usbdev/UsbDevTestSupport.h"

#include "hardware/usbdev/KorvanAdc.h"
#include "hardware/usbdev/KorvanDac.h"
#include "hardware/usbdev/Pellion.h"
#include "hardware/usbdev/Tovrel.h"

#include <QCoreApplication>

namespace {

using KorvanModulesTest = UsbDevFixture;

size_t Count(const std::vector<std::string>& calls, const std::string& prefix)
{
    size_t n = 0;
    for (const auto& call : calls)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

} // namespace

TEST_F(KorvanModulesTest, OutputModuleSendsOnChangeAndInTheFirstStepOfEveryRun)
{
    TPellion module;
    ASSERT_EQ(module.OutputCount, 9);
    module.BaseAddress = 4;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        pellion.ClearCalls();
        module.SimStart();
        LetWaitsPass(module);
        EXPECT_EQ(TimedStep(module), 1u); // the port's pause, sent or not
        module.MachEsJetzt();
        EXPECT_EQ(pellion.Calls(), (std::vector<std::string>{
                                       "CH341OpenDevice 4", "CH341SetOutput 4 4294967295 4294967295 0"}));
        module.SetValue(8, 5.0L);
        module.MachEsJetzt();
        EXPECT_EQ(pellion.Calls().back(), "CH341SetOutput 4 4294967295 4294967295 131072");
        module.SetValue(8, 0.0L);
        module.MachEsJetzt();
        module.SimStop();
        EXPECT_EQ(pellion.Calls().back(), "CH341CloseDevice 4");
    }
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(KorvanModulesTest, RelayBoardClocksTheByteOnChangeAndAgainInANewRun)
{
    TKORVAN_TOVREL board;
    board.BaseAddress = 1;
    board.SimStart();
    LetWaitsPass(board);
    board.SetValue(0, 5.0L);
    board.SetValue(2, 5.0L);
    board.SetValue(5, 5.0L);
    board.SetValue(7, 5.0L); // 0xA5
    EXPECT_GE(TimedStep(board), 45u);
    auto calls = ch341.Calls();
    EXPECT_EQ(calls.front(), "CH341OpenDevice 1");
    EXPECT_EQ(Count(calls, "CH341SetOutput 1 63 63 "), 29u);
    EXPECT_EQ(calls[3], "CH341SetOutput 1 63 63 32"); // bit 7 high
    ch341.ClearCalls();
    board.MachEsJetzt();
    EXPECT_TRUE(ch341.Calls().empty());
    board.SimStop();
    EXPECT_EQ(ch341.Calls().back(), "CH341CloseDevice 1");

    // The same byte in the next run: sent once more, since the board may have been reset.
    ch341.ClearCalls();
    board.SimStart();
    LetWaitsPass(board);
    board.MachEsJetzt();
    EXPECT_EQ(Count(ch341.Calls(), "CH341SetOutput"), 29u);
    board.SimStop();
}

TEST_F(KorvanModulesTest, DacSendsBothFramesWhenEitherChannelChanges)
{
    TKORVAN_DAC dac;
    dac.BaseAddress = 2;
    dac.SetValue(0, 2.5L);
    dac.SimStart();
    dac.MachEsJetzt();
    auto calls = ch341.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "CH341OpenDevice 2");
    EXPECT_EQ(calls[1], "CH341Set_D5_D0 2 63 1");
    EXPECT_EQ(calls[2].rfind("CH341BitStreamSPI 2 100 00", 0), 0u);
    dac.MachEsJetzt();
    EXPECT_EQ(ch341.Calls().size(), 3u);
    dac.SetValue(1, 0.001L);
    dac.MachEsJetzt();
    EXPECT_EQ(Count(ch341.Calls(), "CH341BitStreamSPI"), 2u);
    dac.SimStop();
}

TEST_F(KorvanModulesTest, AdcScansEnabledChannelsAtTheRequestDelayAndScalesByRefcmp)
{
    // An answer belongs to the channel selected before: the transfer that selects channel 2
    // (command 0x90) brings channel 1's 1000 counts.
    ch341.Set("i2c144", 1000 << 4); // 0x90
    TKORVAN_ADC adc;
    adc.RequestDelay = 100;
    for (int ch = 0; ch < 12; ++ch)
        if (ch != 1 && ch != 2)
            adc.Ports[0]->Pins[size_t(ch)]->Params[0] = 1; // disabled
    adc.BuildPinList();
    adc.SetValue(5, 3.0L); // a disabled pin: starts the run at 0
    adc.SimStart();
    EXPECT_EQ(adc.GetInputValue(5), 0.0L);
    fake.clock.AdvanceMs(100);
    int transfers = 0;
    for (int i = 0; i < 400; ++i) { // 400 ms
        adc.MachEsJetzt();
        transfers = int(Count(ch341.Calls(), "CH341StreamI2C"));
        fake.clock.AdvanceMs(1);
    }
    // At 100 (channel 1), 200 (channel 2) and 400 ms (channel 1); the request at 300 ms finds
    // no enabled channel after 2 and starts the round again.
    EXPECT_EQ(transfers, 3);
    EXPECT_EQ(adc.GetInputValue(1), 1.0L); // REFCMP 4095: 1000 counts are 1 V
    const auto calls = ch341.Calls();
    EXPECT_EQ(calls[1], "CH341SetStream 0 2");
    EXPECT_EQ(calls[2], "CH341StreamI2C 0 2 10 C0");
    EXPECT_EQ(calls[3], "CH341StreamI2C 0 2 10 90");
    adc.SimStop();
}

TEST_F(KorvanModulesTest, ModuleThatDoesNotAnswerIsToldOnceAndTheRunGoesOn)
{
    ch341.Set("absent", 1);
    ch341.Set("fail", 1);
    TKORVAN_DAC dac;
    dac.SimStart();
    dac.MachEsJetzt();
    dac.SetValue(0, 1.0L);
    dac.MachEsJetzt();
    QCoreApplication::processEvents(); // the box comes after the step
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_FALSE(dac.StatusMessage().isEmpty());
    EXPECT_EQ(Count(ch341.Calls(), "CH341BitStreamSPI"), 2u);
    dac.SimStop();
}

TEST_F(KorvanModulesTest, MissingLibrariesAreToldOnceAndNothingIsCalled)
{
    NoLibraries();
    Ch341Lib().Free();
    PellionLib().Free();
    TPellion module;
    TKORVAN_TOVREL board;
    TKORVAN_ADC adc;
    for (TIOInterface* device : std::initializer_list<TIOInterface*>{&module, &board, &adc}) {
        device->SimStart();
        device->MachEsJetzt();
        device->SimStart();
        device->SimStop();
    }
    EXPECT_EQ(messages.Requests().size(), 3u);
    EXPECT_TRUE(ch341.Calls().empty());
    EXPECT_TRUE(pellion.Calls().empty());
}

TEST_F(KorvanModulesTest, MissingLibraryIsToldAgainInEveryRun)
{
    NoLibraries();
    Ch341Lib().Free();
    TKORVAN_TOVREL board;
    TKORVAN_ADC adc;
    TKORVAN_DAC dac;
    for (TIOInterface* device : std::initializer_list<TIOInterface*>{&board, &adc, &dac})
        for (int run = 0; run < 2; ++run) {
            device->SimStart();
            device->SimStop();
        }
    EXPECT_EQ(messages.Requests().size(), 6u);
}
