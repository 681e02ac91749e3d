/*
 * Shows a value as a pointer over a scale, in eight layouts numbered by Typ. The element limits
 * the value to its range and turns it into an angle between kLeftEnd and kRightEnd; the movement,
 * its child widget, turns that angle into pixels through PointerTip for the pointer and ScalePoint
 * for the scale. Without inertia a new value moves the pointer at once; with inertia it only sets
 * ZielWinkel, and a timer brings IstWinkel after it. Text positions depend on the size, Typ and
 * the texts themselves, so a change to one of these must be followed by Layout.
 */
#include "frontpanel/elements/indicators/Meter.h"

#include "core/model/FormatVersion.h"
#include "frontpanel/elements/PanelRepaint.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"
#include "widgets/Gradient.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMeterPi = std::numbers::pi;
// 225° and 135°, measured so that 180° points straight up on screen (x by sine, y by cosine). The
// left end is the larger angle, so angles fall as the pointer moves toward the right end, and the
// full swing is a quarter turn.
constexpr double kLeftEnd = 5 * kMeterPi / 4;
constexpr double kRightEnd = 3 * kMeterPi / 4;


int Trunc(double x)
{
    return int(x);
}

QFont ArialBold(int height)
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    TFP_Element::SetFontHeight(font, height);
    return font;
}

} // namespace

// --- Movement ---------------------------------------------------------------------------------

QSize tmesswerk::TTextHolder::Extent() const
{
    const QFontMetrics m(Font);
    return QSize(m.horizontalAdvance(Text), m.height());
}

// The pointer starts at rest at the left end. The timer keeps running at 20 ticks a second even
// without inertia; InertiaTick then returns at once.
tmesswerk::tmesswerk(QWidget* owner)
    : QWidget(owner), ZielWinkel(kLeftEnd), IstWinkel(kLeftEnd), SpiegelFarbe(ColorToRGB(clBtnFace))
{
    for (TTextHolder* h : {&Unit, &LeftEnd, &RightEnd, &CaptionText})
        h->Font = ArialBold(-10);
    m_timer.setInterval(50);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { InertiaTick(); });
    m_timer.start();
}

// The point the layouts are measured from. For Typ 0 to 3 it lies half a height or width outside
// the widget: 160 x 90 puts Typ 0 at (80, 135). Typ 4 to 7 have it near a corner: bottom left,
// bottom right, top left, top right.
QPoint tmesswerk::Pivot() const
{
    const int w = width();
    const int h = height();
    switch (Typ) {
    case 0:
    case 1: return {w / 2, h + h / 2};
    case 2: return {(-w) / 2, h / 2};
    case 3: return {w + w / 2, h / 2};
    case 4: return {RoundInt(w / 10.0), RoundInt(h - 1.25 * h / 10)};
    case 5: return {RoundInt(w - w / 10.0), RoundInt(h - 1.25 * h / 10)};
    case 6: return {RoundInt(w / 10.0), RoundInt(1.25 * h / 10)};
    default: return {RoundInt(w - w / 10.0), RoundInt(1.25 * h / 10)};
    }
}

// Pixel of the pointer's tip. d runs from 0.5 at kLeftEnd to -0.5 at kRightEnd and moves the
// pointer of Typ 1 to 3 in a straight line; with Typ 1 and a width of 160 that is x = 16 to 144. c
// runs from 180° to 90° and turns the pointer of the corner layouts between lying flat and
// standing upright.
QPoint tmesswerk::PointerTip(double angle) const
{
    const int w = width();
    const int h = height();
    const QPoint p = Pivot();
    const double d = (angle - kMeterPi) / (kMeterPi / 2);
    const double c = angle - kMeterPi / 4;
    const int r4 = RoundInt(8.0 * h / 10);
    switch (Typ) {
    case 0: {
        const double r0 = h + h / 5.6;
        return {p.x() + Trunc(std::sin(angle) * r0), p.y() + Trunc(std::cos(angle) * r0)};
    }
    case 1: return {p.x() - RoundInt(d * 8.0 * w / 10), RoundInt(h / 3.0)};
    case 2: return {RoundInt(2.0 * w / 3), p.y() + RoundInt(8.0 * h / 10 * d)};
    case 3: return {RoundInt(w - 2.0 * w / 3), p.y() + RoundInt(8.0 * h / 10 * d)};
    case 4: return {p.x() - Trunc(std::cos(c) * r4), p.y() - Trunc(std::sin(c) * r4)};
    case 5: return {p.x() + Trunc(std::cos(c) * r4), p.y() - Trunc(std::sin(c) * r4)};
    case 6: return {p.x() + Trunc(std::sin(c) * r4), p.y() - Trunc(std::cos(c) * r4)};
    default: return {p.x() - Trunc(std::sin(c) * r4), p.y() - Trunc(std::cos(c) * r4)};
    }
}

// Pixel of the scale at distance r. For Typ 2 to 5 the scale runs against the pointer: Typ 2 has
// kLeftEnd at the top here, while PointerTip has it at the bottom. DrawScale allows for this in
// its logarithmic modes. The straight layouts triple r: with Typ 1 and a height of 80, r = 90
// gives y = 120 - 270 + 200 = 50.
QPoint tmesswerk::ScalePoint(int r, double angle) const
{
    const int w = width();
    const int h = height();
    const QPoint p = Pivot();
    const double d = (angle - kMeterPi) / (kMeterPi / 2);
    const double c = angle - kMeterPi / 4;
    const double rho = 6.0 * r / 10;
    switch (Typ) {
    case 0: return {p.x() + Trunc(std::sin(angle) * r), p.y() + Trunc(std::cos(angle) * r)};
    case 1: return {p.x() - RoundInt(8.0 * w / 10 * d), p.y() - RoundInt(3.0 * r) + RoundInt(20.0 * h / 8)};
    case 2: return {p.x() + RoundInt(3.0 * r) - RoundInt(20.0 * w / 8), p.y() - RoundInt(8.0 * h / 10 * d)};
    case 3: return {p.x() - RoundInt(3.0 * r) + RoundInt(20.0 * w / 8), p.y() - RoundInt(8.0 * h / 10 * d)};
    case 4: return {p.x() + Trunc(std::sin(c) * rho), p.y() + Trunc(std::cos(c) * rho)};
    case 5: return {p.x() - Trunc(std::sin(c) * rho), p.y() + Trunc(std::cos(c) * rho)};
    case 6: return {p.x() + Trunc(std::sin(c) * rho), p.y() - Trunc(std::cos(c) * rho)};
    default: return {p.x() - Trunc(std::sin(c) * rho), p.y() - Trunc(std::cos(c) * rho)};
    }
}

// Two parallel lines one pixel apart make the pointer wider. On a slant the second is shifted
// across the pointer's direction, which is (1, 1) for Typ 4 and 7 and (1, -1) for Typ 5 and 6. The
// straight layouts start at the widget's edge instead of the pivot.
std::array<QLine, 2> tmesswerk::PointerStrokes(QPoint tip) const
{
    const QPoint p = Pivot();
    const int h = height();
    const int w = width();
    switch (Typ) {
    case 0: return {QLine(p, tip), QLine(p.x() + 1, p.y(), tip.x() + 1, tip.y())};
    case 1: return {QLine(tip.x(), h - 1, tip.x(), tip.y()), QLine(tip.x() + 1, h - 1, tip.x() + 1, tip.y())};
    case 2: return {QLine(1, tip.y(), tip.x(), tip.y()), QLine(1, tip.y() + 1, tip.x(), tip.y() + 1)};
    case 3: return {QLine(w, tip.y(), tip.x(), tip.y()), QLine(w, tip.y() + 1, tip.x(), tip.y() + 1)};
    case 4:
    case 7: return {QLine(p, tip), QLine(p + QPoint(1, 1), tip + QPoint(1, 1))};
    default: return {QLine(p, tip), QLine(p + QPoint(1, -1), tip + QPoint(1, -1))};
    }
}

QRect tmesswerk::StrokeBounds(QPoint tip) const
{
    QRect r;
    // Strokes can run left or up, so their corners are put in order first; the two pixels added
    // around them leave room for the pen.
    for (const QLine& l : PointerStrokes(tip))
        r |= QRect(l.p1(), l.p2()).normalized();
    return r.adjusted(-2, -2, 2, 2);
}

// Draws nothing itself: it records the new tip and asks for a repaint. An unmoved tip returns
// early, which matters because InertiaTick calls this five times per tick.
void tmesswerk::DrawPointer(QPoint tip)
{
    if (tip == m_tip && m_tipShown)
        return;
    // Only the strip of the old and the new pointer is painted again, in the next paint.
    QRect dirty = StrokeBounds(tip);
    if (m_tipShown)
        dirty |= StrokeBounds(m_tip);
    m_tip = tip;
    m_tipShown = true;
    RequestRepaint(*this, dirty);
}

// Moves IstWinkel toward ZielWinkel in five equal steps per tick, as delta is taken once before
// the loop. With inertia 10, a distance of 1.2 gives steps of 1.2 / 10 / 6 = 0.02, so 0.1 per
// tick; closer than 0.6 rad the divisor is halved, and 0.3 gives steps of 0.01.
void tmesswerk::InertiaTick()
{
    if (m_busy || Traegheit == 0)
        return;
    const double delta = ZielWinkel - IstWinkel;
    for (int i = 0; i < 5; ++i) {
        if (std::fabs(delta) < 0.6) {
            // With inertia 1 the five steps add up to 5/3 of the distance, so the pointer swings
            // past its target and settles over the next ticks; the limit keeps it on the scale.
            IstWinkel += delta / (Traegheit / 2.0) / 6;
            IstWinkel = std::clamp(IstWinkel, kRightEnd, kLeftEnd);
        } else {
            IstWinkel = std::clamp(IstWinkel, kRightEnd, kLeftEnd);
            IstWinkel += delta / Traegheit / 6;
        }
        DrawPointer(PointerTip(IstWinkel));
    }
}

// Places the four texts for the current size and Typ. The helper sets the font first, because the
// position callback gets the extent measured with it.
void tmesswerk::Layout()
{
    const int w = width();
    const int h = height();
    auto place = [](TTextHolder& t, int fontHeight, auto pos) {
        TFP_Element::SetFontHeight(t.Font, fontHeight);
        t.Pos = pos(t.Extent());
    };
    switch (Typ) {
    case 0:
        place(Unit, -(h / 6), [&](QSize e) { return QPoint(w / 2 - e.width() / 2, 12 * h / 20); });
        place(LeftEnd, -(h / 10), [&](QSize) { return QPoint(w / 13, 12 * h / 14); });
        place(RightEnd, -(h / 10), [&](QSize e) { return QPoint(w - w / 13 - e.width(), 12 * h / 14); });
        place(CaptionText, -(h / 9), [&](QSize e) { return QPoint(w / 2 - e.width() / 2, h / 9); });
        break;
    case 1:
        place(Unit, -(h / 6), [&](QSize e) { return QPoint(w / 2 - e.width() / 2, RoundInt(16.0 * h / 20)); });
        place(LeftEnd, RoundInt(-h / 8.0), [&](QSize) { return QPoint(w / 13, RoundInt(h / 20.0)); });
        place(RightEnd, RoundInt(-h / 8.0), [&](QSize e) { return QPoint(w - w / 13 - e.width(), RoundInt(h / 20.0)); });
        place(CaptionText, RoundInt(-h / 8.0), [&](QSize e) { return QPoint(w / 2 - e.width() / 2, RoundInt(h / 20.0)); });
        break;
    case 2:
    case 3: {
        // The upright layouts: the left end's text stands at the bottom and the right end's at the
        // top, matching PointerTip.
        const int f = RoundInt(-h / 30.0 - 4);
        place(Unit, (-h) / 30 - 4, [&](QSize e) { return QPoint(RoundInt(16.0 * w / 20), h / 2 - e.height() / 2); });
        place(LeftEnd, f, [&](QSize e) { return QPoint(RoundInt(w / 4.0), h - e.height()); });
        place(RightEnd, f, [&](QSize) { return QPoint(RoundInt(w / 4.0), 0); });
        place(CaptionText, f, [&](QSize e) { return QPoint(RoundInt(w / 20.0), h / 2 - e.height() / 2); });
        break;
    }
    case 4:
    case 5: {
        const bool left = Typ == 4;
        place(Unit, -(h / 6), [&](QSize e) {
            return QPoint(RoundInt((left ? w / 3.0 : 2.0 * w / 3) - e.width() / 2.0), RoundInt(2.0 * h / 3 - e.height() / 2.0));
        });
        place(LeftEnd, -(h / 12), [&](QSize e) { return QPoint(left ? RoundInt(w - e.width() - 2.0) : 2, RoundInt(double(h - e.height()))); });
        place(RightEnd, -(h / 12), [&](QSize e) { return QPoint(left ? 2 : RoundInt(w - e.width() - 2.0), 2); });
        place(CaptionText, -(h / 9), [&](QSize e) { return QPoint(left ? RoundInt(w - e.width() - 2.0) : 2, 2); });
        break;
    }
    default: {
        const bool left = Typ == 6;
        place(Unit, -(h / 6), [&](QSize e) {
            return QPoint(RoundInt((left ? w / 3.0 : 2.0 * w / 3) - e.width() / 2.0), RoundInt(h / 3.0 - e.height() / 2.0));
        });
        place(LeftEnd, -(h / 12), [&](QSize e) { return QPoint(left ? 2 : RoundInt(w - e.width() - 3.0), RoundInt(double(h - e.height()))); });
        place(RightEnd, -(h / 12), [&](QSize e) { return QPoint(left ? RoundInt(w - e.width() - 3.0) : 2, 2); });
        place(CaptionText, -(h / 9), [&](QSize e) { return QPoint(left ? RoundInt(w - e.width() - 3.0) : 2, RoundInt(double(h - e.height()))); });
        break;
    }
    }
}

void tmesswerk::DrawScale(TCanvas& canvas)
{
    if (SkalenModus == 3)
        return;
    // p is the widget's extent across the scale, and b the distance of the base line as passed to
    // ScalePoint: a p of 80 gives 90.
    const int p = (Typ == 2 || Typ == 3) ? width() : height();
    const int b = p + p / 8;
    canvas.Pen = TCanvasPen{SkalenFarbe, 1, Qt::SolidLine, TPenMode::Copy};
    auto arc = [&](int r, int segments) {
        const QPoint s = ScalePoint(r, kRightEnd);
        canvas.MoveTo(s.x(), s.y());
        for (int k = 1; k <= segments; ++k) {
            const QPoint q = ScalePoint(r, kRightEnd + k * (kMeterPi / 2) / segments);
            canvas.LineTo(q.x(), q.y());
        }
    };
    arc(b, 100);
    canvas.Pen = TCanvasPen{SpiegelFarbe, 2, Qt::SolidLine, TPenMode::Copy};
    // Sets the gap between the base line and the coloured band. ScalePoint triples distances for
    // Typ 1 to 3, so these use a smaller step: a p of 80 gives 3, which is 9 pixels there, against
    // 8 pixels for Typ 0.
    arc((Typ == 0 || Typ >= 4) ? b - p / 10 : b - p / 25, 50);
    canvas.Pen = TCanvasPen{SkalenFarbe, 1, Qt::SolidLine, TPenMode::Copy};
    auto mark = [&](double angle, bool isLong) {
        const QPoint a = ScalePoint(b, angle);
        const QPoint e = ScalePoint(b + (isLong ? p / 7 : p / 12), angle);
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(e.x(), e.y());
    };
    mark(kLeftEnd, GrossStart == 1);
    const int n = Teilungen;
    if (n <= 0)  // no divisions: only the end mark
        return;
    const bool mirrored = Typ >= 2 && Typ <= 5;
    int k = 0;
    for (int i = 0; i <= n; ++i) {
        ++k;
        // Same curve as in AngleFor, so the marks of a logarithmic scale fit a pointer with the
        // same characteristic. With 10 divisions the first takes log10(1.9), about 28 % of the
        // swing, and the last about 4 %.
        const double lg = std::log10(9.0 * i / n + 1) * kMeterPi / 2;
        double angle = kLeftEnd - (kMeterPi / 2) * i / n;
        if (SkalenModus == 1)
            angle = mirrored ? kRightEnd + lg : kLeftEnd - lg;
        else if (SkalenModus == 2)
            angle = mirrored ? kLeftEnd - lg : kRightEnd + lg;
        // GrossStart counts marks from 1, and 0 makes all of them short. k counts marks since the
        // last long one: start 3 and step 4 give long marks at i = 2, 6 and 10.
        const bool isLong = GrossStart > 0 && (i + 1 == GrossStart || (k == GrossSchritt && i + 1 > GrossStart));
        if (isLong)
            k = 0;
        mark(angle, isLong);
    }
}

void tmesswerk::PaintMovement(TCanvas& canvas)
{
    m_busy = true;
    const int w = width();
    const int h = height();
    if (!OhneHintergrund)
        FillGradient(canvas, 0, 0, w, h, Hintergrund, ScaleColor(Hintergrund, 1.08), true);
    DrawScale(canvas);
    canvas.TransparentText = true;
    canvas.FontColor = SkalenFarbe;
    auto text = [&](const TTextHolder& t, const QString& s) {
        canvas.Font = t.Font;
        canvas.TextOut(t.Pos.x(), t.Pos.y(), s);
    };
    // The upright layouts write the unit after both end values and leave out the caption.
    if (Typ == 2 || Typ == 3) {
        text(LeftEnd, LeftEnd.Text + QLatin1Char(' ') + Unit.Text);
        text(RightEnd, RightEnd.Text + QLatin1Char(' ') + Unit.Text);
    } else {
        for (const TTextHolder* t : {&Unit, &CaptionText, &LeftEnd, &RightEnd})
            text(*t, t->Text);
    }
    const QPoint tip = PointerTip(Traegheit != 0 ? IstWinkel : ZielWinkel);
    const int32_t under = OhneHintergrund ? FPState().DesignPanelColor : Hintergrund;
    // The pen holds the pointer colour XORed with the background, so drawing in XOR mode yields
    // the pointer colour: 0x0000FF on white gives 0xFFFF00, and 0xFFFF00 ^ 0xFFFFFF is 0x0000FF
    // again. Over scale lines and texts other colours appear.
    canvas.Pen = TCanvasPen{(ZeigerFarbe ^ under) & 0xFFFFFF, 1, Qt::SolidLine, TPenMode::Xor};
    for (const QLine& l : PointerStrokes(tip)) {
        canvas.MoveTo(l.x1(), l.y1());
        canvas.LineTo(l.x2(), l.y2());
    }
    canvas.Pen.Mode = TPenMode::Copy;
    // Remembered so that the next DrawPointer also repaints the strip shown now.
    m_tip = tip;
    m_tipShown = true;
    m_busy = false;
}

void tmesswerk::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    PaintMovement(canvas);
}

void tmesswerk::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// --- Element ----------------------------------------------------------------------------------

TMeter::TMeter(QWidget* owner)
    : TFP_Element(owner)
{
    BevelInner = bvLowered;
    BevelOuter = bvRaised;
    BevelWidth = 1;
    BorderWidth = 0;
    HintergrundFarbe = 0xFFFFFF;
    Messwerk = new tmesswerk(this);
    Messwerk->setAttribute(Qt::WA_TransparentForMouseEvents);
    Messwerk->Unit.Text = MEinheit;
    resize(160, 96);
    FollowRatio();
    SetFarbStil(weiss);
    Hint = Lang3Q("Zeigerinstrument", "Meter", "Vumètre");
    setMinimumSize(20, 20);
}

bool TMeter::WithoutBackground() const
{
    return GetBisteTransparent() || BackgroundFromPanel;
}

// The width leads and the height follows: 160 gives 96 at 5:3. FitMovement is called directly
// because the size may be unchanged, and Qt holds back the resize event of a hidden widget.
void TMeter::FollowRatio()
{
    const Extended r = AspectRatio();
    if (r > 0)
        resize(width(), int(RoundHalfEven(width() / r)));
    FitMovement();
}

void TMeter::FitMovement()
{
    const int f = FrameWidth();
    Messwerk->setGeometry(rect().adjusted(f, f, -f, -f));
    UpdateTexts();
}

void TMeter::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    FitMovement();
}

// Limits the value in place and returns its angle. NaN ends at the left end of a rising range and
// at the right end of a falling one. The two ends must differ, since the formulas divide by the
// span; SetMWert sees to that.
double TMeter::AngleFor(double& value) const
{
    const double l = MLinks;
    const double r = MRechts;
    if (l < r) {
        if (!(value > l))
            value = l;
        if (value >= r)
            value = r;
        const double d = r - l;
        switch (MCharakteristik) {
        case 1: return kLeftEnd - std::log10((value - l) * 9 / d + 1) * kMeterPi / 2;
        case 2: return kRightEnd + std::log10((r - value) * 9 / d + 1) * kMeterPi / 2;
        default: return kLeftEnd - (value - l) * (kMeterPi / 2) / d;
        }
    }
    if (value >= l)
        value = l;
    if (!(value > r))
        value = r;
    // A falling range is linear whatever the characteristic: 100..0 puts 25 a quarter of the swing
    // before the right end.
    return kRightEnd + (value - r) / (l - r) * kMeterPi / 2;
}

// AngleFor limits MWert itself, so 120 on 0..100 is kept as 100 and does not come back when the
// range grows later. With ends closer than 1e-6 the value is stored as given and the pointer
// stays.
void TMeter::SetMWert(double x)
{
    Messwerk->OhneHintergrund = WithoutBackground();
    MWert = x;
    if (std::fabs(MLinks - MRechts) < 1e-6)
        return;
    const double angle = AngleFor(MWert);
    Messwerk->ZielWinkel = angle;
    if (Messwerk->Traegheit == 0)
        Messwerk->DrawPointer(Messwerk->PointerTip(angle));
}

void TMeter::SetMLinks(double x)
{
    if (std::fabs(x - MRechts) < 1e-16)
        return;
    MLinks = x;
    UpdateTexts();
    SetMWert(MWert);
    Messwerk->update();
}

void TMeter::SetMRechts(double x)
{
    if (std::fabs(x - MLinks) < 1e-16)
        return;
    MRechts = x;
    UpdateTexts();
    SetMWert(MWert);
    Messwerk->update();
}

void TMeter::SetRange(double left, double right)
{
    // Both ends at once: one after the other, a range turned round (0..100 to 100..0) would be
    // refused at the first end because it equals the other's old value.
    if (!std::isfinite(left) || !std::isfinite(right) || std::fabs(left - right) < 1e-16)
        return;
    MLinks = left;
    MRechts = right;
    UpdateTexts();
    SetMWert(MWert);
    Messwerk->update();
}

void TMeter::SetMEinheit(const QString& text)
{
    MEinheit = text.left(255);
    UpdateTexts();
    Messwerk->update();
}

// Centred and right-aligned captions change place with their width, so the texts are laid out
// again.
void TMeter::SetCaption(const QString& text)
{
    Messwerk->CaptionText.Text = text;
    Messwerk->Layout();
    Messwerk->update();
}

void TMeter::SetMSkalenteile(int n)
{
    Messwerk->Teilungen = int16_t(std::min(n, 100));
    Messwerk->update();
}

void TMeter::SetMGrossStart(int n)
{
    Messwerk->GrossStart = int16_t(std::min(n, 100));
    Messwerk->update();
}

void TMeter::SetMGrossSchritt(int n)
{
    Messwerk->GrossSchritt = int16_t(std::min(n, 100));
    Messwerk->update();
}

// SetMWert renews the target angle, and without inertia puts the pointer there at once.
void TMeter::SetMTraegheit(int n)
{
    Messwerk->Traegheit = int16_t(std::min(n, 100));
    SetMWert(MWert);
}

void TMeter::SetFarbStil(TFarbStil style)
{
    FarbStil = style;
    switch (style) {
    case schwarz:
        Messwerk->ZeigerFarbe = 0x808000;
        Messwerk->SkalenFarbe = 0xFFFFFF;
        Messwerk->Hintergrund = 0;
        break;
    case gelb:
        Messwerk->ZeigerFarbe = 0x0000FF;
        Messwerk->SkalenFarbe = 0x808000;
        Messwerk->Hintergrund = ColorToRGB(clInfoBk);
        break;
    default:
        Messwerk->ZeigerFarbe = 0x0000FF;
        Messwerk->SkalenFarbe = 0;
        Messwerk->Hintergrund = 0xFFFFFF;
        break;
    }
    Messwerk->update();
}

void TMeter::UpdateTexts()
{
    auto number = [](double x) {
        // Fifteen significant digits hide binary rounding (0.1 + 0.2 shows as 0.3), and the group
        // separators are taken out, so 1234.5 does not appear as 1,234.5.
        return QLocale::system().toString(x, 'g', 15).remove(QLocale::system().groupSeparator());
    };
    Messwerk->Unit.Text = MEinheit;
    Messwerk->LeftEnd.Text = number(MLinks);
    Messwerk->RightEnd.Text = number(MRechts);
    Messwerk->Layout();
}

void TMeter::SetBisteTransparent(bool transparent)
{
    TFP_Element::SetBisteTransparent(transparent);
    if (Messwerk)
        Messwerk->OhneHintergrund = transparent || BackgroundFromPanel;
}

void TMeter::SetHintergrundFarbe(int32_t color)
{
    // The base paint sets the colour it already has: that leaves the colour preset alone.
    if (Messwerk && color != HintergrundFarbe) {
        Messwerk->OhneHintergrund = GetBisteTransparent() || BackgroundFromPanel;
        if (Messwerk->Hintergrund != color) {
            Messwerk->Hintergrund = color;
            Messwerk->update();
        }
    }
    TFP_Element::SetHintergrundFarbe(color);
}

// Width divided by height, or -1 where both are free, which is why callers test for a value above
// 0. The corner layouts are square.
Extended TMeter::AspectRatio() const
{
    if (!Messwerk || Messwerk->Typ == 0)
        return 5.0L / 3.0L;
    if (Messwerk->Typ <= 3)
        return -1;
    return 1.0L;
}

// The order and width of the fields are the file format shared with ReadElementData, which reads
// the fields after the width only from newer files.
void TMeter::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteBuffer(&MLinks, 8);
    writer.WriteBuffer(&MRechts, 8);
    writer.WriteRawShortString(MEinheit, 255);
    writer.WriteRawShortString(Caption().left(20), 20);
    writer.WriteRawInt16(Messwerk->Traegheit);
    writer.WriteRawInt16(Messwerk->Teilungen);
    writer.WriteRawInt16(Messwerk->GrossStart);
    writer.WriteRawInt16(Messwerk->GrossSchritt);
    writer.WriteRawByte(FarbStil);
    writer.WriteRawInt16(int16_t(width()));
    writer.WriteRawInt32(Messwerk->SkalenFarbe);
    writer.WriteRawInt32(Messwerk->ZeigerFarbe);
    writer.WriteRawInt32(Messwerk->SpiegelFarbe);
    writer.WriteRawInt32(Messwerk->Hintergrund);
    writer.WriteInteger(height());
    writer.WriteInteger(Messwerk->Typ);
    writer.WriteInteger(MCharakteristik);
    writer.WriteInteger(Messwerk->SkalenModus);
}

void TMeter::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    double left = 0;
    double right = 0;
    reader.ReadBuffer(&left, 8);
    reader.ReadBuffer(&right, 8);
    const QString unit = reader.ReadRawShortString(255);
    const QString caption = reader.ReadRawShortString(20);
    const int inertia = reader.ReadRawInt16();
    const int divisions = reader.ReadRawInt16();
    const int longStart = reader.ReadRawInt16();
    const int longStep = reader.ReadRawInt16();
    const uint8_t style = reader.ReadRawByte();
    // The preset comes before the stored colours, which then replace it; an older file keeps the
    // preset.
    SetFarbStil(style <= gelb ? TFarbStil(style) : weiss);
    int w = reader.ReadRawInt16();
    int h = height();
    if (version >= FormatVersion::kPanelPages) {
        Messwerk->SkalenFarbe = reader.ReadRawInt32();
        Messwerk->ZeigerFarbe = reader.ReadRawInt32();
        Messwerk->SpiegelFarbe = reader.ReadRawInt32();
        Messwerk->Hintergrund = reader.ReadRawInt32();
        h = reader.ReadInteger();
        // Typ and the characteristic are limited and set before SetRange, which lays out the texts
        // and computes the angle with them.
        Messwerk->Typ = uint8_t(std::clamp(reader.ReadInteger(), 0, 7));
        MCharakteristik = uint8_t(std::clamp(reader.ReadInteger(), 0, 2));
        Messwerk->SkalenModus = uint8_t(std::clamp(reader.ReadInteger(), 0, 3));
    }
    SetRange(left, right);
    SetMEinheit(unit);
    SetCaption(caption);
    SetMTraegheit(inertia);
    SetMSkalenteile(divisions);
    SetMGrossSchritt(longStep);
    SetMGrossStart(longStart);
    w = std::clamp(w, 0, 32767);
    h = std::clamp(h, 0, 32767);
    const Extended r = AspectRatio();
    resize(w, r > 0 ? int(RoundHalfEven(w / r)) : h);
    FitMovement();
    Messwerk->update();
}

int TMeter::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18055);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    sheet.AddCaptionProp(Tr("Farbe"));
    int32_t scale = Messwerk->SkalenFarbe;
    int32_t pointer = Messwerk->ZeigerFarbe;
    int32_t mirror = Messwerk->SpiegelFarbe;
    int32_t background = HintergrundFarbe;
    sheet.AddColorProp(Tr("Skale"), scale);
    sheet.AddColorProp(Tr("Zeiger"), pointer);
    sheet.AddColorProp(Tr("Spiegel"), mirror);
    if (!WithoutBackground())
        sheet.AddColorProp(Tr("Hintergrund"), background);
    sheet.AddCaptionProp(Tr("Messwerk"));
    QString from = FloatToText(MLinks);
    QString to = FloatToText(MRechts);
    sheet.AddRangeProp(Tr("Bereich"), from, to);
    QString unit = MEinheit;
    sheet.AddEditProp(Tr("Einheit"), unit, 255, 64);
    // The scale modes reuse these three names in the same order and add a fourth for no scale, so
    // the numbers 0 to 2 must mean the same in both.
    const QStringList characteristics{Tr("Linear"), Tr("Logarithmisch") + QLatin1Char(' ') + Tr("Auf"),
                                      Tr("Logarithmisch") + QLatin1Char(' ') + Tr("Ab")};
    int32_t characteristic = MCharakteristik;
    sheet.AddComboProp(Tr("Charakteristik"), characteristic, characteristics, 120);
    // The row allows what the setter keeps (0..100), so OK does not change an untouched value.
    int32_t inertia = Messwerk->Traegheit;
    sheet.AddSpinProp(Tr("Trägheit"), inertia, 0, 100, 64);
    int32_t type = Messwerk->Typ;
    sheet.AddImageComboProp(Tr("Typ"), type, QStringList(8, QString()), 50, dlg.MeterBitmaps);
    sheet.AddCaptionProp(Tr("Skale"));
    int32_t scaleMode = Messwerk->SkalenModus;
    sheet.AddComboProp(Tr("Skale"), scaleMode, characteristics + QStringList{Tr("Keine")}, 120);
    int32_t divisions = Messwerk->Teilungen;
    int32_t longStep = Messwerk->GrossSchritt;
    int32_t longStart = Messwerk->GrossStart;
    sheet.AddSpinProp(Tr("Teilungen"), divisions, 1, 100, 64);
    sheet.AddSpinProp(Tr("Abstand"), longStep, 1, 100, 64);
    sheet.AddSpinProp(Tr("Start"), longStart, 1, 100, 64);
    sheet.AddCaptionProp(Tr("Optionen"));
    sheet.AddEditProp(Tr("Hinweistext"), Hint, 0, 190);
    if (userEdit)
        sheet.AddCheckProp(Tr("Zur Laufzeit einstellbar"), LaufzeitEinstellbar);
    const int result = dlg.Execute();
    if (result == 1) {
        Messwerk->SkalenFarbe = scale;
        Messwerk->ZeigerFarbe = pointer;
        Messwerk->SpiegelFarbe = mirror;
        if (!WithoutBackground())
            SetHintergrundFarbe(background);
        SetMSkalenteile(divisions);
        SetMGrossSchritt(longStep);
        SetMGrossStart(longStart);
        Messwerk->SkalenModus = uint8_t(std::clamp(scaleMode, 0, 3));
        Messwerk->Typ = uint8_t(std::clamp(type, 0, 7));
        MCharakteristik = uint8_t(std::clamp(characteristic, 0, 2));
        SetRange(TextToFloat(from), TextToFloat(to));
        SetMEinheit(unit);
        SetMTraegheit(inertia);
        const Extended r = AspectRatio();
        // Changing 160 x 96 from Typ 0 to Typ 4 gives 96 x 96; going back, 96 x 96 takes the
        // second branch and becomes 96 x 58.
        if (r > 0) {
            if (height() < width())
                resize(int(RoundHalfEven(r * height())), height());
            else
                resize(width(), int(RoundHalfEven(width() / r)));
        }
    }
    // Runs for every result. A new Typ can leave the size as it was, so the texts are laid out
    // here and not only by a resize event.
    FitMovement();
    SetMWert(MWert);
    Messwerk->update();
    update();
    return result;
}
