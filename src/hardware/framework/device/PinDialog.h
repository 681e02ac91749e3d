#pragma once
// The per-pin settings of devices whose configurable pins need more than a range or a
// direction: the device installs a configure handler in the pin editor, which opens a settings
// dialog of its own for the chosen pin (captioned with the pin's description, without help or
// pin button) with the rows the device adds.

#include <functional>

class TPin;
class TPinEdit;
class TPropScrollbox;

// Installs handler as the configure action of the pin-and-port dialog's editor, for its
// configurable pins. Closing a settings dialog clears the editor's hooks, so the action
// installs itself again after each use; the editor then shows the pin again.
void InstallPinConfigure(std::function<void(TPin&)> handler);

// The pin's dialog: addRows adds the rows (bound to variables that outlive the call), and may
// return a function run once the dialog shows and on every change of a row (interlocks); true
// on OK (the rows have written back). helpContext: the dialog's help topic (0: none).
bool ExecutePinDialog(const TPin& pin,
                      const std::function<std::function<void()>(TPropScrollbox&)>& addRows,
                      int helpContext = 0);

// The dialog of a line whose direction the user chooses: a row "Richtung" (input, output) of
// the width given; on OK the pin's IsOutput. True on OK.
bool ExecuteDirectionDialog(TPin& pin, int width);
