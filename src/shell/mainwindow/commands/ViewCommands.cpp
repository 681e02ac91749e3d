/*
 * Switches how boards are viewed and edited. Zoom commands and the text tool act on the editor of
 * the board shown, while the mode buttons and the grid act on the editors of all open boards. The
 * grid and hint flags live in the shared window parts, and UpdateMenus copies them back to the
 * menu's check marks. A change of mode or cursor is followed by ApplyCursor, since the scroll box
 * does the showing.
 */
#include "shell/mainwindow/commands/ViewCommands.h"

#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "widgets/HintSwitch.h"

#include <QAction>
#include <QTabBar>
#include <QToolButton>

TViewCommands::TViewCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    Add(TCommand::Grid, QKeySequence(Qt::CTRL | Qt::Key_G))->setCheckable(true);
    Add(TCommand::Hints)->setCheckable(true);
    // Holding the shortcut down steps one tab, not through all of them.
    Add(TCommand::NextTab)->setAutoRepeat(false);
}

void TViewCommands::Connect()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    for (QToolButton* button : {p.StandardBtn, p.LineBtn, p.ZoomBtn})
        QObject::connect(button, &QToolButton::clicked, &w, [this, button] { SetMode(button); });
    // The shared flag decides the new state, not the control that was used. Button and menu item
    // are both set from it, because a click changes the check mark of its own control only.
    // setChecked emits neither clicked nor triggered.
    auto toggleGrid = [this, &w] {
        Parts().GridVisible = !Parts().GridVisible;
        for (auto& [board, editor] : Parts().Editors)
            editor->View.GridVisible = Parts().GridVisible;
        Parts().SB_Raster->setChecked(Parts().GridVisible);
        Item(TCommand::Grid)->setChecked(Parts().GridVisible);
        w.CurrentBoard()->Repaint();
    };
    OnButton("SB_Raster", toggleGrid);
    OnItem(TCommand::Grid, toggleGrid);
    QObject::connect(p.TabSet, &QTabBar::currentChanged, &w,
                     [&w](int index) { w.ShowBoardTab(index); });
    // Text mode is set for the board shown only and leaves SavedMode alone, unlike SetMode.
    OnButton("ToolButton15", [this, &w] {
        TBoardEditor& e = w.EditorOf(w.CurrentBoard());
        e.Mode = kModeText;
        e.View.Cursor = kCursorText;
        Parts().PlatineScrollbox->ApplyCursor();
    });
    OnButton("tb_ZoomPlus", [this] { ZoomInCentre(); });
    OnButton("tb_ZoomMinus", [this] { ZoomOutCentre(); });
    OnButton("tb_ZoomAll", [this] { Zoom(0); });
    OnButton("tb_ZoomObjects", [this] { Zoom(1); });
    OnButton("tb_ZoomMarked", [this] { Zoom(2); });
    OnItem(TCommand::Hints, [this] { Parts().ShowHints = !Parts().ShowHints; });
    new THintSwitch(w, [this] { return Parts().ShowHints; });
    QObject::connect(p.HintBtn, &QToolButton::clicked, &w,
                     [this] { ShowComponentHints = Parts().HintBtn->isChecked(); });
    OnItem(TCommand::NextTab, [this] {
        QTabBar* tabs = Parts().TabSet;
        // The step wraps round: with three tabs, index 2 gives (2 + 1) % 3 = 0. The changed index
        // makes the tab bar emit currentChanged, which calls ShowBoardTab.
        if (tabs->count() > 1)
            tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
    });
}

void TViewCommands::ZoomShown(const std::function<void(TBoardEditor&)>& zoom)
{
    TForm1& w = Window();
    zoom(w.EditorOf(w.CurrentBoard()));
    Parts().PlatineScrollbox->SyncScrollBars();
    w.CurrentBoard()->Repaint();
}

void TViewCommands::ZoomInCentre()
{
    ZoomShown([](TBoardEditor& e) { e.ZoomTool.ZoomInAt(e.View.ViewCentre()); });
}

void TViewCommands::ZoomOutCentre()
{
    ZoomShown([](TBoardEditor& e) { e.ZoomTool.ZoomOutAt(e.View.ViewCentre()); });
}

void TViewCommands::Zoom(int which)
{
    ZoomShown([which](TBoardEditor& e) {
        if (which == 0)
            e.ZoomTool.ZoomToBoard();
        else
            e.ZoomTool.ZoomToObjects(which == 2);
    });
}

void TViewCommands::SetMode(QToolButton* button)
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    // A click has already checked the button, but a call from FollowMode has not. No clicked
    // signal follows from this, so SetMode is not entered again.
    button->setChecked(true);
    uint8_t mode = kModeSelect;
    int16_t cursor = kCursorDefault;
    if (button == p.ZoomBtn) {
        mode = kModeZoom;
        cursor = kCursorZoom;
    } else if (button == p.LineBtn) {
        mode = kModeWiring;
        cursor = kCursorNone;
    }
    for (TPlatine* board : p.OpenBoards) {
        TBoardEditor& editor = w.EditorOf(board);
        editor.Mode = mode;
        editor.SavedMode = mode;
        editor.View.Cursor = cursor;
    }
    p.PlatineScrollbox->ApplyCursor();
}

// Going through SetMode spreads the mode of this one editor to the other open boards too. A mode
// without a button here, such as text, changes neither buttons nor boards.
void TViewCommands::FollowMode(TPlatine* board)
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    switch (w.EditorOf(board).Mode) {
    case kModeZoom:
        SetMode(p.ZoomBtn);
        break;
    case kModeSelect:
        SetMode(p.StandardBtn);
        break;
    case kModeWiring:
        SetMode(p.LineBtn);
        break;
    default:
        break;
    }
}

void TViewCommands::UpdateMenus()
{
    TWindowParts& p = Parts();
    Enable(TCommand::NextTab, p.TabSet->count() > 1);
    Item(TCommand::Grid)->setChecked(p.GridVisible);
    Item(TCommand::Hints)->setChecked(p.ShowHints);
}

void TViewCommands::UpdateButtons()
{
    const TPlatine* board = Window().CurrentBoard();
    // board is the one shown, so these states have to be refreshed after a tab change as well as
    // after a change of selection or content.
    Button("tb_ZoomMarked")->setEnabled(board->HasSelection());
    Button("tb_ZoomObjects")->setEnabled(!board->CircuitItems().empty());
}
