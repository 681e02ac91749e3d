// The LCD's settings form opened through its hardware component: address choice, display type
// and preview size, adding, deleting and formatting inserts on working copies that reach the
// device only with OK, and the form's own run-time check box.
#include "hardware/HardwareTestSupport.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/lcd/LcdDevice.h"
#include "hardware/lcd/LcdDlg.h"
#include "hardware/lcd/LcdFormatDlg.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Each test drives the modal settings form of a TLCD component. Edit queues an answer with
// responder and then calls EditProperties, so the queued function runs while the form is open: it
// shows the form, hands it to the test's lambda and passes back that lambda's modal result.
// Expectations inside the lambda look at the form and its working copies, those after Edit look at
// the device. hardware owns the device, and lcd is a plain pointer into it.
class LcdDlgTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        hardware = CreateHardwareComponent(QStringLiteral("TLCD"));
        lcd = dynamic_cast<TLCD*>(hardware->Interface.get());
        ASSERT_NE(lcd, nullptr);
    }
    // Opens the form; edit gets it shown and returns the modal result.
    int Edit(const std::function<int(TLCDDlg&)>& edit)
    {
        responder.Answer([&](QDialog& dialog) {
            auto* form = dynamic_cast<TLCDDlg*>(&dialog);
            // ASSERT_NE cannot be used in a lambda that returns int, so a failed cast is reported
            // here and then answered with mrCancel.
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(mrCancel);
            form->FormShow();
            return edit(*form);
        });
        return hardware->EditProperties();
    }
    // Adds an insert of a type to the selected screen.
    static void Add(TLCDDlg& form, TInsertType type)
    {
        // Relies on the rows of lbInsertType following the numeric values of TInsertType.
        form.lbInsertType->setCurrentRow(int(type));
        form.AddBtnClick();
    }

    TScopedDialogResponder responder;
    std::unique_ptr<TBTHardware> hardware;
    TLCD* lcd = nullptr;
};

} // namespace

TEST_F(LcdDlgTest, AddressesChooseTheirButton)
{
    // 0x2F8 has no button of its own, so it selects AndereBtn and leaves the edit enabled. The
    // other three, 0 included, show their number in a disabled edit. Address() must give back the
    // device's value either way.
    const std::tuple<uint16_t, const char*, bool> cases[] = {
        {0x2F8, "2F8", true}, {0x378, "378", false}, {0x278, "278", false}, {0, "0", false}};
    for (const auto& [address, text, editable] : cases) {
        lcd->BaseAddress = address;
        Edit([&](TLCDDlg& form) {
            EXPECT_EQ(form.AndereBtn->isChecked(), editable) << text;
            EXPECT_EQ(form.PortEdit->text(), QString::fromLatin1(text));
            EXPECT_EQ(form.PortEdit->isEnabled(), editable);
            EXPECT_EQ(form.Address(), address);
            return int(mrCancel);
        });
    }
    // A user-defined address is taken from the edit.
    Edit([](TLCDDlg& form) {
        form.AndereBtn->setChecked(true);
        // The text is read as hexadecimal, small letters included: "3bc" becomes 0x3BC, which OK
        // hands to both the device and its Control().
        form.PortEdit->setText(QStringLiteral("3bc"));
        return int(mrOk);
    });
    EXPECT_EQ(lcd->BaseAddress, 0x3BC);
    EXPECT_EQ(lcd->Control().BaseAddress, 0x3BC);
}

TEST_F(LcdDlgTest, EditsReachTheDeviceOnlyWithOk)
{
    // Runs twice, first ending in Cancel and then in OK. The count of 2 after adding holds the
    // second time only if the cancelled run left no insert behind.
    auto editScreen = [this](TLCDDlg& form) {
        EXPECT_FALSE(form.cb_RuntimeEdit->isHidden());
        form.TypeCombo->setCurrentIndex(12); // 4x20
        EXPECT_EQ(form.PreviewSize(), QSize(168, 68));
        form.SetScreen(3);
        Add(form, TInsertType::Int);
        EXPECT_EQ(form.lbProgramm->count(), 2);
        EXPECT_EQ(form.lbProgramm->currentItem()->text(), QStringLiteral("INT(IN0)"));
        EXPECT_EQ(form.CurrentScreen()->Lines[0].left(8), QStringLiteral("-99999  "));
        form.cbKanal->setCurrentIndex(4);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is
        // sent by hand to make the form take over the input.
        emit form.cbKanal->activated(4);
        form.seSpalte->SetValue(7);
        EXPECT_EQ(form.lbProgramm->currentItem()->text(), QStringLiteral("INT(IN4)"));
        // The new insert began at column 1 and covered the screen's own text "[#3]". Moved to
        // column 7 it uncovers that text: four characters, two blanks and the six of "-99999" make
        // the 12 compared.
        EXPECT_EQ(form.CurrentScreen()->Lines[0].left(12), QStringLiteral("[#3]  -99999"));
        form.cb_clearOnStop->setChecked(true);
        form.cb_RuntimeEdit->setChecked(true);
    };
    Edit([&](TLCDDlg& form) {
        editScreen(form);
        return int(mrCancel);
    });
    EXPECT_EQ(lcd->Screens[3].Inserts.size(), 1u);
    EXPECT_EQ(lcd->Control().LcdType, 11);
    EXPECT_FALSE(lcd->ClearOnStop);
    EXPECT_FALSE(hardware->RunTimeAdjustable);

    Edit([&](TLCDDlg& form) {
        editScreen(form);
        return int(mrOk);
    });
    ASSERT_EQ(lcd->Screens[3].Inserts.size(), 2u);
    EXPECT_EQ(lcd->Screens[3].Inserts[1]->Input, 4);
    EXPECT_EQ(lcd->Screens[3].Inserts[1]->Column, 7);
    EXPECT_EQ(lcd->Control().LcdType, 12);
    EXPECT_EQ(lcd->DialogScreen, 3);
    EXPECT_TRUE(lcd->ClearOnStop);
    EXPECT_TRUE(hardware->RunTimeAdjustable);

    // The next opening shows the screen of the last one.
    Edit([](TLCDDlg& form) {
        EXPECT_EQ(form.Screen(), 3);
        EXPECT_EQ(form.lbProgramm->count(), 2);
        return int(mrCancel);
    });
}

TEST_F(LcdDlgTest, DeletingTheOnlyInsertLeavesABlankScreen)
{
    Edit([](TLCDDlg& form) {
        EXPECT_EQ(form.lbProgramm->count(), 1);
        form.DelBtnClick();
        EXPECT_EQ(form.lbProgramm->count(), 0);
        EXPECT_FALSE(form.DelBtn->isEnabled());
        // A line keeps its full width of 50 characters even when no insert is left to draw.
        EXPECT_EQ(form.CurrentScreen()->Lines[0], QString(50, u' '));
        return int(mrOk);
    });
    EXPECT_TRUE(lcd->Screens[0].Inserts.empty());
}

TEST_F(LcdDlgTest, FormatDialogOpensTheFieldsOfTheType)
{
    struct TCase {
        TInsertType type;
        int maxDigits;
        bool decimals, levels, sign;
    };
    const TCase cases[] = {
        {TInsertType::Int, 8, false, false, true},
        {TInsertType::Fixed, 8, true, false, true},
        {TInsertType::Bar, 16, false, false, false}, // the width of the 4x16 display
        {TInsertType::String, 16, false, false, false},
        {TInsertType::Bin, 8, false, true, false},
    };
    for (const TCase& c : cases) {
        Edit([&](TLCDDlg& form) {
            Add(form, c.type);
            // The answer for the nested dialog has to be queued before FormatBtnClick opens it
            // modally.
            responder.Answer([&](QDialog& dialog) {
                auto* format = dynamic_cast<TLCDFormatDLG*>(&dialog);
                EXPECT_NE(format, nullptr);
                if (!format)
                    return int(mrCancel);
                EXPECT_EQ(format->seDigits->MaxValue(), c.maxDigits) << int(c.type);
                EXPECT_EQ(format->seDecimals->isEnabled(), c.decimals) << int(c.type);
                EXPECT_EQ(format->edHigh->isEnabled(), c.levels) << int(c.type);
                EXPECT_EQ(format->cbSign->isEnabled(), c.sign) << int(c.type);
                format->seDigits->SetValue(3);
                // The check box is the inverse of the field: unchecked gives LeadingZeros true.
                format->cbNoZero->setChecked(false);
                return int(mrOk);
            });
            form.FormatBtnClick();
            // The format dialog's OK changes the form's working copy at once, before the form
            // itself closes. Cancelling the form then keeps this case's insert out of the next
            // one.
            const TInsert* insert = form.SelectedInsert();
            EXPECT_EQ(insert->Digits, 3);
            EXPECT_TRUE(insert->LeadingZeros);
            return int(mrCancel);
        });
    }
}
