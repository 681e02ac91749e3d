// The I2C master's sequence dialog: steps inserted before the selected line or appended, the
// loop markers kept single, DELETE, UP and DOWN, and OK or Cancel on the component.
#include "components/ComponentTestSupport.h"
#include "hardware/i2c/I2cDlg.h"
#include "hardware/i2c/I2cMaster.h"
#include "hardware/i2c/I2cSequence.h"
#include "hardware/i2c/RegisterI2c.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>

namespace i2c_dlg_test {
using namespace i2c;

namespace {

using I2cDlgTest = TComponentTest<RegisterI2cComponents>;

// Returns the text the list shows, so that a test can check it apart from Steps, which the dialog
// keeps beside it.
QStringList Lines(const TI2C_Dlg& dialog)
{
    QStringList lines;
    for (int i = 0; i < dialog.lbSteps->count(); ++i)
        lines << dialog.lbSteps->item(i)->text();
    return lines;
}

} // namespace

TEST_F(I2cDlgTest, ButtonsEditTheSequence)
{
    TI2C_Dlg dialog;
    dialog.FormShow();
    EXPECT_EQ(dialog.SelectedLine(), -1);
    // With no line selected each step goes to the end, so the three stand in the order pressed.
    for (int tag : {kStart, kSendWriteAddress, kStop})
        dialog.ButtonClick(tag); // appended
    EXPECT_EQ(dialog.Steps, (std::vector<int32_t>{kStart, kSendWriteAddress, kStop}));
    EXPECT_EQ(Lines(dialog), QStringList({"START", "  SEND WRITE ADDRESS", "STOP"}));

    dialog.lbSteps->setCurrentRow(2);
    dialog.ButtonClick(kWaitAcknowledge); // before STOP
    EXPECT_EQ(dialog.Steps,
              (std::vector<int32_t>{kStart, kSendWriteAddress, kWaitAcknowledge, kStop}));

    // A loop marker stands once; a second press moves it to the selected line.
    dialog.lbSteps->setCurrentRow(1);
    dialog.ButtonClick(kLoopStart);
    dialog.lbSteps->setCurrentRow(4);
    dialog.ButtonClick(kLoopStart);
    EXPECT_EQ(dialog.Steps, (std::vector<int32_t>{kStart, kSendWriteAddress, kWaitAcknowledge,
                                                  kStop, kLoopStart}));
    EXPECT_EQ(dialog.SelectedLine(), 4);
    dialog.lbSteps->setCurrentRow(-1);
    // Unlike an ordinary step, a loop marker is not appended when no line is selected, and the one
    // already there stays.
    dialog.ButtonClick(kLoopStart); // nothing without a line
    EXPECT_EQ(std::count(dialog.Steps.begin(), dialog.Steps.end(), int32_t(kLoopStart)), 1);

    dialog.lbSteps->setCurrentRow(4);
    dialog.ButtonClick(TI2C_Dlg::kUpTag);
    EXPECT_EQ(dialog.Steps[3], kLoopStart);
    EXPECT_EQ(dialog.SelectedLine(), 3);
    dialog.lbSteps->setCurrentRow(0);
    dialog.ButtonClick(TI2C_Dlg::kUpTag); // not from the first line
    dialog.ButtonClick(TI2C_Dlg::kDownTag);
    EXPECT_EQ(dialog.Steps[1], kStart);
    dialog.lbSteps->setCurrentRow(4);
    dialog.ButtonClick(TI2C_Dlg::kDownTag); // not from the last line
    dialog.lbSteps->setCurrentRow(1);
    dialog.ButtonClick(TI2C_Dlg::kDeleteTag);
    EXPECT_EQ(dialog.Steps,
              (std::vector<int32_t>{kSendWriteAddress, kWaitAcknowledge, kLoopStart, kStop}));
    EXPECT_EQ(dialog.SelectedLine(), 1); // the line that followed
    dialog.lbSteps->setCurrentRow(3);
    dialog.ButtonClick(TI2C_Dlg::kDeleteTag);
    // The last line was deleted and nothing followed it, so the selection falls back to the new
    // last line, 2.
    EXPECT_EQ(dialog.SelectedLine(), 2);
}

TEST_F(I2cDlgTest, OkTakesTheDialogsValuesCancelNone)
{
    auto master = Create<TBT_I2C_Master>();
    master->Steps = {kStart, kStop};
    TScopedDialogResponder responder;
    // Both answers make the same edits. The checks at its top therefore also show, on the second
    // pass, that Cancel left the component's steps and clock setting as they were.
    auto edit = [](QDialog& d) {
        auto& dialog = dynamic_cast<TI2C_Dlg&>(d);
        dialog.FormShow();
        EXPECT_EQ(Lines(dialog), QStringList({"START", "STOP"}));
        // A list that is not empty opens with its first line selected, which is why the step added
        // below lands before START.
        EXPECT_EQ(dialog.SelectedLine(), 0);
        EXPECT_TRUE(dialog.cbInternalClock->isChecked());
        dialog.ButtonClick(kSendDataByte);
        dialog.seLoops->SetValue(12);
        dialog.cbInternalClock->setChecked(false);
    };
    responder.Answer([&](QDialog& d) {
        edit(d);
        return int(mrCancel);
    });
    EXPECT_EQ(master->EditProperties(), int(mrCancel));
    EXPECT_EQ(master->Steps, (std::vector<int32_t>{kStart, kStop}));
    // The dialog had 12 when it was cancelled; the component keeps 1.
    EXPECT_EQ(master->Loops, 1);
    responder.Answer([&](QDialog& d) {
        edit(d);
        return int(mrOk);
    });
    EXPECT_EQ(master->EditProperties(), int(mrOk));
    EXPECT_EQ(master->Steps, (std::vector<int32_t>{kSendDataByte, kStart, kStop}));
    EXPECT_EQ(master->Loops, 12);
    EXPECT_FALSE(master->InternalClock);
}

} // namespace i2c_dlg_test
