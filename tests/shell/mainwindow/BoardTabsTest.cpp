// Board tabs of the main window: each tab has its own editor (zoom, scroll position, mode),
// the board view shows the editor of the current tab, and the mode buttons and the grid
// option reach every tab.
#include "MainWindowTestSupport.h"
#include "core/editing/BoardEditor.h"
#include "shell/boardview/BoardView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

namespace {

class BoardTabsTest : public MainWindowFixture {
protected:
    // A second board shown in a tab of its own, as a macro's inner board is.
    void OpenSecondTab(TForm1& f)
    {
        second.SetTopBoard(f.MainBoard());
        second.Events().OnModeChange = f.MainBoard()->Events().OnModeChange;  // what an inner board takes over
        f.AddBoardTab(&second, QStringLiteral("MCR1"));
    }
    TPlatine second;  // outlives the window, which goes in TearDown
};

TEST_F(BoardTabsTest, EachTabKeepsItsOwnZoomAndScrollPosition)
{
    TForm1& f = Make();
    f.resize(900, 700);
    f.show();
    QApplication::processEvents();
    OpenSecondTab(f);

    TBoardEditor& main = f.EditorOf(f.MainBoard());
    main.View.SetZoom(10.0);
    main.View.ViewOffsetX = 700;
    main.View.ViewOffsetY = 500;
    Control<TBoardView>(f, "PlatineScrollbox")->SyncScrollBars();

    f.ShowBoardTab(1);
    TBoardEditor& inner = f.EditorOf(&second);
    EXPECT_EQ(Control<TBoardView>(f, "PlatineScrollbox")->Editor(), &inner);
    EXPECT_EQ(f.CurrentBoard(), &second);
    EXPECT_DOUBLE_EQ(inner.View.Zoom, 5.0);
    EXPECT_EQ(Control<TBoardView>(f, "PlatineScrollbox")->horizontalScrollBar()->value(), 0);
    Control<TBoardView>(f, "PlatineScrollbox")->horizontalScrollBar()->setValue(300);
    EXPECT_EQ(inner.View.ViewOffsetX, 300);

    f.ShowBoardTab(0);
    EXPECT_EQ(Control<TBoardView>(f, "PlatineScrollbox")->Editor(), &main);
    EXPECT_DOUBLE_EQ(main.View.Zoom, 10.0);
    EXPECT_EQ(QPoint(main.View.ViewOffsetX, main.View.ViewOffsetY), QPoint(700, 500));
    EXPECT_EQ(Control<TBoardView>(f, "PlatineScrollbox")->horizontalScrollBar()->value(), 700);
    EXPECT_EQ(inner.View.ViewOffsetX, 300);
}

TEST_F(BoardTabsTest, ModeButtonsAndGridReachEveryTab)
{
    TForm1& f = Make();
    OpenSecondTab(f);

    Control<QToolButton>(f, "LineBtn")->click();
    for (TPlatine* board : {f.MainBoard(), &second}) {
        EXPECT_EQ(f.EditorOf(board).Mode, kModeWiring);
        EXPECT_EQ(f.EditorOf(board).View.Cursor, kCursorNone);
    }
    // A board that leaves wiring by itself takes the buttons, and so every tab, along.
    f.EditorOf(&second).ChangeMode(kModeSelect);
    EXPECT_TRUE(Control<QToolButton>(f, "StandardBtn")->isChecked());
    EXPECT_EQ(f.EditorOf(f.MainBoard()).Mode, kModeSelect);

    Control<QToolButton>(f, "SB_Raster")->click();
    EXPECT_TRUE(f.EditorOf(f.MainBoard()).View.GridVisible);
    EXPECT_TRUE(f.EditorOf(&second).View.GridVisible);
}

// Saving starts from the main circuit: the menu items and the tool button follow the tab shown,
// also when a macro tab is closed.
TEST_F(BoardTabsTest, SavingIsOfferedOnTheMainTabOnly)
{
    TForm1& f = Make();
    OpenSecondTab(f);
    auto saveOffered = [&f] {
        const bool button = f.ButtonByName(QStringLiteral("ToolButton3"))->isEnabled();
        EXPECT_EQ(f.ActionByName(QStringLiteral("Speichern1"))->isEnabled(), button);
        EXPECT_EQ(f.ActionByName(QStringLiteral("Speichernals1"))->isEnabled(), button);
        return button;
    };
    EXPECT_TRUE(saveOffered());
    f.ShowBoardTab(1);
    EXPECT_FALSE(saveOffered());
    f.ShowBoardTab(0);
    EXPECT_TRUE(saveOffered());
    f.ShowBoardTab(1);
    Give(f, "Makrofensterschliessen1");
    EXPECT_EQ(f.CurrentBoard(), f.MainBoard());
    EXPECT_TRUE(saveOffered());
}

} // namespace
