/*
 * Turns level changes of the one input into key events on the front panel: a fall sends KeyDown, a
 * rise sends KeyUp, an unchanged level sends nothing.
 */
#include "components/system/HotkeySender.h"

#include "frontpanel/FrontPanel.h"

const TComponentDescription TBTHotkey_Senden::Description{
    .Name = "TBTHotkey_Senden", .Prefix = {"HKS"}, .HelpContext = 18868,
    .TypeName = {"Hotkey senden", "Send Hotkey", "Envoi\rtouche raccourci"}, .Inputs = {1},
    .Outputs = {0}, .InputNames = "|SND", .Category = TPaletteCategory::Hotkeys};

TBTHotkey_Senden::TBTHotkey_Senden() : THotkeyBlock(Description) {}

void TBTHotkey_Senden::Calculate()
{
    const bool level = GetInputDigital(0);
    if (level == m_lastLevel)
        return;
    // Stored before the panel is looked up: an edge without a panel is used up.
    m_lastLevel = level;
    TFrontplatte* panel = Frontplatte();
    if (!panel)
        return;
    const uint8_t shift = Hotkey->ShiftState & (hsShift | hsAlt | hsCtrl);
    if (level)
        panel->KeyUp(Hotkey->Key, shift);
    else
        panel->KeyDown(Hotkey->Key, shift);
}
