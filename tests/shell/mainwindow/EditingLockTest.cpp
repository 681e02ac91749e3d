// A run locks editing in the main window: the menus with their keys, the tool bar, the palette
// area, the mode buttons and the board's clicks; the run's own controls stay usable, and the
// stop gives everything back with the states the selection calls for.

#include "MainWindowTestSupport.h"

#include "components/digital/Gates.h"
#include "core/editing/BoardEditor.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/SimulationControl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace {

using EditingLockTest = MainWindowFixture;

// A left click at the middle of the board view, where ZoomToObjects put the one component.
void ClickBoardCentre(TForm1& f)
{
    auto* view = Control<TBoardView>(f, "PlatineScrollbox");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
}

TEST_F(EditingLockTest, ARunTakesNoEditingInputAndTheStopGivesItBack)
{
    TForm1& f = Make();
    f.resize(900, 700);
    f.show();
    QApplication::processEvents();
    TPlatine& board = *f.MainBoard();
    board.AddComponent(NewObject<TBTInverter>());
    f.EditorOf(&board).ZoomTool.ZoomToObjects(false);
    Control<TBoardView>(f, "PlatineScrollbox")->SyncScrollBars();
    // The click that the lock is to refuse does select when no run goes on.
    ClickBoardCentre(f);
    ASSERT_TRUE(board.HasSelection());
    board.SelectAll(false);
    f.UpdateTools();

    f.Simulation()->SimFast = false;
    f.StartSimulation();
    ASSERT_TRUE(f.Simulation()->Running());

    const char* locked[] = {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton15",
                            "tb_ZoomPlus", "tb_Config", "StandardBtn", "LineBtn", "ZoomBtn",
                            "BiboButton", "cb_NurText", "SearchBtn", "sb_BiboPlus"};
    for (const char* name : locked)
        EXPECT_FALSE(Control<QWidget>(f, name)->isEnabled()) << name;
    EXPECT_FALSE(Control<QScrollArea>(f, "SB_Bibliothek")->isEnabled());
    for (const char* name : {"DateiNeuBtn", "ffnen2"})
        EXPECT_FALSE(f.ActionByName(QString::fromLatin1(name))->isEnabled()) << name;
    for (QAction* top : f.menuBar()->actions())
        EXPECT_FALSE(top->isEnabled()) << qPrintable(top->objectName());
    for (const char* name : {"cbSpeed", "SB_Stop", "SB_HILO", "SB_Status", "Status"})
        EXPECT_TRUE(Control<QWidget>(f, name)->isEnabled()) << name;

    // The board takes no click, and a selection made meanwhile does not bring the edit
    // commands back while the run goes on.
    ClickBoardCentre(f);
    EXPECT_FALSE(board.HasSelection());
    EXPECT_EQ(Control<TBoardView>(f, "PlatineScrollbox")->viewport()->cursor().shape(),
              Qt::CrossCursor);
    board.SelectAll(true);
    f.UpdateTools();
    EXPECT_FALSE(f.ActionByName(QStringLiteral("Ausschneiden1"))->isEnabled());
    EXPECT_FALSE(Control<QWidget>(f, "ToolButton6")->isEnabled());
    board.SelectAll(false);

    f.Simulation()->StopSimulation();
    EXPECT_FALSE(f.EditingLocked());
    for (const char* name : locked)
        EXPECT_TRUE(Control<QWidget>(f, name)->isEnabled()) << name;
    EXPECT_TRUE(f.ActionByName(QStringLiteral("DateiNeuBtn"))->isEnabled());
    for (QAction* top : f.menuBar()->actions())
        EXPECT_TRUE(top->isEnabled()) << qPrintable(top->objectName());
    // States the selection decides come back as it decides, not as they were at the start.
    EXPECT_FALSE(f.ActionByName(QStringLiteral("Ausschneiden1"))->isEnabled());
    EXPECT_FALSE(Control<QWidget>(f, "tb_ZoomMarked")->isEnabled());
    ClickBoardCentre(f);
    EXPECT_TRUE(board.HasSelection());
}

} // namespace
