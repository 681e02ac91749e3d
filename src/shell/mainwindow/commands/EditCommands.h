#pragma once
// Editing and the clipboard on the board shown: cut, copy, paste, duplicate, select all, clean
// up, delete, order, properties and mirroring, from the menu, the tool bar and the pop-up.

#include "shell/mainwindow/commands/CommandGroup.h"

class QKeyEvent;

class TEditCommands final : public TCommandGroup {
public:
    TEditCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;
    void UpdateMenus() override;
    void UpdatePopup() override;

    void Cut();
    void Copy();
    void Paste();
    void Duplicate();
    void SelectAll();
    void Delete();
    // Deselects everything, then selects dangling wire chains, ready for Delete.
    void CleanUp();
    // Whether an edit keeps this key from the board's edit commands.
    static bool KeepsBoardKey(const QKeyEvent& key);

private:
    // Items just placed from the clipboard or duplicated: their front panel elements on top,
    // moved off the elements they would cover.
    void RaisePlacedElements();
};
