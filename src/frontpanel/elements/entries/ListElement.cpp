/*
 * Gives list elements their common behaviour on top of a few virtual calls. Hotkeys, the start
 * value and web submissions are each turned into an index and end in Select, which the derived
 * class implements and which has to cope with an index outside the entries. The dialog and the web
 * form are built here around the derived class's own rows, entries and colours.
 */
#include "frontpanel/elements/entries/ListElement.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/web/WebPublishing.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

namespace {
constexpr int kHotkeys = 10;
} // namespace

// With 3 entries, action 4 leads from 1 to 2 and then stays at 2; from -1 it leads to 0. The start
// index is returned unchecked, so the range check is left to Select.
int ListActionIndex(int32_t action, int index, int count, int start)
{
    switch (action) {
    case 1: return count > 0 ? 0 : -1;
    case 2: return count - 1;
    case 3: return start;
    case 4: return index + 1 < count ? index + 1 : index;
    case 5: return index > 0 ? index - 1 : index;
    default: return index;
    }
}

// With 3 entries, " 2 " gives 2, while "3", "-1" and an empty text give -1.
int SubmittedListIndex(const QString& text, int count)
{
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    return ok && index >= 0 && index < count ? index : -1;
}

TListElement::TListElement(QWidget* owner)
    : TFP_Element(owner)
{
    // The call goes through the virtual HotkeyAction, so an override in a derived class handles
    // the key.
    AddActionHotkeys(*this, kHotkeys, [this](int32_t action) { HotkeyAction(action); });
    // The position of a name is its action number in ListActionIndex: "= MIN" is 1 and "= DEC" is
    // 5. Both must change together.
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= MIN"), QStringLiteral("= MAX"),
                   QStringLiteral("= RST"), QStringLiteral("= INC"), QStringLiteral("= DEC")};
}

void TListElement::HotkeyAction(int32_t action)
{
    Select(ListActionIndex(action, ItemIndex(), Count(), Vorgabe));
}

void TListElement::ApplyStartValue()
{
    Select(Vorgabe);
}

void TListElement::SetHintergrundFarbe(int32_t color)
{
    // Compared before the base call, which takes the new colour.
    const bool changed = color != HintergrundFarbe;
    TFP_Element::SetHintergrundFarbe(color);
    if (changed)
        ApplyListColors();
}

void TListElement::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TListElement::WriteWebImageMap(QStringList& lines)
{
    WriteWholeElementImageMap(*this, lines);
}

void TListElement::WebSubmit(const QString& value)
{
    const int index = SubmittedListIndex(value, Count());
    if (index < 0)
        return;
    Select(index);
    Submitted();
}

int TListElement::RunListDialog(int helpContext, const QString& colourCaption, int32_t& colour,
                                const std::function<void(TPropScrollbox&)>& ownRows)
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, helpContext);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // The dialog writes into the caller's variable; the caller takes it over when the result is 1,
    // while the background is handled here.
    sheet.AddColorProp(colourCaption, colour);
    int32_t background = HintergrundFarbe;
    const bool ownBackground = AddBackgroundRow(*this, sheet, background);
    ownRows(sheet);
    AddHotkeyAndOptionRows(*this, sheet, ActionNames);
    const int result = dlg.Execute();
    if (result == 1 && ownBackground)
        SetHintergrundFarbe(background);
    return result;
}

void TListElement::WriteListForm(QStringList& lines, const QString& formLine, int width, int32_t fontColor,
                                 const QString* shownText)
{
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR>");
    lines << formLine;
    // The string ends inside the open quote of the name attribute. Either the Value part closes it
    // and opens its own, or the closing piece further down does.
    QString select = QStringLiteral("<select style=\"width:") + QString::number(width) +
                     QStringLiteral("px; color:") + ColorToHtml(fontColor) +
                     QStringLiteral(";BACKGROUND-COLOR:") + ColorToHtml(HintergrundFarbe) +
                     QStringLiteral("\" name=\"") + HtmlText(WebFieldName());
    if (shownText)
        select += QStringLiteral("\" Value=\"") + HtmlText(*shownText);
    lines << select + QStringLiteral("\">");
    const QStringList entries = Items();
    const int selected = ItemIndex();
    // Each option submits its index, which SubmittedListIndex reads back. With no entry picked,
    // selected is -1 and no option is marked.
    for (int i = 0; i < entries.size(); ++i)
        lines << QStringLiteral("<option VALUE=\"") + QString::number(i) +
                     (i == selected ? QStringLiteral("\"selected>") : QStringLiteral("\">")) +
                     HtmlText(entries[i]);
    lines << QStringLiteral("</select>");
    lines << WebFormEnd();
}
