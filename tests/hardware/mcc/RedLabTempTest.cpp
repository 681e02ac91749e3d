// The RedLab temperature modules through a fake Universal Library: channels and cold junctions,
// unit and filter per channel, the once-per-second reading across a wrapping tick count, the
// digital lines and the counter reset.
#include "hardware/mcc/CbwTestSupport.h"

#include "hardware/mcc/RedLabTemp.h"

using Calls = std::vector<std::string>;

namespace {

// Adds one filter over the fake library's call log, so that a test can check one library function
// while the others log theirs in the same step.
class RedLabTempTest : public CbwFixture {
protected:
    // Matches by prefix: a logged call is the function name followed by its arguments. The log is
    // not emptied here, so tests call lib.ClearCalls() before the step they want to look at.
    Calls Reads(const char* function)
    {
        Calls reads;
        for (const std::string& call : lib.Calls())
            if (call.rfind(function, 0) == 0)
                reads.push_back(call);
        return reads;
    }
};

} // namespace

TEST_F(RedLabTempTest, ChannelsAndColdJunctionsAreReadOncePerSecondInTheirUnits)
{
    TPMD_Temp temp;
    temp.BaseAddress = 2;
    TPin& t3 = *temp.Ports[0]->Pins[3];
    t3.Params[1] = 1;    // Fahrenheit
    t3.Params[2] = 1024; // filter
    // The fake holds temperatures in thousandths: 21500 on channel 129, the second cold junction,
    // must arrive as 21.5.
    lib.Set("tin129", 21500);
    // Every step ends with the digital lines' 2 ms pause.
    temp.SimStart();
    LetWaitsPass(temp);
    lib.ClearCalls();
    temp.MachEsJetzt();
    EXPECT_TRUE(Reads("cbTIn").empty());
    fake.clock.AdvanceMs(998); // a second into the run
    temp.MachEsJetzt();
    // Channels 0 to 7 come first, then the cold junctions 128 and 129. Only pin 3 carries its own
    // unit and filter, so a setting leaking to a neighbour would show here.
    EXPECT_EQ(Reads("cbTIn"),
              (Calls{"cbTIn 2 0 0 0", "cbTIn 2 1 0 0", "cbTIn 2 2 0 0", "cbTIn 2 3 1 1024",
                     "cbTIn 2 4 0 0", "cbTIn 2 5 0 0", "cbTIn 2 6 0 0", "cbTIn 2 7 0 0",
                     "cbTIn 2 128 0 0", "cbTIn 2 129 0 0"}));
    EXPECT_NEAR(double(temp.GetInputValue(9)), 21.5, 1e-6);
    // Pins lists the outputs before the inputs, so an input's index has to be shifted by
    // OutputCount.
    EXPECT_EQ(temp.Pins[size_t(temp.OutputCount) + 9]->PinName, QStringLiteral("CJC1"));

    // 500 ms later nothing; the tick count wrapping restarts the second.
    lib.ClearCalls();
    fake.clock.AdvanceMs(496);
    temp.MachEsJetzt();
    EXPECT_TRUE(Reads("cbTIn").empty());
    const uint32_t now = fake.clock.TickCount();
    // From now, 0xFFFFFFFF - now ms lead to the highest tick; 200 more wrap to 0 and go on to 199.
    // The next step starts its second there and ends at 201, so 996 ms later the tick is 1197,
    // which is 998 after 199.
    fake.clock.AdvanceMs(int64_t(0xFFFFFFFFu - now) + 200); // wrapped to 199
    temp.MachEsJetzt();
    fake.clock.AdvanceMs(996); // 998 ms after the wrap
    temp.MachEsJetzt();
    EXPECT_TRUE(Reads("cbTIn").empty());
    temp.MachEsJetzt(); // 1000 ms
    EXPECT_EQ(Reads("cbTIn").size(), 10u);
    temp.SimStop();
}

TEST_F(RedLabTempTest, TheTempAiModuleReadsOneColdJunctionVoltagesAndItsCounter)
{
    TPMD_RLTempAI module;
    lib.Set("tin128", -5000);
    lib.Set("vin2", 1250);
    lib.Set("count", 77);
    const int32_t reset = module.OutputCount - 1;
    ASSERT_EQ(module.Pins[size_t(reset)]->PinName, QStringLiteral("|RST"));
    // The line is high before the run starts, so the first step has no falling edge to act on.
    module.SetValue(reset, 5.0L);
    module.SimStart();
    LetWaitsPass(module);
    fake.clock.AdvanceMs(1000);
    lib.ClearCalls();
    module.MachEsJetzt();
    EXPECT_EQ(Reads("cbTIn").back(), "cbTIn 0 128 0 0");
    EXPECT_EQ(Reads("cbTIn").size(), 5u);
    EXPECT_EQ(Reads("cbVIn").size(), 4u);
    // Inputs 0 to 3 are the temperatures, 4 is the cold junction and 5 to 8 are the voltages, so
    // voltage channel 2 is input 7.
    EXPECT_NEAR(double(module.GetInputValue(4)), -5.0, 1e-6);
    EXPECT_NEAR(double(module.GetInputValue(5 + 2)), 1.25, 1e-6);
    EXPECT_EQ(Reads("cbCLoad32").size(), 0u); // rising: no reset

    module.SetValue(reset, 0.0L);
    module.MachEsJetzt();
    // The second step with the line still low must not reset again: one edge gives one cbCLoad32.
    module.MachEsJetzt();
    EXPECT_EQ(Reads("cbCLoad32"), Calls{"cbCLoad32 0 1 0"});
    // The counter is the last input, and it reads 0 after the reset although the fake was given
    // 77.
    EXPECT_EQ(module.GetInputValue(module.GetPinCount() - module.OutputCount - 1), 0.0L);
    module.SimStop();
}

TEST_F(RedLabTempTest, DigitalOutputsAreWrittenOnChangeAndOnceAtEveryRunStart)
{
    TPMD_Temp temp;
    temp.DigitalPort->Pins[5]->IsOutput = 1;
    temp.ApplyConfig();
    lib.Set("bit0", 1);
    for (int run = 0; run < 2; ++run) {
        lib.ClearCalls();
        temp.SimStart();
        LetWaitsPass(temp);
        EXPECT_EQ(Reads("cbDConfigBit")[5], "cbDConfigBit 0 1 5 1");
        temp.MachEsJetzt();
        EXPECT_EQ(Reads("cbDBitOut"), Calls{"cbDBitOut 0 1 5 0"});
        EXPECT_EQ(Reads("cbDBitIn").size(), 7u);
        EXPECT_EQ(temp.GetInputValue(10), 5.0L); // IO0
        lib.ClearCalls();
        temp.MachEsJetzt();
        EXPECT_TRUE(Reads("cbDBitOut").empty());
        temp.SimStop();
    }
    temp.SimStart();
    LetWaitsPass(temp);
    // The output changes before the first step of this run, so the write due at the start and the
    // write due to the change fall together into one call.
    temp.SetValue(0, 5.0L);
    lib.ClearCalls();
    temp.MachEsJetzt();
    temp.MachEsJetzt();
    EXPECT_EQ(Reads("cbDBitOut"), Calls{"cbDBitOut 0 1 5 1"});
    temp.SimStop();
}
