#pragma once
// The board's view: editing modes, text tool, grid, hints, zoom, and stepping through the
// board tabs.

#include "shell/mainwindow/commands/CommandGroup.h"

#include <functional>

class TBoardEditor;
class TPlatine;

class TViewCommands final : public TCommandGroup {
public:
    TViewCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;
    void UpdateMenus() override;
    void UpdateButtons() override;

    void ZoomInCentre();
    void ZoomOutCentre();
    // 0: whole board, 1: all items, 2: selected items.
    void Zoom(int which);
    // The mode of a mode button for every open board.
    void SetMode(QToolButton* button);
    // The mode buttons follow a board's editor that changed its own mode.
    void FollowMode(TPlatine* board);

private:
    // A zoom on the editor of the board shown, then its scroll bars and picture brought up
    // to date.
    void ZoomShown(const std::function<void(TBoardEditor&)>& zoom);
};
