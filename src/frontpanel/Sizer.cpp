/*
 * Draws the frame around a selected element and turns mouse events into drags, resizes and
 * property edits. A press picks one of two modes: a nonzero m_sizingHandle means sizing, while
 * Moving means dragging, and moves and the release act on that state. Sizing only shows a dotted
 * outline computed from the press point; the frame and its element take the new size on release.
 * Dragging never moves the frame here: it stores Offset and calls OnChange for the page to act on.
 * Shared settings such as the grid step come from FPState().
 */
#include "frontpanel/Sizer.h"

#include "frontpanel/FP_Element.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Types.h"
#include "ui/Hotkey.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The sizing outline, drawn over the page as a dotted rectangle; it lets the mouse through.
class TOutlineWidget : public QWidget {
public:
    explicit TOutlineWidget(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TCanvas canvas(&painter);
        canvas.Pen = TCanvasPen{clBlack, 1, Qt::DotLine, TPenMode::Copy};
        canvas.Brush.Style = Qt::NoBrush;
        canvas.Rectangle(0, 0, width(), height());
    }
};

// A step below 1 counts as 1, so the divisions by it cannot hit zero; a step of 1 leaves whole
// pixels as they are.
int Grid()
{
    return std::max(1, FPState().FPGrid);
}

// Compares the raw edges, so an outline with left and right swapped counts as different from its
// normalized form.
bool operator!=(const TRect& a, const TRect& b)
{
    return a.Left != b.Left || a.Top != b.Top || a.Right != b.Right || a.Bottom != b.Bottom;
}

} // namespace

TSizer::TSizer(QWidget* owner)
    : QWidget(owner)
    , Color(FPState().DesignPanelColor)
{
    setGeometry(0, 0, 0, 0);
    // Moves must arrive without a pressed button too, or the cursor would not change over the
    // handles and the page would get no hover moves.
    setMouseTracking(true);
}

TSizer::~TSizer()
{
    // The outline is normally a child of the page, so Qt would not delete it with this frame. If
    // the page deleted it first, the QPointer is null and the delete does nothing.
    delete m_outlineWidget.data();
}

void TSizer::SetSizeable(bool sizeable)
{
    if (sizeable == m_sizeable)
        return;
    m_sizeable = sizeable;
    update();
}

// --- Handles --------------------------------------------------------------------------------

QRect TSizer::HandleRect(int i) const
{
    const int w = width();
    const int h = height();
    const int w2 = w / 2;
    const int h2 = h / 2;
    // Handles 1 to 3 run down the left edge, 4 and 5 are top and bottom centre, 6 is right centre,
    // 7 and 8 are the right corners. Each is 6 by 6 pixels, as both corners are inclusive: with a
    // height of 100, handle 2 covers rows 47 to 52.
    switch (i) {
    case 1: return QRect(QPoint(0, 0), QPoint(5, 5));
    case 2: return QRect(QPoint(0, h2 - 3), QPoint(5, h2 + 2));
    case 3: return QRect(QPoint(0, h - 6), QPoint(5, h - 1));
    case 4: return QRect(QPoint(w2 - 3, 0), QPoint(w2 + 2, 5));
    case 5: return QRect(QPoint(w2 - 3, h - 6), QPoint(w2 + 2, h - 1));
    case 6: return QRect(QPoint(w - 6, h2 - 3), QPoint(w - 1, h2 + 2));
    case 7: return QRect(QPoint(w - 6, 0), QPoint(w - 1, 5));
    case 8: return QRect(QPoint(w - 6, h - 6), QPoint(w - 1, h - 1));
    default: return QRect();
    }
}

bool TSizer::HandleActive(int i) const
{
    // Without an element nothing restricts the size, so all eight handles are active. A corner
    // changes both dimensions and therefore needs both permissions.
    const bool horizontal = !Element || Element->GetBisteHSkalierbar();
    const bool vertical = !Element || Element->GetBisteVSkalierbar();
    switch (i) {
    case 1:
    case 3:
    case 7:
    case 8:
        return horizontal && vertical;
    case 2:
    case 6:
        return horizontal;
    case 4:
    case 5:
        return vertical;
    default:
        return false;
    }
}

int TSizer::HandleAt(QPoint p) const
{
    // Handles overlap in a small frame, and the search ends at the first hit from the top. In a 12
    // by 12 frame the point (4, 4) lies in handles 4 and 1, and 4 is taken; were it inactive, the
    // result would be 0, not 1.
    for (int i = 8; i >= 1; --i) {
        if (HandleRect(i).contains(p))
            return HandleActive(i) ? i : 0;
    }
    return 0;
}

void TSizer::SetHandleCursor(int handle)
{
    switch (handle) {
    case 1:
    case 8:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case 3:
    case 7:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case 2:
    case 6:
        setCursor(Qt::SizeHorCursor);
        break;
    case 4:
    case 5:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

// --- Painting -------------------------------------------------------------------------------

void TSizer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(&painter);
    Paint(canvas);
}

void TSizer::Paint(TCanvas& canvas)
{
    // In the window's picture the page shows through the frame.
    if (FPState().TakingPicture)
        return;
    canvas.Brush = TCanvasBrush{Color, Qt::SolidPattern};
    canvas.FillRect(rect());

    if (EditGridDrawn()) {
        const int g = FPState().FPGrid;
        // The origin is shifted so that the frame's grid continues the page's. With the frame at x
        // 21 and a step of 8 the shift is -5, which puts the next line at 3 in the frame, 24 on
        // the page.
        PaintEditGrid(canvas, size(), QPoint(-(x() % g), -(y() % g)));
    }

    // While the frame is dragged only its fill and grid are painted, without handles.
    if (Moving)
        return;
    canvas.Pen = TCanvasPen{clBlack, 1, Qt::SolidLine, TPenMode::Copy};
    for (int i = 1; i <= 8; ++i) {
        const bool black = m_sizeable && HandleActive(i);
        canvas.Brush = TCanvasBrush{black ? clBlack : clGray, Qt::SolidPattern};
        const QRect r = HandleRect(i);
        // QRect's right and bottom are the last pixels inside, while Rectangle takes the edges
        // just past them, hence the + 1.
        canvas.Rectangle(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
}

// --- Outline --------------------------------------------------------------------------------

TRect TSizer::ComputeOutline(QPoint p, bool pageGrid) const
{
    // Distances are taken from the press point, so the outline depends only on the current pointer
    // and not on earlier moves.
    const int dx = p.x() - m_sizingStart.x();
    const int dy = p.y() - m_sizingStart.y();
    const int W = width();
    const int H = height();
    // The aspect ratio applies to the area inside the element's own border, so the border's two
    // sides are taken off before the ratio is used and added again afterwards.
    const int f2 = Element ? 2 * Element->FrameWidth() : 0;
    const Extended q = Element ? Element->AspectRatio() : 0.0L;
    // The larger pointer movement leads at a corner handle; a tie counts as vertical.
    const bool vertical = std::abs(dy) >= std::abs(dx);
    auto round = [](Extended v) { return static_cast<int>(RoundHalfEven(v)); };
    // At rest the outline lies 5 pixels inside the frame on each side. The handle then replaces
    // only the edges it moves.
    int L = 5;
    int T = 5;
    int R = W - 5;
    int B = H - 5;
    // The other dimension from the one the pointer sets.
    auto heightFromWidth = [&]() { return round((R - L - f2) / q); };
    auto widthFromHeight = [&]() { return round(q * (B - T - f2)); };

    const int h = m_sizingHandle;
    // A ratio of zero or less means width and height are independent. This branch also keeps zero
    // away from the division in heightFromWidth.
    if (q <= 0.0L) {
        switch (h) {
        case 1: L = dx + 5; T = dy + 5; break;
        case 2: L = dx + 5; break;
        case 3: L = dx + 5; B = H + dy - 5; break;
        case 4: T = dy + 5; break;
        case 5: B = H + dy - 5; break;
        case 6: R = W + dx - 5; break;
        case 7:
            T = dy + 5;
            if (!vertical)
                R = W + dx - 5;
            break;
        case 8:
            B = H + dy - 5;
            if (!vertical)
                R = W + dx - 5;
            break;
        default: break;
        }
    } else {
        // The led edge must be set before the lambda is called, as the lambdas read L, T, R and B
        // at that moment. Example for handle 6 with W 112, q 2, f2 4 and dx 20: R is 127, the
        // height is (127 - 5 - 4) / 2 = 59, and B becomes 5 + 4 + 59 = 68. Corner handles keep the
        // opposite corner in place; side handles 2 and 6 adjust the bottom, 4 and 5 the right
        // edge.
        switch (h) {
        case 1:
            if (!vertical) {
                L = dx + 5;
                T = H - 5 - f2 - heightFromWidth();
            } else {
                T = dy + 5;
                L = W - 5 - f2 - widthFromHeight();
            }
            break;
        case 2:
            L = dx + 5;
            B = 5 + f2 + heightFromWidth();
            break;
        case 3:
            if (!vertical) {
                L = dx + 5;
                B = 5 + f2 + heightFromWidth();
            } else {
                B = H + dy - 5;
                L = W - 5 - f2 - widthFromHeight();
            }
            break;
        case 4:
            T = dy + 5;
            R = 5 + f2 + widthFromHeight();
            break;
        case 5:
            B = H + dy - 5;
            R = 5 + f2 + widthFromHeight();
            break;
        case 6:
            R = W + dx - 5;
            B = 5 + f2 + heightFromWidth();
            break;
        case 7:
            if (!vertical) {
                R = W + dx - 5;
                T = H - 5 - f2 - heightFromWidth();
            } else {
                T = dy + 5;
                R = 5 + f2 + widthFromHeight();
            }
            break;
        case 8:
            if (!vertical) {
                R = W + dx - 5;
                B = 5 + f2 + heightFromWidth();
            } else {
                B = H + dy - 5;
                R = 5 + f2 + widthFromHeight();
            }
            break;
        default: break;
        }
    }

    if (pageGrid && h != 0) {
        // Snap the moving right and bottom edges to the page's grid.
        const int g = Grid();
        // The grid belongs to the page, so the edges are moved into page coordinates for snapping
        // and back again at the end.
        const int ox = x();
        const int oy = y();
        L += ox;
        R += ox;
        T += oy;
        B += oy;
        // With the frame at x 20, R 108 and a step of 8, the edge is at 128 on the page, snaps to
        // 128 / 8 * 8 + 1 = 129 and returns as 109.
        const bool snapRight = h == 6 || ((h == 7 || h == 8) && !vertical);
        const bool snapBottom = h == 3 || h == 5 || h == 8;
        if (snapRight)
            R = (R / g) * g + 1;
        if (snapBottom)
            B = (B / g) * g + 1;
        if (q > 0.0L) {
            // The other dimension follows the snapped one, measured on the outline itself.
            const bool heightFollows = h == 2 || h == 6 || (h == 3 && !vertical) ||
                                       (h == 7 && !vertical) || (h == 8 && !vertical);
            const bool widthFollows = (h == 1 && vertical) || (h == 3 && vertical) || h == 4 ||
                                      h == 5 || (h == 7 && vertical) || (h == 8 && vertical);
            // Snapping one edge would break the ratio, so the other dimension is computed again.
            // The edge opposite the handle stays: handle 7 moves the top, the others here the
            // bottom.
            if (heightFollows) {
                const int height = round((R - L) / q);
                if (h == 7)
                    T = B - height;
                else
                    B = T + height;
            } else if (widthFollows) {
                const int width = round(q * (B - T));
                if (h == 1 || h == 3)
                    L = R - width;
                else
                    R = L + width;
            }
        }
        L -= ox;
        R -= ox;
        T -= oy;
        B -= oy;
    }
    return TRect{L, T, R, B};
}

void TSizer::DrawOutline(const TRect& outline)
{
    // An unchanged outline is left alone, which spares a hide and show for pointer moves within
    // one grid step.
    if (m_outlineDrawn && !(outline != m_outline))
        return;
    EraseOutline();
    m_outline = outline;
    m_outlineDrawn = true;
    // The outline is a child of the page, as a child of the frame would be clipped at the frame's
    // edges when it grows beyond them. A frame without a parent has to hold it itself.
    QWidget* host = parentWidget() ? parentWidget() : this;
    if (!m_outlineWidget)
        m_outlineWidget = new TOutlineWidget(host);
    // Dragging an edge past its opposite one swaps them; normalizing gives the widget a proper
    // position and size.
    const TRect n = outline.Normalized();
    // The dotted rectangle runs one pixel inside the outline.
    QPoint topLeft(n.Left + 1, n.Top + 1);
    if (host != this)
        topLeft = mapToParent(topLeft);
    m_outlineWidget->setGeometry(topLeft.x(), topLeft.y(), std::max(0, n.Width() - 2),
                                 std::max(0, n.Height() - 2));
    m_outlineWidget->show();
    m_outlineWidget->raise();
}

void TSizer::EraseOutline()
{
    if (!m_outlineDrawn)
        return;
    // Only the flag is cleared. m_outline keeps its last value.
    m_outlineDrawn = false;
    if (m_outlineWidget)
        m_outlineWidget->hide();
}

// --- Mouse ----------------------------------------------------------------------------------

QPoint TSizer::Confined(QPoint p) const
{
    // The pointer stays 7 pixels inside the page while the frame is dragged or sized.
    QWidget* page = parentWidget();
    // On a page of 14 pixels or less the two margins leave no room for the pointer, so it is not
    // confined there.
    if (!m_confined || !page || page->width() <= 14 || page->height() <= 14)
        return p;
    QPoint pp = mapToParent(p);
    pp.setX(std::clamp(pp.x(), 7, page->width() - 7));
    pp.setY(std::clamp(pp.y(), 7, page->height() - 7));
    return mapFromParent(pp);
}

void TSizer::SnapToGrid(QPoint& p) const
{
    const int g = Grid();
    // Integer division cuts toward zero: with a step of 8, 13 becomes 8 and -13 becomes -8.
    p = QPoint((p.x() / g) * g, (p.y() / g) * g);
}

void TSizer::ForwardMouseMove(QPoint p)
{
    QWidget* page = parentWidget();
    if (!page)
        return;
    const QPointF local = mapToParent(p);
    QMouseEvent move(QEvent::MouseMove, local, page->mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent returns only after the page has handled the event, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(page, &move);
}

void TSizer::FrameMouseDown(Qt::MouseButton button, uint8_t shift, QPoint p)
{
    if (button == Qt::RightButton)
        return;
    // DblClick sets this flag, and the press that follows only clears it; otherwise a double-click
    // would also begin a drag or a sizing.
    if (m_doubleClicked) {
        m_doubleClicked = false;
        return;
    }
    const TFrontPanelState& fp = FPState();
    if (fp.GetProjectModified && fp.GetProjectModified() && fp.OnDeleteSelection)
        fp.OnDeleteSelection();
    // Asked before any drag or sizing state is set, so a press the page takes over leaves nothing
    // to undo in this frame.
    if (OnSelectUnderCursor && OnSelectUnderCursor(this, Element) == 1)
        return;
    m_confined = true;
    const int handle = HandleAt(p);
    if (handle != 0 && m_sizeable) {
        m_sizingHandle = handle;
        update();
        // Press point and later pointer positions are snapped alike, so their difference is a
        // whole number of steps: with a step of 8, a press at 3 and a pointer at 21 give 16 - 0 =
        // 16. Ctrl turns this off.
        if (!(shift & hsCtrl))
            SnapToGrid(p);
        m_sizingStart = p;
        m_pageGridSizing = false;
        DrawOutline(ComputeOutline(p, false));
        return;
    }
    m_moveStart = p;
    if (shift & hsShift) {
        m_confined = false;
        if (OnDeselectElement)
            OnDeselectElement(this, Element);
        return;
    }
    Moving = true;
    if (OnSetMoving)
        OnSetMoving(this);
    update();
}

void TSizer::FrameMouseMove(uint8_t shift, QPoint p)
{
    // The confined point is used for everything below, including the move sent to the page.
    p = Confined(p);
    const int handle = HandleAt(p);
    m_pointerOnHandle = handle != 0;
    ForwardMouseMove(p);

    if (m_sizingHandle == 0) {
        if (handle != 0 && !Moving) {
            SetHandleCursor(m_sizeable ? handle : 0);
            return;
        }
        unsetCursor();
        // Remembering the pointer on every hover lets a drag that starts here, with the left
        // button already down, begin at offset zero.
        if (!Moving) {
            m_moveStart = p;
            if (!(shift & hsLeft))
                return;
            Moving = true;
            m_confined = true;
            if (OnSetMoving)
                OnSetMoving(this);
        }
        const int g = Grid();
        // Both points are in frame coordinates, so once the page has moved the frame, the next
        // offset counts from the new place and not from where the drag began.
        int dx = p.x() - m_moveStart.x();
        int dy = p.y() - m_moveStart.y();
        if (!(shift & hsCtrl)) {
            dx = (dx / g) * g;
            dy = (dy / g) * g;
            if (shift & hsShift) {
                dx += (x() + 6) % g;
                dy += (y() + 6) % g;
            }
        }
        Offset = QPoint(dx, dy);
        if (OnChange)
            OnChange(this);
        if (shift & (hsCtrl | hsShift))
            update();
        return;
    }

    // Sizing.
    if (!m_sizeable) {
        unsetCursor();
        return;
    }
    SetHandleCursor(m_sizingHandle);
    if (!(shift & hsCtrl))
        SnapToGrid(p);
    m_pageGridSizing = (shift & hsShift) != 0;
    DrawOutline(ComputeOutline(p, m_pageGridSizing));
}

void TSizer::FrameMouseUp(Qt::MouseButton button, uint8_t, QPoint)
{
    if (button == Qt::RightButton)
        return;
    m_confined = false;
    const TRect outline = m_outline.Normalized();
    // Must be read before EraseOutline, which clears m_outlineDrawn.
    const bool wasSizing = m_sizingHandle != 0 && m_outlineDrawn;
    if (m_sizeable)
        EraseOutline();
    Moving = false;
    if (OnResetMoving)
        OnResetMoving(this);
    unsetCursor();
    update();
    if (OnChange)
        OnChange(this);

    if (m_sizingHandle == 0)
        return;
    // Reset before the resize, so later moves are treated as hovering or dragging again.
    m_sizingHandle = 0;
    if (!wasSizing)
        return;
    // A left edge still at 5 leaves the frame where it is; one dragged to -3 moves it 8 pixels
    // left.
    move(x() + outline.Left - 5, y() + outline.Top - 5);
    // An outline 102 wide makes the frame 110, from which the element gets 110 - 10 = 100; the
    // last resize below then settles the frame at 112.
    resize(outline.Width() + 8, outline.Height() + 8);
    if (Element) {
        const QSize wanted(std::max(0, width() - 10), std::max(0, height() - 10));
        Element->setGeometry(6, 6, wanted.width(), wanted.height());
        Element->ApplyAspectRatio();
        // The frame keeps its 6-pixel margin on every side, also where the element refused
        // part of the size.
        resize(Element->width() + 12, Element->height() + 12);
    }
    if (MachTransparent)
        MachTransparent(this);
    if (FPState().SetProjectModified)
        FPState().SetProjectModified(true);
}

void TSizer::DblClick()
{
    // Set before the check for an element, so the following press is swallowed even when the frame
    // is empty.
    m_doubleClicked = true;
    if (!Element)
        return;
    Element->EditProperties();
    if (Element->AspectRatio() > 0.0L)
        Element->ApplyAspectRatio();
    // The dialog or the ratio may have changed the element's size, so the frame is fitted around
    // it again with 6 pixels on each side.
    resize(Element->width() + 12, Element->height() + 12);
}

void TSizer::mousePressEvent(QMouseEvent* event)
{
    FrameMouseDown(event->button(), ShiftStateByte(event->modifiers(), event->buttons()),
                   event->position().toPoint());
}

void TSizer::mouseMoveEvent(QMouseEvent* event)
{
    FrameMouseMove(ShiftStateByte(event->modifiers(), event->buttons()),
                   event->position().toPoint());
}

void TSizer::mouseReleaseEvent(QMouseEvent* event)
{
    FrameMouseUp(event->button(), ShiftStateByte(event->modifiers(), event->buttons()),
                 event->position().toPoint());
}

void TSizer::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt delivers the second press of a double-click as this event instead of a press. The order
    // matters: DblClick sets the flag that the FrameMouseDown call after it consumes.
    DblClick();
    FrameMouseDown(event->button(),
                   ShiftStateByte(event->modifiers(), event->buttons()) | hsDouble,
                   event->position().toPoint());
}
