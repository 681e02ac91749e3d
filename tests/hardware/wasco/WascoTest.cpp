// The WASCO register device through a fake Wasco library: the board list, the register numbers
// of the names, one transfer per falling clock edge, and the pins of each function.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/wasco/Wasco.h"
#include "hardware/wasco/WascoLibrary.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>

using Calls = std::vector<std::string>;

namespace {

// Tests a register device whose transfers are driven by a clock pin. Choosing a function and
// register rebuilds the pin list, the start opens the board, and a step reads or writes the
// register when the clock has fallen. The clock comes after the data pins on writing functions and
// is the sole output on reading ones, so its index depends on the function. The fake library
// records its calls and reports two boards; its handle for board 2 is 102.
class WascoTest : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        Releases.push_back([] { WascoLib().Free(); });
        UseLibraryFile(QStringLiteral("Wasco.dll"), lib.File);
        lib.Set("boards", 2);
    }
    // A device on board 2 with the function and the register name.
    void Choose(TWasco& wasco, uint8_t func, const char* name)
    {
        wasco.BaseAddress = 2;
        wasco.FunctionPort->SetFunction(func);
        // Stores the position in the name list, not the hardware register number. The name must
        // match exactly: a miss gives -1, which the cast turns into 255.
        wasco.FunctionPort->Register = uint8_t(WascoRegisterNames().indexOf(QLatin1String(name)));
        // The pins depend on the function, so the list is built after the function is set.
        wasco.BuildPinList();
        wasco.PropagateAddress();
    }
    TFakeVendorLibrary lib{FAKE_WASCO_LIBRARY};
};

} // namespace

TEST_F(WascoTest, RegisterNamesGiveTheirNumbers)
{
    ASSERT_EQ(WascoRegisterNames().size(), 129);
    // Position and number are unrelated, and two names may share a number, as both 33 entries do,
    // so a number cannot be turned back into a name.
    const std::pair<const char*, int32_t> cases[] = {
        {"OPTO_IN_A", 0},      {"OPT1_INT_RESET", 33}, {"OPTO_INT_CTRL", 33},
        {"DAOUT2_16", 2},      {"PIO_RESET", 47},      {"TIMER_INT_RESET_16", 190},
        {"DIGIN_RESET_32", 192}, {"AD_CON_5", 14}};
    for (const auto& [name, number] : cases)
        EXPECT_EQ(WascoRegisterNumber(WascoRegisterNames().indexOf(QLatin1String(name))), number)
            << name;
    // The list ends at index 128, so 129 is the first index past it and yields 0. That is also the
    // number of OPTO_IN_A, so 0 alone does not signal a bad index.
    EXPECT_EQ(WascoRegisterNumber(129), 0);
    EXPECT_EQ(WascoRegisterNames()[15], QStringLiteral("OPTO_IN_A"));
}

TEST_F(WascoTest, AReadingFunctionTransfersOnEachFallingClockEdge)
{
    TWasco wasco;
    EXPECT_EQ(wasco.OutputCount, 1); // the clock
    Choose(wasco, 0, "OPTO_IN_A");
    // 0x08 has bit 3 set, which should appear on RB3 alone.
    lib.Set("in0", 0x08);
    // Starting high keeps the first step from transferring; a run that starts low transfers at
    // once.
    wasco.SetValue(0, 5.0L); // clock high at the start
    wasco.SimStart();
    EXPECT_EQ(lib.Calls(), (Calls{"wasco_getBoardInfo 2", "wasco_openBoard 2"}));
    lib.ClearCalls();
    wasco.MachEsJetzt();
    EXPECT_TRUE(lib.Calls().empty());
    wasco.SetValue(0, 0.0L);
    wasco.MachEsJetzt();
    // The clock is still low, so this step must not repeat the read.
    wasco.MachEsJetzt();
    EXPECT_EQ(lib.Calls(), Calls{"wasco_inportB 102 0"});
    // Input indexes leave out the clock, so RB3 is input 3 although it is the fifth pin in the
    // list.
    EXPECT_EQ(wasco.GetInputValue(3), 5.0L); // RB3
    EXPECT_EQ(wasco.GetInputValue(2), 0.0L);
    wasco.SimStop();
}

TEST_F(WascoTest, AWritingFunctionWritesOncePerFallingEdgeAndARunStartingLowWritesAtOnce)
{
    TWasco wasco;
    Choose(wasco, 4, "DAOUT2_16");
    // Sixteen data pins plus the clock, which takes output index 16.
    ASSERT_EQ(wasco.OutputCount, 17);
    wasco.SetValue(0, 5.0L);  // WB0
    wasco.SetValue(15, 5.0L); // WB15
    wasco.SimStart();
    lib.ClearCalls();
    wasco.MachEsJetzt(); // clock low from the start: one transfer
    wasco.MachEsJetzt();
    // WB0 and WB15 give 1 + 32768 = 32769.
    EXPECT_EQ(lib.Calls(), Calls{"wasco_outportW 102 2 32769"});
    wasco.SetValue(16, 5.0L);
    wasco.MachEsJetzt();
    wasco.SetValue(16, 0.0L);
    wasco.MachEsJetzt();
    wasco.MachEsJetzt();
    // The rising edge sends nothing, the falling edge sends the second word, and the last step
    // with the clock still low adds none.
    EXPECT_EQ(lib.Calls().size(), 2u);
    wasco.SimStop();
}

TEST_F(WascoTest, SwitchingTheFunctionRebuildsThePinsAndTheRecordKeepsIt)
{
    TWasco wasco;
    Choose(wasco, 5, "TTL_OUT_A_32");
    EXPECT_EQ(wasco.OutputCount, 33);
    Choose(wasco, 0, "OPTO_IN_B");
    EXPECT_EQ(wasco.OutputCount, 1);
    // The earlier 33 outputs must be gone: the clock and eight data inputs remain.
    EXPECT_EQ(wasco.GetPinCount(), 9);
    EXPECT_EQ(wasco.Pins[0]->PinName, QStringLiteral("|CLK"));
    EXPECT_EQ(wasco.Pins[1]->PinName, QStringLiteral("RB0"));
    Choose(wasco, 2, "TTL_IN_C_32");
    TWasco back;
    LoadRecord(back, StoreRecord(wasco));
    EXPECT_EQ(back.FunctionPort->Func, 2);
    EXPECT_EQ(back.FunctionPort->Register, wasco.FunctionPort->Register);
    // One clock and 32 data pins, so loading has rebuilt the list from the stored function.
    EXPECT_EQ(back.GetPinCount(), 33);
    EXPECT_EQ(back.BaseAddress, 2);
}

TEST_F(WascoTest, TheDialogListsTheBoardsTheLibraryReports)
{
    TWasco wasco;
    TDefault_Dlg& dialog = Default_Dlg();
    // The device puts its rows into this dialog, so the pointer has to be set before the settings
    // are opened.
    wasco.SettingsDialog = &dialog;
    wasco.getKonfigData();
    const auto& rows = dialog.PropScrollbox->Rows();
    ASSERT_EQ(rows.size(), 3u);
    QComboBox* boards = dynamic_cast<TComboPropEditor*>(rows[0]->Editor)->Combo;
    // Entry 0 stands for no board, so two boards make three entries and an entry's index is the
    // board number.
    ASSERT_EQ(boards->count(), 3);
    EXPECT_EQ(boards->itemText(2), QStringLiteral("WITIO-48 #2"));
    // The rows are removed and the pointer reset before the settings are applied, so the dialog
    // keeps no editors of this local device.
    dialog.PropScrollbox->Clear();
    wasco.SettingsDialog = nullptr;
    wasco.ApplySettings();
}

TEST_F(WascoTest, NoBoardOrNoLibraryLeavesThePortIdle)
{
    TWasco wasco;
    wasco.SimStart(); // board 0: "Kein"
    wasco.MachEsJetzt();
    // Board 0 causes no library call at all, not even the board query.
    EXPECT_TRUE(lib.Calls().empty());
    wasco.SimStop();
    EXPECT_TRUE(messages.Requests().empty());

    // The loaded library is dropped first, so that the next start has to search for it and fail.
    WascoLib().Free();
    NoLibraries();
    TWasco missing;
    missing.BaseAddress = 1;
    missing.SimStart();
    missing.MachEsJetzt();
    EXPECT_EQ(messages.Requests().size(), 1u);
    missing.SimStop();
}
