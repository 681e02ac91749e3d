/*
 * Turns mouse drags, wheel, keys, hotkeys and web actions into single up or down notches. They all
 * end in TurnUp or TurnDown, which append to Events and shift Phase, so that the drawn knurl moves
 * with the notch. The element paints the wheel's body itself; a child widget, Face, covers it,
 * draws the knurl lines through PaintKnurl and hands its mouse events back to the element. Events
 * is only filled here; emptying it is left to its user.
 */
#include "frontpanel/elements/controls/Thumbwheel.h"

#include "frontpanel/MouseRoute.h"
#include "frontpanel/elements/controls/OperatorTools.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/Gradient.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

TRaendelFace::TRaendelFace(TFPRaendel* owner)
    : QWidget(owner)
    , m_owner(owner)
{
    setCursor(Qt::PointingHandCursor);
}

// The face draws lines only, with the colour, phase and direction held by the owner; the body
// painted by the owner shows between them.
void TRaendelFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_owner->PaintKnurl(painter);
}

TFPRaendel::TFPRaendel(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelInner = bvNone;
    BevelWidth = 1;
    BorderWidth = 1;
    ColorFromPanel = false;
    Color = 0;
    BackgroundFromPanel = false;
    HintergrundFarbe = 8421504;
    // The face must exist before the mouse is routed and before the first resize, since
    // resizeEvent uses it unchecked. The owner is its Qt parent and deletes it.
    Face = new TRaendelFace(this);
    RouteMouse(Face, this, &TFPRaendel::FacePress, &TFPRaendel::FaceMove, &TFPRaendel::FaceRelease);
    resize(16, 32);
    // Qt holds back the resize event of a widget that is not visible yet, so the face is fitted
    // here directly.
    Face->setGeometry(rect());
    Hint = Lang3Q("Einstellrad", "Thumbwheel", "Molette");
    AddActionHotkeys(*this, operator_tools::kHotkeyCount, [this](int action) { HotkeyAction(action); });
    // The index in this list is the number HotkeyAction gets: 1 turns up, 2 turns down, 0 does
    // nothing.
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= INC"), QStringLiteral("= DEC")};
    setFocusPolicy(Qt::StrongFocus);
}

void TFPRaendel::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    Face->setGeometry(rect());
}

// Moves the lines by delta and wraps within one pitch. With pitch 4, counting up goes 2, 3, 0, 1
// and counting down goes 2, 1, 4, 3; 0 and 4 put the lines on the same grid.
void TFPRaendel::MovePhase(int delta)
{
    Phase += delta;
    if (Phase >= Pitch)
        Phase = 0;
    else if (Phase < 1 && delta < 0)
        Phase = Pitch;
    Face->update();
}

// Up moves the lines to the right on a horizontal wheel and upwards, to smaller y, on a vertical
// one; hence the sign. TurnDown is the mirror image.
void TFPRaendel::TurnUp()
{
    Events.push_back(true);
    MovePhase(Waagerecht ? 1 : -1);
}

void TFPRaendel::TurnDown()
{
    Events.push_back(false);
    MovePhase(Waagerecht ? -1 : 1);
}

void TFPRaendel::HotkeyAction(int action)
{
    if (action == 1)
        TurnUp();
    else if (action == 2)
        TurnDown();
}

// --- Operator input ---------------------------------------------------------------------------

void TFPRaendel::FacePress(QMouseEvent& event)
{
    const bool left = event.button() == Qt::LeftButton;
    if (left)
        Face->setCursor(Qt::BlankCursor);
    // EditProperties sets this flag; the next press is then swallowed and neither takes the focus
    // nor starts a drag.
    if (IgnoreNextPress) {
        IgnoreNextPress = false;
        return;
    }
    ClickFocus();
    if (left) {
        Dragging = true;
        LastPoint = PressPoint = event.position().toPoint();
    }
}

void TFPRaendel::FaceMove(QMouseEvent& event)
{
    if (!Dragging)
        return;
    // The direction alone counts, not the distance: on a vertical wheel a move from y = 10 to y =
    // 7 is one notch up, not three. Movement across the turning direction gives none.
    const QPoint at = event.position().toPoint();
    if (Waagerecht) {
        if (at.x() < LastPoint.x())
            TurnDown();
        else if (at.x() > LastPoint.x())
            TurnUp();
    } else {
        if (at.y() < LastPoint.y())
            TurnUp();
        else if (at.y() > LastPoint.y())
            TurnDown();
    }
    LastPoint = at;
}

void TFPRaendel::FaceRelease(QMouseEvent& event)
{
    ClickFocus();
    // Releasing another button takes the focus but leaves a running drag alone.
    if (event.button() != Qt::LeftButton)
        return;
    if (Dragging) {
        const int f = FrameWidth();
        // The pointer was hidden during the drag and goes back to where it was pressed, so a long
        // drag does not carry it away from the small wheel.
        QCursor::setPos(Face->mapToGlobal(PressPoint) + QPoint(f, f));
        // The pointer is back where the drag began: the next move compares from there.
        LastPoint = PressPoint;
    }
    Dragging = false;
    Face->setCursor(Qt::PointingHandCursor);
}

void TFPRaendel::wheelEvent(QWheelEvent* event)
{
    // One notch per event, however large the delta: 120 and 360 both count once. A purely sideways
    // turn has y = 0 and gives none.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        TurnUp();
    else if (delta < 0)
        TurnDown();
    event->accept();
}

void TFPRaendel::keyPressEvent(QKeyEvent* event)
{
    // There is no value and so no end position to jump to; Home and End therefore count as one
    // notch like the arrows. Keys without a meaning here go on to the base class.
    switch (operator_tools::OperatingKeyOf(*event)) {
    case operator_tools::okUp:
    case operator_tools::okHome: TurnUp(); break;
    case operator_tools::okDown:
    case operator_tools::okEnd: TurnDown(); break;
    case operator_tools::okNone: TFP_Element::keyPressEvent(event); break;
    }
}

// --- Painting ---------------------------------------------------------------------------------

void TFPRaendel::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    if (!GetBisteTransparent()) {
        const int f = FrameWidth();
        const int32_t c = HintergrundFarbe;
        const int32_t light = ScaleColor(c, 1.8);
        // Two gradients that meet in the middle, dark to light and back, make the flat area look
        // like a round wheel; they run along the turning direction.
        if (Waagerecht) {
            FillGradient(canvas, f, f, width() / 2, height() - f, c, light, true);
            FillGradient(canvas, width() / 2, f, width() - f, height() - f, light, c, true);
        } else {
            FillGradient(canvas, f, f, width() - f, height() / 2, c, light, false);
            FillGradient(canvas, f, height() / 2, width() - f, height() - f, light, c, false);
        }
    }
    if (hasFocus())
        DrawFocusMark(canvas);
}

void TFPRaendel::PaintKnurl(QPainter& painter)
{
    // Set at each painting, so another value lasts only until the next one. MovePhase wraps by the
    // same field.
    Pitch = 4;
    // The colour is stored with red in the lowest byte: 0x0000FF is pure red.
    painter.setPen(QColor(RaendelFarbe & 0xFF, (RaendelFarbe >> 8) & 0xFF, (RaendelFarbe >> 16) & 0xFF));
    if (Waagerecht) {
        // One line more than fits, so that the far end stays covered at a small phase; whatever
        // lands outside is clipped.
        for (int k = 0; k <= width() / Pitch; ++k)
            painter.drawLine(k * Pitch + Phase, 0, k * Pitch + Phase, height());
    } else {
        for (int k = 0; k <= height() / Pitch; ++k)
            painter.drawLine(0, k * Pitch + Phase, width(), k * Pitch + Phase);
    }
}

// --- Stream, dialog ---------------------------------------------------------------------------

void TFPRaendel::WriteElementData(TWriter& writer)
{
    // Height comes before width here, the reverse of the decor elements. ReadElementData must take
    // the fields in this same order, after the base data.
    TFP_Element::WriteElementData(writer);
    writer.WriteRawInt16(int16_t(height()));
    writer.WriteRawInt16(int16_t(width()));
    writer.WriteInteger(RaendelFarbe);
    writer.WriteBoolean(Waagerecht);
}

void TFPRaendel::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    // A negative stored size becomes 0.
    const int h = std::max<int>(reader.ReadRawInt16(), 0);
    const int w = std::max<int>(reader.ReadRawInt16(), 0);
    RaendelFarbe = reader.ReadInteger();
    Waagerecht = reader.ReadBoolean();
    resize(w, h);
    Face->setGeometry(rect());
    update();
}

int TFPRaendel::EditProperties()
{
    IgnoreNextPress = true;
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18135);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    int32_t knurl = RaendelFarbe;
    sheet.AddColorProp(Tr("Rändelung"), knurl);
    int32_t wheel = HintergrundFarbe;
    // Decided once and used again after the dialog, so a wheel colour is set only if its row was
    // offered.
    const bool withWheel = !BackgroundFromPanel && !GetBisteTransparent();
    if (withWheel)
        sheet.AddColorProp(Tr("Rad"), wheel);
    bool horizontal = Waagerecht;
    sheet.AddCheckProp(Tr("Waagerecht"), horizontal);
    AddHotkeyRows(*this, sheet, ActionNames);
    AddOptionRows(*this, sheet, nullptr);
    const int result = dlg.Execute();
    if (result == 1) {
        RaendelFarbe = knurl;
        if (withWheel)
            SetHintergrundFarbe(wheel);
        if (horizontal != Waagerecht) {
            Waagerecht = horizontal;
            // Width and height swap, so a 16 by 32 wheel becomes 32 by 16.
            resize(height(), width());
            Face->setGeometry(rect());
        }
    }
    update();
    Face->update();
    return result;
}

// --- Web --------------------------------------------------------------------------------------

void TFPRaendel::WriteWebElement(QStringList& lines)
{
    operator_tools::WriteMapElementPage(*this, lines);
}

void TFPRaendel::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

// Splits the picture into two click areas whose numbers 4 and 5 come back in WebAction. Up is the
// right or the upper half. The second part takes the rest of an odd size: with w = 33, down covers
// 0..15 and up the 17 pixels from 16 on, with no gap.
void TFPRaendel::WriteWebImageMap(QStringList& lines)
{
    WriteWebImageMapHead(*this, lines);
    const int w = width(), h = height();
    const QRect up = Waagerecht ? QRect(QPoint(w / 2, 0), QSize(w - w / 2, h)) : QRect(0, 0, w, h / 2);
    const QRect down = Waagerecht ? QRect(0, 0, w / 2, h) : QRect(QPoint(0, h / 2), QSize(w, h - h / 2));
    lines << WriteWebAreaRect(4, up, QStringLiteral("UP"));
    lines << WriteWebAreaRect(5, down, QStringLiteral("DOWN"));
    lines << QStringLiteral("</map>");
}

void TFPRaendel::WebAction(int32_t action)
{
    if (action == 4)
        TurnUp();
    else if (action == 5)
        TurnDown();
}
