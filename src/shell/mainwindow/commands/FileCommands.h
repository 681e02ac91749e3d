#pragma once
// The file commands: new, open, save, save as, examples, the recent projects and exit.

#include "shell/mainwindow/commands/CommandGroup.h"

class TFileCommands final : public TCommandGroup {
public:
    TFileCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;
    void UpdateMenus() override;
};
