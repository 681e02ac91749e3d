// The boxes of a run in the main window: they belong to a window that lives as long as the
// run's windows, and Escape in one of them is Escape in those windows.

#include "MainWindowTestSupport.h"

#include "components/digital/Gates.h"
#include "frontpanel/FrontPanel.h"
#include "platform/MessageBox.h"
#include "platform/RunNoticeWindows.h"
#include "shell/mainwindow/SimulationControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

namespace {

QMessageBox* OnlyVisibleBox()
{
    QMessageBox* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            EXPECT_EQ(found, nullptr) << "more than one box";
            found = box;
        }
    return found;
}

} // namespace

// A box told while a dialog is the active window stays when the user closes that dialog; Escape
// in it stops the run, as in the run's windows, and the box closes by its own OK.
TEST_F(MainWindowFixture, ABoxOfTheRunOutlivesTheActiveDialogAndEscapeStopsTheRun)
{
    WriteFile(QStringLiteral("Settings/SPEED.INI"), "[Speed]\r\nFast=0\r\n");
    TFrontplatte panel;
    TForm1& f = Make();
    f.show();
    f.FormShow();
    f.MainBoard()->AddComponent(NewObject<TBTAnd>());
    const TScopedRunNoticeWindows windows;
    f.Simulation()->StartSimulation();
    ASSERT_TRUE(f.Simulation()->Running());
    const auto stop = qScopeGuard([&f] { f.Simulation()->StopSimulation(); });

    auto dialog = std::make_unique<QDialog>(&f);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_EQ(QApplication::activeWindow(), dialog.get());
    MessageBoxText(QStringLiteral("Die Verbindung zu COM 3 ist unterbrochen."),
                   QStringLiteral("Multimeter"), mbOK, mtError);
    QCoreApplication::processEvents();
    const QPointer<QMessageBox> box = OnlyVisibleBox();
    ASSERT_FALSE(box.isNull());
    dialog.reset();  // the user closes the dialog
    ASSERT_FALSE(box.isNull()) << "the box went with the dialog, unread";
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->parentWidget(), &f);

    QApplication::setActiveWindow(box);
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box.data(), Qt::Key_Escape);
    EXPECT_FALSE(f.Simulation()->Running());
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(box->isVisible());
    box->buttons().front()->click();  // its OK
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.isNull() || !box->isVisible());
}
