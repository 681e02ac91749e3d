// The PMD modules through a fake Universal Library: the ports' calls in the module's step order,
// the conversions of the analogue ranges, writes only on change, counter resets on falling
// edges, the stored record, and a missing library or a failing call.
#include "hardware/mcc/CbwTestSupport.h"

#include "hardware/mcc/Pmd1008.h"
#include "hardware/mcc/Pmd1024.h"
#include "hardware/mcc/Pmd1208.h"
#include "hardware/mcc/Pmd1608.h"
#include "hardware/mcc/PmdPorts.h"
#include "platform/IniFile.h"

using Calls = std::vector<std::string>;

namespace {

// Runs each PMD module against a fake library that logs every call as text and serves the readings
// given with lib.Set. A test sets output pins with SetValue, starts the run with SimStart, which
// configures the board, lets the waits pass, and then makes one step with MachEsJetzt or
// TimedStep. The log shows what was sent and in which order, and GetInputValue shows what arrived
// at the pins. The log keeps growing, so it is cleared just before the calls of interest. Told
// counts the message boxes since the test began.
class PmdTest : public CbwFixture {};

// The analogue input port of a PMD-1008 in differential mode, with the range of pin 0.
void MakeDifferential(TPMD1008& pmd, int32_t range)
{
    // The mode comes first because changing it replaces the pins of the port; a range set earlier,
    // or a reference taken earlier, would be lost.
    pmd.SetMode(true);
    TPin& pin = *pmd.Ports[0]->Pins[0];
    pin.Params[1] = range;
    // The range is an index into PmdRanges and the limits are symmetric: index 4 gives -2.5 to 2.5
    // V.
    pin.Max = PmdRanges()[size_t(range)].Volts;
    pin.Min = -pin.Max;
    pmd.BuildPinList();
}

} // namespace

TEST_F(PmdTest, Pmd1008ConfiguresAtStartAndRunsItsPortsInTheModulesOrder)
{
    TPMD1008 pmd;
    pmd.BaseAddress = 3;
    // "/RES" is high before the start and stays so, which is why no counter reset appears in the
    // lists below.
    pmd.SetValue(Out(pmd, "/RES"), 5.0L);
    lib.ClearCalls();
    pmd.SimStart();
    LetWaitsPass(pmd);
    // The last number of a port's configuration is its direction, 2 for input and 1 for output.
    EXPECT_EQ(lib.Calls(), (Calls{"cbSetConfig 2 3 0 7 8", "cbDConfigPort 3 10 2",
                                  "cbDConfigPort 3 11 2", "cbDConfigPort 3 12 2",
                                  "cbDConfigPort 3 13 2"}));
    lib.ClearCalls();
    lib.Set("ain5", 4095);
    lib.Set("bit2", 1);
    lib.Set("din10", 0x81);
    lib.Set("din13", 0x0A);
    lib.Set("din12", 0x05);
    // Larger than a signed 32-bit integer can hold, so the count must reach the pin as an unsigned
    // number.
    lib.Set("count", 4000000000);
    pmd.SetValue(Out(pmd, "DA1"), 5.0L);
    pmd.SetValue(Out(pmd, "DO3"), 5.0L);
    pmd.SetValue(Out(pmd, "DR1"), 5.0L);
    // Pauses: 3 directions, 4 outputs, 2 analogue outputs, counter, 8 inputs, 4 lines.
    EXPECT_EQ(TimedStep(pmd), 2u * 22);
    // The four cbDIn calls add no pause, so these 26 calls make only 22. Port C is handled as two
    // halves, the upper one (13) before the lower one (12). 5 V on DA1 is the full scale of 1023.
    EXPECT_EQ(lib.Calls(),
              (Calls{"cbDConfigBit 3 1 0 1", "cbDConfigBit 3 1 2 1", "cbDConfigBit 3 1 3 1",
                     "cbDIn 3 10", "cbDIn 3 11", "cbDIn 3 13", "cbDIn 3 12",
                     "cbDBitOut 3 1 0 0", "cbDBitOut 3 1 1 0", "cbDBitOut 3 1 2 0",
                     "cbDBitOut 3 1 3 1", "cbAOut 3 0 101 0", "cbAOut 3 1 101 1023",
                     "cbCIn32 3 1", "cbAIn 3 0 1", "cbAIn 3 1 1", "cbAIn 3 2 1", "cbAIn 3 3 1",
                     "cbAIn 3 4 1", "cbAIn 3 5 1", "cbAIn 3 6 1", "cbAIn 3 7 1",
                     "cbDBitIn 3 1 0", "cbDBitIn 3 1 1", "cbDBitIn 3 1 2", "cbDBitIn 3 1 3"}));
    // Raw values 0 to 4095 span -10 to 10 V. In port C's upper half 0x0A sets bits 1 and 3, which
    // are C5 and C7; in the lower half 0x05 sets C0.
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "CH0")), -10.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "CH5")), 10.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "DI2")), 5.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "DI1")), 0.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "A0")), 5.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "A7")), 5.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "C7")), 5.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "C5")), 5.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "C0")), 5.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "C1")), 0.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "CNT")), 4000000000.0L);

    // DR2 falls: line 2 becomes an output, alone; unchanged direction pins configure nothing.
    pmd.SetValue(Out(pmd, "DR2"), 5.0L);
    // This step has to see DR2 high. Without it the pin would be low in both steps and there would
    // be no change to act on.
    pmd.MachEsJetzt();
    lib.ClearCalls();
    pmd.SetValue(Out(pmd, "DR2"), 0.0L);
    pmd.MachEsJetzt();
    EXPECT_EQ(lib.Calls()[0], "cbDConfigBit 3 1 2 1");
    EXPECT_EQ(lib.Calls()[1], "cbDIn 3 10");
    EXPECT_EQ(Told(), 0u);
    pmd.SimStop();
}

TEST_F(PmdTest, DifferentialInputsReadTheirRangesGainAndScaleOverIt)
{
    TPMD1008 pmd;
    MakeDifferential(pmd, 4); // "+/- 2.50 V"
    pmd.SimStart();
    LetWaitsPass(pmd);
    struct Case {
        uint16_t Raw;
        Extended Volts;
    };
    // The reading is raw * 5 / 4095 - 2.5. The middle of the scale is 2047.5, so 2048 gives about
    // 0.0006 V and not zero.
    for (const Case c : {Case{0, -2.5L}, Case{4095, 2.5L}, Case{2048, 5.0L / 4095 * 2048 - 2.5L}}) {
        lib.Set("ain0", c.Raw);
        lib.ClearCalls();
        pmd.MachEsJetzt();
        EXPECT_NEAR(double(pmd.GetInputValue(In(pmd, "CH0"))), double(c.Volts), 1e-9) << c.Raw;
    }
    // The log was cleared in each round, so this is the last step only. Channel 0 uses the gain
    // code 2 of its range, channel 1 still has the default 1, and channel 4 is not read because
    // differential mode has four inputs.
    const Calls calls = lib.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cbAIn 0 0 2"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "cbAIn 0 1 1"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "cbAIn 0 4 1"), calls.end());
    EXPECT_NEAR(double(pmd.GetInputValue(In(pmd, "CH0"))), 0.0006, 1e-4);
    pmd.SimStop();

    // A single-ended input reads with gain 1 over ±10 V whatever its range field holds.
    pmd.SetMode(false);
    // Set after the mode change, since that has just created the pin anew.
    pmd.Ports[0]->Pins[0]->Params[1] = 4;
    pmd.SimStart();
    LetWaitsPass(pmd);
    lib.Set("ain0", 4095);
    lib.ClearCalls();
    pmd.MachEsJetzt();
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "CH0")), 10.0L);
    EXPECT_NE(std::find(lib.Calls().begin(), lib.Calls().end(), "cbAIn 0 0 1"), lib.Calls().end());
    pmd.SimStop();
}

TEST_F(PmdTest, TheModeRebuildsTheAnalogueInputsOnlyWhenItChanges)
{
    TPMD1008 pmd;
    // The port stays the same object while its pins are replaced, so this reference remains usable
    // through the mode changes.
    TIOPort& ain = *pmd.Ports[0];
    EXPECT_EQ(ain.Pins.size(), 8u);
    EXPECT_FALSE(ain.Pins[0]->Configurable);
    pmd.SetMode(true);
    ASSERT_EQ(ain.Pins.size(), 4u);
    EXPECT_EQ(ain.Pins[3]->PinName, QStringLiteral("CH3"));
    EXPECT_TRUE(ain.Pins[3]->Configurable);
    EXPECT_EQ(ain.Pins[3]->Params[1], 1);
    EXPECT_EQ(ain.Pins[3]->Max, 10.0L);
    // Serves as a marker: rebuilding the pins would put the limit back to 10, so the value
    // surviving shows that setting the same mode again does nothing.
    ain.Pins[1]->Max = 2.0L;
    pmd.SetMode(true);
    EXPECT_EQ(ain.Pins[1]->Max, 2.0L);
    pmd.SetMode(false);
    EXPECT_EQ(ain.Pins.size(), 8u);
    // 8 analogue inputs, 4 lines, 24 port pins and the counter.
    EXPECT_EQ(pmd.GetPinCount() - pmd.OutputCount, 37);
}

TEST_F(PmdTest, PortOutputsAreWrittenWhenTheyChangeAndInTheFirstStepOfEveryRun)
{
    TPMD1008 pmd;
    pmd.Ports[5]->SetInput(false); // port A
    pmd.Ports[7]->SetInput(false); // port C
    // Needed after the directions change, so that the pins of ports A and C can be found as
    // outputs further down.
    pmd.BuildPinList();
    const auto portWrites = [&] {
        Calls writes;
        // Matches at the start of the text only, and "cbDBitOut" does not begin this way, so the
        // single lines are left out.
        for (const std::string& call : lib.Calls())
            if (call.rfind("cbDOut", 0) == 0)
                writes.push_back(call);
        return writes;
    };
    // The second run expects the same writes although no value changed: a start makes the ports
    // forget what they last sent. The second step of a run sends nothing.
    for (int run = 0; run < 2; ++run) {
        pmd.SimStart();
        LetWaitsPass(pmd);
        lib.ClearCalls();
        pmd.MachEsJetzt();
        EXPECT_EQ(portWrites(), (Calls{"cbDOut 0 10 0", "cbDOut 0 13 0", "cbDOut 0 12 0"}));
        lib.ClearCalls();
        pmd.MachEsJetzt();
        EXPECT_TRUE(portWrites().empty());
        pmd.SimStop();
    }
    pmd.SimStart();
    LetWaitsPass(pmd);
    // Uses up the writes of the first step, so that what follows comes from the changed pins
    // alone.
    pmd.MachEsJetzt();
    for (const char* pin : {"C7", "C5", "C2", "C0"}) // 0xA5
        pmd.SetValue(Out(pmd, pin), 5.0L);
    pmd.SetValue(Out(pmd, "A1"), 5.0L);
    lib.ClearCalls();
    pmd.MachEsJetzt();
    // A1 is bit 1 of port A, so 2 is written. Port C's 0xA5 is split into 10 for the upper half
    // and 5 for the lower.
    EXPECT_EQ(portWrites(), (Calls{"cbDOut 0 10 2", "cbDOut 0 13 10", "cbDOut 0 12 5"}));
    pmd.SimStop();
}

TEST_F(PmdTest, TheCounterRestartsOnlyOnAFallingResetPinDuringTheRun)
{
    TPMD1008 pmd;
    const auto resets = [&] {
        const Calls calls = lib.Calls();
        return std::count(calls.begin(), calls.end(), "cbCLoad32 0 1 0");
    };
    pmd.SimStart(); // "/RES" low from the start: no reset
    LetWaitsPass(pmd);
    pmd.MachEsJetzt();
    EXPECT_EQ(resets(), 0);
    pmd.SetValue(Out(pmd, "/RES"), 5.0L);
    // The high level must be seen in a step of its own before the pin falls. The two steps with
    // the pin low afterwards must give one reset, not two.
    pmd.MachEsJetzt();
    pmd.SetValue(Out(pmd, "/RES"), 0.0L);
    pmd.MachEsJetzt();
    pmd.MachEsJetzt();
    EXPECT_EQ(resets(), 1);
    pmd.SimStop();
}

TEST_F(PmdTest, AStoredPmd1008ComesBackWithItsModeDirectionsRangesAndBoard)
{
    TPMD1008 pmd;
    pmd.BaseAddress = 7;
    MakeDifferential(pmd, 6);
    pmd.Ports[6]->SetInput(false);
    // Hands the board number to the ports, each of which keeps its own copy.
    pmd.PropagateAddress();
    pmd.BuildPinList();
    const QByteArray record = StoreRecord(pmd);
    TPMD1008 back;
    LoadRecord(back, record);
    EXPECT_TRUE(back.Differential);
    EXPECT_EQ(back.Ports[0]->Pins.size(), 4u);
    EXPECT_EQ(back.Ports[0]->Pins[0]->Params[1], 6);
    EXPECT_EQ(back.Ports[0]->Pins[0]->Min, -1.25L);
    EXPECT_FALSE(back.Ports[6]->IsInput);
    EXPECT_EQ(back.Ports[9]->BaseAddress, 7);
    // Storing the loaded module again must give the same bytes, which also covers fields not
    // compared one by one.
    EXPECT_EQ(StoreRecord(back), record);

    TIniFile ini(folder.filePath(QStringLiteral("hw.ini")));
    pmd.writeToIni(ini, QStringLiteral("P"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("P"), QStringLiteral("Device"), {}),
              QStringLiteral("0007"));
    back.BaseAddress = 0;
    back.readFromIni(ini, QStringLiteral("P"));
    EXPECT_EQ(back.Ports[3]->BaseAddress, 7);
}

TEST_F(PmdTest, AMissingLibraryIsToldOnceAndTheModuleStaysIdle)
{
    // Called before the module exists, so that nothing can load the library first.
    NoLibraries();
    TPMD1008 pmd;
    EXPECT_EQ(pmd.ExecuteDialog(), 2);
    EXPECT_EQ(Told(), 1u);
    pmd.SimStart();
    LetWaitsPass(pmd);
    EXPECT_EQ(TimedStep(pmd), 0u);
    pmd.MachEsJetzt();
    // One message came from the dialog and one from the start; the two steps add none.
    EXPECT_EQ(Told(), 2u);
    pmd.SimStop();
    EXPECT_TRUE(lib.Calls().empty());
}

TEST_F(PmdTest, AFailingCallKeepsThePinsAndIsToldOncePerRun)
{
    TPMD1008 pmd;
    lib.Set("ain0", 4095);
    lib.Set("count", 12);
    pmd.SimStart();
    LetWaitsPass(pmd);
    // A good step first gives the pins 10 V and 12. The readings are then changed along with the
    // failure, so a pin that took over a failed reading would show it.
    pmd.MachEsJetzt();
    ASSERT_EQ(pmd.GetInputValue(In(pmd, "CH0")), 10.0L);
    lib.Set("fail", 7);
    lib.Set("ain0", 0);
    lib.Set("count", 99);
    pmd.MachEsJetzt();
    pmd.MachEsJetzt();
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "CH0")), 10.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "CNT")), 12.0L);
    // Fatal on failure because the next line reads the first message. Two failing steps have told
    // once, with the library's error number 7 in the text.
    ASSERT_EQ(Told(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("7")));
    EXPECT_FALSE(pmd.StatusMessage().isEmpty());
    pmd.SimStop();
    pmd.SimStart();
    LetWaitsPass(pmd);
    pmd.MachEsJetzt();
    // The failure is still set, and the new run tells it again, once.
    EXPECT_EQ(Told(), 2u);
    pmd.SimStop();
}

TEST_F(PmdTest, The1208FamilyConvertsThroughTheLibraryWithItsOutputRange)
{
    TPMD1208LS ls;
    TPMD1208FS fs;
    TPMD1408FS fs14;
    EXPECT_EQ(fs.GetPinCount(), ls.GetPinCount());
    EXPECT_EQ(fs.OutputCount, ls.OutputCount);
    EXPECT_EQ(fs14.Praefix(), QStringLiteral("1408FS-"));
    EXPECT_EQ(fs.Praefix(), QStringLiteral("1208FS-"));

    struct Case {
        TPMD1208LS* Device;
        const char* Convert;
        const char* Write;
    };
    // The modules differ in the range code of their outputs, 101 and 114. The library is asked to
    // convert 2500 millivolts, and its result 512 is then written.
    for (const Case c : {Case{&ls, "cbFromEngUnits 0 101 2500", "cbAOut 0 0 101 512"},
                         Case{&fs, "cbFromEngUnits 0 114 2500", "cbAOut 0 0 114 512"}}) {
        TPMD1208LS& pmd = *c.Device;
        pmd.SetValue(Out(pmd, "DA0"), 2.5L);
        lib.Set("ain2", 4095);
        pmd.SimStart();
        LetWaitsPass(pmd);
        lib.ClearCalls();
        pmd.MachEsJetzt();
        const Calls calls = lib.Calls();
        const auto at = [&](const char* call) {
            // Gives the position of a call, or the size of the list when it is missing. Hence a
            // position below the size means that the call was made, and comparing two positions
            // checks their order.
            return std::find(calls.begin(), calls.end(), call) - calls.begin();
        };
        EXPECT_LT(at(c.Convert), at(c.Write)) << c.Write;
        EXPECT_LT(at(c.Write), std::ptrdiff_t(calls.size()));
        // Single-ended: the library's voltage for gain 1, the pin's range not used.
        EXPECT_LT(at("cbToEngUnits 0 1 4095"), std::ptrdiff_t(calls.size()));
        EXPECT_EQ(pmd.GetInputValue(In(pmd, "CH2")), Extended(10.0f));
        // Ports and outputs before the counter, the inputs last.
        EXPECT_LT(at(c.Write), at("cbCIn32 0 1"));
        EXPECT_LT(at("cbCIn32 0 1"), at("cbAIn 0 0 1"));
        EXPECT_EQ(calls.front(), "cbDIn 0 10");
        pmd.SimStop();
    }
}

TEST_F(PmdTest, A1608ReadsSixteenBitsOverItsRangeAndDrivesEachLineItsWay)
{
    TPMD1608 pmd;
    TPin& ch1 = *pmd.Ports[0]->Pins[1];
    ch1.Params[1] = 2; // "+/- 2 V"
    ch1.Max = 2.0L;
    ch1.Min = -2.0L;
    // A line's direction is a setting of its pin here, and ApplySettings turns it into the list of
    // outputs that Out searches.
    pmd.Ports[3]->Pins[3]->IsOutput = 1;
    pmd.ApplySettings();
    // Out returns -1 for a name it cannot find, which must not go on to SetValue.
    ASSERT_GE(Out(pmd, "DIO3"), 0);
    pmd.SetValue(Out(pmd, "DIO3"), 5.0L);
    lib.ClearCalls();
    pmd.SimStart();
    LetWaitsPass(pmd);
    EXPECT_EQ(lib.Calls()[0], "cbSetConfig 2 0 0 7 8");
    EXPECT_EQ(lib.Calls()[4], "cbDConfigBit 0 1 3 1");
    EXPECT_EQ(lib.Calls()[5], "cbDConfigBit 0 1 4 2");
    // The whole 16-bit span covers -2 to 2 V. The output line is expected in both rounds although
    // its value stays the same, so it is sent in every step, unlike the port outputs of the
    // PMD-1008.
    for (const auto& [raw, volts] : {std::pair{0, -2.0L}, std::pair{65535, 2.0L}}) {
        lib.Set("ain1", raw);
        lib.ClearCalls();
        pmd.MachEsJetzt();
        EXPECT_NEAR(double(pmd.GetInputValue(In(pmd, "CH1"))), double(volts), 1e-9);
        const Calls calls = lib.Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "cbAIn 0 1 14"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "cbDBitOut 0 1 3 1"), calls.end());
        EXPECT_NE(std::find(calls.begin(), calls.end(), "cbDBitIn 0 1 4"), calls.end());
    }
    pmd.SimStop();
}

TEST_F(PmdTest, A1024RunsControlPortsAndCounterInItsOrder)
{
    TPMD1024 pmd;
    // Turns all of port C into an output, so both its halves, 12 and 13, are configured with 1.
    pmd.Ports[2]->SetInput(false);
    pmd.ApplyConfig();
    lib.ClearCalls();
    pmd.SimStart();
    LetWaitsPass(pmd);
    EXPECT_EQ(lib.Calls(), (Calls{"cbDConfigPort 0 10 2", "cbDConfigPort 0 11 2",
                                  "cbDConfigPort 0 12 1", "cbDConfigPort 0 13 1"}));
    lib.ClearCalls();
    pmd.MachEsJetzt();
    // Ports are configured in rising order, but in the step the upper half of C goes out before
    // the lower. Both are written with 0, since a run's first step sends outputs that were not
    // touched.
    EXPECT_EQ(lib.Calls(), (Calls{"cbDIn 0 10", "cbDIn 0 11", "cbDOut 0 13 0", "cbDOut 0 12 0",
                                  "cbCIn32 0 1"}));
    pmd.SimStop();
}
