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
        w.m_currentBoard->Repaint();
    };
    OnButton("SB_Raster", toggleGrid);
    OnItem("Raster", toggleGrid);
    QObject::connect(w.TabSet, &QTabBar::currentChanged, &w,
                     [&w](int index) { w.ShowBoardTab(index); });
    OnButton("ToolButton15", [&w] {
        TBoardEditor& e = w.EditorOf(w.m_currentBoard);
        e.Mode = kModeText;
        e.View.Cursor = kCursorText;
        w.PlatineScrollbox->ApplyCursor();
    });
    OnButton("tb_ZoomPlus", [this] { ZoomInCentre(); });
    OnButton("tb_ZoomMinus", [this] { ZoomOutCentre(); });
    OnButton("tb_ZoomAll", [this] { Zoom(0); });
    OnButton("tb_ZoomObjects", [this] { Zoom(1); });
    OnButton("tb_ZoomMarked", [this] { Zoom(2); });
    OnItem("Hinweistexte", [&w] { w.m_showHints = !w.m_showHints; });
    QObject::connect(w.HintBtn, &QToolButton::clicked, &w,
                     [&w] { ShowComponentHints = w.HintBtn->isChecked(); });
    OnItem("naechstes1", [&w] {
        if (w.TabSet->count() > 1)
            w.TabSet->setCurrentIndex((w.TabSet->currentIndex() + 1) % w.TabSet->count());
    });
}

void TViewCommands::ZoomShown(const std::function<void(TBoardEditor&)>& zoom)
{
    TForm1& w = Window();
    zoom(w.EditorOf(w.m_currentBoard));
    w.PlatineScrollbox->SyncScrollBars();
    w.m_currentBoard->Repaint();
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
    for (TPlatine* board : w.m_openBoards) {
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
    Item("Hinweistexte")->setChecked(w.m_showHints);
}

void TViewCommands::UpdateButtons()
{
    const TPlatine* board = Window().m_currentBoard;
    Button("tb_ZoomMarked")->setEnabled(board->HasSelection());
    Button("tb_ZoomObjects")->setEnabled(!board->CircuitItems().empty());
}
