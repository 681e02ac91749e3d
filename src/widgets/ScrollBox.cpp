/*
 * Builds a scrolling area around one content widget and paints the border itself in place of Qt's
 * frame. BorderMargins turns the bevel and the theme flags into a width for each side,
 * UpdateBorder hands those widths to Qt's layout, and PaintBorder draws into the room they make.
 * The setters store a value and then call UpdateBorder or UpdateBackground, whichever depends on
 * it. Bevel changes come in through BevelChanged, theme changes through ThemeChanged, and both
 * lead back to UpdateBorder.
 */
#include "widgets/ScrollBox.h"

#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "widgets/Application.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TWLXCustomScrollBox::TWLXCustomScrollBox(QWidget* parent)
    : QScrollArea(parent)
    , m_color(clBtnFace)
{
    // The frame only makes room; the border is painted by the box.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setWidgetResizable(true);
    setWidget(new QWidget);
    // This has to follow setWidget, which turns the background fill of its widget on. With the
    // fill left on, the content would cover the viewport's colour and m_transparent would have no
    // visible effect.
    widget()->setAutoFillBackground(false);
    resize(185, 41);
    m_bevel.OnChange = [this](void* sender) { BevelChanged(sender); };
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (OnScroll)
                OnScroll(this);
        });
    UpdateBorder();
    UpdateBackground();
}

TWLXCustomScrollBox::~TWLXCustomScrollBox()
{
    // The members are destroyed before the QScrollArea part that owns the bars, so both callbacks
    // are cut here. A late valueChanged would otherwise reach an OnScroll that is already gone.
    m_bevel.OnChange = nullptr;
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        disconnect(bar, nullptr, this, nullptr);
}

bool TWLXCustomScrollBox::UseThemes() const
{
    return m_bevel.Mode() == TWLXBevelMode::bmWindows && Application().UseThemes() && m_ctlXP;
}

QMargins TWLXCustomScrollBox::BorderMargins() const
{
    if (m_bevel.Mode() == TWLXBevelMode::bmWindows) {
        // One pixel for a themed or flat border, two for the sunken edge. PaintBorder makes the
        // same choice, so the two must change together.
        const int w = (UseThemes() || !m_ctl3D) ? 1 : 2;
        return QMargins(w, w, w, w);
    }
    // A shadow bevel reaches further at the right and bottom than at the left and top.
    const int lt = m_bevel.ExtentAll(), rb = m_bevel.ExtentRightBottom();
    return QMargins(lt, lt, rb, rb);
}

void TWLXCustomScrollBox::UpdateBorder()
{
    // Qt's frame is as wide on every side (the frame sets the contents margins itself): it takes
    // the wider extent, which keeps the scroll bars off the border, and the viewport reaches
    // back over the narrower sides.
    const QMargins m = BorderMargins();
    const int w = std::max({m.left(), m.top(), m.right(), m.bottom()});
    setLineWidth(w);
    // With margins of 2 at the left and top and 4 at the right and bottom, w is 4 and the viewport
    // margins become -2, -2, 0, 0.
    setViewportMargins(m.left() - w, m.top() - w, m.right() - w, m.bottom() - w);
    update();
}

QRect TWLXCustomScrollBox::ClientRect()
{
    setViewportMargins(viewportMargins()); // lays the viewport and the bars out again
    return viewport()->geometry();
}

void TWLXCustomScrollBox::UpdateBackground()
{
    // Without the fill, whatever lies behind the viewport shows through; the colour is still
    // stored in the palette for when the box turns opaque again.
    viewport()->setAutoFillBackground(!m_transparent);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, TColorToQColor(m_color));
    viewport()->setPalette(pal);
    viewport()->update();
}

void TWLXCustomScrollBox::BevelChanged(void* sender)
{
    if (sender == &m_bevel)
        UpdateBorder();
    else
        update();
}

void TWLXCustomScrollBox::ThemeChanged()
{
    // UseThemes may now answer differently, which moves the border between one and two pixels, so
    // the room is worked out again first.
    UpdateBorder();
    // Only the direct children of the content widget are told, and sendEvent delivers before it
    // returns, so the event can live on the stack.
    for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QEvent changed(ThemeChangedEvent());
        QCoreApplication::sendEvent(child, &changed);
    }
}

void TWLXCustomScrollBox::SetCtlXP(bool value)
{
    if (value == m_ctlXP)
        return;
    m_ctlXP = value;
    ThemeChanged();
}

void TWLXCustomScrollBox::SetCtl3D(bool value)
{
    if (value == m_ctl3D)
        return;
    m_ctl3D = value;
    UpdateBorder();
}

void TWLXCustomScrollBox::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    UpdateBackground();
    TransparentChanged();
}

void TWLXCustomScrollBox::SetColor(int32_t value)
{
    if (value == m_color)
        return;
    m_color = value;
    UpdateBackground();
    // The viewport is repainted by UpdateBackground; this call covers the border, whose bevel is
    // painted with m_color as its brush.
    update();
}

void TWLXCustomScrollBox::SetHorzRange(int value)
{
    value = std::max(0, value);
    if (value == m_horzRange)
        return;
    m_horzRange = value;
    // The content is resized with the viewport but not below this minimum. A range of 300 in a
    // viewport 180 wide leaves 120 pixels to scroll; 0 lets the content follow the viewport.
    widget()->setMinimumWidth(value);
    horizontalScrollBar()->setValue(0);
}

void TWLXCustomScrollBox::PaintBorder(QPainter& painter)
{
    TCanvas canvas(&painter);
    TWLXRect r{0, 0, width(), height()};
    if (m_bevel.Mode() != TWLXBevelMode::bmWindows) {
        canvas.Brush.Color = m_color;
        m_bevel.PaintBevel(canvas, r, false);
    } else if (UseThemes()) {
        // Focus wins over the enabled state when the colour is chosen.
        FrameRect(canvas, r, hasFocus() ? clHighlight : isEnabled() ? clGray : clBtnShadow);
    } else if (m_ctl3D) {
        DrawEdge(canvas, r, EDGE_SUNKEN, BF_RECT);
    } else {
        FrameRect(canvas, r, clWindowFrame);
    }
}

bool TWLXCustomScrollBox::event(QEvent* event)
{
    // The viewport's events go through viewportEvent, so this paints just the box's own surface.
    // Returning true keeps the base class from drawing its frame over the border.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        PaintBorder(painter);
        return true;
    }
    if (event->type() == ThemeChangedEvent()) {
        ThemeChanged();
        return true;
    }
    return QScrollArea::event(event);
}

void TWLXCustomScrollBox::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (FullRepaint)
        viewport()->update();
    update();
}

void TWLXCustomScrollBox::Publish(TWLXPublished& p)
{
    p.String("About", About, QString(), [this](const QString& v) { About = v; });
    p.Control(this);
    // Ctl3D is set through its setter so that the border's room follows; the two flags below have
    // nothing to refresh.
    p.Boolean("Ctl3D", m_ctl3D, true, [this](bool v) { SetCtl3D(v); });
    p.Boolean("FullRepaint", FullRepaint, false, [this](bool v) { FullRepaint = v; });
    p.Boolean("SaveResources", SaveResources, false, [this](bool v) { SaveResources = v; });
}
