/*
 * Turns a whole-number position from 0 to the resolution into a value between two bounds, linearly
 * or along one of two logarithmic curves. The position leads: mouse, wheel, keys, hotkeys and web
 * actions set it through SetStellung, and Recompute derives the value. Going the other way,
 * SetWert searches for the position that fits a wanted value, as start values and loaded states
 * need. MoveDot then repaints just the old and new places of the dot, relying on Paint to record
 * where it last drew it.
 */
#include "frontpanel/elements/controls/Poti.h"

#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "frontpanel/elements/controls/OperatorTools.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/FieldRows.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QConicalGradient>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Ticks use the sine for x and the cosine for y, so angle 0 points straight down and angles grow
// counter-clockwise on the screen. Taking 4.8 off this start leads over the top to the lower
// right.
constexpr double kScaleStart = M_PI + 2.4;  // angle of tick 0 (lower left)

// The low byte is red: 0xC08040 gives red 0x40, green 0x80 and blue 0xC0. The top byte is ignored.
QColor PotiRgb(int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A knob face: a metal cap with a brushed ring and a knurled rim, or a plastic cap with a
// soft shadow; the corners stay transparent.
QImage DrawKnob(int size, QColor base, bool metal)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(1, 1, size - 2, size - 2);
    const QPointF c(size / 2.0, size / 2.0);
    if (metal) {
        // Knurled rim.
        QConicalGradient rim(c, 0);
        // Even stops are light and odd ones dark. Stops 0 and 48 are both light, so the ring
        // closes without a visible seam.
        for (int i = 0; i <= 48; ++i)
            rim.setColorAt(i / 48.0, i % 2 ? base.darker(170) : base.lighter(120));
        p.setPen(QPen(base.darker(250), 1));
        p.setBrush(rim);
        p.drawEllipse(outer);
        // Brushed cap.
        const double inset = size * 0.09;
        QConicalGradient cap(c, 45);
        cap.setColorAt(0.0, base.lighter(150));
        cap.setColorAt(0.25, base.darker(130));
        cap.setColorAt(0.5, base.lighter(150));
        cap.setColorAt(0.75, base.darker(130));
        cap.setColorAt(1.0, base.lighter(150));
        p.setPen(QPen(base.darker(200), 1));
        p.setBrush(cap);
        p.drawEllipse(outer.adjusted(inset, inset, -inset, -inset));
    } else {
        // The centre of the gradient is moved to the upper left, which makes the cap look lit from
        // there.
        QRadialGradient shade(c - QPointF(size * 0.15, size * 0.15), size * 0.6);
        shade.setColorAt(0.0, base.lighter(160));
        shade.setColorAt(0.7, base);
        shade.setColorAt(1.0, base.darker(160));
        p.setPen(QPen(base.darker(220), 1));
        p.setBrush(shade);
        p.drawEllipse(outer);
        const double inset = size * 0.14;
        p.setPen(QPen(base.darker(130), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(outer.adjusted(inset, inset, -inset, -inset));
    }
    return image;
}

} // namespace

// The ten pictures are drawn once, at the first call, and shared by all knobs. Their order is that
// of the knob list in EditProperties: 0 metal silver, 1 to 5 plastic, 6 to 9 metal in colour. An
// index outside 0 to 9 is clamped.
const QImage& TPoti::KnobPicture(int index)
{
    static const std::array<QImage, 10> pictures = [] {
        const QColor plastic[] = {QColor(128, 128, 128), QColor(40, 70, 170), QColor(30, 140, 60),
                                  QColor(190, 30, 30), QColor(230, 200, 40)};
        const QColor metal[] = {QColor(200, 200, 205), QColor(90, 120, 200), QColor(90, 170, 110),
                                QColor(200, 90, 90), QColor(220, 200, 100)};
        std::array<QImage, 10> all;
        all[0] = DrawKnob(155, metal[0], true);
        for (int i = 1; i <= 4; ++i)
            all[size_t(i)] = DrawKnob(100, plastic[i - 1], false);
        for (int i = 6; i <= 9; ++i)
            all[size_t(i)] = DrawKnob(155, metal[i - 5], true);
        all[5] = DrawKnob(100, plastic[4], false);
        return all;
    }();
    return pictures[size_t(std::clamp(index, 0, 9))];
}

TPoti::TPoti(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvNone;
    BevelWidth = 1;
    BorderWidth = 2;
    resize(48, 48);
    setMinimumSize(30, 30);
    BackgroundFromPanel = true;
    setCursor(Qt::PointingHandCursor);
    Hint = Lang3Q("Potentiometer", "Potentiometer", "Potentiomètre");
    setFocusPolicy(Qt::StrongFocus);
    AddActionHotkeys(*this, operator_tools::kHotkeyCount, [this](int action) { HotkeyAction(action); });
    // The place of a name is the case number in HotkeyAction, so a new entry in the middle would
    // shift the meaning of stored hotkeys.
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= MIN"), QStringLiteral("= MAX"),
                   QStringLiteral("= CTR"), QStringLiteral("= RST"), QStringLiteral("= INC"),
                   QStringLiteral("= DEC")};
    Recompute();
}

TDPoti::TDPoti(QWidget* owner)
    : TPoti(owner)
{
    // With bounds 0 and 255 and 255 steps, a linear knob's value equals its position.
    SetBisteDigital(true);
}

// Both curves keep the ends fixed and bend what lies between. For bounds 0 and 10, 100 steps and
// position 50, case 0 gives 5, case 1 about 2.4 and case 2 about 7.6. An unknown curve leaves the
// value as it was. The resolution must not be 0, which SetAufloesung ensures with its minimum of
// 10.
void TPoti::Recompute()
{
    const Extended n = Aufloesung;
    const Extended p = Stellung;
    Extended at;
    switch (Charakteristik) {
    case 0: at = p; break;
    case 1: at = n * (std::pow(10.0L, p / n) - 1) / 9; break;
    case 2: at = n - (std::pow(10.0L, (n - p) / n) - 1) * n / 9; break;
    default: return;
    }
    Wert = Extended(MinWert) + (Extended(MaxWert) - MinWert) / n * at;
}

// Out-of-range positions stop at the ends, so callers may add or subtract a step without checking.
void TPoti::SetStellung(int p)
{
    Stellung = int16_t(std::clamp(p, 0, int(Aufloesung)));
    MoveDot();
}

// Walks the position step by step instead of inverting the curve, so one search serves all curves.
// It stops at a position whose value does not exceed x: with bounds 0 and 10 and 100 linear steps,
// 2.57 goes up to position 26 (2.6) and back to 25 (2.5). The second branch handles a range that
// falls as the position rises.
void TPoti::SetWert(double x)
{
    if (std::abs(MinWert - MaxWert) < 1e-6)
        return;
    // NaN fails all comparisons below and would leave the knob where it stood, so it counts as the
    // lower bound.
    if (std::isnan(x))
        x = std::min(MinWert, MaxWert);
    int p = Stellung;
    // Recompute reads Stellung, so each trial position has to be stored before its value can be
    // compared.
    auto at = [&](int q) {
        Stellung = int16_t(q);
        Recompute();
    };
    at(p);
    if (MinWert < MaxWert) {
        x = std::clamp(x, MinWert, MaxWert);
        while (Wert < x && p < Aufloesung)
            at(++p);
        while (x < Wert && p > 0)
            at(--p);
    } else {
        x = std::clamp(x, MaxWert, MinWert);
        while (Wert < x && p > 0)
            at(--p);
        while (x < Wert && p < Aufloesung)
            at(++p);
    }
    MoveDot();
}

// A minimum equal to the maximum is ignored, as it would leave no range. To go from 0..10 to
// 10..20 with the setters, the maximum must be raised first. The position stays and the value
// follows.
void TPoti::SetMinWert(double x)
{
    if (std::abs(x - MaxWert) <= 1e-16)
        return;
    MinWert = x;
    Recompute();
    update();
}

void TPoti::SetMaxWert(double x)
{
    if (std::abs(x - MinWert) <= 1e-16)
        return;
    MaxWert = x;
    Recompute();
    update();
}

// The position is limited but not rescaled: position 50 of 100 stays 50 of 200, so with bounds 0
// and 10 the value drops from 5 to 2.5.
void TPoti::SetAufloesung(int n)
{
    Aufloesung = int16_t(std::clamp(n, 10, 1000));
    if (Stellung > Aufloesung)
        Stellung = Aufloesung;
    Recompute();
    update();
}

void TPoti::SetCharakteristik(uint8_t c)
{
    Charakteristik = c;
    Recompute();
}

// Switching the digital mode off leaves bounds and resolution as they are.
void TPoti::SetBisteDigital(bool digital)
{
    BisteDigital = digital;
    if (digital) {
        SetMinWert(0);
        SetMaxWert(255);
        SetAufloesung(255);
    }
}

void TPoti::HotkeyAction(int action)
{
    switch (action) {
    case 1: SetStellung(0); break;
    case 2: SetStellung(Aufloesung); break;
    case 3: SetStellung(Aufloesung / 2); break;
    case 4: SetWert(Vorgabe); break;
    case 5: SetStellung(Stellung + 1); break;
    case 6: SetStellung(Stellung - 1); break;
    default: MoveDot(); break;
    }
}

// The position is mapped to -1..1 around the middle and spread over 2.4 radians to each side.
// Position 0 gives -4.0 (lower left), the middle -1.6 (almost straight up) and the end 0.8 (lower
// right), the same sweep as the scale. Here the cosine gives x, unlike for the ticks.
QPoint TPoti::DotCentre(int p) const
{
    const double half = Aufloesung / 2.0;
    const double phi = ((p - half) / half) * 2.4 - 1.6;
    const int fw = FrameWidth();
    return QPoint(int(RoundHalfEven(std::cos(phi) * (width() - fw) / 5.0 + width() / 2.0)),
                  int(RoundHalfEven(std::sin(phi) * (height() - fw) / 5.0 + height() / 2.0)));
}

QRect TPoti::DotRect(int p) const
{
    // The radius must match the one in Paint, or moving the dot leaves traces. At width 48 with a
    // frame of 2 it is 44 / 30 + 2 = 3, and the 9 x 9 rectangle leaves room for pen and smoothing.
    const int r = (width() - 2 * FrameWidth()) / 30 + 2;
    const QPoint c = DotCentre(p);
    return QRect(c.x() - r - 1, c.y() - r - 1, 2 * r + 3, 2 * r + 3);
}

void TPoti::MoveDot()
{
    // The value is derived even when the dot stays put, because bounds or curve may have changed.
    Recompute();
    if (m_drawnAt != Stellung) {
        // A negative m_drawnAt means that no dot has been painted yet. Several moves before one
        // repaint still clear the right place, as only Paint changes it.
        if (m_drawnAt >= 0)
            update(DotRect(m_drawnAt));
        update(DotRect(Stellung));
    }
}

void TPoti::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int fw = FrameWidth();
    const int w = width();
    const int h = height();
    // The scale is sized by the height. At 48 with a frame of 2, l is 5 and r0 is 17, so long
    // ticks end at radius 22 and short ones at 19, outside the knob.
    const int l = (h - 2 * fw) / 8;
    const QRect knob(QPoint(fw + l + 2, fw + l + 2), QPoint(w - fw - l - 2, h - fw - l - 2));
    const int cx = w / 2;
    const int cy = h / 2;
    if (Skalenart != 0) {
        canvas.Pen = TCanvasPen{SkalenFarbe, 1, Qt::SolidLine, TPenMode::Copy};
        const int r0 = int(RoundHalfEven((h - 2 * fw) / 2.0 - l));
        auto tick = [&](double a, int r) {
            // Each tick is a full line from the centre; the knob picture drawn later covers the
            // inner part. The scale must therefore come before the knob.
            canvas.MoveTo(cx, cy);
            canvas.LineTo(cx + int(RoundHalfEven(r * std::sin(a))), cy + int(RoundHalfEven(r * std::cos(a))));
        };
        tick(kScaleStart, SkalenStart == 1 ? r0 + l : r0 + l / 2);
        int since = 0;
        const int t = std::max<int>(Teilungen, 1);
        for (int i = 0; i <= t; ++i) {
            double a = kScaleStart - 4.8 * i / t;
            // With 10 divisions, tick 5 lies at log10(5.5), about 74 % of the sweep. Kind 3
            // mirrors this to about 26 % and starts at the right end, so long ticks are counted
            // from there.
            if (Skalenart == 2)
                a = kScaleStart - 4.8 * std::log10(9.0 * i / t + 1);
            else if (Skalenart == 3)
                a = kScaleStart - 4.8 + 4.8 * std::log10(9.0 * i / t + 1);
            tick(a, operator_tools::IsLongTick(i, SkalenStart, Abstand, since) ? r0 + l : r0 + l / 2);
        }
    }
    QPainter* painter = canvas.Painter();
    if (knob.width() > 0 && knob.height() > 0) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(knob, KnobPicture(Knopf));
        painter->restore();
    }
    canvas.Pen = TCanvasPen{0xC0C0C0, hasFocus() ? 2 : 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush.Style = Qt::NoBrush;
    canvas.Ellipse(knob.left(), knob.top(), knob.right(), knob.bottom());
    if (hasFocus())
        DrawFocusMark(canvas);
    // The dot: a filled circle with a dimple (light lower right, dark upper left).
    const int r = (w - 2 * fw) / 30 + 2;
    const QPoint c = DotCentre(Stellung);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(PotiRgb(ZeigerFarbe));
    const QRectF dot(c.x() - r, c.y() - r, 2 * r, 2 * r);
    painter->drawEllipse(dot);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 1));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from the right.
    painter->drawArc(dot, -135 * 16, 180 * 16);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawArc(dot, 45 * 16, 180 * 16);
    painter->restore();
    m_drawnAt = Stellung;
}

// --- Operator input ---------------------------------------------------------------------------

void TPoti::mousePressEvent(QMouseEvent* event)
{
    ClickFocus();
    if (event->button() != Qt::LeftButton)
        return;
    // EditProperties sets this flag, and the first left press after the dialog is swallowed
    // instead of starting a turn.
    if (m_skipNextPress) {
        m_skipNextPress = false;
        return;
    }
    m_last = event->position().toPoint();
    m_savedShowHint = ShowHint;
    ShowHint = false;
    m_dragging = true;
    m_savedCursor = QCursor::pos();
    m_snapHold = 0;
    event->accept();
}

void TPoti::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint at = event->position().toPoint();
    // After a snap the next 15 move events are ignored. The last point still follows the pointer,
    // so the knob does not jump when it is released.
    if (m_snapHold > 0) {
        --m_snapHold;
        m_last = at;
        return;
    }
    const int p = Stellung;
    // Right and up both count upwards, one step per pixel: 3 pixels right and 2 up take position
    // 50 to 55.
    int e = std::clamp(p + (at.x() - m_last.x()) - (at.y() - m_last.y()), 0, int(Aufloesung));
    const int m = Aufloesung / 2;
    // Reaching or crossing the middle from either side stops there: with the middle at 50, a move
    // from 47 to 53 ends at 50. A knob already in the middle meets neither condition and can leave
    // it.
    if (Einrasten && ((e >= m && m > p) || (e <= m && m < p))) {
        e = m;
        m_snapHold = 15;
    }
    m_last = at;
    SetStellung(e);
}

void TPoti::mouseReleaseEvent(QMouseEvent* event)
{
    ClickFocus();
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    ShowHint = m_savedShowHint;
    m_dragging = false;
    // After a turn the pointer stands where the turn began.
    QCursor::setPos(m_savedCursor);
    m_last = QPoint();
}

operator_tools::TStepMoves TPoti::Moves()
{
    return {.Up = [this] { SetStellung(Stellung + 1); },
            .Down = [this] { SetStellung(Stellung - 1); },
            .End = [this] { SetStellung(Aufloesung); },
            .Home = [this] { SetStellung(0); }};
}

void TPoti::wheelEvent(QWheelEvent* event)
{
    operator_tools::MoveByWheel(*event, Moves());
}

void TPoti::keyPressEvent(QKeyEvent* event)
{
    if (!operator_tools::MoveByKey(*event, Moves()))
        TFP_Element::keyPressEvent(event);
}

// --- Start value, settings, stream ------------------------------------------------------------

void TPoti::ApplyStartValue()
{
    SetWert(Vorgabe);
}

void TPoti::SaveSettings(TIniFile& ini, const QString& path)
{
    // The value is stored, not the position, so loading finds the position that fits the current
    // bounds and resolution.
    operator_tools::SaveValueState(*this, ini, path, double(Wert));
}

bool TPoti::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    return operator_tools::LoadValueState(*this, ini, path, checkOnly, Vorgabe, [this](double x) { SetWert(x); });
}

operator_tools::TScaleFields TPoti::Scale()
{
    // The members are references to the knob's own fields, in the order TScaleFields declares
    // them. The result must not outlive the knob.
    return {Einrasten, SkalenFarbe, Skalenart, Teilungen, SkalenStart, Abstand};
}

void TPoti::AddStoredLook(TSettingsFields& fields)
{
    fields.Add(Knopf, TStreamKind::Integer).Within(0, 9);
    fields.Add(SkalenFarbe, TStreamKind::RawInt32);
    operator_tools::AddScaleRecord(fields, Scale());
}

void TPoti::WriteElementData(TWriter& writer)
{
    // ReadElementData reads in exactly this order. The bounds and the start value go out as the
    // eight raw bytes of a double.
    TFP_Element::WriteElementData(writer);
    writer.WriteRawInt32(ZeigerFarbe);
    writer.WriteBuffer(&MinWert, 8);
    writer.WriteBuffer(&MaxWert, 8);
    writer.WriteRawInt16(Aufloesung);
    writer.WriteRawByte(Charakteristik);
    writer.WriteBuffer(&Vorgabe, 8);
    TSettingsFields look;
    AddStoredLook(look);
    look.Write(writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    writer.WriteBoolean(Einrasten);
}

void TPoti::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    ZeigerFarbe = reader.ReadRawInt32();
    double lo = 0, hi = 0;
    reader.ReadBuffer(&lo, 8);
    reader.ReadBuffer(&hi, 8);
    const int n = reader.ReadRawInt16();
    const uint8_t taper = reader.ReadRawByte();
    reader.ReadBuffer(&Vorgabe, 8);
    // Both bounds have been read before they are judged, so a rejected pair keeps the old range
    // without disturbing the rest of the stream.
    if (std::isfinite(lo) && std::isfinite(hi) && lo != hi) {
        MinWert = lo;
        MaxWert = hi;
    }
    SetAufloesung(n);
    // Recompute knows only curves 0 to 2, so a higher number is read as linear.
    SetCharakteristik(taper <= 2 ? taper : 0);
    if (version >= FormatVersion::kPanelPages) {
        TSettingsFields look;
        AddStoredLook(look);
        look.Read(reader, version);
        const int w = reader.ReadInteger();
        const int h = reader.ReadInteger();
        resize(std::max(w, 0), std::max(h, 0));
        Einrasten = reader.ReadBoolean();
    } else {
        resize(40, 40);
    }
    // This must come last, because SetWert searches with the bounds, resolution and curve just
    // read.
    ApplyStartValue();
    update();
}

// --- Dialog -----------------------------------------------------------------------------------

int TPoti::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, BisteDigital ? 18110 : 18150);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString from = FloatToText(MinWert);
    QString to = FloatToText(MaxWert);
    if (!BisteDigital)
        sheet.AddRangeProp(Tr("Bereich"), from, to);
    QString start = FloatToText(Vorgabe);
    sheet.AddEditProp(Tr("Vorgabe"), start, 0, 64);
    int32_t steps = Aufloesung;
    if (!BisteDigital)
        sheet.AddSpinProp(Tr("Auflösung"), steps, 10, 1000, 64);
    int32_t taper = Charakteristik;
    const QString log = Tr("Logarithmisch") + u' ';
    sheet.AddComboProp(Tr("Charakteristik"), taper, {Tr("Linear"), log + Tr("Rechts"), log + Tr("Links")}, 120);
    sheet.AddCaptionProp(Tr("Knopf"));
    QStringList knobs;
    // The order must match the picture numbers of KnobPicture, since the chosen index is stored as
    // Knopf.
    const char* kinds[10][2] = {{"Metallisch", "Silber"}, {"Plastik", "Grau"},   {"Plastik", "Blau"},
                                {"Plastik", "Grün"},      {"Plastik", "Rot"},    {"Plastik", "Gelb"},
                                {"Metallisch", "Blau"},   {"Metallisch", "Grün"}, {"Metallisch", "Rot"},
                                {"Metallisch", "Gelb"}};
    for (const auto& k : kinds)
        knobs << Tr(k[0]) + u' ' + Tr(k[1]);
    int32_t knob = Knopf;
    // Wider than the other lists: "Metallisch Silber" is cut at 120.
    sheet.AddComboProp(Tr("Knopf"), knob, knobs, 140);
    int32_t dotColour = ZeigerFarbe;
    sheet.AddColorProp(Tr("Zeiger"), dotColour);
    TSettingsFields scaleFields;
    operator_tools::AddScaleRows(scaleFields, Scale());
    TFieldRows scaleRows(scaleFields);
    scaleRows.AddTo(sheet);
    AddHotkeyRows(*this, sheet, ActionNames);
    int32_t background = HintergrundFarbe;
    AddOptionRows(*this, sheet, !BackgroundFromPanel && !GetBisteTransparent() ? &background : nullptr);
    const int result = dlg.Execute();
    if (result == 1) {
        if (!BackgroundFromPanel && !GetBisteTransparent())
            SetHintergrundFarbe(background);
        // Both bounds at once, so that a new range may pass through the old one; equal bounds
        // would leave no range and are not taken.
        const double lo = double(TextToFloat(from));
        const double hi = double(TextToFloat(to));
        if (!BisteDigital && std::isfinite(lo) && std::isfinite(hi) && std::abs(lo - hi) > 1e-16) {
            MinWert = lo;
            MaxWert = hi;
        }
        Vorgabe = double(TextToFloat(start));
        // The resolution is set directly here; SetStellung at the end brings a position beyond it
        // back into range.
        if (!BisteDigital)
            Aufloesung = int16_t(std::clamp(steps, 10, 1000));
        scaleRows.Take();
        Knopf = std::clamp(knob, 0, 9);
        ZeigerFarbe = dotColour;
        SetCharakteristik(uint8_t(taper));
        if (userEdit)
            ApplyStartValue();
    }
    // A turn still marked as running ends here, so later mouse moves do not change the position.
    m_dragging = false;
    m_skipNextPress = true;
    SetStellung(Stellung);
    update();
    return result;
}

// --- Web --------------------------------------------------------------------------------------

void TPoti::WriteWebElement(QStringList& lines)
{
    operator_tools::WriteMapElementPage(*this, lines);
}

void TPoti::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TPoti::WriteWebImageMap(QStringList& lines)
{
    // Twelve border points in percent of the size run from the lower left over the top to the
    // lower right. Area i is the triangle of the centre and points i and i + 1, so there can be at
    // most 11 areas. Area 5 spans the top from 40 to 60 and is labelled 50 %.
    static const QPoint border[] = {{20, 100}, {0, 70},  {0, 50},   {0, 30},   {10, 0},   {40, 0},
                                    {60, 0},   {90, 0},  {100, 30}, {100, 50}, {100, 70}, {80, 100}};
    auto at = [this](QPoint percent) {
        return QPoint(int(RoundHalfEven(percent.x() / 100.0 * width())),
                      int(RoundHalfEven(percent.y() / 100.0 * height())));
    };
    operator_tools::WriteStepImageMap(*this, lines, kWebAreas, [&](int i, int number) {
        const QPoint points[3] = {at({50, 50}), at(border[i]), at(border[i + 1])};
        return WriteWebAreaPoly(number, points, QString::number(i * 10) + u'%');
    });
}

void TPoti::WebAction(int32_t action)
{
    // Each area stands for ten percent of the travel, as its label says: action 103 at a
    // resolution of 200 sets position 60. Other actions go to the base class.
    if (const std::optional<int> area = operator_tools::StepImageMapArea(action, kWebAreas))
        SetStellung(int(RoundHalfEven(Aufloesung * *area * 10 / 100.0)));
    else
        TFP_Element::WebAction(action);
}
