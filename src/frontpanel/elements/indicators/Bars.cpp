/*
 * Shows a value as a bar, either of separate LEDs or as a continuous strip. SetWert scales the
 * value to percent of the range Von to Bis, and SetLEDProzent of the class turns that into a
 * target: an LED index or a pixel position. Two timers, one for rising and one for falling, move
 * the shown position towards the target; with an interval of 0 SetLEDProzent jumps there itself.
 * Repaints are requested when something shown has changed. EditBar holds the dialog of both bars
 * and calls back for the rows and values of one class.
 */
#include "frontpanel/elements/indicators/Bars.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/elements/PanelRepaint.h"
#include "core/model/Translator.h"
#include "frontpanel/LedShape.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kGrey = 0x808080;

} // namespace

// --- Shared part ------------------------------------------------------------------------------

TBarElement::TBarElement(QWidget* owner)
    : TFP_Element(owner)
{
    // Both timers run on while their interval is above 0, also when the bar stands still, so the
    // tick methods must cope with having nothing to do.
    QObject::connect(&m_rise, &QTimer::timeout, this, [this] { RiseTick(); });
    QObject::connect(&m_fall, &QTimer::timeout, this, [this] { FallTick(); });
    SetLEDAttack(0);
    SetLEDDecay(50);
    resize(16, 160);
}

// Moves a tenth of the remaining distance, at least 1, so the bar starts fast and settles slowly
// without overshooting: from 158 to 3 it goes to 143, then 129. The two must differ: with equal
// arguments the result is shown - 1, which is why the tick methods compare first.
int TBarElement::StepToward(int shown, int target)
{
    const int step = std::max(std::abs(target - shown) / 10, 1);
    return target > shown ? shown + step : shown - step;
}

void TBarElement::SetWert(Extended x)
{
    Wert = x;
    // With Von -5 and Bis 5 the value 0 gives 50 %. If both ends are equal the division yields an
    // infinity, which the clamp turns into 0 or 100 %. Clamping before rounding also keeps huge
    // values inside the range of int.
    const double span = std::fabs(Bis - Von);
    const double q = double(x - Von) / span * 100;
    // A value that is not a number (a 0/0 in the circuit) shows as 0 %.
    const int p = std::isnan(q) ? 0 : int(RoundHalfEven(std::clamp(q, -1.0, 101.0)));
    SetLEDProzent(std::clamp(p, 0, 100));
}

void TBarElement::SetLEDAttack(int ms)
{
    LEDAttack = std::max(ms, 0);
    // A timer of interval 0 does not tick.
    if (LEDAttack > 0)
        m_rise.start(LEDAttack);
    else
        m_rise.stop();
}

void TBarElement::SetLEDDecay(int ms)
{
    LEDDecay = std::max(ms, 0);
    if (LEDDecay > 0)
        m_fall.start(LEDDecay);
    else
        m_fall.stop();
}

void TBarElement::SetLEDModus(TModus mode)
{
    // The percentage is set again so that the class works out its display under the new mode.
    LEDModus = mode;
    SetLEDProzent(LEDProzent);
}

// Builds the shared rows, with ownRows adding those of the class in the middle, and runs the
// dialog. On OK the shared values are set first, then applyOwn, then the range, and SetWert last,
// so that the value is placed with all the new settings. The hint and the run-time option are
// bound to the members themselves, the other shared rows to copies.
int TBarElement::EditBar(int helpContext, const std::function<void()>& ownRows,
                         const std::function<void()>& applyOwn)
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, helpContext);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString from = FloatToText(Von);
    QString to = FloatToText(Bis);
    sheet.AddRangeProp(Tr("Bereich"), from, to);
    int32_t orientation = LEDOrientation;
    sheet.AddComboProp(Tr("Orientierung"), orientation, {Tr("Auf"), Tr("Ab"), Tr("Rechts"), Tr("Links")}, 120);
    int32_t mode = LEDModus;
    sheet.AddComboProp(Tr("Modus"), mode, {Tr("Balken"), Tr("Punkt")}, 120);
    // The rows allow the intervals the bar keeps, so OK leaves untouched values as they are.
    int32_t attack = LEDAttack;
    int32_t decay = LEDDecay;
    sheet.AddSpinProp(Tr("Anstiegszeit"), attack, 0, 1000, 64);
    sheet.AddSpinProp(Tr("Abfallzeit"), decay, 0, 1000, 64);
    ownRows();
    sheet.AddCaptionProp(Tr("Farbe"));
    std::array<int32_t, 4> colours = BalkenFarbe;
    // The spin rows work on int32_t while Grenze holds int16_t; the rows allow 1 to 100, so the
    // way back loses nothing.
    std::array<int32_t, 3> limits{Grenze[0], Grenze[1], Grenze[2]};
    for (int i = 0; i < 4; ++i) {
        sheet.AddColorProp(Tr("Farbe") + QStringLiteral(" %1").arg(i + 1), colours[size_t(i)]);
        if (i < 3)
            sheet.AddSpinProp(Tr("Grenze") + QStringLiteral(" %1 [%]").arg(i + 1), limits[size_t(i)], 1, 100, 64);
    }
    sheet.AddCaptionProp(Tr("Optionen"));
    sheet.AddEditProp(Tr("Hinweistext"), Hint, 0, 190);
    if (userEdit)
        sheet.AddCheckProp(Tr("Zur Laufzeit einstellbar"), LaufzeitEinstellbar);
    const int result = dlg.Execute();
    if (result == 1) {
        BalkenFarbe = colours;
        for (int i = 0; i < 3; ++i)
            Grenze[size_t(i)] = int16_t(limits[size_t(i)]);
        SetLEDAttack(attack);
        SetLEDDecay(decay);
        SetLEDModus(mode == Punkt ? Punkt : Balken);
        const auto o = TOrientation(std::clamp(orientation, 0, 3));
        // Turning between upright and lying swaps the sides: 16 x 160 becomes 160 x 16. Changing
        // from up to down keeps the size.
        if (IsVertical(o) != IsVertical(LEDOrientation))
            resize(height(), width());
        LEDOrientation = o;
        applyOwn();
        const double a = TextToFloat(from);
        const double b = TextToFloat(to);
        // An empty or reversed range, such as 5 to 5 or 10 to 0, is ignored and the old one stays;
        // SetWert divides by its width.
        if (b - a > 1e-4) {
            Von = a;
            Bis = b;
        }
        SetWert(Wert);
        update();
    }
    return result;
}

// --- LED bar ----------------------------------------------------------------------------------

TLEDBAR::TLEDBAR(QWidget* owner)
    : TBarElement(owner)
{
    // Set before SetLEDAnzahl, which copies these colours into the LEDs.
    BalkenFarbe = {0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF};
    SetLEDAnzahl(10);
    Hint = Lang3Q("LED-Bar", "LED bar", "Bargraph à leds");
}

// Besides the count this gives each LED its colour, so it has to run again after BalkenFarbe or
// Grenze change. LED 1 is at the 100 % end and LED LEDAnzahl at the 0 % end.
void TLEDBAR::SetLEDAnzahl(int n)
{
    LEDAnzahl = std::clamp(n, 3, kMaxLeds);
    const int count = LEDAnzahl;
    for (int i = 1; i <= count; ++i) {
        // The percentage at the lower edge of LED i: of 10 LEDs, number 10 has 0 and number 1 has
        // 90. The first limit above it decides the colour, so the limits are expected in ascending
        // order; with a first limit of 50, LED 6 (40 %) takes the first colour and LED 5 (50 %)
        // the second.
        const double q = (count - i) * 100.0 / count;
        int32_t c = BalkenFarbe[3];
        if (q < Grenze[0])
            c = BalkenFarbe[0];
        else if (q < Grenze[1])
            c = BalkenFarbe[1];
        else if (q < Grenze[2])
            c = BalkenFarbe[2];
        Leds[size_t(i)].Color = c;
    }
    // The table follows the shown index at once: a new bar (shown index 1) is full until its
    // first value, also when no timer runs.
    UpdateLeds(Shown);
    update();
}

void TLEDBAR::SetLEDPeakHold(bool on)
{
    LEDPeakHold = on;
    SetLEDProzent(LEDProzent);
}

void TLEDBAR::SetLEDProzent(int p)
{
    LEDProzent = std::clamp(p, 0, 100);
    // The first LED to light, counted from the full end. With 10 LEDs 100 % gives 1 (all lit), 55
    // % gives 5 (six lit) and 0 % gives 11, which is past the last LED, so none is lit.
    const int k = int((100 - LEDProzent) / 100.0 * LEDAnzahl) + 1;
    // A smaller index is a higher level, so Peak follows a rising or repeated value and stays when
    // it falls. With 10 LEDs the values 80, 30 and 50 % give the targets 3, 8 and 6, and Peak goes
    // 3, 3, 6.
    if (Target >= k)
        Peak = k;
    Target = k;
    // Without a timer for this direction no tick would bring the bar to its target, so it jumps
    // here.
    if (LEDAttack == 0 && Shown > k) {
        UpdateLeds(k);
        Shown = k;
    }
    if (LEDDecay == 0 && Shown < k) {
        UpdateLeds(k);
        Shown = k;
    }
}

// Rising means counting down, since LED 1 is the top of the scale. The table is brought up to date
// even without a step; that costs no repaint unless an LED changes.
void TLEDBAR::RiseTick()
{
    if (Shown > Target)
        Shown = StepToward(Shown, Target);
    UpdateLeds(Shown);
}

void TLEDBAR::FallTick()
{
    if (Shown < Target)
        Shown = StepToward(Shown, Target);
    UpdateLeds(Shown);
}

void TLEDBAR::UpdateLeds(int k)
{
    for (int i = LEDAnzahl; i >= 1; --i) {
        // The dot lights LED k alone; the bar lights k and those below it, plus the peak LED when
        // that is held.
        const bool lit = LEDModus == Punkt ? i == k : (i >= k || (i == Peak && LEDPeakHold));
        TLed& led = Leds[size_t(i)];
        if (lit != led.Lit) {
            led.Lit = lit;
            // Just the area of the changed LED is repainted, which keeps a fast-moving bar cheap.
            RequestRepaint(*this, LedRect(i));
        }
    }
}

// Counts a held peak LED too, even where it stands apart from the bar.
int TLEDBAR::LitCount() const
{
    int n = 0;
    for (int i = 1; i <= LEDAnzahl; ++i)
        n += Leds[size_t(i)].Lit ? 1 : 0;
    return n;
}

// Places LED i inside the frame. A span of 160 with 10 LEDs and a gap of 2 leaves 142 pixels, so
// each LED is 14 long; the 2 left over are halved, and the LEDs start at offsets 1, 17, 33 and so
// on.
QRect TLEDBAR::LedRect(int i) const
{
    const int f = FrameWidth();
    const int l = f, t = f, r = width() - f, b = height() - f;
    const int n = LEDAnzahl;
    const int g = LEDAbstand;
    const bool vertical = IsVertical(LEDOrientation);
    const int span = vertical ? b - t : r - l;
    const int c = int(double(span - g * (n - 1)) / n);
    const int o = (span - c * n - g * (n - 1)) / 2;
    const int a = i - 1;
    // LED 1 is the full end: it lies at the top or left for LBoben and LBlinks, and at the other
    // end for the remaining two.
    const int j = (LEDOrientation == LBoben || LEDOrientation == LBlinks) ? a : n - 1 - a;
    const int start = (vertical ? t : l) + o + j * (c + g);
    int across0, across1;
    // Form 0 gets a square of side c, centred across the element; the other forms fill the width
    // between the frames.
    if (LEDForm == 0) {
        const int extent = vertical ? width() : height();
        across0 = (extent - c) / 2;
        across1 = (extent + c) / 2;
    } else {
        across0 = vertical ? l : t;
        across1 = vertical ? r : b;
    }
    // A QRect made from two points includes both of them, hence the - 1.
    return vertical ? QRect(QPoint(across0, start), QPoint(across1 - 1, start + c - 1))
                    : QRect(QPoint(start, across0), QPoint(start + c - 1, across1 - 1));
}

void TLEDBAR::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    canvas.Pen = TCanvasPen{0xC0C0C0, 1, Qt::SolidLine, TPenMode::Copy};
    for (int i = 1; i <= LEDAnzahl; ++i) {
        const TLed& led = Leds[size_t(i)];
        canvas.Brush = TCanvasBrush{led.Lit ? led.Color : kGrey, Qt::SolidPattern};
        const QRect r = LedRect(i);
        // Adds back the 1, because TRect is given the edges just past the LED.
        DrawLEDShape(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, LEDForm,
                     QFont(), 0, QString());
    }
}

// The field order and widths are the stream format and must match ReadElementData. The colours go
// out as 1, 2, 3, 0.
void TLEDBAR::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    for (int i : {1, 2, 3, 0})
        writer.WriteRawInt32(BalkenFarbe[size_t(i)]);
    for (int16_t g : Grenze)
        writer.WriteRawInt16(g);
    writer.WriteRawByte(LEDForm);
    writer.WriteRawInt16(int16_t(LEDAnzahl));
    writer.WriteRawByte(LEDModus);
    writer.WriteRawByte(LEDPeakHold ? 1 : 0);
    writer.WriteRawInt16(int16_t(LEDAttack));
    writer.WriteRawInt16(int16_t(LEDDecay));
    writer.WriteRawByte(LEDOrientation);
    // A filler that the reader skips; dropping it would shift the fields behind it.
    writer.WriteRawInt16(0);
    writer.WriteBuffer(&Von, 8);
    writer.WriteBuffer(&Bis, 8);
    writer.WriteRawInt16(int16_t(LEDAbstand));
}

void TLEDBAR::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    for (int i : {1, 2, 3, 0})
        BalkenFarbe[size_t(i)] = reader.ReadRawInt32();
    for (int16_t& g : Grenze)
        g = reader.ReadRawInt16();
    LEDForm = reader.ReadRawByte();
    // An unknown form falls back to 0, as an unknown orientation below becomes LBoben.
    if (LEDForm > 5)
        LEDForm = 0;
    const int count = reader.ReadRawInt16();
    LEDModus = reader.ReadRawByte() == Punkt ? Punkt : Balken;
    const bool peak = reader.ReadRawByte() != 0;
    const int attack = reader.ReadRawInt16();
    const int decay = reader.ReadRawInt16();
    const uint8_t o = reader.ReadRawByte();
    LEDOrientation = o <= LBlinks ? TOrientation(o) : LBoben;
    reader.ReadRawInt16();
    reader.ReadBuffer(&Von, 8);
    reader.ReadBuffer(&Bis, 8);
    // Streams before this version end without a gap, so it is chosen by form: 2 for form 0,
    // otherwise 0. Reading it anyway would take bytes that belong to whatever follows.
    if (version >= FormatVersion::kPrintSettings) {
        LEDAbstand = std::max<int>(reader.ReadRawInt16(), 0);
    } else {
        LEDAbstand = LEDForm != 0 ? 0 : 2;
        if (LEDForm == 2)
            LEDForm = 1;
    }
    SetLEDPeakHold(peak);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    // Comes after the colours, limits, mode and peak setting, since it builds the LED table from
    // them. It also brings a count from the stream into the allowed range.
    SetLEDAnzahl(count);
}

int TLEDBAR::EditProperties()
{
    // The own rows go into the same dialog sheet that EditBar fills. EditBar calls the first
    // function while building the sheet and the second after OK; the locals they refer to live
    // until it returns.
    TPropScrollbox& sheet = *Default_Dlg().PropScrollbox;
    bool peak = LEDPeakHold;
    int32_t count = LEDAnzahl;
    int32_t gap = LEDAbstand;
    int32_t form = LEDForm;
    const int result = EditBar(
        18020,
        [&] {
            sheet.AddCheckProp(QStringLiteral("Peak hold"), peak);
            sheet.AddCaptionProp(QStringLiteral("LEDs"));
            sheet.AddSpinProp(Tr("Anzahl") + QStringLiteral(" [LEDs]"), count, 3, 50, 64);
            sheet.AddSpinProp(Tr("Abstand"), gap, 0, 50, 64);
            const QString triangle = Tr("Dreieck") + QLatin1Char(' ');
            sheet.AddComboProp(Tr("Form"), form,
                               {Tr("Kreis"), Tr("Rechteck"), triangle + Tr("Auf"), triangle + Tr("Ab"),
                                triangle + Tr("Links"), triangle + Tr("Rechts")},
                               120);
        },
        [&] {
            LEDForm = uint8_t(std::clamp(form, 0, 5));
            LEDPeakHold = peak;
            SetLEDAnzahl(count);
            // Needs no repaint of its own: EditBar requests one at the end.
            LEDAbstand = gap;
        });
    return result;
}

// --- Light bar --------------------------------------------------------------------------------

TLeuchtbalken::TLeuchtbalken(QWidget* owner)
    : TBarElement(owner)
{
    BalkenFarbe = {0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF};
    Hint = Lang3Q("Leuchtbalken", "Luminous row", "Rampe lumineuse");
    SetWert(0);
}

// Maps a percentage to a coordinate along the bar, one pixel inside the frame. For LBoben with
// height 161 and a frame of 2 the strip is 155 long: 100 % lies at 3, 50 % at 80 and 0 % at 158.
int TLeuchtbalken::PercentToPixel(double p) const
{
    const int f = FrameWidth();
    const int h = height() - 2 * f - 2;
    const int w = width() - 2 * f - 2;
    switch (LEDOrientation) {
    case LBoben: return f + int((100 - p) / 100 * h) + 1;
    case LBunten: return f + int(p / 100 * h) + 1;
    case LBrechts: return f + int(p / 100 * w) + 1;
    default: return f + int((100 - p) / 100 * w) + 1;
    }
}

// For LBoben and LBlinks a higher level has the smaller coordinate. Equal positions count as not
// rising, so callers test for equality themselves.
bool TLeuchtbalken::Rising(int from, int to) const
{
    return (LEDOrientation == LBoben || LEDOrientation == LBlinks) ? to < from : to > from;
}

void TLeuchtbalken::SetLEDProzent(int p)
{
    LEDProzent = std::clamp(p, 0, 100);
    TargetPos = PercentToPixel(LEDProzent);
    if (TargetPos == CurrentPos)
        return;
    const bool rising = Rising(CurrentPos, TargetPos);
    // A direction that has a timer is left to its ticks; the other one jumps.
    if ((rising && LEDAttack == 0) || (!rising && LEDDecay == 0)) {
        CurrentPos = TargetPos;
        DrawAt(CurrentPos);
    }
}

void TLeuchtbalken::SetLEDOrientation(TOrientation o)
{
    if (o == LEDOrientation)
        return;
    LEDOrientation = o;
    // The positions are coordinates and mean something else under the new orientation, so the
    // value is placed afresh.
    SetWert(Wert);
}

void TLeuchtbalken::RiseTick()
{
    if (TargetPos != CurrentPos && Rising(CurrentPos, TargetPos))
        CurrentPos = StepToward(CurrentPos, TargetPos);
    DrawAt(CurrentPos);
}

void TLeuchtbalken::FallTick()
{
    // The test for equality is needed: Rising is false for equal positions, and StepToward would
    // then push a resting bar off its target by one pixel.
    if (TargetPos != CurrentPos && !Rising(CurrentPos, TargetPos))
        CurrentPos = StepToward(CurrentPos, TargetPos);
    DrawAt(CurrentPos);
}

// Ticks that did not move the level end here without a repaint.
void TLeuchtbalken::DrawAt(int pos)
{
    if (pos == LastDrawn)
        return;
    LastDrawn = pos;
    const int f = FrameWidth();
    RequestRepaint(*this, rect().adjusted(f, f, -f, -f));
}

// Draws in layers: grey ground, coloured bands, unlit part, and on top the lines that cut the
// strip into cells. The order matters, as later layers cover what earlier ones drew too far.
void TLeuchtbalken::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int f = FrameWidth();
    const int w = width();
    const int h = height();
    canvas.Pen = TCanvasPen{kGrey, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{kGrey, Qt::SolidPattern};
    canvas.Rectangle(f + 1, f + 1, w - f - 1, h - f - 1);
    const bool vertical = IsVertical(LEDOrientation);
    // A band across the inner strip between two positions along the bar (both included).
    auto band = [&](int a, int b, int32_t colour) {
        const int lo = std::min(a, b);
        const int hi = std::max(a, b);
        canvas.Pen = TCanvasPen{colour, 1, Qt::SolidLine, TPenMode::Copy};
        canvas.Brush = TCanvasBrush{colour, Qt::SolidPattern};
        if (vertical)
            canvas.Rectangle(f + 1, lo, w - f - 1, hi + 1);
        else
            canvas.Rectangle(lo, f + 1, hi + 1, h - f - 1);
    };
    const int y = CurrentPos;
    // The percentage is the target, while y is where the moving level stands now. The target
    // decides which bands are drawn, y where the lit part ends.
    const int p = LEDProzent;
    auto at = [&](int g) { return PercentToPixel(g); };
    if (LEDModus == Balken) {
        // Bands go from the top down, each painting over the end of the one above. With limits 50,
        // 70 and 85 and a target of 75 %, the third colour runs from 70 to the level, the second
        // from 50 to 70 and the first from 0 to 50.
        if (p > Grenze[2]) {
            band(at(Grenze[2]), y, BalkenFarbe[3]);
            band(at(Grenze[1]), at(Grenze[2]), BalkenFarbe[2]);
        } else if (p > Grenze[1]) {
            band(at(Grenze[1]), y, BalkenFarbe[2]);
        } else if (p > Grenze[0]) {
            band(at(Grenze[0]), y, BalkenFarbe[1]);
        }
        if (p > Grenze[1])
            band(at(Grenze[0]), at(Grenze[1]), BalkenFarbe[1]);
        band(at(0), p > Grenze[0] ? at(Grenze[0]) : y, BalkenFarbe[0]);
        // The unlit part, from the far end up to the level.
        const int full = at(100);
        // Has to follow the bands: while the level is still rising to its target they reach beyond
        // y, and this grey cuts them off there.
        if (full < y)
            band(full, y - 1, kGrey);
        else if (full > y)
            band(y + 1, full, kGrey);
    } else {
        int32_t c = BalkenFarbe[0];
        if (p > Grenze[2])
            c = BalkenFarbe[3];
        else if (p > Grenze[1])
            c = BalkenFarbe[2];
        else if (p > Grenze[0])
            c = BalkenFarbe[1];
        // The dot is four pixels long, from y - 2 to y + 1, in the colour of the target's band;
        // the rest stays grey from the ground.
        band(y - 2, y + 1, c);
    }
    canvas.Pen = TCanvasPen{0xC0C0C0, 1, Qt::SolidLine, TPenMode::Copy};
    // One line every 4 pixels from the start of the strip: a strip of 155 gives 39 lines, the last
    // at offset 152.
    const int length = (vertical ? h : w) - 2 * f - 2;
    for (int i = 0; i <= length / 4; ++i) {
        const int s = f + 1 + 4 * i;
        if (vertical) {
            canvas.MoveTo(f + 1, s);
            canvas.LineTo(w - f - 1, s);
        } else {
            canvas.MoveTo(s, f + 1);
            canvas.LineTo(s, h - f - 1);
        }
    }
    // Whatever caused this paint, the current level is now on screen, so DrawAt need not ask for
    // it again.
    LastDrawn = CurrentPos;
}

void TLeuchtbalken::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    // The pixel positions depend on the size, so the value is placed again.
    SetWert(Wert);
    if (IsVertical(LEDOrientation)) {
        // Brings the length to a multiple of 4 plus 1: 160 becomes 161 and 162 also 161. A snapped
        // length maps to itself, which ends the chain of resize events that the call below starts.
        const int snapped = (height() / 4) * 4 + 1;
        if (snapped != height())
            resize(width(), snapped);
    } else {
        const int snapped = (width() / 4) * 4 + 1;
        if (snapped != width())
            resize(snapped, height());
    }
}

// Here the size comes first in the class's own part; ReadElementData relies on the same order.
void TLeuchtbalken::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    for (int i : {1, 2, 3, 0})
        writer.WriteRawInt32(BalkenFarbe[size_t(i)]);
    for (int16_t g : Grenze)
        writer.WriteRawInt16(g);
    writer.WriteRawByte(LEDModus);
    writer.WriteRawInt16(int16_t(LEDAttack));
    writer.WriteRawInt16(int16_t(LEDDecay));
    writer.WriteRawByte(LEDOrientation);
    writer.WriteBuffer(&Von, 8);
    writer.WriteBuffer(&Bis, 8);
}

void TLeuchtbalken::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int w = std::clamp(reader.ReadInteger(), 0, 32767);
    const int h = std::clamp(reader.ReadInteger(), 0, 32767);
    for (int i : {1, 2, 3, 0})
        BalkenFarbe[size_t(i)] = reader.ReadRawInt32();
    for (int16_t& g : Grenze)
        g = reader.ReadRawInt16();
    LEDModus = reader.ReadRawByte() == Punkt ? Punkt : Balken;
    const int attack = reader.ReadRawInt16();
    const int decay = reader.ReadRawInt16();
    const uint8_t o = reader.ReadRawByte();
    LEDOrientation = o <= LBlinks ? TOrientation(o) : LBoben;
    reader.ReadBuffer(&Von, 8);
    reader.ReadBuffer(&Bis, 8);
    // Waits until the orientation is read, because resizeEvent snaps the height or the width
    // depending on it.
    resize(w, h);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    // Follows the intervals and the range, which decide where the level belongs and whether it
    // jumps or glides there.
    SetWert(Wert);
    update();
}

int TLeuchtbalken::EditProperties()
{
    // The light bar has no rows of its own, so both functions do nothing.
    return EditBar(18025, [] {}, [] {});
}
