#include "shell/mainwindow/commands/ViewCommands.h"

#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/MainWindow.h"

#include <QAction>
#include <QTabBar>
#include <QToolButton>

TViewCommands::TViewCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Raster", QKeySequence(Qt::CTRL | Qt::Key_G))->setCheckable(true);
    Add("Hinweistexte")->setCheckable(true);
    Add("naechstes1")->setAutoRepeat(false);
}

void TViewCommands::Connect()
{
    TForm1& w = Window();
    for (QToolButton* button : {w.StandardBtn, w.LineBtn, w.ZoomBtn})
        QObject::connect(button, &QToolButton::clicked, &w, [this, button] { SetMode(button); });
    auto toggleGrid = [this, &w] {
        w.GridVisible = !w.GridVisible;
        for (auto& [board, editor] : w.m_editors)
            editor->View.GridVisible = w.GridVisible;
        w.SB_Raster->setChecked(w.GridVisible);
        Item("Raster")->setChecked(w.GridVisible);
        w.CurrentBoard->Repaint();
    };
    OnButton("SB_Raster", toggleGrid);
    OnItem("Raster", toggleGrid);
    QObject::connect(w.TabSet, &QTabBar::currentChanged, &w,
                     [&w](int index) { w.ShowBoardTab(index); });
    OnButton("ToolButton15", [&w] {
        TBoardEditor& e = w.EditorOf(w.CurrentBoard);
        e.Mode = kModeText;
        e.View.Cursor = kCursorText;
        w.PlatineScrollbox->ApplyCursor();
    });
    OnButton("tb_ZoomPlus", [this] { ZoomInCentre(); });
    OnButton("tb_ZoomMinus", [this] { ZoomOutCentre(); });
    OnButton("tb_ZoomAll", [this] { Zoom(0); });
    OnButton("tb_ZoomObjects", [this] { Zoom(1); });
    OnButton("tb_ZoomMarked", [this] { Zoom(2); });
    OnItem("Hinweistexte", [&w] { w.ShowHints = !w.ShowHints; });
    QObject::connect(w.HintBtn, &QToolButton::clicked, &w,
                     [&w] { ShowComponentHints = w.HintBtn->isChecked(); });
    OnItem("naechstes1", [&w] {
        if (w.TabSet->count() > 1)
            w.TabSet->setCurrentIndex((w.TabSet->currentIndex() + 1) % w.TabSet->count());
    });
}

void TViewCommands::ZoomInCentre()
{
    TForm1& w = Window();
    TBoardEditor& e = w.EditorOf(w.CurrentBoard);
    e.ZoomTool.ZoomInAt(e.View.ViewCentre());
    w.PlatineScrollbox->SyncScrollBars();
    w.CurrentBoard->Repaint();
}

void TViewCommands::ZoomOutCentre()
{
    TForm1& w = Window();
    TBoardEditor& e = w.EditorOf(w.CurrentBoard);
    e.ZoomTool.ZoomOutAt(e.View.ViewCentre());
    w.PlatineScrollbox->SyncScrollBars();
    w.CurrentBoard->Repaint();
}

void TViewCommands::Zoom(int which)
{
    TForm1& w = Window();
    TBoardEditor& e = w.EditorOf(w.CurrentBoard);
    if (which == 0)
        e.ZoomTool.ZoomToBoard();
    else
        e.ZoomTool.ZoomToObjects(which == 2);
    w.PlatineScrollbox->SyncScrollBars();
    w.CurrentBoard->Repaint();
}

void TViewCommands::SetMode(QToolButton* button)
{
    TForm1& w = Window();
    button->setChecked(true);
    uint8_t mode = kModeSelect;
    int16_t cursor = kCursorDefault;
    if (button == w.ZoomBtn) {
        mode = kModeZoom;
        cursor = kCursorZoom;
    } else if (button == w.LineBtn) {
        mode = kModeWiring;
        cursor = kCursorNone;
    }
    for (TPlatine* board : w.OpenBoards) {
        TBoardEditor& editor = w.EditorOf(board);
        editor.Mode = mode;
        editor.SavedMode = mode;
        editor.View.Cursor = cursor;
    }
    w.PlatineScrollbox->ApplyCursor();
}

void TViewCommands::FollowMode(TPlatine* board)
{
    TForm1& w = Window();
    switch (w.EditorOf(board).Mode) {
    case kModeZoom:
        SetMode(w.ZoomBtn);
        break;
    case kModeSelect:
        SetMode(w.StandardBtn);
        break;
    case kModeWiring:
        SetMode(w.LineBtn);
        break;
    default:
        break;
    }
}

void TViewCommands::UpdateMenus()
{
    TForm1& w = Window();
    Enable("naechstes1", w.TabSet->count() > 1);
    Item("Raster")->setChecked(w.GridVisible);
    Item("Hinweistexte")->setChecked(w.ShowHints);
}

void TViewCommands::UpdateButtons()
{
    const TPlatine* board = Window().CurrentBoard;
    Button("tb_ZoomMarked")->setEnabled(board->HasSelection());
    Button("tb_ZoomObjects")->setEnabled(!board->Items.empty());
}
