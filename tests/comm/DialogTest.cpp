// The settings dialogs of the communication devices, answered through their rows.
#include "comm/CommTestSupport.h"

#include "comm/modbus/ModbusRtu.h"
#include "comm/modbus/ModbusTcp.h"
#include "comm/tcp/PureTcp.h"
#include "comm/tcp/ValueLink.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpinEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Captions are compared exactly, so a test has to spell a row as the dialog shows it, umlauts
// included. A dialog of another class and an unknown caption both give nullptr; the first match
// wins.
TPropEditor* Row(QDialog& d, const QString& caption)
{
    auto* dialog = dynamic_cast<TDefault_Dlg*>(&d);
    if (!dialog)
        return nullptr;
    for (const auto& binder : dialog->PropScrollbox->Rows())
        if (binder->Caption == caption)
            return binder->Editor;
    return nullptr;
}

QComboBox* Combo(QDialog& d, const QString& caption)
{
    // A dynamic_cast of nullptr gives nullptr, so a missing row and a row of another kind look the
    // same to the caller. Edit and Spin work this way too.
    auto* row = dynamic_cast<TComboPropEditor*>(Row(d, caption));
    return row ? row->Combo : nullptr;
}

QLineEdit* Edit(QDialog& d, const QString& caption)
{
    auto* row = dynamic_cast<TEditPropEditor*>(Row(d, caption));
    return row ? row->Edit : nullptr;
}

TWLXSpinEdit* Spin(QDialog& d, const QString& caption)
{
    auto* row = dynamic_cast<TSpinPropEditor*>(Row(d, caption));
    return row ? row->Spin : nullptr;
}

class CommDialogTest : public HardwareFixture {};

} // namespace

TEST_F(CommDialogTest, RawTcpRowsFollowModeAndFraming)
{
    std::unique_ptr<TBTHardware> hardware = CreateHardwareComponent(QStringLiteral("TPureTCP"));
    auto& device = static_cast<TPureTCP&>(*hardware->Interface);
    TScopedDialogResponder dialogs;
    TScopedMessageResponder messages;
    // The responder runs inside EditProperties while the dialog is open, so it can watch the
    // device between two row changes. Its return value is what EditProperties hands back.
    dialogs.Answer([&device](QDialog& d) {
        QComboBox* mode = Combo(d, QStringLiteral("Typ"));
        QComboBox* framing = Combo(d, QStringLiteral("Synchronisation"));
        TPropEditor* host = Row(d, QStringLiteral("Host"));
        TPropEditor* delimiter = Row(d, QStringLiteral("Trennzeichen"));
        TPropEditor* fixed = Row(d, QStringLiteral("Fest (n Bytes)"));
        EXPECT_TRUE(mode && framing && host && delimiter && fixed);
        // EXPECT_TRUE records a failure and carries on, and an ASSERT cannot be used in a lambda
        // that returns int. Leaving by hand keeps the lines below from following a null pointer.
        if (!(mode && framing && host && delimiter && fixed))
            return int(mrCancel);
        EXPECT_TRUE(host->isEnabled());
        EXPECT_TRUE(delimiter->isEnabled());
        EXPECT_FALSE(fixed->isEnabled());
        // Each change of the two rows hands the pin-and-port dialog the device's ports again.
        PinPortDlg().PinEdit->SetPortliste(nullptr);
        // setCurrentIndex runs the directly connected handlers before it returns, so the next line
        // already sees their effect. The nullptr set before proves that this change, not an
        // earlier one, supplied the ports.
        mode->setCurrentIndex(1);
        EXPECT_EQ(PinPortDlg().PinEdit->Portliste(), &device.Ports);
        PinPortDlg().PinEdit->SetPortliste(nullptr);
        framing->setCurrentIndex(1);
        EXPECT_EQ(PinPortDlg().PinEdit->Portliste(), &device.Ports);
        EXPECT_FALSE(delimiter->isEnabled());
        EXPECT_TRUE(fixed->isEnabled());
        EXPECT_TRUE(host->isEnabled()) << "a server listens on the host's address";
        Edit(d, QStringLiteral("Port [TCP]"))->setText(QStringLiteral("4711"));
        return int(mrOk);
    });
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    EXPECT_EQ(device.Mode, 1);
    EXPECT_EQ(device.FramingMode, 1);
    EXPECT_EQ(device.Port, 4711);
    // With no message up to here, the count of three at the end belongs to the refused texts
    // alone.
    EXPECT_TRUE(messages.Requests().empty());

    // A port that is no port is refused with a message; the old one stays.
    for (const char* text : {"70000", "0", "12a"}) {
        // 70000 is above the 16-bit limit of 65535, 0 is a number but no usable port, and 12a
        // would pass as 12 if parsing stopped at the letter. The dialog still returns mrOk for all
        // three.
        dialogs.Answer([text](QDialog& d) {
            Edit(d, QStringLiteral("Port [TCP]"))->setText(QString::fromLatin1(text));
            return int(mrOk);
        });
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        EXPECT_EQ(device.Port, 4711) << text;
    }
    EXPECT_EQ(messages.Requests().size(), 3u);
}

TEST_F(CommDialogTest, TheHostFieldSaysWhatAServerListensOn)
{
    for (const char* kind : {"TPureTCP", "TTCP"}) {
        for (const int language : {0, 1}) {
            SCOPED_TRACE(std::string(kind) + ' ' + std::to_string(language));
            // The language is set before the device and its dialog are made, so whichever of them
            // fetches the hint finds the right one.
            Ctx().CurrentLanguage = uint8_t(language);
            std::unique_ptr<TBTHardware> hardware = CreateHardwareComponent(QString::fromLatin1(kind));
            TScopedDialogResponder dialogs;
            QString hint;
            dialogs.Answer([&hint](QDialog& d) {
                // If the row is missing, the hint stays empty and the checks after the dialog
                // fail, so the test cannot pass by finding nothing.
                if (auto* host = dynamic_cast<TEditPropEditor*>(Row(d, QStringLiteral("Host"))))
                    hint = host->Hint ? host->Hint->text() : QString();
                return int(mrCancel);
            });
            hardware->EditProperties();
            EXPECT_TRUE(hint.contains(QStringLiteral("127.0.0.1"))) << hint.toStdString();
            EXPECT_TRUE(hint.contains(QStringLiteral("*")));
            EXPECT_TRUE(hint.contains(language == 0 ? QStringLiteral("andere PCs")
                                                    : QStringLiteral("other PCs")));
        }
    }
    // The loop ends with language 1 set; the teardown that follows gets 0 again.
    Ctx().CurrentLanguage = 0;
}

TEST_F(CommDialogTest, ValueLinkSignalKindRebuildsThePinsAtOnce)
{
    std::unique_ptr<TBTHardware> hardware = CreateHardwareComponent(QStringLiteral("TTCP"));
    auto& device = static_cast<TTCP&>(*hardware->Interface);
    EXPECT_EQ(hardware->InputCount, 2);
    TScopedDialogResponder dialogs;
    dialogs.Answer([&device](QDialog& d) {
        Combo(d, QStringLiteral("Signal"))->setCurrentIndex(1);
        // Checked while the dialog is still open: the row itself has to turn 2 pins into 17,
        // without waiting for OK.
        EXPECT_EQ(device.Ports[0]->Pins.size(), 17u);
        return int(mrCancel);
    });
    EXPECT_EQ(hardware->EditProperties(), mrCancel);
    EXPECT_EQ(device.SignalKind, 0); // Cancel restores the analog pins
    EXPECT_EQ(device.Ports[0]->Pins.size(), 2u);
    dialogs.Answer([](QDialog& d) {
        // The cancelled dialog put the kind back to 0, so index 1 is a change again and rebuilds
        // the pins a second time.
        Combo(d, QStringLiteral("Signal"))->setCurrentIndex(1);
        Spin(d, QStringLiteral("Kanal"))->SetValue(42);
        return int(mrOk);
    });
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    EXPECT_EQ(device.SignalKind, 1);
    EXPECT_EQ(device.Channel, 42);
    EXPECT_EQ(hardware->InputCount, 17);
    EXPECT_EQ(hardware->OutputCount, 17);
}

TEST_F(CommDialogTest, ModbusDevicesTakeTheirChannelCount)
{
    for (const char* cls : {"TModbus_ReadCoils", "TModbusRTU_WriteRegs"}) {
        std::unique_ptr<TBTHardware> hardware = CreateHardwareComponent(QString::fromLatin1(cls));
        TScopedDialogResponder dialogs;
        dialogs.Answer([](QDialog& d) {
            Spin(d, QStringLiteral("Kanäle"))->SetValue(12);
            Spin(d, QStringLiteral("Start address"))->SetValue(65536);
            return int(mrOk);
        });
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        EXPECT_EQ(hardware->Interface->Ports[2]->Pins.size(), 12u) << cls;
        // Pin names count from 1, so index 11, the last of twelve, ends in 12. Counting from 0
        // would give 11.
        EXPECT_EQ(hardware->Interface->Ports[2]->Pins[11]->PinName.right(2), QStringLiteral("12"));
    }
    // The single writes have one pin and no channel row.
    std::unique_ptr<TBTHardware> single = CreateHardwareComponent(QStringLiteral("TModbus_WriteSingleReg"));
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        EXPECT_EQ(Row(d, QStringLiteral("Kanäle")), nullptr);
        return int(mrOk);
    });
    EXPECT_EQ(single->EditProperties(), mrOk);
    EXPECT_EQ(single->Interface->Ports[2]->Pins.size(), 1u);
    EXPECT_EQ(single->GetTypeName().isEmpty(), false);
}
