#pragma once
// Macro files and windows: import a macro file as a macro block, save the board shown as a
// macro file, and the board tabs of macros' inner boards (open, rename, close).

#include "shell/mainwindow/commands/CommandGroup.h"

#include <QString>

class TMakro;
class TPlatine;

class TMacroCommands final : public TCommandGroup {
public:
    TMacroCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;
    void UpdateMenus() override;
    void UpdatePopup() override;

    // Reads a macro file into a new macro block appended to board; throws on a read error.
    TMakro* LoadMacroFile(const QString& fileName, TPlatine& board);
    // LoadMacroFile with the error reported; with paste the block hangs at the mouse to be
    // placed. The block made (nullptr on failure).
    TMakro* ImportMacroFile(const QString& fileName, bool paste, TPlatine* board);
    // The import command: a macro file asked for, hanging at the mouse on the board shown.
    void Import();
    // The board shown saved as a macro file; true when the file was written.
    bool SaveAsMacro();
    void OpenMacroWindow(TMakro* macro);
    // The selected macro block's inner board in its tab.
    void EditSelectedMacro();
    // The tabs of a renamed macro's inner board take its new name.
    void RenameMacroWindow(TMakro* macro);
    void CloseMacroTab();

private:
    // A macro file's name from the window's file asker or a file dialog (empty: cancelled).
    QString AskMacroFile(bool save) const;
};
