/*
 * Turns a voltage into the colour of a child lamp widget and stores, loads and edits that lamp's
 * settings. SetIstSpannung limits the voltage, skips one that equals m_last and hands the result
 * of ColorAt to the widget; SetNennSpannung takes the same path after making m_last invalid.
 * GrundFarbe keeps the base colour, since the widget's own colour is overwritten as the voltage
 * changes. Loading and the property dialog both release the widget from filling the element, set
 * its shape and border, and then make it fill the element again.
 */
#include "frontpanel/elements/indicators/Lampe.h"

#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/elements/indicators/LampWidget.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours are 0xBBGGRR, so shift 0 takes red, 8 green and 16 blue.
int LampChannel(int32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}

// Does not mask its arguments: a channel above 255 would spill into the next one, so the callers
// keep each within 0..255.
int32_t Rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

} // namespace

TPLampe::TPLampe(QWidget* owner)
    : TFP_Element(owner)
{
    resize(32, 32);
    setMinimumSize(16, 16);
    Lampe = new TITemboLED(this);
    Lampe->SetLedPlasticDepth(1);
    Lampe->FillsParent = true;
    Lampe->FollowParent();
    // The mouse reaches the element beneath (selection, double-click).
    Lampe->setAttribute(Qt::WA_TransparentForMouseEvents);
    Hint = Lang3Q("Plastiklampe", "Plastic lamp", "Lampe plastique");
    GrundFarbe = Lampe->LedPlasticColor();
}

TPLampe::~TPLampe() = default;

// Works from the base colour, not from the colour shown, so repeated calls do not add up. Up to
// the nominal voltage the channels are multiplied; above it the same amount is added to each.
int32_t TPLampe::ColorAt(Extended x) const
{
    const Extended n = NennSpannung;
    x = std::fabs(x);
    if (x > 2 * n)
        x = 2 * n;
    // Written as a negation so that NaN, which fails the comparison, also becomes 0.
    if (!(x >= 0))
        x = 0;
    const int r = LampChannel(GrundFarbe, 0);
    const int g = LampChannel(GrundFarbe, 8);
    const int b = LampChannel(GrundFarbe, 16);
    // A lamp without a nominal voltage shows its base colour.
    if (!(n > 0))
        return GrundFarbe & 0xFFFFFF;
    // With a nominal 5 V, 4 V gives k = 0.8 and a channel of 255 becomes 204; 2 V gives 0.4 and is
    // shown at 0.3.
    if (x <= n) {
        Extended k = x / n;
        if (k < 0.5L)
            k = 0.3L;
        auto ch = [k](int c) { return std::max(0, int(std::nearbyint(double(c * k)))); };
        return Rgb(ch(r), ch(g), ch(b));
    }
    // Base channels 200, 100, 0 have a headroom of 55 and reach 255, 155, 55 at twice the nominal
    // voltage. The default 0x0000FF has no headroom and stays as it is above the nominal voltage.
    const int headroom = 255 - std::max({r, g, b});
    const double over = double((x - n) / n);
    auto ch = [&](int c) { return std::min(255, int(std::nearbyint(c + headroom * over))); };
    return Rgb(ch(r), ch(g), ch(b));
}

void TPLampe::SetIstSpannung(Extended x)
{
    x = std::fabs(x);
    if (x > 2 * NennSpannung)
        x = 2 * NennSpannung;
    if (!(x >= 0))
        x = 0;
    // m_last holds the limited magnitude, so -5 after 5, or 12 after 10 with a nominal 5 V,
    // changes nothing.
    if (x == m_last)
        return;
    m_last = x;
    IstSpannung = x;
    Eingeschaltet = true;
    Lampe->SetLedOn(true);
    Lampe->SetLedPlasticColor(ColorAt(x));
    Lampe->update();
}

void TPLampe::SetNennSpannung(Extended x)
{
    // Stored first, because SetIstSpannung limits and colours by it. The -1 below matches no
    // magnitude, so the early return there cannot apply.
    NennSpannung = x;
    // Recoloured even when the voltage applied is unchanged.
    m_last = -1.0L;
    SetIstSpannung(x);
    Lampe->update();
}

void TPLampe::SetEingeschaltet(bool on)
{
    if (on == Eingeschaltet)
        return;
    Eingeschaltet = on;
    Lampe->SetLedOn(on);
    Lampe->update();
}

void TPLampe::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    Lampe->update();
}

void TPLampe::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    if (Lampe)
        Lampe->FollowParent();
}

// The order and width of the fields are the file format and must match ReadElementData. Shape and
// border style are stored as enumerator numbers, so the values of both enums must keep their
// numbers.
void TPLampe::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    writer.WriteRawInt32(GrundFarbe);
    writer.WriteRawByte(Lampe->LedClass());
    writer.WriteInteger(Lampe->Angle());
    writer.WriteInteger(Lampe->OuterBorderDepth());
    writer.WriteRawByte(Lampe->OuterBorderStyle());
    writer.WriteFloat(NennSpannung);
}

void TPLampe::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int32_t w = reader.ReadInteger();
    const int32_t h = reader.ReadInteger();
    resize(std::clamp(w, 0, 32767), std::clamp(h, 0, 32767));
    GrundFarbe = reader.ReadRawInt32();
    // Out of the element's alignment while the widget takes its shape.
    Lampe->FillsParent = false;
    const uint8_t shape = reader.ReadRawByte();
    // An unknown shape becomes a rectangle, and further down an unknown border style becomes none.
    Lampe->SetLedClass(TIxLedClass(shape <= ixlcTrapezium ? shape : uint8_t(ixlcRect)));
    Lampe->SetAngle(reader.ReadInteger());
    Lampe->SetOuterBorderDepth(reader.ReadInteger());
    const uint8_t style = reader.ReadRawByte();
    Lampe->SetOuterBorderStyle(TIxBorderLedStyle(style <= ixblsNone ? style : uint8_t(ixblsNone)));
    Lampe->FillsParent = true;
    Lampe->FollowParent();
    // Older files hold no nominal voltage, so nothing may be read here for them.
    if (version >= FormatVersion::kPanelPages)
        SetNennSpannung(reader.ReadFloat());
    update();
}

int TPLampe::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18015);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString voltage = FloatToText(NennSpannung);
    sheet.AddEditProp(Translate(QStringLiteral("Spannung")) + QStringLiteral(" [V]"), voltage, 0, 64);
    int32_t colour = GrundFarbe;
    sheet.AddColorProp(Translate(QStringLiteral("Farbe")), colour);
    int32_t shape = Lampe->LedClass();
    sheet.AddComboProp(Translate(QStringLiteral("Form")), shape,
                       {Translate(QStringLiteral("Rechteck")), Translate(QStringLiteral("Kreis")),
                        Translate(QStringLiteral("Raute")), Translate(QStringLiteral("Halbkreis")),
                        Translate(QStringLiteral("Dreieck")), Translate(QStringLiteral("Trapez"))},
                       120);
    // Counts quarter turns: -900 gives -1, which the loop lifts to 3 (270°). An angle in between
    // is cut toward zero, so 1350 appears as 90°.
    int32_t turn = Lampe->Angle() / 900;
    while (turn < 0)
        turn += 4;
    sheet.AddComboProp(Translate(QStringLiteral("Drehung")), turn,
                       {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                        QStringLiteral("270°")},
                       64);
    sheet.AddCaptionProp(Translate(QStringLiteral("Rand")));
    int32_t style = Lampe->OuterBorderStyle();
    sheet.AddComboProp(Translate(QStringLiteral("Stil")), style,
                       {Translate(QStringLiteral("Erhöhung")), Translate(QStringLiteral("Vertiefung")),
                        Translate(QStringLiteral("Kein"))},
                       120);
    int32_t depth = Lampe->OuterBorderDepth();
    sheet.AddSpinProp(Translate(QStringLiteral("Breite")), depth, 0, 6, 64);
    sheet.AddCaptionProp(Translate(QStringLiteral("Optionen")));
    sheet.AddEditProp(Translate(QStringLiteral("Hinweistext")), Hint, 0, 190);
    if (userEdit)
        sheet.AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")), LaufzeitEinstellbar);
    const int result = dlg.Execute();
    if (result == 1) {
        GrundFarbe = colour;
        // The colour is recomputed directly, also for an unchanged voltage.
        SetNennSpannung(TextToFloat(voltage));
        Lampe->FillsParent = false;
        if (shape >= ixlcRect && shape <= ixlcTrapezium)
            Lampe->SetLedClass(TIxLedClass(shape));
        if (turn >= 0 && turn <= 3)
            Lampe->SetAngle(turn * 900);
        if (style >= ixblsUp && style <= ixblsNone)
            Lampe->SetOuterBorderStyle(TIxBorderLedStyle(style));
        Lampe->SetOuterBorderDepth(depth);
        Lampe->FillsParent = true;
        Lampe->FollowParent();
    }
    update();
    return result;
}
