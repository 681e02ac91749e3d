/*
 * Lets an operator set a value between MinWert and MaxWert by moving a knob along a track. The
 * lasting state is m_pos, a pixel position between m_p0 and m_p1; ValueAt turns a position into a
 * value and PositionOf does the reverse. Dragging, SetWert and web clicks lead to SetStellung,
 * which clamps the position and places the knob. Relayout reads the value before ComputeTrack
 * moves the track ends and then sets it again, so a resize keeps the value. Painting and the web
 * image map use the same track ends.
 */
#include "frontpanel/elements/controls/Slider.h"

#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "frontpanel/MouseRoute.h"
#include "frontpanel/elements/controls/OperatorTools.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "ui/FieldRows.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/GraphicControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The long side lies across the track and the short side along it, in either orientation.
constexpr int kKnobLong = 26;
constexpr int kKnobShort = 10;

} // namespace

TSlider::TSlider(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvNone;
    BevelWidth = 1;
    BorderWidth = 2;
    Knopf = new TWLXFill(this);
    TWLXFillObject& fill = Knopf->FillObject();
    fill.SetStyle(TWLXFillStyle::sfGradient);
    fill.Gradient().SetColor(0xFFFFFF);
    fill.Gradient().SetEndColor(0x808080);
    Knopf->Bevel().SetMode(TWLXBevelMode::bmCustom);
    Knopf->Bevel().SetStyleOuter(TWLXBevelStyle::bvNone);
    Knopf->Bevel().SetStyleInner(TWLXBevelStyle::bvRaised);
    Knopf->Bevel().SetWidthInner(2);
    Knopf->setCursor(Qt::PointingHandCursor);
    RouteMouse(Knopf, this, &TSlider::KnobPress, &TSlider::KnobMove, &TSlider::KnobRelease);
    OrientKnob();
    resize(32, 160);
    SetBisteDigital(false);
    BackgroundFromPanel = true;
    // Qt holds back the resize event of a widget that has not been shown, so the track ends are
    // computed here; the position calls below need them.
    ComputeTrack();
    ApplyStartValue();
    Hint = Lang3Q("Einsteller", "Adjustor", "Ajusteur");
    // 0 lies below m_p0, so the clamp leaves the knob at the low end, whatever position the start
    // value gave.
    SetStellung(0);
    setFocusPolicy(Qt::StrongFocus);
    AddActionHotkeys(*this, operator_tools::kHotkeyCount, [this](int action) { HotkeyAction(action); });
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= MIN"), QStringLiteral("= MAX"),
                   QStringLiteral("= CTR"), QStringLiteral("= RST"), QStringLiteral("= INC"),
                   QStringLiteral("= DEC")};
}

TDSlider::TDSlider(QWidget* owner)
    : TSlider(owner)
{
    // Runs after the base constructor has set the flag to false, and so brings in the fixed range
    // 0 to 255 and whole values.
    SetBisteDigital(true);
}

// --- Geometry and values ----------------------------------------------------------------------

void TSlider::ComputeTrack()
{
    // m_p0 and m_p1 are the limits for the knob's centre, a few pixels inside the track. With a
    // frame width of 2 and a height of 160 the track covers rows 5 to 154 and the limits are 11
    // and 149. They add up to the height, so height() - p maps one onto the other; the painting
    // and the web areas rely on this symmetry.
    const int fw = FrameWidth();
    const int w = width();
    const int h = height();
    if (Senkrecht) {
        m_track = QRect(QPoint(w / 2 - 2, fw + 3), QPoint(w / 2 + 1, h - fw - 4));
        m_p0 = m_track.top() + 6;
        m_p1 = m_track.bottom() - 5;
    } else {
        m_track = QRect(QPoint(fw + 3, h / 2 - 2), QPoint(w - fw - 4, h / 2 + 1));
        m_p0 = m_track.left() + 6;
        m_p1 = m_track.right() - 5;
    }
    // On an element too small for its track the limits would cross, and std::clamp in SetStellung
    // needs them in order.
    if (m_p1 < m_p0)
        m_p1 = m_p0;
}

void TSlider::OrientKnob()
{
    Knopf->resize(Senkrecht ? kKnobLong : kKnobShort, Senkrecht ? kKnobShort : kKnobLong);
    Knopf->FillObject().Gradient().SetStyle(Senkrecht ? TWLXGradientStyle::gstVertical
                                                      : TWLXGradientStyle::gstHorizontal);
}

// A vertical m_pos counts from the bottom while widget coordinates count from the top. At height
// 160, m_pos 11 and a knob 10 high, the top edge is 160 - 11 - 5 = 144.
void TSlider::PlaceKnob()
{
    if (Senkrecht)
        Knopf->move(int(RoundHalfEven(width() / 2.0 - Knopf->width() / 2.0)),
                    height() - m_pos - Knopf->height() / 2);
    else
        Knopf->move(m_pos - Knopf->width() / 2, int(RoundHalfEven(height() / 2.0 - Knopf->height() / 2.0)));
}

Extended TSlider::ValueAt(Extended a) const
{
    const Extended lo = MinWert;
    const Extended span = Extended(MaxWert) - MinWert;
    // Both differences are divisors below; an empty range or a track of no length gives MinWert.
    if (span == 0 || m_p1 == m_p0)
        return lo;
    // d is the linear value and t the fraction of travel that the tapers bend. Halfway on a range
    // of 0 to 255, taper 1 gives 255 * (3.162 - 1) / 9 = 61.3 and taper 2 the mirror image, 193.7.
    // Both still meet MinWert and MaxWert at the ends.
    const Extended d = lo + span * (a - m_p0) / (m_p1 - m_p0);
    const Extended t = (d - lo) / span;
    Extended v = d;
    if (Charakteristik == 1)
        v = lo + span * (std::pow(10.0L, t) - 1) / 9;
    else if (Charakteristik == 2)
        v = Extended(MaxWert) - span * (std::pow(10.0L, 1 - t) - 1) / 9;
    return GanzWert ? Extended(RoundHalfEven(v)) : v;
}

int TSlider::PositionOf(Extended x) const
{
    const Extended lo = MinWert;
    const Extended span = Extended(MaxWert) - MinWert;
    if (span == 0)
        return m_p0;
    // Kept within the range first: outside it the tapers have no position (or none at all).
    if (std::isnan(double(x)))
        x = lo;
    // The bounds are sorted because MinWert may be the larger one, and std::clamp needs low before
    // high.
    x = std::clamp<Extended>(x, std::min<Extended>(lo, MaxWert), std::max<Extended>(lo, MaxWert));
    if (GanzWert)
        x = Extended(RoundHalfEven(x));
    // Undoes the taper of ValueAt, giving the linear value with the same travel. After the clamp
    // the argument of each logarithm runs from 1 to 10, so the fraction stays between 0 and 1.
    if (Charakteristik == 1)
        x = lo + span * std::log(9 * (x - lo) / span + 1) / std::log(10.0L);
    else if (Charakteristik == 2)
        x = span * (1 - std::log(1 - (x - MaxWert) * 9 / span) / std::log(10.0L)) + lo;
    return int(RoundHalfEven((x - lo) / span * (m_p1 - m_p0) + m_p0));
}

Extended TSlider::GetWert() const
{
    return ValueAt(m_pos);
}

void TSlider::SetWert(Extended x)
{
    // The value is kept only as a pixel, so it can read back changed: on a range of 0 to 1000 over
    // 138 pixels, 503 lands 69 pixels along and reads as 500.
    SetStellung(PositionOf(x));
}

void TSlider::SetStellung(int a)
{
    m_pos = std::clamp(a, m_p0, m_p1);
    PlaceKnob();
}

void TSlider::SetBisteDigital(bool digital)
{
    BisteDigital = digital;
    // Switching to false leaves the range and GanzWert as they are.
    if (digital) {
        SetMaxWert(255);
        SetMinWert(0);
        GanzWert = true;
        ComputeTrack();
    }
}

void TSlider::SetMaxWert(int v)
{
    // Kept in 16 bits. The knob does not move, so the same position now reads as another value
    // until a caller sets it again.
    MaxWert = int16_t(v);
    update();
}

void TSlider::SetMinWert(int v)
{
    MinWert = int16_t(v);
    ComputeTrack();
    update();
}

void TSlider::SetSkalenFarbe(int32_t c)
{
    SkalenFarbe = c;
    update();
}

void TSlider::SetSenkrecht(bool vertical)
{
    if (vertical == Senkrecht)
        return;
    // Read before Senkrecht and the track change, as the position means nothing on the new track.
    const float value = float(GetWert());
    Senkrecht = vertical;
    OrientKnob();
    // Keeps resizeEvent from laying out in the middle of the swap; Relayout is called once
    // afterwards, whether or not the event has come.
    m_layingOut = true;
    resize(height(), width());
    m_layingOut = false;
    Relayout();
    update();
    SetWert(value);
}

void TSlider::Relayout()
{
    // Must come before ComputeTrack, because m_pos fits only the old track ends.
    const Extended value = GetWert();
    ComputeTrack();
    SetWert(value);
}

void TSlider::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    if (!m_layingOut)
        Relayout();
}

// --- Operator input ---------------------------------------------------------------------------

void TSlider::Step(int direction)
{
    // With more pixels than values, one pixel may not change a whole value: 0 to 10 over 138
    // pixels has 13.8 pixels a value. The step is then one unit of value, otherwise one pixel.
    if (GanzWert && std::abs(m_p1 - m_p0) > std::abs(int(MaxWert) - int(MinWert)))
        SetLinearWert(GetWert() + direction);
    else
        SetStellung(m_pos + direction);
}

void TSlider::HotkeyAction(int action)
{
    // The numbers are the indexes of ActionNames, so both lists must keep the same order; 0 does
    // nothing.
    switch (action) {
    case 1: SetStellung(m_p0); break;
    case 2: SetStellung(m_p1); break;
    case 3: SetStellung(m_p0 + (m_p1 - m_p0) / 2); break;
    case 4: SetWert(Vorgabe); break;
    case 5: StepUp(); break;
    case 6: StepDown(); break;
    default: break;
    }
}

void TSlider::KnobPress(QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton)
        m_dragging = true;
    ClickFocus();
    m_snapHold = 0;
}

void TSlider::KnobMove(QMouseEvent& event)
{
    // After catching at the centre, the next ten moves are swallowed so that the knob rests there
    // before it follows the pointer again.
    if (m_snapHold > 0) {
        --m_snapHold;
        return;
    }
    if (!m_dragging)
        return;
    // The event position is relative to the knob, which itself moves, so it is mapped to the
    // slider and then counted from the low end like m_pos.
    const QPoint at = Knopf->mapToParent(event.position().toPoint());
    int c = Senkrecht ? height() - at.y() : at.x();
    const int m = m_p0 + (m_p1 - m_p0) / 2;
    // Catches only when the pointer reaches or passes the centre from the knob's side. With the
    // centre at 80 and the knob at 70, a pointer at 85 gives 80; a knob already at the centre is
    // free to leave.
    if (Einrasten && ((c >= m && m > m_pos) || (c <= m && m < m_pos))) {
        c = m;
        m_snapHold = 10;
    }
    // The trip through the value limits a pointer beyond the track and, with GanzWert, puts the
    // knob on whole values. On 0 to 10 between 11 and 149, pointer position 31 gives 1.45, rounded
    // to 1, and so position 25.
    SetStellung(PositionOf(ValueAt(c)));
}

void TSlider::KnobRelease(QMouseEvent& event)
{
    ClickFocus();
    if (event.button() == Qt::LeftButton)
        m_dragging = false;
}

operator_tools::TStepMoves TSlider::Moves()
{
    return {.Up = [this] { StepUp(); },
            .Down = [this] { StepDown(); },
            .End = [this] { SetStellung(m_p1); },
            .Home = [this] { SetStellung(m_p0); }};
}

void TSlider::wheelEvent(QWheelEvent* event)
{
    operator_tools::MoveByWheel(*event, Moves());
}

void TSlider::keyPressEvent(QKeyEvent* event)
{
    // Keys that are not slider moves go on to the base class.
    if (!operator_tools::MoveByKey(*event, Moves()))
        TFP_Element::keyPressEvent(event);
}

// --- Painting ---------------------------------------------------------------------------------

void TSlider::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const int fw = FrameWidth();
    if (Skalenart != 0) {
        canvas.Pen = TCanvasPen{SkalenFarbe, 1, Qt::SolidLine, TPenMode::Copy};
        // At least one division, since t is a divisor below.
        const int t = std::max<int>(Teilungen, 1);
        const int f = (Senkrecht ? width() : height()) - fw - 1;
        // Negative, as it leads from m_p1 back to m_p0. On a vertical slider m_p1 is a row near
        // the bottom, so the linear scale starts at the low end.
        const double span = m_p0 - m_p1;
        int since = 0;
        for (int j = 0; j <= t; ++j) {
            // The same curve as the tapers: scale 2 counts from the low end and matches
            // Charakteristik 1, scale 3 counts from the high end and matches Charakteristik 2.
            // Tick 5 of 10 lies log10(5.5) = 0.74 of the way along.
            const double lj = std::log10(9.0 * j / t + 1);
            double c = j * span / t + m_p1;
            if (Skalenart == 2)
                c = Senkrecht ? span * lj + m_p1 : m_p0 - lj * span;
            else if (Skalenart == 3)
                c = Senkrecht ? m_p0 - span * lj : span * lj + m_p1;
            const int at = int(RoundHalfEven(c));
            const bool isLong = operator_tools::IsLongTick(j, SkalenStart, Abstand, since);
            // Short ticks lose a sixth at both ends. With a width of 32 and a frame width of 2, f
            // is 29: long ticks run from 3 to 29, short ones from 7 to 25.
            const int from = isLong ? fw + 1 : fw + 1 + f / 6;
            const int to = isLong ? f : f - f / 6;
            if (Senkrecht) {
                canvas.MoveTo(from, at);
                canvas.LineTo(to, at);
            } else {
                canvas.MoveTo(at, from);
                canvas.LineTo(at, to);
            }
        }
    }
    const int32_t slot = hasFocus() ? 0x808080 : 0xC0C0C0;
    canvas.Pen = TCanvasPen{slot, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{slot, Qt::SolidPattern};
    canvas.FillRect(m_track.left(), m_track.top(), m_track.right() + 1, m_track.bottom() + 1);
    canvas.Pen = TCanvasPen{clBlack, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.MoveTo(m_track.right(), m_track.top());
    canvas.LineTo(m_track.left(), m_track.top());
    canvas.LineTo(m_track.left(), m_track.bottom());
    canvas.Pen = TCanvasPen{clWhite, 1, Qt::SolidLine, TPenMode::Copy};
    // Goes on from the bottom left corner, where the black line ended, so no MoveTo may come
    // between.
    canvas.LineTo(m_track.right(), m_track.bottom());
    canvas.LineTo(m_track.right(), m_track.top());
    if (hasFocus())
        DrawFocusMark(canvas);
}

// --- Start value, settings, stream ------------------------------------------------------------

void TSlider::ApplyStartValue()
{
    SetWert(Vorgabe);
}

void TSlider::SaveSettings(TIniFile& ini, const QString& path)
{
    // Saves the value rather than the pixel, so it still holds at another size.
    operator_tools::SaveValueState(*this, ini, path, double(GetWert()));
}

bool TSlider::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    return operator_tools::LoadValueState(*this, ini, path, checkOnly, Vorgabe, [this](double x) { SetWert(x); });
}

operator_tools::TScaleFields TSlider::Scale()
{
    return {Einrasten, SkalenFarbe, Skalenart, Teilungen, SkalenStart, Abstand};
}

void TSlider::AddStoredScale(TSettingsFields& fields)
{
    // Shared by writing and reading, so the order of these calls is the stream order.
    fields.Add(Charakteristik, TStreamKind::Integer).Within(0, 2);
    operator_tools::AddScaleRecord(fields, Scale());
    fields.Add(Einrasten, TStreamKind::Boolean);
}

void TSlider::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteRawInt32(SkalenFarbe);
    writer.WriteRawInt32(HintergrundFarbe);
    writer.WriteRawByte(GanzWert ? 1 : 0);
    writer.WriteRawInt16(MaxWert);
    writer.WriteRawInt16(MinWert);
    writer.WriteRawByte(Senkrecht ? 1 : 0);
    // Height goes before width, and ReadElementData must take them in that order.
    writer.WriteRawInt16(int16_t(height()));
    writer.WriteRawInt16(int16_t(width()));
    writer.WriteInteger(Vorgabe);
    TSettingsFields scale;
    AddStoredScale(scale);
    scale.Write(writer);
}

void TSlider::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int32_t scaleColour = reader.ReadRawInt32();
    const int32_t background = reader.ReadRawInt32();
    GanzWert = reader.ReadRawByte() != 0;
    const int16_t hi = reader.ReadRawInt16();
    const int16_t lo = reader.ReadRawInt16();
    const bool vertical = reader.ReadRawByte() != 0;
    const int h = std::max<int>(reader.ReadRawInt16(), 0);
    const int w = std::max<int>(reader.ReadRawInt16(), 0);
    Vorgabe = int16_t(reader.ReadInteger());
    // Older streams end before the scale data, so these members keep their present values.
    if (version >= FormatVersion::kPanelPages) {
        TSettingsFields scale;
        AddStoredScale(scale);
        scale.Read(reader, version);
    }
    SetSkalenFarbe(scaleColour);
    SetHintergrundFarbe(background);
    SetMaxWert(hi);
    SetMinWert(lo);
    // SetSenkrecht may swap width and height, so the stored size is set after it.
    SetSenkrecht(vertical);
    m_layingOut = true;
    resize(w, h);
    m_layingOut = false;
    ComputeTrack();
    // The data read here holds no current value, so the knob goes to the start value.
    ApplyStartValue();
}

// --- Dialog -----------------------------------------------------------------------------------

int TSlider::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, BisteDigital ? 18115 : 18155);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // The rows edit copies; the element takes them over only when the dialog returns 1.
    QString from = QString::number(MinWert);
    QString to = QString::number(MaxWert);
    if (!BisteDigital)
        sheet.AddRangeProp(Tr("Bereich"), from, to);
    bool whole = GanzWert;
    sheet.AddCheckProp(Tr("Ganze Werte"), whole);
    QString start = QString::number(Vorgabe);
    sheet.AddEditProp(Tr("Vorgabe"), start, 0, 64);
    int32_t taper = Charakteristik;
    const QString log = Tr("Logarithmisch") + u' ';
    sheet.AddComboProp(Tr("Charakteristik"), taper, {Tr("Linear"), log + Tr("Auf"), log + Tr("Ab")}, 120);
    bool vertical = Senkrecht;
    sheet.AddCheckProp(Tr("Senkrecht"), vertical);
    sheet.AddCaptionProp(Tr("Knopf"));
    TSettingsFields scaleFields;
    operator_tools::AddScaleRows(scaleFields, Scale());
    TFieldRows scaleRows(scaleFields);
    scaleRows.AddTo(sheet);
    AddHotkeyRows(*this, sheet, ActionNames);
    int32_t background = HintergrundFarbe;
    const bool withBackground = !BackgroundFromPanel && !GetBisteTransparent();
    AddOptionRows(*this, sheet, withBackground ? &background : nullptr);
    const int result = dlg.Execute();
    if (result == 1) {
        if (withBackground)
            SetHintergrundFarbe(background);
        Charakteristik = uint8_t(taper);
        // The scale and its colour, and the detent.
        scaleRows.Take();
        GanzWert = whole;
        // The three numbers are taken only together, whole and with a range between them.
        bool okLo = false, okHi = false, okStart = false;
        // toShort refuses fractions and numbers beyond 16 bits, such as 1.5 or 40000. One bad
        // entry leaves all three numbers unchanged, while the other settings are still taken.
        const int lo = from.trimmed().toShort(&okLo);
        const int hi = to.trimmed().toShort(&okHi);
        const int first0 = start.trimmed().toShort(&okStart);
        if (!okLo || !okHi || !okStart || lo == hi) {
            ShowMessage(Lang3Q("Bereich und Vorgabe müssen verschiedene ganze Zahlen sein; sie bleiben unverändert.",
                               "Range and start value must be different whole numbers; they stay unchanged.",
                               "La plage et la valeur initiale doivent être des nombres entiers différents ; "
                               "elles restent inchangées."));
        } else {
            SetMinWert(lo);
            SetMaxWert(hi);
            Vorgabe = int16_t(std::min(std::max(first0, int(MinWert)), int(MaxWert)));
        }
        if (userEdit)
            ApplyStartValue();
        SetSenkrecht(vertical);
        // SetSenkrecht returns at once if the orientation is the same, so the knob is fitted here
        // to the new range, taper and whole values.
        Relayout();
        update();
    }
    return result;
}

// --- Web --------------------------------------------------------------------------------------

void TSlider::WriteWebElement(QStringList& lines)
{
    operator_tools::WriteMapElementPage(*this, lines);
}

void TSlider::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TSlider::WriteWebImageMap(QStringList& lines)
{
    // Strips are a 21st of the track, but labels and WebAction count in 20ths, so strip 0 means 0%
    // and strip 20 means 100%. Between 11 and 149, strip 10 covers 77 to 83 and sets position 80.
    const double k = (m_p1 - m_p0) / 21.0;
    operator_tools::WriteStepImageMap(*this, lines, kWebAreas, [&](int i, int number) {
        const int a = int(RoundHalfEven(i * k));
        const int b = int(RoundHalfEven((i + 1) * k));
        const QRect area = Senkrecht ? QRect(QPoint(0, m_p1 - b), QPoint(width(), m_p1 - a))
                                     : QRect(QPoint(m_p0 + a, 0), QPoint(m_p0 + b, height()));
        // A QRect made from two corners contains both, so one pixel comes off each side length and
        // neighbouring strips meet without overlapping.
        return WriteWebAreaRect(number, QRect(area.topLeft(), area.size() - QSize(1, 1)),
                                QString::number(RoundHalfEven(i / 20.0 * 100)) + u'%');
    });
}

void TSlider::WebAction(int32_t action)
{
    if (const std::optional<int> area = operator_tools::StepImageMapArea(action, kWebAreas))
        SetStellung(int(RoundHalfEven((m_p1 - m_p0) / 20.0 * *area + m_p0)));
    else
        TFP_Element::WebAction(action);
}
