#pragma once
// The front-panel menu and buttons: settings, new page, delete page, show, print, copy.

#include "shell/mainwindow/commands/CommandGroup.h"

class TFrontPanelCommands final : public TCommandGroup {
public:
    explicit TFrontPanelCommands(TForm1& window);
    void Connect() override;
    void UpdateMenus() override;
};
