#pragma once
// The front-panel menu and buttons: settings, new page, delete page, show, print, copy.

#include "shell/mainwindow/commands/CommandGroup.h"

class TFrontPanelCommands final : public TCommandGroup {
public:
    TFrontPanelCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;
    void UpdateMenus() override;
};
