/*
 * Turns Qt events on the viewport into calls on the shown editor, and the board's redraw requests
 * into repaints. SetEditor comes first: it ties the hooks, and until then the handlers do next to
 * nothing. A mouse event is shifted by the view offset, given to the editor, and then the
 * auto-scroll timer, cursor and picture are brought in line with what the editor changed. Painting
 * has two stages: RenderStale refreshes the kept image where it is stale, then PaintOverlays draws
 * the passing marks on the viewport alone. Zoom and offset belong to the editor's view state, so
 * code that changes them must call SyncScrollBars afterwards.
 */
#include "shell/boardview/BoardView.h"

#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "widgets/PlainText.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// Area around the drawn board (when the view is wider than the board at a small zoom).
const QColor kOutsideBoard(160, 160, 160);

uint8_t ShiftState(Qt::KeyboardModifiers modifiers)
{
    // The two bits add up: Shift and Ctrl together give kShiftKey | kCtrlKey. Other modifiers such
    // as Alt are dropped.
    uint8_t shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= kShiftKey;
    if (modifiers & Qt::ControlModifier)
        shift |= kCtrlKey;
    return shift;
}

// The board's button number, or -1 for a button the board does not use.
int ButtonNumber(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return kLeftButton;
    if (button == Qt::RightButton)
        return kRightButton;
    // The press and release handlers return on a negative number, so a middle click never reaches
    // the editor.
    return -1;
}

// Stand-ins for the program's own cursor pictures.
Qt::CursorShape CursorShape(int16_t number)
{
    switch (number) {
    case kCursorNone:
        return Qt::BlankCursor;
    case kCursorZoom:
    case kCursorSolder:
    case kCursorPin:
        return Qt::CrossCursor;
    case kCursorFinger:
    case kCursorInvert:
        return Qt::PointingHandCursor;
    case kCursorHand:
        return Qt::ClosedHandCursor;
    case kCursorText:
        return Qt::IBeamCursor;
    // Numbers without a case of their own end as the plain arrow, so an unknown cursor number is
    // harmless.
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

TBoardView::TBoardView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    // Without tracking, Qt sends moves only while a button is down, and hover, hints and the
    // wiring preview need them without one.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover each pixel of the area it is
    // asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Bars that came and went with their range would resize the viewport from within
    // SyncScrollBars.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_autoScroll.setInterval(20);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { AutoScrollStep(); });
}

TBoardView::~TBoardView()
{
    // The hooks capture this view; left in place, the board and editor would call into a destroyed
    // object.
    RemoveHooks();
}

// --- Board and hooks -------------------------------------------------------------------------

void TBoardView::SetEditor(TBoardEditor* editor)
{
    if (editor == m_editor)
        return;
    // Must run before m_editor and m_board change, as it clears the hooks of the pair shown until
    // now.
    RemoveHooks();
    m_fitItems = false;
    m_editor = editor;
    m_board = editor ? &editor->Board : nullptr;
    // CacheCurrent compares size, zoom and offset but not the board, so a new board with the same
    // view would otherwise appear with the old one's picture.
    m_cache = QImage();
    m_stale = QRegion();
    if (!m_board) {
        viewport()->update();
        return;
    }
    InstallHooks();
    // resizeEvent does nothing while no board is shown, so the present size is handed over here.
    m_editor->View.ViewWidth = viewport()->width();
    m_editor->View.ViewHeight = viewport()->height();
    m_board->SetVisible(isVisible());
    SyncScrollBars();
    ApplyCursor();
    InvalidateAll();
}

void TBoardView::InstallHooks()
{
    m_board->Events().OnInvalidateRect = [this](const TRect& area) {
        InvalidateBoardRect(area.Left, area.Top, area.Right, area.Bottom);
    };
    // A full repaint request may follow a change of zoom or offset, so the scroll bars are matched
    // before everything is marked stale.
    m_board->Events().OnRepaint = [this] {
        SyncScrollBars();
        InvalidateAll();
    };
    m_editor->View.OnMoveCursor = [this](QPoint screenPoint) {
        const TBoardViewState& v = m_editor->View;
        // The reverse of ScreenPoint: with a view offset of (300, 120), screen point (310, 140) is
        // device point (10, 20).
        const QPoint device = screenPoint - QPoint(v.ViewOffsetX, v.ViewOffsetY);
        QCursor::setPos(viewport()->mapToGlobal(device));
    };
    m_board->Events().OnLivePaint = [this](const std::function<void(TCanvas&)>& painter) {
        LivePaint(painter);
    };
}

void TBoardView::RemoveHooks()
{
    // Stopped even when there is no board, so no tick outlives the editor it was started for.
    m_autoScroll.stop();
    if (!m_board)
        return;
    m_board->Events().OnInvalidateRect = nullptr;
    m_board->Events().OnRepaint = nullptr;
    m_editor->View.OnMoveCursor = nullptr;
    m_board->Events().OnLivePaint = nullptr;
    m_board->SetVisible(false);
}

// --- Scrolling -------------------------------------------------------------------------------

void TBoardView::SyncScrollBars()
{
    if (!m_board)
        return;
    TBoardViewState& v = m_editor->View;
    // Setting a range or value can call scrollContentsBy at once. Unguarded, it would copy both
    // bars into the view state while one still has its old position, and the new offset would be
    // lost.
    m_syncing = true;
    const int w = viewport()->width();
    const int h = viewport()->height();
    // A control 1000 pixels wide in a 400 pixel viewport gives the range 0 to 600. One narrower
    // than the viewport gives 0 to 0, which forces the offset to 0.
    horizontalScrollBar()->setRange(0, std::max(0, v.ControlWidth() - w));
    horizontalScrollBar()->setPageStep(std::max(1, w));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, v.ControlHeight() - h));
    verticalScrollBar()->setPageStep(std::max(1, h));
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setValue(v.ViewOffsetX);
    verticalScrollBar()->setValue(v.ViewOffsetY);
    // Reads back the clamped position: with a range of 0 to 600, an offset of 700 becomes 600
    // here.
    v.ViewOffsetX = horizontalScrollBar()->value();
    v.ViewOffsetY = verticalScrollBar()->value();
    m_syncing = false;
    viewport()->update();
}

void TBoardView::scrollContentsBy(int, int)
{
    if (m_syncing || !m_board)
        return;
    // The new offset no longer matches m_cacheOffset, so the next paint renders the whole image
    // again.
    m_editor->View.ViewOffsetX = horizontalScrollBar()->value();
    m_editor->View.ViewOffsetY = verticalScrollBar()->value();
    if (m_editor->WireTool.Crosshair)
        m_editor->WireTool.Crosshair->Shown = false;
    viewport()->update();
}

void TBoardView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!m_board)
        return;
    m_editor->View.ViewWidth = viewport()->width();
    m_editor->View.ViewHeight = viewport()->height();
    const TBoardViewState& v = m_editor->View;
    // Decided before SyncScrollBars can clamp the offset. The exact comparison of the zoom works
    // because m_fitZoom is a plain copy of it, so any difference means the view was changed since
    // the last fit.
    m_fitItems = m_fitItems && v.Zoom == m_fitZoom
                 && QPoint(v.ViewOffsetX, v.ViewOffsetY) == m_fitOffset;
    if (m_fitItems)
        FitItems();
    else
        SyncScrollBars();
}

void TBoardView::ZoomToItems()
{
    m_fitItems = m_editor != nullptr;
    FitItems();
}

void TBoardView::FitItems()
{
    if (!m_editor)
        return;
    m_editor->ZoomTool.ZoomToObjects(false);
    // Comes before the offset is recorded, so that m_fitOffset holds the clamped value; otherwise
    // the next resize could take the clamping for a change by the user.
    SyncScrollBars();
    const TBoardViewState& v = m_editor->View;
    m_fitZoom = v.Zoom;
    m_fitOffset = QPoint(v.ViewOffsetX, v.ViewOffsetY);
}

void TBoardView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (m_board)
        m_board->SetVisible(true);
}

void TBoardView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    if (m_board)
        m_board->SetVisible(false);
}

// --- Painting --------------------------------------------------------------------------------

bool TBoardView::CacheCurrent() const
{
    // Tells whether the image fits the present view, not whether it is up to date: parts of it may
    // still be listed in m_stale.
    return !m_cache.isNull() && m_cache.size() == viewport()->size() && m_board
        && m_cacheZoom == m_editor->View.Zoom
        && m_cacheOffset == QPoint(m_editor->View.ViewOffsetX, m_editor->View.ViewOffsetY);
}

void TBoardView::InvalidateBoardRect(int left, int top, int right, int bottom)
{
    if (!m_board)
        return;
    const TBoardViewState& v = m_editor->View;
    const QPoint a = v.BoardToDevice(QPoint(left, top));
    const QPoint b = v.BoardToDevice(QPoint(right, bottom));
    // Widened by 2 device pixels on each side and cut to the viewport: corners (10, 10) and (20,
    // 20) cover 8 to 22. An area out of view can be dropped, since scrolling to it renders the
    // image anew.
    const QRect area = QRect(a, b).normalized().adjusted(-2, -2, 2, 2) & viewport()->rect();
    if (area.isEmpty())
        return;
    m_stale += area;
    viewport()->update(area);
}

void TBoardView::InvalidateAll()
{
    m_stale = QRegion(viewport()->rect());
    viewport()->update();
}

// Paints the stale parts of the off-screen image from the board.
void TBoardView::RenderStale()
{
    // A change of size, zoom or offset makes the old image useless as a whole, so its stale region
    // is replaced by the full rectangle.
    if (!CacheCurrent()) {
        m_cache = QImage(viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        m_cacheZoom = m_editor->View.Zoom;
        m_cacheOffset = QPoint(m_editor->View.ViewOffsetX, m_editor->View.ViewOffsetY);
        m_stale = QRegion(m_cache.rect());
    }
    if (m_stale.isEmpty() || m_cache.isNull())
        return;
    QPainter painter(&m_cache);
    // The board is asked to paint itself completely; the clip keeps the parts that are still good
    // untouched.
    painter.setClipRegion(m_stale);
    painter.fillRect(m_stale.boundingRect(), kOutsideBoard);
    // The mapping yields points of the whole scrolled board control, while the image starts at the
    // view's top left corner, so the offset is taken off.
    painter.translate(-m_cacheOffset);
    TCanvas canvas(&painter);
    m_editor->View.SetMapping(canvas);
    m_board->Paint(canvas, m_editor->View.GridVisible);
    m_stale = QRegion();
}

void TBoardView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (!m_board || viewport()->width() <= 0 || viewport()->height() <= 0) {
        painter.fillRect(event->rect(), kOutsideBoard);
        return;
    }
    // Tells LivePaint to keep off m_cache, which RenderStale may have open in a painter; Qt allows
    // one active painter per image.
    m_painting = true;
    // While the board forbids painting, the last image is shown as it is and m_stale keeps its
    // areas for a later paint.
    if (!m_board->NoPaint())
        RenderStale();
    if (!m_cache.isNull())
        painter.drawImage(event->rect(), m_cache, event->rect());
    else
        painter.fillRect(event->rect(), kOutsideBoard);
    PaintOverlays(painter);
    m_painting = false;
}

void TBoardView::PaintOverlays(QPainter& painter)
{
    const TBoardEditor& e = *m_editor;
    const TBoardViewState& v = e.View;
    painter.save();
    painter.translate(-v.ViewOffsetX, -v.ViewOffsetY);
    TCanvas canvas(&painter);
    v.SetMapping(canvas);
    // Needs both the band and a drag in progress; each wire runs from its fixed anchor to its
    // moving end.
    if (e.SelectTool.RubberBandActive && e.Dragging) {
        canvas.Pen = TCanvasPen{clRed, 3, Qt::SolidLine, TPenMode::Copy};
        for (const TGummibandPoint& p : e.SelectTool.RubberPoints) {
            canvas.MoveTo(p.AnchorX, p.AnchorY);
            canvas.LineTo(p.EndX, p.EndY);
        }
    }
    // Selecting and zooming each have their own selector, which may be null; both are drawn alike,
    // without filling.
    for (const auto* selector : {&e.SelectTool.Selector, &e.ZoomTool.Selector}) {
        if (!*selector || !(*selector)->Active)
            continue;
        const TRect r = (*selector)->Rect();
        canvas.Pen = TCanvasPen{clWhite, 1, Qt::DotLine, TPenMode::Xor};
        canvas.Brush.Style = Qt::NoBrush;
        canvas.Rectangle(r.Left - 1, r.Top - 1, r.Right + 2, r.Bottom + 2);
    }
    const auto& line = e.WireTool.TempLine;
    if (line && line->Shown) {
        canvas.Pen = TCanvasPen{clWhite, line->Width, Qt::SolidLine, TPenMode::Xor};
        canvas.MoveTo(line->Start.x(), line->Start.y());
        canvas.LineTo(line->End.x(), line->End.y());
    }
    const auto& crosshair = e.WireTool.Crosshair;
    // The mode is tested as well, so a crosshair still marked as shown disappears once wiring
    // ends.
    if (crosshair && crosshair->Shown && e.Mode == kModeWiring) {
        // Converts the visible part back to board units, so that the lines reach the right and
        // lower edges at any zoom and offset.
        const QRect clip =
            canvas.DPtoLP(QRect(QPoint(v.ViewOffsetX, v.ViewOffsetY), viewport()->size()));
        const QPoint p = crosshair->Position;
        canvas.Pen = TCanvasPen{clWhite, 1, Qt::SolidLine, TPenMode::Xor};
        canvas.MoveTo(0, p.y());
        canvas.LineTo(clip.left() + clip.width(), p.y());
        canvas.MoveTo(p.x(), 0);
        canvas.LineTo(p.x(), clip.top() + clip.height());
    }
    painter.restore();
}

void TBoardView::LivePaint(const std::function<void(TCanvas&)>& painter)
{
    if (!m_board)
        return;
    // The painter also brings the items' live state up to date, so it always runs: into the
    // shown picture when there is one, else on a canvas that only maps (the next paint then
    // draws the items in their new state anyway).
    if (!CacheCurrent() || m_painting) {
        TCanvas canvas;
        m_editor->View.SetMapping(canvas);
        painter(canvas);
        viewport()->update();
        return;
    }
    {
        // The inner block ends this painter before the repaint below reads the image.
        QPainter cachePainter(&m_cache);
        cachePainter.translate(-m_cacheOffset);
        TCanvas canvas(&cachePainter);
        m_editor->View.SetMapping(canvas);
        painter(canvas);
    }
    // Paints at once instead of queuing, so each live step shows even if the event loop is not
    // reached soon.
    if (isVisible())
        viewport()->repaint();
}

// --- Mouse -----------------------------------------------------------------------------------

QPoint TBoardView::ScreenPoint(QPoint devicePoint) const
{
    // With a view offset of (300, 120), device point (10, 20) becomes (310, 140), the coordinates
    // the editor works in.
    return devicePoint + QPoint(m_editor->View.ViewOffsetX, m_editor->View.ViewOffsetY);
}

void TBoardView::TakePalettePress()
{
    if (!m_editor)
        return;
    const TBoardViewState& v = m_editor->View;
    m_fitItems = false;
    m_palettePress = true;
    m_paletteDragged = false;
    // The view's centre less the offset, in device pixels, to be comparable with the points
    // mouseMoveEvent measures the drag from.
    m_palettePressAt = v.ViewCentre() - QPoint(v.ViewOffsetX, v.ViewOffsetY);
    // Grabs only while a button is down; after an early release no event would come to end the
    // grab.
    if (QApplication::mouseButtons() != Qt::NoButton)
        viewport()->grabMouse();
}

void TBoardView::SetInputLocked(bool locked)
{
    // Set before ApplyCursor, which reads it to choose between the magnifier and the editor's own
    // cursor.
    m_inputLocked = locked;
    if (locked) {
        m_autoScroll.stop();
        ShowHint(QString(), QPoint());
    }
    ApplyCursor();
    viewport()->update();
}

void TBoardView::mousePressEvent(QMouseEvent* event)
{
    // Ahead of the tests, so even a press that is then ignored ends the automatic fit.
    m_fitItems = false;
    const int button = ButtonNumber(event->button());
    if (!m_board || button < 0 || m_inputLocked)
        return;
    // A new press: the release of the palette press has gone elsewhere.
    m_palettePress = false;
    const QPoint p = ScreenPoint(event->position().toPoint());
    m_editor->Press(button, ShiftState(event->modifiers()), p.x(), p.y());
    // The editor may have changed its auto-scroll and cursor state during the press, so both are
    // fetched after the call.
    UpdateAutoScrollTimer();
    ApplyCursor();
    viewport()->update();
}

void TBoardView::mouseReleaseEvent(QMouseEvent* event)
{
    const int button = ButtonNumber(event->button());
    if (!m_board || button < 0 || m_inputLocked)
        return;
    // A palette press hands the mouse to the board until the button is released.
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    // The release of a click on the palette lands over the board too, as the press moved
    // the mouse there: it leaves the items at the mouse, and the next click on the board puts
    // them down. Items dragged from the palette drop where the button is let go over the
    // board, and never over anything else.
    const bool palettePress = std::exchange(m_palettePress, false);
    // With a drag distance of 10, a palette press followed by 4 pixels of movement ends here and
    // placing goes on; after 30 pixels the release reaches the editor, provided it lies inside the
    // viewport. Right-button releases are not held back.
    if (m_editor->Mode == kModePlacing && button == kLeftButton
        && ((palettePress && !m_paletteDragged)
            || !viewport()->rect().contains(event->position().toPoint())))
        return;
    const QPoint p = ScreenPoint(event->position().toPoint());
    m_editor->Release(button, ShiftState(event->modifiers()), p.x(), p.y());
    UpdateAutoScrollTimer();
    ApplyCursor();
    viewport()->update();
}

void TBoardView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_board)
        return;
    const QPoint device = event->position().toPoint();
    if (m_inputLocked) {
        if (OnHover)
            OnHover(ScreenPoint(device), device);
        return;
    }
    // The distance is the sum of both axes: 6 across and 5 down count as 11. Once set, the flag
    // stays, even if the mouse returns to its starting point.
    if (m_palettePress && (event->buttons() & Qt::LeftButton)
        && (device - m_palettePressAt).manhattanLength() >= QApplication::startDragDistance())
        m_paletteDragged = true;
    const QPoint p = ScreenPoint(device);
    m_editor->Move(ShiftState(event->modifiers()), p.x(), p.y(), device);
    UpdateAutoScrollTimer();
    ApplyCursor();
    viewport()->update();
    if (OnHover)
        OnHover(p, device);
    // Item hints only in select mode, and none while the mouse aims at a pin's wire end: the
    // box would cover the pins around it.
    const bool hint = m_editor->Mode == kModeSelect && m_editor->View.Cursor != kCursorPin
                      && m_editor->View.Cursor != kCursorInvert;
    // The mode and cursor are read after Move, so the hint follows the state this very movement
    // led to.
    ShowHint(hint ? m_editor->SelectTool.HintAt(p.x(), p.y()) : QString(),
             event->globalPosition().toPoint());
}

bool TBoardView::viewportEvent(QEvent* event)
{
    // The mouse left the board: its item hint and the crosshair go.
    if (event->type() == QEvent::Leave && m_board) {
        ShowHint(QString(), QPoint());
        if (m_editor->WireTool.Crosshair && m_editor->WireTool.Crosshair->Shown) {
            m_editor->WireTool.Crosshair->Shown = false;
            viewport()->update();
        }
    }
    // The base class hands viewport events on to the handlers above, so it must be called for the
    // leave event too.
    return QAbstractScrollArea::viewportEvent(event);
}

void TBoardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_board || m_inputLocked)
        return;
    // Qt delivers the second press of a double click as this event alone, hence the forwarding to
    // mousePressEvent below.
    if (event->button() == Qt::LeftButton)
        m_editor->DoubleClick();
    // The press that comes with the double click (swallowed after a settings dialog).
    mousePressEvent(event);
}

void TBoardView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int delta = event->angleDelta().y();
    // A purely horizontal wheel movement has a vertical delta of 0 and must not count as zooming
    // out.
    if (!m_board || delta == 0)
        return;
    // False means there is nothing to update. No lock is tested here, so the wheel reaches the
    // editor during a run as well.
    if (!m_editor->Wheel(delta > 0, ScreenPoint(event->position().toPoint())))
        return;
    SyncScrollBars();
    InvalidateAll();
}

void TBoardView::UpdateAutoScrollTimer()
{
    const bool wanted = m_editor && m_editor->View.AutoScrollEnabled
        && m_editor->View.AutoScrollDirection != 0;
    // Starting an active timer restarts its interval; mouse moves arriving faster than every 20 ms
    // would then hold off the tick for good.
    if (wanted && !m_autoScroll.isActive())
        m_autoScroll.start();
    else if (!wanted)
        m_autoScroll.stop();
}

void TBoardView::AutoScrollStep()
{
    if (!m_board) {
        m_autoScroll.stop();
        return;
    }
    m_editor->AutoScrollTick();
    // Clamps the offset the tick has moved, then the timer is checked again, as the tick may have
    // ended the scrolling.
    SyncScrollBars();
    UpdateAutoScrollTimer();
}

void TBoardView::ApplyCursor()
{
    if (m_inputLocked)
        viewport()->setCursor(CursorShape(kCursorZoom));
    else if (m_editor)
        viewport()->setCursor(CursorShape(m_editor->View.Cursor));
}

void TBoardView::ShowHint(const QString& text, QPoint globalPos)
{
    if (text.isEmpty() && m_hint.isEmpty())
        return;  // nothing shown, nothing to hide
    if (OnHint) {
        m_hint = text;
        OnHint(text);  // every move: the hint follows the mouse
        return;
    }
    // A tool tip already showing this text stays where it is, unlike the handler above, which is
    // called at each move.
    if (text == m_hint)
        return;
    m_hint = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        ShowToolTipText(globalPos, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                        viewport());
}
