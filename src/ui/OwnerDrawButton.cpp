/*
 * Implements a push button that paints itself and handles its own mouse, keyboard and menu input.
 * Clicks from the mouse, the keys, the caption's accelerator and the watched window's Enter or
 * Escape meet in Click, which emits clicked, then carries out the button kind's action and then
 * opens the popup menu. The flags m_hot and m_down, set by the mouse handlers, steer both the
 * painting and the repeat timers. Painting works from the outside in: style tables give colours
 * and frame width, then come glyph, caption and focus rectangle. Default and cancel buttons depend
 * on WatchWindow, which has to run again whenever the button's window may have changed.
 */
#include "ui/OwnerDrawButton.h"

#include "widgets/Bitmaps.h"
#include "platform/Colors.h"
#include "platform/ModalDialogs.h"
#include "ui/Formats.h"
#include "widgets/PlainText.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <utility>

namespace {

// Key colour of the generated stock glyphs: the bottom-left pixel, hence transparent.
constexpr QRgb kGlyphKey = 0xFFFF00FF;

void FillPixels(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c, bool dotted)
{
    // A horizontal or vertical run of pixels from (x1, y1) to (x2, y2), both included.
    if (!dotted) {
        // This QRect constructor takes both corners as part of the rectangle, which matches the
        // inclusive run.
        p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), c);
        return;
    }
    // The parity test uses widget coordinates, not the distance along the run, so the dots of
    // adjoining sides keep one checkerboard pattern. A run from (0, 0) to (4, 0) paints x = 0, 2
    // and 4.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (((x + y) & 1) == 0)
                p.fillRect(x, y, 1, 1, c);
}

// Makes the pixels of the bottom-left pixel's colour transparent.
QImage Transparent(const QImage& image)
{
    return WithoutKeyColor(image, QPoint(0, image.height() - 1));
}

// The shape of an image (every visible pixel) in one colour.
QImage Silhouette(const QImage& image, const QColor& color)
{
    QImage out(image.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    // Any alpha above 0 gets the full colour. The image must therefore have been through
    // Transparent first, or its key-coloured background would count as part of the shape.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                out.setPixelColor(x, y, color);
    return out;
}

// Glyph count for a bitmap of images side by side: kept when it cannot be told.
void UpdateGlyphCount(const QImage& glyph, int& count)
{
    // An empty image keeps the count, and leaving here also keeps a height of 0 out of the
    // divisions below.
    if (glyph.isNull())
        return;
    const int w = glyph.width();
    const int h = glyph.height();
    // For a height of 16, a width of 16 gives 1, 32 gives 2 and 64 gives 4. A width of 80 would be
    // 5 images, over the limit of 4, and counts as 1. A width of 40 is no whole number of squares
    // and leaves the count alone.
    if (w < h || w / h < 2)
        count = 1;
    else if (w % h == 0)
        count = w / h > 4 ? 1 : w / h;
}

// The small stock glyphs, drawn here: grey when normal, coloured when hot.
QImage StockGlyph(TOrvinCustomButton::TKind kind, bool hot)
{
    using B = TOrvinCustomButton;
    QImage img(16, 16, QImage::Format_ARGB32);
    // The drawing below stays clear of the bottom-left pixel, so that pixel still holds the key
    // colour when Transparent looks for it.
    img.fill(kGlyphKey);
    QColor color(128, 128, 128);
    if (hot) {
        switch (kind) {
        case B::skOK: case B::skYes: case B::skAll: case B::skRetry: color = QColor(0, 128, 0); break;
        case B::skCancel: case B::skAbort: case B::skNo: color = QColor(192, 0, 0); break;
        case B::skHelp: case B::skIgnore: color = QColor(0, 0, 192); break;
        case B::skClose: color = QColor(128, 96, 0); break;
        default: color = QColor(224, 128, 0); break;
        }
    }
    // QPainter draws without antialiasing by default. That matters here: blended edge pixels would
    // no longer equal the key colour and would stay visible as a fringe.
    QPainter p(&img);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case B::skOK:
    case B::skYes:
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 11), QPoint(12, 4)}));
        break;
    case B::skAll:
        p.drawPolyline(QPolygon({QPoint(2, 8), QPoint(4, 10), QPoint(9, 4)}));
        p.drawPolyline(QPolygon({QPoint(6, 9), QPoint(8, 11), QPoint(13, 5)}));
        break;
    case B::skCancel:
    case B::skAbort:
        p.drawLine(4, 4, 11, 11);
        p.drawLine(11, 4, 4, 11);
        break;
    case B::skNo:
        p.drawEllipse(QRect(3, 3, 10, 10));
        p.drawLine(5, 11, 11, 5);
        break;
    case B::skHelp:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This one starts at nine o'clock (180) and runs 270 degrees clockwise, over the top, down
        // to six o'clock.
        p.drawArc(QRect(4, 2, 7, 6), 180 * 16, -270 * 16);
        p.drawLine(8, 8, 8, 10);
        p.drawPoint(8, 13);
        break;
    case B::skClose:
        p.drawRect(QRect(3, 2, 6, 11));
        p.drawLine(7, 8, 13, 8);
        p.drawLine(11, 6, 13, 8);
        p.drawLine(11, 10, 13, 8);
        break;
    case B::skRetry:
        // Starts at twelve o'clock and runs 270 degrees counter-clockwise to three o'clock; the
        // two lines after it put an arrow head on the start.
        p.drawArc(QRect(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.drawLine(8, 3, 11, 2);
        p.drawLine(8, 3, 10, 6);
        break;
    case B::skIgnore:
        p.drawLine(3, 8, 12, 8);
        p.drawLine(9, 5, 12, 8);
        p.drawLine(9, 11, 12, 8);
        break;
    case B::skSilly:
        p.drawEllipse(QRect(2, 2, 12, 12));
        p.drawPoint(6, 6);
        p.drawPoint(10, 6);
        // From 200 to 340 degrees, which is the lower part of the ellipse.
        p.drawArc(QRect(5, 6, 6, 5), 200 * 16, 140 * 16);
        break;
    case B::skCustom:
        break;
    }
    return img;
}

QString StockCaption(TOrvinCustomButton::TKind kind)
{
    using B = TOrvinCustomButton;
    // The character after & becomes the accelerator, which arrives in event() as a Shortcut event.
    switch (kind) {
    case B::skOK: return u"OK"_qs;
    case B::skCancel: return u"Cancel"_qs;
    case B::skHelp: return u"&Help"_qs;
    case B::skYes: return u"&Yes"_qs;
    case B::skNo: return u"&No"_qs;
    case B::skClose: return u"&Close"_qs;
    case B::skAbort: return u"Abort"_qs;
    case B::skRetry: return u"&Retry"_qs;
    case B::skIgnore: return u"&Ignore"_qs;
    case B::skAll: return u"&All"_qs;
    case B::skSilly: return u"&Silly"_qs;
    case B::skCustom: break;
    }
    return QString();
}

// The "Strela" mark: a small arrow pointing down, 5 x 3 pixels.
void DrawMark(QPainter& p, int x, int y, const QColor& color)
{
    // The rows are 5, 3 and 1 pixels wide, each starting one pixel further right than the one
    // above.
    for (int row = 0; row < 3; ++row)
        p.fillRect(x + row, y + row, 5 - 2 * row, 1, color);
}

} // namespace

void DrawFrame3D(QPainter& painter, QRect& r, const QColor& topLeft, const QColor& bottomRight,
                 int width, bool dotted)
{
    // Draws one ring per pass, and r shrinks with it, so the caller gets back the area inside the
    // frame: a 10 x 10 rectangle with width 2 comes back as 6 x 6. A width of 0 draws nothing, and
    // the loop ends early once r is used up.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
        // Each pixel once, so that an inverting pen works too.
        FillPixels(painter, l, t, rt - 1, t, topLeft, dotted);       // top row but its last
        if (b - 1 >= t + 1)
            FillPixels(painter, l, t + 1, l, b - 1, topLeft, dotted); // left column between
        // This side takes the top-right and bottom-right corners, which is why the top and bottom
        // rows stop one pixel short of it.
        FillPixels(painter, rt, t, rt, b, bottomRight, dotted);      // right column
        if (b > t)
            FillPixels(painter, l, b, rt - 1, b, bottomRight, dotted); // bottom row but its last
        r.adjust(1, 1, -1, -1);
    }
}

// --- TOrvinCustomButton ----------------------------------------------------------------------

TOrvinCustomButton::TOrvinCustomButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_color(clBtnFace)
    , m_marginLeftTop(clBtnHighlight)
    , m_marginRightBottom(clBtnShadow)
    , m_hotTrackColor(clBlue)
    , m_startTimer(new QTimer(this))
    , m_repeatTimer(new QTimer(this))
{
    resize(75, 25);
    // Qt gives the button focus by Tab only. Focus by mouse is set in the handlers, and just for
    // the styles that show it.
    setFocusPolicy(Qt::TabFocus);
    m_startTimer->setObjectName(u"RepeatStartTimer"_qs);
    // Fires once after the longer first delay and then hands over to the repeat timer.
    m_startTimer->setSingleShot(true);
    m_repeatTimer->setObjectName(u"RepeatTimer"_qs);
    connect(m_startTimer, &QTimer::timeout, this, [this] { RepeatStartTick(); });
    connect(m_repeatTimer, &QTimer::timeout, this, [this] { RepeatTick(); });
    if (qApp)
        m_appSignals.Connect(qApp, &QApplication::focusChanged, this, [this] {
            // A focus change anywhere can alter which button Enter presses, so the answer is
            // worked out again on each change and stored only if it differs.
            const bool active = IsActiveDefault();
            if (active != m_defaultStyle)
                SetButtonStyle(active);
        });
}

TOrvinCustomButton::~TOrvinCustomButton() = default;

void TOrvinCustomButton::SetButtonStyle(bool isDefault)
{
    // Takes a bool and only records the default state; the overload taking a TStyle chooses the
    // look.
    m_defaultStyle = isDefault;
}

// --- Properties ------------------------------------------------------------------------------

void TOrvinCustomButton::SetButtonKind(TKind kind)
{
    m_kind = kind;
    if (kind != skCustom) {
        // The members are set directly because SetGlyph and SetGlyphHot would turn the kind back
        // into skCustom. Each stock glyph is a single image, hence both counts of 1.
        m_glyph = StockGlyph(kind, false);
        m_glyphHot = StockGlyph(kind, true);
        m_numGlyphs = 1;
        m_numGlyphsHot = 1;
        setText(StockCaption(kind));
        // A stock kind overwrites both flags, so a differing SetDefault or SetCancel must come
        // after this call.
        m_default = kind == skOK || kind == skYes;
        m_cancel = kind == skCancel || kind == skNo;
        WatchWindow();
    }
    update();
}

void TOrvinCustomButton::SetButtonStyle(TStyle style)
{
    m_style = style;
    // These styles fix the background, and the colour set before is not kept for a later change of
    // style.
    if (UsesButtonFace()) {
        m_color = clBtnFace;
        m_parentColor = false;
    }
    update();
}

void TOrvinCustomButton::SetColor(int32_t color)
{
    m_color = UsesButtonFace() ? clBtnFace : color;
    m_parentColor = false;
    update();
}

void TOrvinCustomButton::SetParentColor(bool value)
{
    m_parentColor = value && !UsesButtonFace();
    update();
}

void TOrvinCustomButton::SetColorMarginLeftTop(int32_t color)
{
    m_marginLeftTop = color;
    // Only a colour that differs from the style's own makes the margins custom. From then on
    // MarginColors takes both sides from the stored members, including the side not set here.
    int32_t lt = 0, rb = 0;
    StyleMarginColors(lt, rb);
    if (color != lt)
        m_marginStyle = cmCustom;
    update();
}

void TOrvinCustomButton::SetColorMarginRightBottom(int32_t color)
{
    m_marginRightBottom = color;
    int32_t lt = 0, rb = 0;
    StyleMarginColors(lt, rb);
    if (color != rb)
        m_marginStyle = cmCustom;
    update();
}

void TOrvinCustomButton::SetColorMarginStyle(TColorMarginDefault style)
{
    m_marginStyle = style;
    update();
}

void TOrvinCustomButton::SetGlyph(const QImage& glyph)
{
    m_glyph = glyph;
    // May replace a count set by hand, so SetNumGlyphs belongs after this call.
    UpdateGlyphCount(glyph, m_numGlyphs);
    // An own glyph ends the stock kind, and DoKindAction then no longer finishes the dialog.
    // Caption, default and cancel flags stay as they were.
    m_kind = skCustom;
    update();
}

void TOrvinCustomButton::SetGlyphHot(const QImage& glyph)
{
    m_glyphHot = glyph;
    UpdateGlyphCount(glyph, m_numGlyphsHot);
    m_kind = skCustom;
    update();
}

void TOrvinCustomButton::SetNumGlyphs(int count)
{
    // The same limit of 4 images that UpdateGlyphCount applies.
    m_numGlyphs = std::clamp(count, 1, 4);
    update();
}

void TOrvinCustomButton::SetNumGlyphsHot(int count)
{
    m_numGlyphsHot = std::clamp(count, 1, 4);
    update();
}

void TOrvinCustomButton::SetLayout(TLayout layout) { m_layout = layout; update(); }
void TOrvinCustomButton::SetSpacing(int pixels) { m_spacing = pixels; update(); }
void TOrvinCustomButton::SetSpacingLayout(int pixels) { m_spacingLayout = pixels; update(); }
void TOrvinCustomButton::SetHotTrack(bool value) { m_hotTrack = value; update(); }
void TOrvinCustomButton::SetHotTrackColor(int32_t color) { m_hotTrackColor = color; update(); }
void TOrvinCustomButton::SetRepeatAction(bool value) { m_repeatAction = value; }
// The intervals are read when a timer starts, so a change does not affect a timer already running.
void TOrvinCustomButton::SetRepeatInterval(int ms) { m_repeatInterval = ms; }
void TOrvinCustomButton::SetRepeatStartInterval(int ms) { m_repeatStartInterval = ms; }
void TOrvinCustomButton::SetPositionPopup(TPositionPopup position) { m_positionPopup = position; }
void TOrvinCustomButton::SetPopupMenuMark(bool value) { m_popupMenuMark = value; update(); }
void TOrvinCustomButton::SetPopupMenuMarkGap(int gap) { m_popupMenuMarkGap = std::clamp(gap, 1, 5); update(); }
void TOrvinCustomButton::SetCursorHandCustom(bool value) { m_cursorHand = value; }
void TOrvinCustomButton::SetPlayMusic(bool value) { m_playMusic = value; }
void TOrvinCustomButton::SetShowFocused(bool value) { m_showFocused = value; update(); }

void TOrvinCustomButton::SetPopupMenu(QMenu* menu)
{
    // Otherwise the hiding of the previous menu would still reset this button.
    disconnect(m_menuHidden);
    m_popupMenu = menu;
    if (menu)
        m_menuHidden = connect(menu, &QMenu::aboutToHide, this, [this] {
            // An open menu grabs the mouse, so the release that would clear m_down may never reach
            // the button.
            m_down = false;
            StopTimers();
            update();
        });
}

void TOrvinCustomButton::SetDefault(bool value)
{
    m_default = value;
    WatchWindow();
}

void TOrvinCustomButton::SetCancel(bool value)
{
    m_cancel = value;
    WatchWindow();
}

void TOrvinCustomButton::SetHintSecondLine(const QString& line)
{
    m_hintSecondLine = line;
    if (!toolTip().isEmpty())
        SetToolTipText(this, toolTip() + u'\n' + line);
}

int TOrvinCustomButton::HelpContext() const
{
    // An unset property reads as 0, which the search in DoKindAction takes as "no help page here".
    return property("HelpContext").toInt();
}

void TOrvinCustomButton::SetHelpContext(int context)
{
    setProperty("HelpContext", context);
}

QSize TOrvinCustomButton::sizeHint() const
{
    return {75, 25};
}

// --- Style tables ----------------------------------------------------------------------------

bool TOrvinCustomButton::IsFocusStyle() const
{
    // These styles draw the focus rectangle and take the focus by mouse.
    return m_style == stDefault || m_style == stRaised || m_style == stFrameLowered
        || m_style == stFrameRaised;
}

bool TOrvinCustomButton::UsesButtonFace() const
{
    // These styles have the fixed clBtnFace background and a second, inner edge in paintEvent.
    // stRaised is a focus style but is not among them.
    return m_style == stDefault || m_style == stFrameLowered || m_style == stFrameRaised;
}

int TOrvinCustomButton::FrameWidth() const
{
    // The flat styles show their frame only while hot or held down; a width of 0 makes DrawFrame3D
    // draw nothing.
    const bool hot = m_hot || m_down;
    switch (m_style) {
    case stFlat:
    case stFlatDot:
        return hot ? 1 : 0;
    case stNone:
        return 0;
    case stRaisedDot:
        return 2;
    default:
        return 1;
    }
}

int32_t TOrvinCustomButton::BackgroundColor() const
{
    // The order decides: a button-face style comes before the parent's colour, and that before the
    // own colour.
    if (UsesButtonFace())
        return clBtnFace;
    if (m_parentColor && parentWidget())
        return QColorToTColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
    return m_color;
}

void TOrvinCustomButton::MarginColors(int32_t& leftTop, int32_t& rightBottom) const
{
    if (m_marginStyle == cmCustom) {
        leftTop = m_marginLeftTop;
        rightBottom = m_marginRightBottom;
        return;
    }
    StyleMarginColors(leftTop, rightBottom);
}

void TOrvinCustomButton::StyleMarginColors(int32_t& leftTop, int32_t& rightBottom) const
{
    switch (m_style) {
    case stDefault:
        leftTop = clBtnHighlight;
        rightBottom = clBlack;
        break;
    // Dark above and light below, the reverse of the raised look, makes the frame seem sunken.
    case stFrameLowered:
        leftTop = clBtnShadow;
        rightBottom = clBtnHighlight;
        break;
    default:
        leftTop = clBtnHighlight;
        rightBottom = clBtnShadow;
        break;
    }
}

// --- Painting --------------------------------------------------------------------------------

void TOrvinCustomButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor background = TColorToQColor(BackgroundColor());
    int32_t lt = 0, rb = 0;
    MarginColors(lt, rb);
    // Exchanging the light and dark sides makes the pressed button look sunken.
    if (IsPressed())
        std::swap(lt, rb);

    QRect r = rect();
    // Fills the frame area too, since a dotted frame leaves every second pixel open and the
    // background must show there.
    p.fillRect(r, background);
    DrawFrame3D(p, r, TColorToQColor(lt), TColorToQColor(rb), FrameWidth(),
                m_style == stFlatDot || m_style == stRaisedDot);
    p.fillRect(r, background);

    // Leaves a ring of background one pixel wide between the frame and the inner edge.
    if (m_style == stFrameRaised)
        r.adjust(1, 1, -1, -1);
    if (UsesButtonFace()) {
        const QColor light = TColorToQColor(clBtnHighlight);
        const QColor dark = TColorToQColor(clBtnShadow);
        QRect edge = r;
        if (IsPressed())
            DrawFrame3D(p, edge, dark, light, 1);
        else
            DrawFrame3D(p, edge, light, dark, 1);
    }

    // Starts again from the full rectangle, not from what the frames left over. Glyph and caption
    // therefore stay in place when a flat style gains its frame under the mouse.
    QRect client = rect();
    if (m_style == stFrameRaised)
        client.adjust(1, 1, -1, -1);
    DrawGlyphAndCaption(p, client);

    if (IsFocusStyle() && m_showFocused && hasFocus()) {
        // A dotted rectangle 3 pixels inside, inverting what is below it.
        QRect focus = rect().adjusted(3, 3, -3, -3);
        // XOR with white inverts a pixel, and a second pass would restore it, so this relies on
        // DrawFrame3D painting each pixel once. For a 75 x 25 button the rectangle is 69 x 19,
        // starting at (3, 3).
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        DrawFrame3D(p, focus, Qt::white, Qt::white, 1, true);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void TOrvinCustomButton::DrawGlyphAndCaption(QPainter& p, const QRect& client)
{
    // Without a hot glyph the normal one, with its own image count, is drawn in the hot state too.
    const bool useHot = m_hot && !m_glyphHot.isNull();
    const QImage& bitmap = useHot ? m_glyphHot : m_glyph;
    const int count = std::max(1, useHot ? m_numGlyphsHot : m_numGlyphs);
    const bool hasGlyph = !bitmap.isNull();
    const bool hasCaption = !text().isEmpty();
    const int shift = IsPressed() ? 1 : 0;

    const int L = client.left(), T = client.top();
    const int W = client.width(), H = client.height();
    int gw = 0, gh = 0;
    if (hasGlyph) {
        gw = bitmap.width() / count;
        gh = bitmap.height();
    }
    // TextShowMnemonic leaves the & out of the measured width, as in the drawing.
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic | Qt::TextExpandTabs, text());
    const int tw = textSize.width(), th = textSize.height();

    int gx = 0, gy = 0, tx = 0, ty = 0;
    // The menu mark appears beside a glyph that stands alone or above or below the caption.
    // Captions without a glyph and the left and right layouts get none.
    bool mark = false;
    if (hasGlyph && !hasCaption) {
        gx = L + (W - gw) / 2;
        gy = T + (H - gh) / 2;
        if (m_popupMenuMark) {
            // Moves the glyph left to make room for the mark, which is 5 pixels wide.
            gx -= 5;
            mark = true;
        }
    } else if (hasGlyph) {
        switch (m_layout) {
        case blGlyphLeft:
            // For W = 75, tw = 30, gw = 16 and both spacings 4, the glyph starts at 29 / 2 - 4 =
            // 10 and the caption at 10 + 16 + 4 = 30.
            gx = L + (W - tw - gw) / 2 - m_spacingLayout;
            gy = T + (H - gh) / 2;
            tx = gx + gw + m_spacing;
            ty = gy + (gh - th) / 2;
            break;
        case blGlyphRight:
            // The mirror image of the case above: with the same numbers the glyph starts at 89 / 2
            // + 4 = 48 and the caption at 48 - 30 - 4 = 14.
            gx = L + (W + tw - gw) / 2 + m_spacingLayout;
            gy = T + (H - gh) / 2;
            tx = gx - tw - m_spacing;
            ty = gy + (gh - th) / 2;
            break;
        case blGlyphTop:
            gx = L + (W - gw) / 2;
            // For H = 60, gh = 16, th = 14 and both spacings 4, the glyph starts at 22 - 7 - 4 =
            // 11 and the caption at 11 + 16 + 4 = 31.
            gy = T + (H - gh) / 2 - th / 2 - m_spacingLayout;
            tx = gx + (gw - tw) / 2;
            ty = gy + gh + m_spacing;
            mark = m_popupMenuMark;
            break;
        case blGlyphBottom:
            gx = L + (W - gw) / 2;
            gy = T + (H - gh) / 2 + th / 2 + m_spacingLayout;
            tx = gx + (gw - tw) / 2;
            ty = gy - 8 - m_spacing - th / 2;
            mark = m_popupMenuMark;
            break;
        }
    }

    if (hasGlyph) {
        // In a strip of two or more images the second is the disabled look. The third and fourth
        // are counted for the width but not drawn here.
        const bool ownDisabledImage = count >= 2;
        const int index = (!isEnabled() && ownDisabledImage) ? 1 : 0;
        // The key colour is removed before cutting, so the bottom-left pixel of the whole strip
        // decides for each image in it.
        const QImage image = Transparent(bitmap).copy(index * gw, 0, gw, gh);
        const QPoint at(gx + shift, gy + shift);
        if (isEnabled() || ownDisabledImage) {
            p.drawImage(at, image);
        } else {
            // With no disabled image, the shape is drawn twice for an engraved look. The light
            // copy, one pixel down and right, has to come first so that the dark one covers it.
            p.drawImage(at + QPoint(1, 1), Silhouette(image, TColorToQColor(clBtnHighlight)));
            p.drawImage(at, Silhouette(image, TColorToQColor(clBtnShadow)));
        }
        if (mark) {
            const int mx = gx + gw + m_popupMenuMarkGap + shift;
            // Centres the 3 pixel high mark on the glyph: 6 pixels down for a glyph of 16.
            const int my = gy + (gh - 3) / 2 + shift;
            if (isEnabled()) {
                DrawMark(p, mx, my, palette().color(foregroundRole()));
            } else {
                DrawMark(p, mx + 1, my + 1, TColorToQColor(clBtnHighlight));
                DrawMark(p, mx, my, TColorToQColor(clBtnShadow));
            }
        }
    }

    if (hasCaption) {
        // Beside a glyph the rectangle is exactly the measured text. Alone, the caption gets the
        // whole client area, and AlignCenter in DrawCaption centres it.
        const QRect textRect = hasGlyph ? QRect(tx + shift, ty + shift, tw, th)
                                        : client.translated(shift, shift);
        DrawCaption(p, textRect);
    }
}

void TOrvinCustomButton::DrawCaption(QPainter& p, const QRect& r)
{
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextExpandTabs;
    p.setFont(font());
    if (!isEnabled()) {
        // The same light-then-dark engraving as for a disabled glyph.
        p.setPen(TColorToQColor(clBtnHighlight));
        p.drawText(r.translated(1, 1), flags, text());
        p.setPen(TColorToQColor(clBtnShadow));
        p.drawText(r, flags, text());
        return;
    }
    const bool hot = m_hotTrack && (m_hot || m_down);
    p.setPen(hot ? TColorToQColor(m_hotTrackColor) : palette().color(QPalette::ButtonText));
    p.drawText(r, flags, text());
}

// --- Clicking --------------------------------------------------------------------------------

void TOrvinCustomButton::Click()
{
    // A slot connected to clicked may delete the button, and the kind's action may end the dialog
    // that owns it. The pointer turns null then, so it is tested before members are used again.
    QPointer<TOrvinCustomButton> self(this);
    emit clicked(false);
    if (!self)
        return;
    DoKindAction();
    if (self && m_popupMenu && isEnabled())
        OpenPopup();
}

void TOrvinCustomButton::DoKindAction()
{
    int result = 0;
    switch (m_kind) {
    case skOK: result = 1; break;
    case skCancel: result = 2; break;
    case skAbort: result = 3; break;
    case skRetry: result = 4; break;
    case skIgnore: result = 5; break;
    case skYes: result = 6; break;
    case skNo: result = 7; break;
    case skAll: result = 8; break;
    case skHelp:
        // Takes the nearest context that is not 0, from the button itself up through its parents.
        // If there is none, nothing opens.
        for (QWidget* w = this; w; w = w->parentWidget()) {
            const int context = w->property("HelpContext").toInt();
            if (context != 0) {
                ShowHelp(context);
                break;
            }
        }
        return;
    case skClose:
        window()->close();
        return;
    case skCustom:
    case skSilly:
        return;
    }
    // The result goes to both SetModalResult and done(), which ends the dialog. In a window that
    // is not a QDialog these kinds do no more than emit clicked.
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        SetModalResult(*dialog, result);
        dialog->done(result);
    }
}

QPoint TOrvinCustomButton::PopupPosition(int menuWidth) const
{
    switch (m_positionPopup) {
    case puLeft:
        // Leaves one pixel column free between menu and button: a menu 120 wide starts at -121 and
        // ends at -2. On the right, a button 75 wide puts the menu at 76, leaving column 75 free.
        return mapToGlobal(QPoint(-1 - menuWidth, 0));
    case puRight:
        return mapToGlobal(QPoint(width() + 1, 0));
    case puDown:
        break;
    }
    return mapToGlobal(QPoint(-1, height()));
}

void TOrvinCustomButton::OpenPopup()
{
    QMenu* menu = m_popupMenu.data();
    if (!menu)
        return;
    // popup() returns at once, so the button's cleanup waits for aboutToHide. The size hint stands
    // in for the width, as the menu may not have been laid out yet.
    menu->popup(PopupPosition(menu->sizeHint().width()));
}

void TOrvinCustomButton::StopTimers()
{
    m_startTimer->stop();
    m_repeatTimer->stop();
}

void TOrvinCustomButton::RepeatStartTick()
{
    m_startTimer->stop();
    // The press may have ended by the time the first delay runs out.
    if (m_repeatAction && m_down)
        m_repeatTimer->start(m_repeatInterval);
}

void TOrvinCustomButton::RepeatTick()
{
    // Repeats emit the signal alone; the kind's action and the menu belong to Click.
    if (m_repeatAction && m_down)
        emit clicked(false);
    else
        m_repeatTimer->stop();
}

// --- Mouse -----------------------------------------------------------------------------------

void TOrvinCustomButton::SetHot(bool hot)
{
    // Mouse moves call this constantly, so it repaints only on a real change.
    if (m_hot == hot)
        return;
    m_hot = hot;
    update();
}

void TOrvinCustomButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    if (!isEnabled())
        return;
    if (OnMouseOver)
        OnMouseOver();
    // With a menu attached, these styles take the focus as soon as the mouse enters.
    if (IsFocusStyle() && m_popupMenu)
        setFocus(Qt::MouseFocusReason);
    if (m_cursorHand)
        setCursor(Qt::PointingHandCursor);
    SetHot(true);
}

void TOrvinCustomButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    if (!isEnabled())
        return;
    if (OnMouseOut)
        OnMouseOut();
    unsetCursor();
    StopTimers();
    SetHot(false);
}

void TOrvinCustomButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        // Lets the parent receive the press.
        event->ignore();
        return;
    }
    m_down = true;
    m_hot = true;
    if (m_repeatAction)
        m_startTimer->start(m_repeatStartInterval);
    update();
    // The menu opens on the press, without waiting for the release. Its hide handler clears m_down
    // again.
    if (m_popupMenu)
        OpenPopup();
}

void TOrvinCustomButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_down)
        return;
    // While the button is held, the mouse leaving or re-entering changes the drawing.
    const bool inside = rect().contains(event->position().toPoint());
    // Moving back inside makes the button hot again but does not restart the repeats; that takes a
    // new press.
    if (!inside)
        StopTimers();
    SetHot(inside);
}

void TOrvinCustomButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before Click, so slots already find the button released. The second press of a
    // double click does not set it, and the release after it therefore adds no click.
    const bool wasDown = std::exchange(m_down, false);
    StopTimers();
    // Releasing outside the button cancels the click.
    if (!isEnabled() || !rect().contains(event->position().toPoint())) {
        update();
        return;
    }
    SetHot(true);
    update();
    if (IsFocusStyle())
        setFocus(Qt::MouseFocusReason);
    // A click follows here even after repeats: three repeats and a release inside emit clicked
    // four times. It stays the last step because a slot may delete the button.
    if (wasDown)
        Click();
}

void TOrvinCustomButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press and release clicked already; the second press clicks once more.
    if (event->button() == Qt::LeftButton && isEnabled())
        Click();
}

// --- Keys ------------------------------------------------------------------------------------

bool TOrvinCustomButton::CanTakeFocus() const
{
    // Keeps hidden and disabled buttons from answering the window's Enter or Escape.
    return isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus;
}

bool TOrvinCustomButton::IsActiveDefault() const
{
    if (hasFocus())
        return true;
    // Another focused button of this class in the same window claims Enter for itself. With the
    // focus elsewhere, say in an edit field, the button marked as default gets it.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window() && qobject_cast<TOrvinCustomButton*>(focus))
        return false;
    return m_default;
}

void TOrvinCustomButton::WatchWindow()
{
    QWidget* w = window();
    // A button without a parent is its own window and needs no filter, as its keys arrive in
    // keyPressEvent anyway.
    if (w == this)
        w = nullptr;
    if (m_watchedWindow == w)
        return;
    // Otherwise keys pressed in the former window would still click this button.
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = w;
    if (w)
        w->installEventFilter(this);
}

static bool PlainKey(const QKeyEvent* event)
{
    // The keypad modifier is not tested, so Enter on the number pad counts as plain.
    return (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        == 0;
}

void TOrvinCustomButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (PlainKey(event) && isEnabled()) {
        // The click happens on the press, for Space as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
            || (key == Qt::Key_Escape && m_cancel)) {
            event->accept();
            Click();
            return;
        }
    }
    // Goes past QAbstractButton, whose own key handling would otherwise apply next to this one.
    // Keys not used here can travel on to the parent.
    QWidget::keyPressEvent(event);
}

void TOrvinCustomButton::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}

bool TOrvinCustomButton::eventFilter(QObject* watched, QEvent* event)
{
    // Qt passes a key up to the window only if the focused widget and the parents between left it
    // unaccepted. A text edit that uses Enter for a new line thus keeps it.
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (PlainKey(key) && CanTakeFocus()) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if ((enter && IsActiveDefault()) || (key->key() == Qt::Key_Escape && m_cancel)) {
                Click();
                // Stops the event, so a QDialog does not act on the same Enter or Escape.
                return true;
            }
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

bool TOrvinCustomButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        // The accelerator character of the caption.
        if (isEnabled())
            Click();
        // Handled here, before QAbstractButton could start its own animated click.
        return true;
    case QEvent::ParentChange:
    // Moving an ancestor to another window sends this button no ParentChange, so the window is
    // checked again when it is shown.
    case QEvent::Show:
        WatchWindow();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void TOrvinCustomButton::changeEvent(QEvent* event)
{
    // Disabling in the middle of a press ends it, including running repeats. The mouse handlers
    // return early for a disabled button and would not clear this state.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_hot = false;
        m_down = false;
        StopTimers();
    }
    QAbstractButton::changeEvent(event);
    update();
}

// --- TOrvinButton ----------------------------------------------------------------------------

TOrvinButton::TOrvinButton(QWidget* parent)
    : TOrvinCustomButton(parent)
{
}
