#pragma once
// Help: contents or the selected component's page (menu, pop-up, F1), supported hardware,
// update, forum and the about box.

#include "shell/mainwindow/commands/CommandGroup.h"

class THelpCommands final : public TCommandGroup {
public:
    explicit THelpCommands(TForm1& window);
    void Connect() override;
    void UpdatePopup() override;

    void Help();
};
