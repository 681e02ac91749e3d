#pragma once
// The file commands: new, open, save, save as, examples, the recent projects and exit.

#include "shell/mainwindow/commands/CommandGroup.h"

class TFileCommands final : public TCommandGroup {
public:
    explicit TFileCommands(TForm1& window);
    void Connect() override;
    void UpdateMenus() override;
};
