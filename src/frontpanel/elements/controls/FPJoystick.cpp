/*
 * Turns mouse, wheel, keys, hotkeys and clicks on the published page into a knob position. No
 * separate value is stored: the place of the Knopf widget is the state, MoveKnob sets it and
 * GetPosition computes the values back from it. Pixels in the conversions count y upwards, and
 * MoveKnob and KnobPixel translate to and from Qt's downward y. The limits depend on size and
 * frame, so ComputeLimits must run before a position is applied after either changes.
 */
#include "frontpanel/elements/controls/FPJoystick.h"

#include "frontpanel/MouseRoute.h"
#include "frontpanel/elements/controls/OperatorTools.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kDetent = 5;
// Least time in milliseconds that a position set from the page is held before automatic return may
// undo it.
constexpr uint32_t kWebHoldMs = 251;
// The published image map: five rows of five cells, row by row from the top left.
constexpr int kWebRows = 5;

QColor Rgb(int32_t c)
{
    // Red sits in the lowest byte, so the knob's default colour 255 is pure red.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}


} // namespace

TJoystickKnob::TJoystickKnob(QWidget* owner)
    : QWidget(owner)
{
    resize(15, 15);
    setCursor(Qt::PointingHandCursor);
}

void TJoystickKnob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Rgb(Farbe));
    p.drawEllipse(rect());
    p.setBrush(Qt::white);
    // A small white spot at the upper left makes the disc look like a ball.
    p.drawEllipse(QRect(QPoint(2, 2), QPoint(width() / 2, height() / 2)));
}

TFPJoystick::TFPJoystick(QWidget* owner)
    : TFP_Element(owner)
{
    // The frame settings come first because ComputeLimits, at the end, works from FrameWidth.
    BevelOuter = bvRaised;
    BevelInner = bvLowered;
    BevelWidth = 1;
    BorderWidth = 6;
    BackgroundFromPanel = false;
    SetHintergrundFarbe(0);
    HLine = new QWidget(this);
    VLine = new QWidget(this);
    for (QWidget* line : {HLine, VLine}) {
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        line->setPalette(pal);
        // Presses on the lines pass through to the element. The knob is created after them and so
        // lies on top of both.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    Knopf = new TJoystickKnob(this);
    RouteMouse(Knopf, this, &TFPJoystick::KnobPress, &TFPJoystick::KnobMove,
               &TFPJoystick::KnobRelease);
    Hint = QStringLiteral("Joystick");
    AddActionHotkeys(*this, operator_tools::kHotkeyCount, [this](int action) { HotkeyPressed(action); },
                     [this](int action) { HotkeyReleased(action); });
    // The position of a name is the action number tested in HotkeyPressed: 1 centre, 2 start
    // position, 3 to 10 the directions, counter-clockwise from north.
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= NUL"), QStringLiteral("= RST"),
                   QStringLiteral("= N"),   QStringLiteral("= NW"),  QStringLiteral("= W"),
                   QStringLiteral("= SW"),  QStringLiteral("= S"),   QStringLiteral("= SE"),
                   QStringLiteral("= E"),   QStringLiteral("= NE")};
    setFocusPolicy(Qt::StrongFocus);
    resize(96, 96);
    // Qt holds back the resize event of a hidden widget until it is shown, so limits and start
    // position are set here directly.
    ComputeLimits();
    ApplyStartValue();
}

void TFPJoystick::ComputeLimits()
{
    const int f = FrameWidth();
    // The 10 pixels leave room for half of the 15-pixel knob plus a small gap. In a very small
    // element the maximum can fall below the minimum, which MoveKnob allows for.
    m_xmin = f + 10;
    m_xmax = width() - f - 10;
    m_ymin = f + 10;
    m_ymax = height() - f - 10;
}

void TFPJoystick::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    ComputeLimits();
    // The old knob place was relative to the old limits, so a resize puts the knob back to the
    // start position.
    ApplyStartValue();
}

QPoint TFPJoystick::ValueToPixel(QPoint v) const
{
    // With limits 18 to 78, the value 50 gives 150 / 200 * 60 + 18 = 63. There are fewer pixels
    // than values in that range, so 51 also lands on 63 and reads back as 50.
    return QPoint(RoundInt((v.x() + 100) / 200.0 * (m_xmax - m_xmin) + m_xmin),
                  RoundInt((v.y() + 100) / 200.0 * (m_ymax - m_ymin) + m_ymin));
}

QPoint TFPJoystick::PixelToValue(QPoint px) const
{
    auto axis = [](int p, int lo, int hi) {
        // The centre pixel must read as exactly 0. With limits 18 to 79 the centre is 48.5, and
        // the plain formula gives about -2 for pixel 48 and 2 for 49. Equal limits also return 0,
        // which avoids a division by zero.
        const int centre = RoundInt(lo + (hi - lo) * 0.5);
        if (p == centre || hi == lo)
            return 0;
        return std::clamp(RoundInt(double(p - lo) / (hi - lo) * 200 - 100), -100, 100);
    };
    return QPoint(axis(px.x(), m_xmin, m_xmax), axis(px.y(), m_ymin, m_ymax));
}

QPoint TFPJoystick::KnobPixel() const
{
    // Exact inverse of MoveKnob: both use the same integer halves, so reading and moving back does
    // not drift.
    return QPoint(Knopf->x() + Knopf->width() / 2, height() - Knopf->y() - Knopf->height() / 2);
}

void TFPJoystick::MoveKnob(QPoint px)
{
    // std::clamp requires low <= high. In an element too small for the margins the upper bound is
    // raised to the lower, which pins the knob there.
    const int py = std::clamp(px.y(), m_ymin, std::max(m_ymin, m_ymax));
    const int x = std::clamp(px.x(), m_xmin, std::max(m_xmin, m_xmax));
    Knopf->move(x - Knopf->width() / 2, height() - py - Knopf->height() / 2);
    HLine->setGeometry(m_xmin, height() - py, std::max(m_xmax - m_xmin, 0), 1);
    // m_ymin serves as a top coordinate here although it counts from the bottom; that works
    // because both margins are equal.
    VLine->setGeometry(x, m_ymin, 1, std::max(m_ymax - m_ymin, 0));
}

QPoint TFPJoystick::GetPosition()
{
    // The values are taken before a possible return, so the reading that triggers it still
    // delivers the position from the page, and the next one sees the start position. WebTime 0
    // means that nothing is pending.
    const QPoint p = PixelToValue(KnobPixel());
    if (WebTime != 0 && Clock().TickCount() - WebTime >= kWebHoldMs) {
        if (AutoReturn)
            ApplyStartValue();
        WebTime = 0;
    }
    return p;
}

void TFPJoystick::SetPositionValue(int x, int y)
{
    MoveKnob(ValueToPixel(QPoint(std::clamp(x, -100, 100), std::clamp(y, -100, 100))));
}

void TFPJoystick::SetKnobColour(int32_t c)
{
    Knopf->Farbe = c;
    Knopf->update();
}

void TFPJoystick::ApplyStartValue()
{
    SetPositionValue(StartPosition.x(), StartPosition.y());
}

// --- Operator input ---------------------------------------------------------------------------

void TFPJoystick::KnobPress(QMouseEvent& event)
{
    // Only the left button drags, but KnobHeld is set for whichever button is pressed.
    if (event.button() == Qt::LeftButton)
        Dragging = true;
    ClickFocus();
    KnobHeld = true;
}

void TFPJoystick::KnobMove(QMouseEvent& event)
{
    if (!Dragging)
        return;
    // The event is relative to the knob, which itself moves during the drag, so it is mapped to
    // the element first and then flipped to upward y.
    const QPoint at = Knopf->mapToParent(event.position().toPoint());
    QPoint px(at.x(), height() - at.y());
    if (Mittelstellung) {
        // The same centre as in PixelToValue, so a snapped axis reads exactly 0. The axes snap
        // separately, and the distance must be below kDetent: 4 pixels snap, 5 do not.
        const int cx = RoundInt(m_xmin + (m_xmax - m_xmin) / 2.0);
        const int cy = RoundInt(m_ymin + (m_ymax - m_ymin) / 2.0);
        if (std::abs(px.y() - cy) < kDetent)
            px.setY(cy);
        if (std::abs(px.x() - cx) < kDetent)
            px.setX(cx);
    }
    // The detour through values limits the knob to places that stand for whole numbers. On a range
    // of 400 pixels it moves in steps of 2.
    MoveKnob(ValueToPixel(PixelToValue(px)));
}

void TFPJoystick::KnobRelease(QMouseEvent& event)
{
    ClickFocus();
    if (event.button() == Qt::LeftButton)
        Dragging = false;
    if (AutoReturn)
        ApplyStartValue();
    KnobHeld = false;
}

void TFPJoystick::wheelEvent(QWheelEvent* event)
{
    // Each event moves one pixel whatever its angle, and MoveKnob stops it at the limits.
    // Automatic return does not apply to wheel or keys.
    const int delta = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
    QPoint px = KnobPixel();
    if (event->modifiers() & Qt::ShiftModifier)
        px.rx() += delta;
    else
        px.ry() += delta;
    MoveKnob(px);
    event->accept();
}

void TFPJoystick::keyPressEvent(QKeyEvent* event)
{
    const operator_tools::TOperatingKey key = operator_tools::OperatingKeyOf(*event);
    if (key == operator_tools::okNone) {
        TFP_Element::keyPressEvent(event);
        return;
    }
    const bool across = event->modifiers() & Qt::ShiftModifier;
    QPoint px = KnobPixel();
    // A reference to the chosen coordinate lets the switch serve both axes. Steps past a limit are
    // cut in MoveKnob.
    int& axis = across ? px.rx() : px.ry();
    switch (key) {
    case operator_tools::okUp: ++axis; break;
    case operator_tools::okDown: --axis; break;
    case operator_tools::okEnd: axis = across ? m_xmax : m_ymax; break;
    case operator_tools::okHome: axis = across ? m_xmin : m_ymin; break;
    case operator_tools::okNone: break;
    }
    MoveKnob(px);
}

void TFPJoystick::HotkeyPressed(int action)
{
    // Indexed by action - 3, so action 5 ("= W") gives {-100, 0}.
    static const QPoint directions[] = {{0, 100},   {-100, 100}, {-100, 0}, {-100, -100},
                                        {0, -100},  {100, -100}, {100, 0},  {100, 100}};
    if (action == 1)
        SetPositionValue(0, 0);
    else if (action == 2)
        ApplyStartValue();
    else if (action >= 3 && action <= 10)
        SetPositionValue(directions[action - 3].x(), directions[action - 3].y());
}

void TFPJoystick::HotkeyReleased(int action)
{
    // Action 2 is left out because it has already gone to the start position.
    if (AutoReturn && (action == 1 || (action >= 3 && action <= 10)))
        ApplyStartValue();
}

void TFPJoystick::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    if (hasFocus())
        DrawFocusMark(canvas);
}

// --- Settings, stream -------------------------------------------------------------------------

void TFPJoystick::SaveSettings(TIniFile& ini, const QString& path)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    // This reading counts like any other and may trigger the pending return of a position from the
    // page.
    const QPoint p = GetPosition();
    ini.WriteInteger(section, QStringLiteral("ValueX"), p.x());
    ini.WriteInteger(section, QStringLiteral("ValueY"), p.y());
}

bool TFPJoystick::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("ValueX")) &&
               ini.ValueExists(section, QStringLiteral("ValueY"));
    // A missing key falls back to the start position for its own axis.
    SetPositionValue(ini.ReadInteger(section, QStringLiteral("ValueX"), StartPosition.x()),
                     ini.ReadInteger(section, QStringLiteral("ValueY"), StartPosition.y()));
    return true;
}

void TFPJoystick::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    // Height goes before width, and ReadElementData relies on exactly this sequence.
    writer.WriteRawInt16(int16_t(height()));
    writer.WriteRawInt16(int16_t(width()));
    writer.WriteInteger(StartPosition.x());
    writer.WriteInteger(StartPosition.y());
    writer.WriteBoolean(Mittelstellung);
    writer.WriteBoolean(AutoReturn);
    writer.WriteInteger(Knopf->Farbe);
}

void TFPJoystick::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int h = std::max<int>(reader.ReadRawInt16(), 0);
    const int w = std::max<int>(reader.ReadRawInt16(), 0);
    // Read into variables first, because C++ does not fix the order in which arguments are
    // evaluated, and x must leave the stream before y.
    const int x = reader.ReadInteger();
    const int y = reader.ReadInteger();
    StartPosition = QPoint(std::clamp(x, -100, 100), std::clamp(y, -100, 100));
    Mittelstellung = reader.ReadBoolean();
    AutoReturn = reader.ReadBoolean();
    SetKnobColour(reader.ReadInteger());
    resize(w, h);
    ComputeLimits();
    ApplyStartValue();
}

int TFPJoystick::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18175);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    int32_t colour = Knopf->Farbe;
    sheet.AddColorProp(Tr("Farbe"), colour);
    int32_t background = HintergrundFarbe;
    if (!BackgroundFromPanel)
        sheet.AddColorProp(Tr("Hintergrund"), background);
    int32_t x = StartPosition.x(), y = StartPosition.y();
    sheet.AddSpinProp(Tr("Vorgabe") + QStringLiteral(" [X]"), x, -100, 100, 64);
    sheet.AddSpinProp(Tr("Vorgabe") + QStringLiteral(" [Y]"), y, -100, 100, 64);
    bool detent = Mittelstellung, autoReturn = AutoReturn;
    sheet.AddCheckProp(Tr("Mittelstellung einrastend"), detent);
    sheet.AddCheckProp(Tr("Automatische Rückstellung"), autoReturn);
    AddHotkeyRows(*this, sheet, ActionNames);
    AddOptionRows(*this, sheet, nullptr);
    const int result = dlg.Execute();
    if (result == 1) {
        SetKnobColour(colour);
        if (!BackgroundFromPanel)
            SetHintergrundFarbe(background);
        // The new start position is stored without moving the knob; it shows at the next
        // ApplyStartValue.
        StartPosition = QPoint(std::clamp(x, -100, 100), std::clamp(y, -100, 100));
        Mittelstellung = detent;
        AutoReturn = autoReturn;
    }
    return result;
}

// --- Web --------------------------------------------------------------------------------------

void TFPJoystick::WriteWebElement(QStringList& lines)
{
    operator_tools::WriteMapElementPage(*this, lines);
}

void TFPJoystick::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TFPJoystick::WriteWebImageMap(QStringList& lines)
{
    operator_tools::WriteStepImageMap(*this, lines, kWebRows * kWebRows, [this](int i, int number) {
        const int r = i / kWebRows;
        const int c = i % kWebRows;
        const double n = kWebRows;
        // Both corners are rounded from the full size, so neighbouring cells share their edges
        // without gaps. At width 96 the edges are 0, 19, 38, 58, 77 and 96.
        const QPoint a(RoundInt(c * width() / n), RoundInt(r * height() / n));
        const QPoint b(RoundInt((c + 1) * width() / n), RoundInt((r + 1) * height() / n));
        return WriteWebAreaRect(number, QRect(a, QSize(b.x() - a.x(), b.y() - a.y())), QString());
    });
}

void TFPJoystick::WebAction(int32_t action)
{
    const std::optional<int> cell = operator_tools::StepImageMapArea(action, kWebRows * kWebRows);
    if (!cell) {
        TFP_Element::WebAction(action);
        return;
    }
    WebTime = Clock().TickCount();
    // 0 is reserved for "nothing pending", so a tick count of 0 is stored as 1.
    if (WebTime == 0)
        WebTime = 1;
    // Row and column are counted from the middle cell, and y is negated because rows run
    // downwards. Cell 0 gives (-100, 100), cell 8 gives (50, 50) and cell 12 the centre.
    const int r = *cell / kWebRows - 2;
    const int c = *cell % kWebRows - 2;
    SetPositionValue(RoundInt(c / 2.0 * 100), -RoundInt(r / 2.0 * 100));
}
