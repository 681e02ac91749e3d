#pragma once
// Run control: start and stop buttons and keys (F9, Esc), speed, wire and pin states.

#include "shell/mainwindow/commands/CommandGroup.h"

class TRunControlCommands final : public TCommandGroup {
public:
    TRunControlCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;

    // The start and stop keys press their buttons, then ask the run control.
    void StartKey();
    void StopKey();

private:
    // The stop button is down whenever no run is going on.
    void ShowRunState();
};
