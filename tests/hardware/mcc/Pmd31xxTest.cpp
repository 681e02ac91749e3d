// The RedLab PMD 31xx through a fake Universal Library: range codes of the outputs, outputs sent
// on a change and in every run's first step, line directions configured when the settings are
// taken over, the counter reset on a falling "/RES" only, and the pin dialog's ranges.
#include "hardware/mcc/CbwTestSupport.h"

#include "hardware/framework/device/PinEdit.h"
#include "hardware/mcc/Pmd31xx.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QComboBox>
#include <QDialog>

using Calls = std::vector<std::string>;

namespace {

class Pmd31xxTest : public CbwFixture {
protected:
    // Opens the pin dialog of pin `pin` of port `port` and chooses `item` in its drop-down.
    void Configure(TPMD_31xx& pmd, int port, int pin, int item)
    {
        TScopedDialogResponder dialogs;
        dialogs.Answer([item](QDialog& d) {
            const auto combos = d.findChildren<QComboBox*>();
            EXPECT_EQ(combos.size(), 1);
            if (!combos.isEmpty())
                combos.front()->setCurrentIndex(item);
            return int(mrOk);
        });
        pmd.getKonfigData();
        TPinEdit& edit = *PinPortDlg().PinEdit;
        edit.ShowPort(port);
        edit.ShowPin(pin);
        edit.ConfigureClick();
        EXPECT_EQ(dialogs.Count(), 1);
    }
};

} // namespace

TEST_F(Pmd31xxTest, OutputsGoOutWithTheirRangeCodesOnChangeAndInEveryRunsFirstStep)
{
    TPMD_31xx pmd;
    ASSERT_EQ(pmd.OutputCount, 1 + 16);
    EXPECT_EQ(pmd.GetOutputLabel(1), QStringLiteral("CH0"));
    Configure(pmd, 2, 1, 1);  // CH1: +/- 10V
    Configure(pmd, 2, 2, 2);  // CH2: 0...20 mA
    Configure(pmd, 3, 4, 1);  // DIO4: output
    pmd.DlgAddress = 7;
    lib.ClearCalls();
    pmd.ApplySettings();
    EXPECT_EQ(pmd.Ports[2]->Pins[1]->Min, -10.0L);
    EXPECT_EQ(pmd.Ports[2]->Pins[2]->Max, 20.0L);
    Calls config;
    for (int line = 0; line < 8; ++line)
        config.push_back("cbDConfigBit 7 1 " + std::to_string(line) + (line == 4 ? " 1" : " 2"));
    EXPECT_EQ(lib.Calls(), config);

    pmd.SetValue(Out(pmd, "/RES"), 5.0L);
    pmd.SetValue(Out(pmd, "CH0"), 2.0L);
    pmd.SetValue(Out(pmd, "DIO4"), 5.0L);
    lib.Set("bit0", 1);
    lib.Set("count", 42);
    pmd.SimStart();
    LetWaitsPass(pmd);
    lib.ClearCalls();
    // Pauses: counter, 16 outputs, the lines.
    EXPECT_EQ(TimedStep(pmd), 2u * 18);
    Calls expected{"cbCIn32 7 1"};
    const int32_t codes[] = {100, 1, 204};
    for (int ch = 0; ch < 16; ++ch) {
        const int32_t code = ch < 3 ? codes[ch] : 100;
        const int32_t milli = ch == 0 ? 2000 : 0;
        expected.push_back("cbFromEngUnits 7 " + std::to_string(code) + " " + std::to_string(milli));
        expected.push_back("cbAOut 7 " + std::to_string(ch) + " " + std::to_string(code) + " "
                           + (ch == 0 ? "409" : "0"));
    }
    for (int line = 0; line < 8; ++line)
        expected.push_back(line == 4 ? "cbDBitOut 7 1 4 1"
                                     : "cbDBitIn 7 1 " + std::to_string(line));
    EXPECT_EQ(lib.Calls(), expected);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "CNT")), 42.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "DIO0")), 5.0L);
    EXPECT_EQ(pmd.GetInputValue(In(pmd, "DIO1")), 0.0L);

    // Only what changed goes out.
    lib.ClearCalls();
    pmd.SetValue(Out(pmd, "CH15"), 1.0L);
    pmd.MachEsJetzt();
    const Calls changed = lib.Calls();
    EXPECT_EQ(std::count_if(changed.begin(), changed.end(),
                            [](const std::string& c) { return c.rfind("cbAOut", 0) == 0; }),
              1);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "cbAOut 7 15 100 205"), 1);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), "cbDBitOut 7 1 4 1"), 0);
    pmd.SimStop();

    // A new run sends the outputs again, although they kept their values.
    pmd.SimStart();
    LetWaitsPass(pmd);
    lib.ClearCalls();
    pmd.MachEsJetzt();
    const Calls again = lib.Calls();
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& c) { return c.rfind("cbAOut", 0) == 0; }),
              16);
    EXPECT_EQ(std::count(again.begin(), again.end(), "cbDBitOut 7 1 4 1"), 1);
    pmd.SimStop();
    EXPECT_EQ(Told(), 0u);
}

TEST_F(Pmd31xxTest, ResetStartingLowDoesNotClearTheCounterALaterFallingEdgeDoes)
{
    TPMD_31xx pmd;
    pmd.SimStart();
    LetWaitsPass(pmd);
    lib.ClearCalls();
    pmd.MachEsJetzt();
    pmd.SetValue(Out(pmd, "/RES"), 5.0L);
    pmd.MachEsJetzt();
    const Calls quiet = lib.Calls();
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), "cbCLoad32 0 1 0"), 0);
    pmd.SetValue(Out(pmd, "/RES"), 0.0L);
    lib.ClearCalls();
    pmd.MachEsJetzt();
    EXPECT_EQ(lib.Calls().front(), "cbCLoad32 0 1 0");
    pmd.SimStop();
}

TEST_F(Pmd31xxTest, MissingLibraryIsToldAtStartAndInTheDialogAndThePortsStayIdle)
{
    CbwLib().Free();
    NoLibraries();
    TPMD_31xx pmd;
    pmd.SimStart();
    pmd.MachEsJetzt();
    pmd.SimStop();
    EXPECT_TRUE(lib.Calls().empty());
    EXPECT_EQ(Told(), 1u);
    EXPECT_EQ(pmd.ExecuteDialog(), 2);
    EXPECT_EQ(Told(), 2u);
}
