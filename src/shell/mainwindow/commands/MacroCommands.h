#pragma once
// Macro files and windows: import, save, edit a macro block, close its tab.

#include "shell/mainwindow/commands/CommandGroup.h"

class TMacroCommands final : public TCommandGroup {
public:
    explicit TMacroCommands(TForm1& window);
    void Connect() override;
    void UpdateMenus() override;
    void UpdatePopup() override;
};
