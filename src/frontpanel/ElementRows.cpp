/*
 * Supplies pieces that element classes combine: hotkeys that report an action number, settings
 * rows tied to the element's fields, and a one-area image map. Hotkeys have to be added before
 * their rows, which list whatever the element holds by then. Nothing here asks for a repaint.
 */
#include "frontpanel/ElementRows.h"

#include "core/model/Translator.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/web/WebPublishing.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"

void AddActionHotkeys(TFP_Element& element, int count, const std::function<void(int32_t)>& press,
                      const std::function<void(int32_t)>& release)
{
    for (int i = 0; i < count; ++i) {
        THotkey& hotkey = element.AddHotkey();
        // The handlers are captured by copy because they outlive this call. The action number is
        // read from the hotkey when it fires, so a later change of Action takes effect without
        // binding again.
        hotkey.OnPress = [press](THotkey* sender) { press(sender->Action); };
        if (release)
            hotkey.OnRelease = [release](THotkey* sender) { release(sender->Action); };
    }
}

bool AddBackgroundRow(TFP_Element& element, TPropScrollbox& sheet, int32_t& background)
{
    // In both cases Paint passes over the element's own background: it takes the panel's colour or
    // normally draws nothing, so a colour chosen here would not show.
    if (element.BackgroundFromPanel || element.GetBisteTransparent())
        return false;
    sheet.AddColorProp(Tr("Hintergrund"), background);
    return true;
}

void AddHotkeyRows(TFP_Element& element, TPropScrollbox& sheet, const QStringList& actionNames)
{
    sheet.AddCaptionProp(Tr("Hotkeys"));
    for (size_t i = 0; i < element.Hotkeys.size(); ++i)
        sheet.AddHotkeyProp(Tr("Hotkey") + QStringLiteral(" %1").arg(i + 1), *element.Hotkeys[i],
                            &actionNames);
}

void AddOptionRows(TFP_Element& element, TPropScrollbox& sheet, int32_t* background, int hintWidth)
{
    sheet.AddCaptionProp(Tr("Optionen"));
    if (background)
        sheet.AddColorProp(Tr("Hintergrund"), *background);
    sheet.AddEditProp(Tr("Hinweistext"), element.Hint, 0, hintWidth);
    if (element.userEdit)
        sheet.AddCheckProp(Tr("Zur Laufzeit einstellbar"), element.LaufzeitEinstellbar);
}

void AddHotkeyAndOptionRows(TFP_Element& element, TPropScrollbox& sheet, const QStringList& actionNames)
{
    AddHotkeyRows(element, sheet, actionNames);
    AddOptionRows(element, sheet, nullptr);
}

void WriteWholeElementImageMap(TFP_Element& element, QStringList& lines)
{
    WriteWebImageMapHead(element, lines);
    lines << element.WriteWebAreaRect(kWebActionRefresh, element.rect(), element.Hint);
    lines << QStringLiteral("</map>");
}
