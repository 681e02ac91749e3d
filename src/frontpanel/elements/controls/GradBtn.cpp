/*
 * Draws a push button with a colour gradient, a frame and a caption, and reports clicks through
 * OnClick. A left release inside the button, Return or Enter, and the caption's shortcut all lead
 * to Click. With SwapColors, pressing exchanges the stored begin and end colours themselves, so
 * each press needs exactly one swap back. m_lowered keeps track of that: mousePressEvent clears
 * it, and Click or ShowReleased sets it again. Render builds the whole picture from this state,
 * and paintEvent copies it to the screen.
 */
#include "frontpanel/elements/controls/GradBtn.h"

#include "platform/Colors.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

#include <algorithm>

namespace {

QColor ResolvedColor(int32_t color)
{
    return TColorToQColor(ColorToRGB(color));
}

// The gradient takes the low three bytes as they stand, without resolving system colours.
QColor RawColor(int32_t color)
{
    return TColorToQColor(color & 0xFFFFFF);
}

} // namespace

TGradBtn::TGradBtn(QWidget* parent)
    : QWidget(parent)
{
    resize(75, 25);
    // Qt no longer erases the background, so paintEvent has to cover the widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

int32_t TGradBtn::GradientStep(int32_t begin, int32_t end, int i, int n)
{
    // Reached when a centred gradient is drawn on a button one pixel high or wide, where half is
    // 0. It avoids the division by zero.
    if (n <= 0)
        return begin & 0xFFFFFF;
    int32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int64_t b = (begin >> shift) & 0xFF;
        const int64_t e = (end >> shift) & 0xFF;
        // Each channel moves in a straight line from begin at i = 0 to end at i = n. Division cuts
        // towards zero, also when falling: from 200 to 100 with i = 1 and n = 3 gives 200 - 33 =
        // 167.
        const int64_t c = b + (int64_t(i) * (e - b)) / n;
        result |= int32_t(c & 0xFF) << shift;
    }
    return result;
}

QString TGradBtn::DisplayCaption(const QString& caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // "&Open" becomes "Open" and "A && B" becomes "A & B"; a lone marker at the very end is
        // kept. Render needs this form to measure the text without its markers.
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            if (caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

void TGradBtn::SwapBeginEnd()
{
    std::swap(m_beginColor, m_endColor);
}

void TGradBtn::SetDown(bool down)
{
    if (down != m_down)
        SwapBeginEnd();
    m_down = down;
    if (down)
        ShowPressed();
    else
        ShowReleased();
    m_lowered = down;
}

void TGradBtn::ShowPressed()
{
    if (SwapColors)
        SwapBeginEnd();
    update();
}

void TGradBtn::ShowReleased()
{
    // Already released, so a second swap would turn the colours the wrong way round.
    if (m_lowered)
        return;
    if (SwapColors)
        SwapBeginEnd();
    m_lowered = true;
    update();
}

void TGradBtn::Click()
{
    if (BisteKnopf)
        return;
    // Tells mouseReleaseEvent that the release has been dealt with here.
    m_clicked = true;
    // Only a mouse press leaves a swap to undo. A click by key or shortcut arrives with m_lowered
    // normally set and must not swap.
    if (SwapColors && !m_lowered)
        SwapBeginEnd();
    m_lowered = true;
    update();
    // Called last, so the handler finds the button already in its released state.
    if (OnClick)
        OnClick();
}

void TGradBtn::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (BisteKnopf || !m_lowered)
        return;
    if (event->button() == Qt::LeftButton) {
        m_lowered = false;
        ShowPressed();
    }
}

void TGradBtn::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (BisteKnopf)
        return;
    // Letting go outside the button cancels the click, and ShowReleased below then undoes the
    // press.
    if (event->button() == Qt::LeftButton && !m_lowered && rect().contains(event->position().toPoint()))
        Click();
    if (m_clicked)
        m_clicked = false;
    else
        ShowReleased();
}

void TGradBtn::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Click();
}

void TGradBtn::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Both changes alter what Render draws: the font, or the text colour and style of a disabled
    // button.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

void TGradBtn::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter();
}

void TGradBtn::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave();
}

bool TGradBtn::event(QEvent* event)
{
    // Other shortcuts go on to QWidget. The button's own is consumed even while it is disabled,
    // but then does not click.
    if (event->type() == QEvent::Shortcut && m_shortcut != 0 &&
        static_cast<QShortcutEvent*>(event)->shortcutId() == m_shortcut) {
        if (isEnabled())
            Click();
        return true;
    }
    return QWidget::event(event);
}

void TGradBtn::PaintGradient(QPainter& painter, int w, int h) const
{
    painter.setPen(Qt::NoPen);
    auto step = [this](int i, int n) { return RawColor(GradientStep(m_beginColor, m_endColor, i, n)); };
    switch (m_gradient) {
    case gsHorizontal:
        for (int i = 0; i < 256; ++i) {
            // Strips are cut from the full width, so they join without gaps. Below 256 pixels some
            // are empty: at width 100 the first runs from 0 to 0 and draws nothing.
            const int x1 = i * w / 256;
            const int x2 = (i + 1) * w / 256;
            painter.fillRect(x1, 0, x2 - x1, h, step(i, 255));
        }
        break;
    case gsVertical:
        for (int i = 0; i < 256; ++i) {
            const int y1 = i * h / 256;
            const int y2 = (i + 1) * h / 256;
            painter.fillRect(0, y1, w, y2 - y1, step(i, 255));
        }
        break;
    case gsElliptic: {
        // The outermost ellipse reaches a third beyond each side, which is enough to cover the
        // corners. Each following one is smaller and painted over the last, down to the end colour
        // in the middle.
        const int a = w / 3;
        const int b = h / 3;
        for (int i = 0; i <= 50; ++i) {
            const int t = (w + 2 * a) * i / 100;
            const int u = (h + 2 * b) * i / 100;
            painter.setBrush(step(i, 50));
            painter.drawEllipse(QRect(QPoint(-a + t, -b + u), QPoint(w + a - t - 1, h + b - u - 1)));
        }
        break;
    }
    case gsRectangle: {
        const double sx = w / 2.0 / 255.0;
        const double sy = h / 2.0 / 255.0;
        // The rectangles shrink towards the centre in fractions of a pixel, each covering the
        // inside of the previous one.
        double l = 0, t = 0, r = w + 2, btm = h + 2;
        for (int i = 0; i <= 255; ++i) {
            l += sx;
            t += sy;
            r -= sx;
            btm -= sy;
            painter.fillRect(QRect(QPoint(int(l), int(t)), QPoint(int(r) - 1, int(btm) - 1)), step(i, 255));
        }
        break;
    }
    case gsVertCenter: {
        // Rows are painted in pairs from both edges, so the end colour meets in the middle.
        const int half = h / 2;
        for (int i = 0; i <= half; ++i) {
            const QColor c = step(i, half);
            painter.fillRect(0, i, w, 1, c);
            painter.fillRect(0, h - 1 - i, w, 1, c);
        }
        break;
    }
    case gsHorizCenter: {
        const int half = w / 2;
        for (int i = 0; i <= half; ++i) {
            const QColor c = step(i, half);
            painter.fillRect(i, 0, 1, h, c);
            painter.fillRect(w - 1 - i, 0, 1, h, c);
        }
        break;
    }
    }
}

QImage TGradBtn::Render() const
{
    // QPainter cannot draw on an image without pixels, so an empty widget still gets one pixel.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    PaintGradient(painter, w, h);

    // Frame: one line per pixel of its width, shrinking inwards.
    const QColor topLeft = ResolvedColor(m_lowered ? m_btnShadow : m_btnHilite);
    const QColor bottomRight = ResolvedColor(m_lowered ? m_btnHilite : m_btnShadow);
    for (int k = 0; k < m_frameSize; ++k) {
        const int l = k, t = k, r = w - 1 - k, b = h - 1 - k;
        // Stops once opposite sides have met. Bottom and right are drawn last and so own the two
        // corners they share with the other colour.
        if (r < l || b < t)
            break;
        painter.fillRect(l, t, r - l + 1, 1, topLeft);
        painter.fillRect(l, t, 1, b - t + 1, topLeft);
        painter.fillRect(l, b, r - l + 1, 1, bottomRight);
        painter.fillRect(r, t, 1, b - t + 1, bottomRight);
    }

    // Shifts the caption one pixel up and to the left while m_lowered is false.
    const int d = m_lowered ? 0 : -1;
    const QString shown = DisplayCaption(m_caption);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int tw = metrics.horizontalAdvance(shown);
    const int th = metrics.height();
    int x = d + (w - tw) / 2;
    if (m_justification == jLeft)
        x = d + 2;
    else if (m_justification == jRight)
        x = w + d - tw - 2;
    const int y = d + (h - th) / 2;
    auto copy = [&](int dx, int dy, const QColor& colour) {
        painter.setPen(colour);
        // The raw caption is drawn, as Qt itself turns the marker into an underline here; the
        // position comes from the cleaned text.
        painter.drawText(QRect(x + dx, y + dy, tw + 2, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                         m_caption);
    };
    const QColor main = ResolvedColor(isEnabled() ? m_fontColor : m_disabledColor);
    // A disabled button is shown inset whatever style is set.
    const TTextStyle style = isEnabled() ? m_textStyle : tsInset;
    switch (style) {
    case tsNormal:
        break;
    case tsRaised:
        copy(-1, -1, ResolvedColor(m_txtHilite));
        if (m_shadeType == stHeavy)
            copy(1, 1, ResolvedColor(m_txtShadow));
        break;
    case tsInset:
        if (m_shadeType == stHeavy)
            copy(-1, -1, ResolvedColor(m_txtShadow));
        copy(1, 1, ResolvedColor(m_txtHilite));
        break;
    }
    // The main text comes last, so the offset copies show just at its edges.
    copy(0, 0, main);
    if (ShowFocus && hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // drawRect covers one pixel more than the given size, so this leaves 2 pixels free on
        // every side: at width 75 it spans 2 to 72.
        painter.drawRect(2, 2, w - 5, h - 5);
    }
    return image;
}

void TGradBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
    // The red corner mark shows the parent's focus. It is drawn here and is therefore not part of
    // the image from Render.
    if (parentWidget() && parentWidget()->hasFocus()) {
        painter.setPen(Qt::red);
        painter.setBrush(Qt::red);
        painter.drawPolygon(QPolygon({QPoint(3, 0), QPoint(5, 5), QPoint(0, 3)}));
    }
}

// --- Properties -----------------------------------------------------------------------------

#define TGRADBTN_SETTER(Name, field)                                                           \
    void TGradBtn::Name(decltype(field) value)                                                 \
    {                                                                                          \
        field = value;                                                                         \
        update();                                                                              \
    }

// The parameter type of each setter follows its field, and each call repaints even if the value is
// the same.
TGRADBTN_SETTER(SetDisabledColor, m_disabledColor)
TGRADBTN_SETTER(SetBtnHiliteClr, m_btnHilite)
TGRADBTN_SETTER(SetBtnShadowClr, m_btnShadow)
TGRADBTN_SETTER(SetTxtHiliteClr, m_txtHilite)
TGRADBTN_SETTER(SetTxtShadowClr, m_txtShadow)
TGRADBTN_SETTER(SetBeginColor, m_beginColor)
TGRADBTN_SETTER(SetEndColor, m_endColor)
TGRADBTN_SETTER(SetGradientStyle, m_gradient)
TGRADBTN_SETTER(SetTextStyle, m_textStyle)
TGRADBTN_SETTER(SetTextShadeType, m_shadeType)
TGRADBTN_SETTER(SetJustification, m_justification)
TGRADBTN_SETTER(SetFontColor, m_fontColor)

#undef TGRADBTN_SETTER

void TGradBtn::SetCaption(const QString& caption)
{
    m_caption = caption;
    // The old key must be released first, or it would stay grabbed. "&Open" grabs Alt+O; a caption
    // without a marker gives an empty sequence and leaves the id at 0.
    if (m_shortcut != 0)
        releaseShortcut(m_shortcut);
    const QKeySequence accelerator = QKeySequence::mnemonic(caption);
    m_shortcut = accelerator.isEmpty() ? 0 : grabShortcut(accelerator);
    update();
}

void TGradBtn::SetBtnFrameSize(int size)
{
    // The limit depends on the current size, so the button must be sized first. At 75 by 25 it is
    // 25 / 2 - 5 = 7, and a frame of 8 is ignored.
    if (size == m_frameSize || size < 0 || size > std::min(width(), height()) / 2 - 5)
        return;
    m_frameSize = size;
    update();
}
