/*
 * Draws one hexadecimal digit in the middle of a lowered panel. SetStand stores a value and asks
 * for a repaint; Paint then turns it into a character through Character and remembers what it
 * drew. That memory is what a value outside the digit range falls back on, so the outcome depends
 * on the last painting.
 */
#include "frontpanel/elements/indicators/HexDisplay.h"

#include "frontpanel/elements/PanelRepaint.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

THexDisplay::THexDisplay(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    resize(21, 26);
    HintergrundFarbe = 0;
    ColorFromPanel = true;
    Hint = Lang3Q("HEX-Display", "HEX display", "Afficheur HEX");
}

void THexDisplay::SetStand(int32_t v)
{
    Stand = v;
    RequestRepaint(*this);
}

void THexDisplay::SetZeichenFarbe(int32_t c)
{
    ZeichenFarbe = c;
    update();
}

QChar THexDisplay::Character() const
{
    // The value indexes the digit string: 11 gives "B". If 20 follows once that is painted, "B"
    // stays.
    if (Stand >= 0 && Stand <= 15)
        return QLatin1Char("0123456789ABCDEF"[Stand]);
    return Shown;
}

void THexDisplay::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    canvas.Font = font;
    // At least 1, so that a panel no higher than its frame does not ask for a zero or negative
    // font height.
    canvas.SetFontHeight(std::max(1, height() - 2 * FrameWidth()));
    canvas.FontColor = ZeichenFarbe;
    canvas.TransparentText = true;
    // Character may return the old Shown, so storing its result leaves the digit unchanged in that
    // case.
    Shown = Character();
    const QString text(Shown);
    canvas.TextOut((width() - canvas.TextWidth(text)) / 2, (height() - canvas.TextHeight(text)) / 2, text);
}

void THexDisplay::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    // Text colour first, then background, as ReadElementData expects them.
    writer.WriteRawInt32(ZeichenFarbe);
    writer.WriteRawInt32(HintergrundFarbe);
}

void THexDisplay::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    ZeichenFarbe = reader.ReadRawInt32();
    HintergrundFarbe = reader.ReadRawInt32();
    update();
}

int THexDisplay::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18040);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // Both colours are edited as copies and taken over only when the dialog returns 1.
    int32_t colour = ZeichenFarbe;
    int32_t background = HintergrundFarbe;
    sheet.AddColorProp(Translate(QStringLiteral("Farbe")), colour);
    if (!BackgroundFromPanel)
        sheet.AddColorProp(Translate(QStringLiteral("Hintergrund")), background);
    sheet.AddEditProp(Translate(QStringLiteral("Hinweistext")), Hint, 0, 190);
    if (userEdit)
        sheet.AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")), LaufzeitEinstellbar);
    const int result = dlg.Execute();
    if (result == 1) {
        SetZeichenFarbe(colour);
        if (!BackgroundFromPanel)
            SetHintergrundFarbe(background);
    }
    return result;
}
