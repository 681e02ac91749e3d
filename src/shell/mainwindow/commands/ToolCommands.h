#pragma once
// Whole-project tools: print, compile, parts list, program settings, the devices' connections
// and a device's manufacturer links.

#include "shell/mainwindow/commands/CommandGroup.h"

class TToolCommands final : public TCommandGroup {
public:
    explicit TToolCommands(TForm1& window);
    void Connect() override;
    void UpdateMenus() override;
    void UpdatePopup() override;
};
