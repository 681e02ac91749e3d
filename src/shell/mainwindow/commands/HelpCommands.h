#pragma once
// Help: contents or the selected component's page (menu, pop-up, F1), supported hardware,
// update, forum and the about box.

#include "shell/mainwindow/commands/CommandGroup.h"

class THelpCommands final : public TCommandGroup {
public:
    THelpCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;
    void UpdatePopup() override;

    void Help();
    // The about box, the update window, the forum in the desktop's browser.
    void About();
    void Update();
    void Forum();
    // At the first show with the update option: the update window, only when there is one.
    void CheckForUpdate();
};
