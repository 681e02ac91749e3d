/*
 * Tracks one state per arrow part and turns presses into events, once on the press and then
 * repeatedly from a timer. The mouse handlers pass the cursor position to Recompute, which tests
 * it against the parts' regions and stores the result in m_states; firing and painting take the
 * states from there. A press fires before it starts the timer, and a release drops the timer.
 * Painting draws each shown part into an image of its own and copies it clipped to the part's
 * region.
 */
#include "widgets/SpinButton.h"

#include "platform/Canvas.h"
#include "widgets/Frames.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>

#include <algorithm>

namespace {
int Slot(TWLXSpinButton::Part part)
{
    switch (part) {
    case TWLXSpinButton::Up: return 0;
    case TWLXSpinButton::Down: return 1;
    case TWLXSpinButton::Left: return 2;
    default: return 3;
    }
}
constexpr TWLXSpinButton::Part kParts[] = {TWLXSpinButton::Up, TWLXSpinButton::Down,
                                           TWLXSpinButton::Left, TWLXSpinButton::Right};
} // namespace

TWLXSpinButton::TWLXSpinButton(QWidget* parent)
    : TWLXGraphicControl(parent)
{
    setMouseTracking(true);
    resize(20, 20);
}

void TWLXSpinButton::SetArrows(uint8_t value)
{
    if (value == m_arrows)
        return;
    m_arrows = value;
    update();
}

void TWLXSpinButton::SetDiagonal(bool value)
{
    if (value == m_diagonal)
        return;
    m_diagonal = value;
    if (!Loading)
        update();
}

uint8_t TWLXSpinButton::PartState(Part part) const
{
    return m_states[Slot(part)];
}

bool TWLXSpinButton::Stacked() const
{
    return m_arrows == (Up | Down) && Style == 0 && !m_diagonal;
}

bool TWLXSpinButton::DiagonalSplit() const
{
    return m_arrows == (Up | Down) && m_diagonal;
}

QRect TWLXSpinButton::PartRect(Part part) const
{
    const int w = width(), h = height();
    if (!(m_arrows & part))
        return {};
    // In the diagonal split both parts get the whole control, so a hit test has to use PartRegion,
    // not this rectangle.
    if (m_arrows == part || DiagonalSplit())
        return QRect(0, 0, w, h);
    // The second half takes the odd pixel: a height of 21 gives Up 10 rows and Down 11.
    if (part == Up || part == Down)
        return part == Up ? QRect(0, 0, w, h / 2) : QRect(0, h / 2, w, h - h / 2);
    // Left and right side by side.
    return part == Left ? QRect(0, 0, w / 2, h) : QRect(w / 2, 0, w - w / 2, h);
}

QRegion TWLXSpinButton::PartRegion(Part part) const
{
    if (!(m_arrows & part))
        return {};
    if (!DiagonalSplit())
        return QRegion(PartRect(part));
    // Up the upper-left triangle, down the lower-right one; together they tile the control.
    const int w = width(), h = height();
    if (part == Up)
        return QRegion(QPolygon({QPoint(0, h), QPoint(w, 0), QPoint(0, 0)}));
    return QRegion(QPolygon({QPoint(0, h), QPoint(w, h), QPoint(w, 0)}));
}

uint8_t TWLXSpinButton::StateAt(Part part, QPoint p, bool leftDown) const
{
    if (!isEnabled())
        return DisabledPart;
    if (!PartRegion(part).contains(p))
        return Normal;
    // The result depends only on where the cursor is now, so dragging with the button held presses
    // another part without a new click; that part then fires on the next timer tick.
    return leftDown ? PressedPart : HotPart;
}

uint8_t TWLXSpinButton::Recompute(QPoint p, bool leftDown, bool stopAtFirst)
{
    uint8_t changed = 0;
    for (Part part : kParts) {
        const uint8_t s = StateAt(part, p, leftDown);
        if (s != m_states[Slot(part)]) {
            m_states[Slot(part)] = s;
            changed |= part;
            // At most one part changes per call in this mode. Moving from Up to Down first returns
            // Up to Normal, and Down turns hot on the next move.
            if (stopAtFirst)
                break;
        }
    }
    return changed;
}

void TWLXSpinButton::Fire(Part part)
{
    const TNotifyEvent* events[] = {&OnUp, &OnDown, &OnLeft, &OnRight};
    // The array is in Slot order. A handler may delete this control, so the callers check a
    // QPointer before they touch a member again.
    if (const TNotifyEvent& e = *events[Slot(part)])
        e(this);
}

void TWLXSpinButton::ResetHot()
{
    if (Recompute(QPoint(-1, -1), false, true))
        update();
}

void TWLXSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_leftDown = true;
    const uint8_t changed = Recompute(event->position().toPoint(), true, false);
    QPointer<TWLXSpinButton> self(this);
    // Only the part that became pressed fires: a part left hot or pressed by a quick move
    // only returns to normal here.
    for (Part part : kParts)
        if ((changed & part) && self && m_states[Slot(part)] == PressedPart)
            Fire(part);
    if (!self)
        return;
    // Created after the handlers ran, with a longer first wait: at the default Interval of 100 it
    // is 300, and TimerTick then shortens it to 100.
    m_timer = std::make_unique<TWLXTimer>(Interval + 200, UseGlobalTimer, true,
                                          [this](void*) { TimerTick(); });
    update();
}

void TWLXSpinButton::TimerTick()
{
    // Set on each tick, so an Interval changed while the button is held takes effect. The timer
    // can be null because TimerTick is public.
    if (m_timer)
        m_timer->SetInterval(Interval);
    if (!m_leftDown)
        return;
    QPointer<TWLXSpinButton> self(this);
    try {
        for (Part part : {Up, Down, Right, Left})
            if (self && m_states[Slot(part)] == PressedPart)
                Fire(part);
    } catch (...) {
        // A handler that throws ends the repeat, or the same exception could come back on each
        // tick. The check comes first because the handler may also have deleted the control.
        if (self)
            m_timer.reset();
        throw;
    }
}

void TWLXSpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (Recompute(event->position().toPoint(), event->buttons() & Qt::LeftButton, true))
        update();
}

void TWLXSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_leftDown = false;
    m_timer.reset();
    // The end of the mouse capture counts as a move without the button: the pressed part turns
    // hot, so a second click on the same spot fires again.
    if (Recompute(event->position().toPoint(), false, true))
        update();
}

void TWLXSpinButton::leaveEvent(QEvent* event)
{
    TWLXGraphicControl::leaveEvent(event);
    ResetHot();
}

void TWLXSpinButton::changeEvent(QEvent* event)
{
    TWLXGraphicControl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Covers hidden parts too. After a disable, a running timer finds no pressed part and
        // fires nothing; after an enable, the parts stay Normal until the next mouse event.
        for (uint8_t& s : m_states)
            s = isEnabled() ? Normal : DisabledPart;
        update();
    }
}

void TWLXSpinButton::PaintClassicImage(TCanvas& c, Part part, uint8_t state) const
{
    const int W = width(), H = height();
    const bool pressed = state == PressedPart;
    FillSolid(c, TWLXRect{0, 0, W, H}, Color());
    const TWLXRect frame{0, 0, Style == 0 ? W - 1 : W, H - 1};
    TWLXRect framed = frame;
    DrawBorderStyle(c, framed, pressed ? TWLXBorderStyle::lsLowered : FrameStyle, BF_RECT);
    const int32_t arrowColor = state == HotPart ? HotColor : state == DisabledPart ? clGray : clBlack;
    const bool enabled = state != DisabledPart;
    const double w = frame.Right - frame.Left, h = frame.Bottom - frame.Top;
    const auto line = [&c](int32_t color, int x1, int y1, int x2, int y2) {
        c.Pen = TCanvasPen{color, 1, Qt::SolidLine, TPenMode::Copy};
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    // One arrow in the middle of the image (stretched into the part's half when there are two).
    if (!DiagonalSplit()) {
        if (part == Up || part == Down) {
            DrawDropArrow(c, WLXRound(w / 2 - (part == Up ? 2 : 3)), WLXRound(h / 2 - 2), enabled,
                          part == Down, arrowColor, 3);
            return;
        }
        // tx is the tip and bx the base. With w and h both 20, Left gives the tip (8, 9) and base
        // x 10, Right the tip (10, 9) and base x 8.
        const int tx = part == Left ? WLXRound(w / 2 - 2) : WLXRound(w / 2);
        const int ty = WLXRound(h / 2 - 1);
        const int bx = part == Left ? tx + 2 : tx - 2;
        c.Pen = TCanvasPen{arrowColor, 1, Qt::SolidLine, TPenMode::Copy};
        c.Brush = TCanvasBrush{arrowColor, Qt::SolidPattern};
        c.Polygon({QPoint(tx, ty), QPoint(bx, ty - 2), QPoint(bx, ty + 2)});
        return;
    }
    // Up and down split along the diagonal.
    const int iw = int(w), ih = int(h);
    // The arrows sit near the quarter points: with w and h both 20, Up is drawn at (3, 3) and Down
    // at (13, 13). Each part draws its own edge of the diagonal.
    if (part == Up) {
        DrawDropArrow(c, WLXRound(w / 4 - 2), WLXRound(h / 4 - 2), enabled, false, arrowColor, 3);
        if (pressed)
            line(clGray, iw - 1, 0, 0, ih - 1);
        line(pressed ? clWhite : clSilver, iw - 1, 0, -1, ih);
    } else {
        DrawDropArrow(c, WLXRound(3 * w / 4 - 2), WLXRound(3 * h / 4 - 2), enabled, true,
                      arrowColor, 3);
        line(pressed ? clGray : clWhite, iw, -1, -1, ih);
        if (pressed)
            line(clSilver, iw, 0, 0, ih);
    }
}

void TWLXSpinButton::PaintStackedCell(TCanvas& c, Part part, uint8_t state) const
{
    const int W = width(), cellHeight = height() / 2;
    TWLXRect r{0, 0, W, cellHeight};
    FillSolid(c, r, Color());
    if (state == PressedPart) {
        DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT);
        DrawEdge(c, r, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
    } else {
        DrawEdge(c, r, BDR_RAISEDOUTER, BF_RECT | BF_SOFT | BF_ADJUST);
        DrawEdge(c, r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
    }
    const int x = W / 2 - (part == Up ? 1 : 2);
    const int y = cellHeight / 2 - 2;
    DrawDropArrow(c, x, y, state != DisabledPart, part == Down,
                  state == HotPart ? HotColor : clBlack, 3);
}

void TWLXSpinButton::PaintPart(TCanvas& canvas, Part part)
{
    const QRect box = PartRect(part);
    // At height 1 Up gets no rows and stops here, while Down gets one. The image height below is
    // held at 1 or more because height() / 2 would then be 0 and give a null image.
    if (box.isEmpty())
        return;
    const uint8_t state = m_states[Slot(part)];
    const bool stacked = Stacked();
    // The part's image: the whole control's size, or one half in the stacked look.
    QImage image(width(), stacked ? std::max(1, height() / 2) : height(),
                 QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends the painter before the image is drawn onto the canvas.
        QPainter painter(&image);
        TCanvas c(&painter);
        if (stacked)
            PaintStackedCell(c, part, state);
        else
            PaintClassicImage(c, part, state);
    }
    QPainter* p = canvas.Painter();
    p->save();
    // In the diagonal split each image covers the whole control; the clip keeps the second one
    // from painting over the first one's triangle.
    p->setClipRegion(PartRegion(part));
    if (stacked)
        p->drawImage(box.topLeft(), image);
    else
        p->drawImage(box, image);
    p->restore();
}

void TWLXSpinButton::Paint(TCanvas& canvas)
{
    if (Loading || !canvas.Painter())
        return;
    for (Part part : kParts)
        if (m_arrows & part)
            PaintPart(canvas, part);
}
