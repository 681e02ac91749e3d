// The COM numbers dialog: each row shows the device of its number, a device is assigned or
// given back its default, and only OK writes the changes to the COM table.
#include "UiTestSupport.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/SerialLine.h"
#include "ui/ComPortsDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

class ComPortsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        BuildTranslationTable();
        ASSERT_TRUE(folder.isValid());
        Ctx().ProgramFolder = folder.path() + u'/';
        QDir().mkpath(folder.path() + QStringLiteral("/Settings"));
        ASSERT_TRUE(SetComDeviceNode(2, QStringLiteral("/dev/ttyUSB0")));
    }
    void TearDown() override { ResetContext(); }
    // The device a row shows, without the mark of a present one (whether this machine has
    // /dev/ttyS0 is not the test's affair).
    static QString Shown(const TComPorts_Dlg& dialog, int n)
    {
        return dialog.PortList->topLevelItem(n - 1)->text(1).section(QStringLiteral(" – "), 0, 0);
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ComPortsDlgTest, RowsShowTheDevicesAndOnlyOkWritesTheChanges)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        TComPorts_Dlg dialog;
        EXPECT_EQ(dialog.PortList->topLevelItemCount(), TComPorts_Dlg::kComCount);
        EXPECT_EQ(Shown(dialog, 1), QStringLiteral("/dev/ttyS0"));
        EXPECT_EQ(Shown(dialog, 2), QStringLiteral("/dev/ttyUSB0"));

        // The chosen row takes the device typed or chosen; "Standard" gives its default back.
        dialog.PortList->setCurrentItem(dialog.PortList->topLevelItem(4));
        EXPECT_EQ(dialog.DeviceBox->currentText(), QStringLiteral("/dev/ttyS4"));
        dialog.DeviceBox->setEditText(QStringLiteral("/dev/pts/3"));
        dialog.AssignBtn->click();
        dialog.PortList->setCurrentItem(dialog.PortList->topLevelItem(1));
        EXPECT_EQ(dialog.DeviceBox->currentText(), QStringLiteral("/dev/ttyUSB0"));
        dialog.DefaultBtn->click();
        EXPECT_EQ(Shown(dialog, 5), QStringLiteral("/dev/pts/3"));
        EXPECT_EQ(Shown(dialog, 2), QStringLiteral("/dev/ttyS1"));
        EXPECT_EQ(ComDeviceNode(5), QStringLiteral("/dev/ttyS4")) << "nothing written before OK";

        (ok ? dialog.OKBtn : dialog.CancelBtn)->click();
        EXPECT_EQ(ComDeviceNode(5), ok ? QStringLiteral("/dev/pts/3") : QStringLiteral("/dev/ttyS4"));
        EXPECT_EQ(ComDeviceNode(2), ok ? QStringLiteral("/dev/ttyS1") : QStringLiteral("/dev/ttyUSB0"));
    }
    // The entries name each number's device (marked when this machine has it).
    const QStringList choices = ComChoices(3, QStringLiteral("Kein"));
    ASSERT_EQ(choices.size(), 4);
    EXPECT_EQ(choices[0], QStringLiteral("Kein"));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(choices[n].startsWith(QStringLiteral("COM %1 (/dev/ttyS%2)").arg(n).arg(n - 1)))
            << choices[n].toStdString();
}

TEST_F(ComPortsDlgTest, RowsMarkTheDevicesThisMachineHasAsTheComChoicesDo)
{
    // A node that exists and is no port of the kernel's serial driver counts as present.
    const QString present = folder.path() + QStringLiteral("/ttyTest0");
    const QString missing = folder.path() + QStringLiteral("/ttyTest1");
    QFile node(present);
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    ASSERT_TRUE(SetComDeviceNode(3, present));
    TComPorts_Dlg dialog;
    const QString row3 = dialog.PortList->topLevelItem(2)->text(1);
    EXPECT_EQ(row3, present + QStringLiteral(" – vorhanden"));
    EXPECT_EQ(ComChoiceText(3), QStringLiteral("COM 3 (%1) – vorhanden").arg(present));
    // An assigned device is marked by what it is, before OK writes it.
    dialog.Assign(4, missing);
    EXPECT_EQ(dialog.PortList->topLevelItem(3)->text(1), missing);
    dialog.Assign(4, present);
    EXPECT_EQ(dialog.PortList->topLevelItem(3)->text(1), row3);
}

TEST_F(ComPortsDlgTest, ATableThatCannotBeWrittenKeepsTheDialogOpenAndSaysWhy)
{
    TScopedMessageResponder messages;
    TComPorts_Dlg dialog;
    dialog.show();
    dialog.Assign(7, QStringLiteral("/dev/ttyACM0"));
    QDir(folder.path()).rename(QStringLiteral("Settings"), QStringLiteral("Moved"));
    QFile blocker(folder.path() + QStringLiteral("/Settings"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialog.OKBtn->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].type, mtError);
}
