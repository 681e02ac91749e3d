#include "frontpanel/ElementRows.h"

#include "core/model/Translator.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/web/WebPublishing.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

void AddActionHotkeys(TFP_Element& element, int count, const std::function<void(int32_t)>& press,
                      const std::function<void(int32_t)>& release)
{
    for (int i = 0; i < count; ++i) {
        THotkey& hotkey = element.AddHotkey();
        hotkey.OnPress = [press](THotkey* sender) { press(sender->Action); };
        if (release)
            hotkey.OnRelease = [release](THotkey* sender) { release(sender->Action); };
    }
}

bool AddBackgroundRow(TFP_Element& element, TPropScrollbox& sheet, int32_t& background)
{
    if (element.BackgroundFromPanel || element.GetBisteTransparent())
        return false;
    sheet.AddColorProp(Translate(QStringLiteral("Hintergrund")), background);
    return true;
}

void AddHotkeyAndOptionRows(TFP_Element& element, TPropScrollbox& sheet, const QStringList& actionNames)
{
    sheet.AddCaptionProp(Translate(QStringLiteral("Hotkeys")));
    const QString hotkey = Translate(QStringLiteral("Hotkey"));
    for (size_t i = 0; i < element.Hotkeys.size(); ++i)
        sheet.AddHotkeyProp(hotkey + QStringLiteral(" %1").arg(i + 1), *element.Hotkeys[i], &actionNames);
    sheet.AddCaptionProp(Translate(QStringLiteral("Optionen")));
    sheet.AddEditProp(Translate(QStringLiteral("Hinweistext")), element.Hint, 0, 190);
    if (element.userEdit)
        sheet.AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")), element.LaufzeitEinstellbar);
}

void WriteWholeElementImageMap(TFP_Element& element, QStringList& lines)
{
    element.SaveSnapshot();
    const QString name = WebPictureName(element.GetRelativeName());
    lines << QStringLiteral("<img src=\"") + HtmlText(WebPictureUrl(element.GetRelativeName())) +
                 QStringLiteral("\" border=\"0\" alt=\"") + HtmlText(element.Hint) +
                 QStringLiteral("\" usemap=\"#") + HtmlText(name) + QStringLiteral("\">");
    lines << QStringLiteral("<map name=\"") + HtmlText(name) + QStringLiteral("\">");
    lines << element.WriteWebAreaRect(kWebActionRefresh, element.rect(), element.Hint);
    lines << QStringLiteral("</map>");
}
