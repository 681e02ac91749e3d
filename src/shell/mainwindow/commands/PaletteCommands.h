#pragma once
// The palette, the macro palette and the quick find: category steps, names only, hide, the
// macro delete item, and placing a search result.

#include "shell/mainwindow/commands/CommandGroup.h"

class TPaletteCommands final : public TCommandGroup {
public:
    explicit TPaletteCommands(TForm1& window);
    void Connect() override;
};
