/*
 * Draws a lamp with a shaded body, a gap and up to two bevelled borders, at any angle, plus an
 * optional glow. Layout turns the sizes and the angle into four nested outlines, the widget size
 * and the mask; RenderState paints from those outlines, so it has to come after Layout. Property
 * changes run through Changed, which lays out again if the shape is affected and marks the
 * pictures as due. The lit and unlit pictures are then made together when needed, and switching
 * merely picks one. The glow reaches beyond the lamp and is therefore a separate widget in the
 * parent, kept in step by UpdateGlow.
 */
#include "frontpanel/elements/indicators/LampWidget.h"

#include "platform/Colors.h"
#include "platform/Types.h"
#include "widgets/ImageList.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRandomGenerator>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int RoundEven(double x)
{
    return int(std::nearbyint(x));  // the default rounding mode: halves to even
}

// Red sits in the lowest byte, so shifts of 0, 8 and 16 give red, green and blue: 0x0000FF is pure
// red. This is the reverse of QRgb, which is why colours are taken apart before they reach a
// picture.
int Channel(int32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}

int32_t Shifted(int32_t color, int delta)
{
    // Clamping each channel keeps an overflow out of its neighbour: 240 + 32 stops at 255.
    auto ch = [&](int shift) { return std::clamp(Channel(color, shift) + delta, 0, 255); };
    return ch(0) | (ch(8) << 8) | (ch(16) << 16);
}

// The body outline grown by d, in box coordinates (margin c), clockwise on screen.
std::vector<QPointF> GrownOutline(TIxLedClass shape, int w, int h, int c, int d)
{
    // The number of points depends on the shape and on w and h, never on d. Quad pairs point i of
    // one outline with point i of the next, so a new shape has to keep to this.
    std::vector<QPointF> p;
    const double fd = d;
    switch (shape) {
    case ixlcRect:
        p = {{double(c - d), double(c - d)}, {double(c + w + d), double(c - d)},
             {double(c + w + d), double(c + h + d)}, {double(c - d), double(c + h + d)}};
        break;
    case ixlcRound: {
        const int m = std::max({w, h, 1});
        // Starts at the top and goes clockwise, since y points down. A body of 24 x 14 gets 48
        // points, 7.5 degrees apart.
        for (int i = 0; i < 2 * m; ++i) {
            const double t = i * kPi / m;
            p.emplace_back(c + w / 2.0 + std::sin(t) * (w / 2.0 + fd),
                           c + h / 2.0 - std::cos(t) * (h / 2.0 + fd));
        }
        break;
    }
    case ixlcRomb:
        p = {{double(c + w / 2), double(c - d)}, {double(c + w + d), double(c + h / 2)},
             {double(c + w / 2), double(c + h + d)}, {double(c - d), double(c + h / 2)}};
        break;
    case ixlcHalfCircle: {
        const int n = 2 * std::max({w, h, 1});
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 makes the last arc point land exactly at the bottom. The two
            // corners after it close the flat left side.
            const double t = i * kPi / (n - 1);
            p.emplace_back(c + std::sin(t) * (w + fd), c + h / 2.0 - std::cos(t) * (h / 2.0 + fd));
        }
        p.emplace_back(c - fd, c + h + fd);
        p.emplace_back(c - fd, c - fd);
        break;
    }
    case ixlcTriangle:
        p = {{double(c + w / 2), double(c - d)}, {double(c + w + d), double(c + h + d)},
             {double(c - d), double(c + h + d)}};
        break;
    case ixlcTrapezium:
        // The top edge covers the middle half of the width: 24 pixels give 6 to 18. It grows by
        // only d / 2 at each end, the bottom edge by d.
        p = {{double(c + w / 4 - d / 2), double(c - d)},
             {double(c + (3 * w) / 4 + d / 2), double(c - d)},
             {double(c + w + d), double(c + h + d)}, {double(c - d), double(c + h + d)}};
        break;
    }
    // A value that is none of the shapes leaves the list empty; RenderState checks for that before
    // it draws a ring.
    return p;
}

// A texture covering a picture of the size: tiled from (0, 0) or stretched over it.
QImage Covering(const QImage& texture, TIxglSubstanceMode mode, QSize size)
{
    // Both modes return exactly the asked size, so RenderState can read the texture at the same x
    // and y as its picture.
    if (mode == ixsmStretch)
        return texture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(size, QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QBrush(texture));
    return out;
}

// A picture of an image list; none when the list has no such picture.
QImage PictureOf(const TWLXCustomImageList* list, int listIndex, int imageIndex)
{
    // Without a valid picture the result stays null, which the substance setters take as "no
    // texture".
    QImage picture;
    if (list && list->IsValidIndex(listIndex, imageIndex))
        list->GetBitmap(listIndex, imageIndex, &picture);
    return picture;
}

// Every channel moved by delta, kept in 0 .. 255.
QImage Brightened(const QImage& texture, int delta)
{
    // The copy shares its pixels until scanLine detaches it, so the texture passed in is not
    // changed.
    QImage out = texture;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = qRgb(std::clamp(qRed(line[x]) + delta, 0, 255), std::clamp(qGreen(line[x]) + delta, 0, 255),
                           std::clamp(qBlue(line[x]) + delta, 0, 255));
    }
    return out;
}

QPolygonF Quad(const std::vector<QPointF>& inner, const std::vector<QPointF>& outer, size_t i)
{
    // The last edge runs back to point 0. Both outlines must have the same number of points.
    const size_t j = (i + 1) % inner.size();
    return QPolygonF({inner[i], outer[i], outer[j], inner[j]});
}

} // namespace

namespace LampGlowDetail {

// The glow around a lamp: a layer under it in its parent that adds its picture to what the
// parent and the siblings below painted.
class TLampGlowLayer : public QWidget {
public:
    explicit TLampGlowLayer(QWidget* parent)
        : QWidget(parent)
    {
        // The layer covers parts of the parent around the lamp, and clicks there must still reach
        // what lies below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Notes what the glow shows; the picture is made when it is painted, not here: a lamp
    // driven by a run changes its colour from the step. Switching on and off reuses it.
    void Take(QSize size, int emboSize, int intensity, int32_t color)
    {
        const std::array<int, 5> key{size.width(), size.height(), emboSize, intensity, color};
        if (key == m_key)
            return;
        m_key = key;
        m_picture = QImage();
        update();
    }

private:
    // No real size is -1, so the first call of Take always counts as a change.
    std::array<int, 5> m_key{-1, -1, -1, -1, -1};
    QImage m_picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_picture.isNull())
            m_picture = TITemboLED::GlowPicture(QSize(m_key[0], m_key[1]), m_key[2], m_key[3],
                                                m_key[4]);
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.drawImage(0, 0, m_picture);
    }
};

} // namespace LampGlowDetail

TITemboLED::TITemboLED(QWidget* parent)
    : QWidget(parent)
{
    resize(24, 14);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TITemboLED::~TITemboLED()
{
    // The layer is a child of the lamp's parent, not of the lamp, so it would otherwise outlive
    // it.
    delete m_glow;
}

QImage TITemboLED::GlowPicture(QSize size, int emboSize, int intensity, int32_t color)
{
    const int w = size.width() + 2 * emboSize;
    const int h = size.height() + 2 * emboSize;
    QImage picture(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    const int red = Channel(color, 0), green = Channel(color, 8), blue = Channel(color, 16);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // u and v run from -1 to 1 over the picture, so the glow is an ellipse that fits its
        // proportions.
        const double v = 2.0 * y / picture.height() - 1;
        for (int x = 0; x < picture.width(); ++x) {
            const double u = 2.0 * x / picture.width() - 1;
            // Full at the centre, falling evenly to nothing at the ellipse. Intensity 10 gives 255
            // in the centre and 128 halfway out, intensity 5 gives 128 and 64. Corners lie beyond
            // distance 1, turn negative and are clamped to 0.
            const int o = std::clamp(RoundEven((255 - 255 * std::sqrt(u * u + v * v)) * intensity / 10.0), 0, 255);
            const int r = o * red / 255, g = o * green / 255, b = o * blue / 255;
            // The premultiplied format allows no channel above alpha, so the largest channel
            // serves as alpha.
            line[x] = qRgba(r, g, b, std::max({r, g, b}));
        }
    }
    return picture;
}

void TITemboLED::UpdateGlow()
{
    QWidget* parent = parentWidget();
    const bool wanted = m_emboOn && m_on && m_emboSize > 0 && parent && !isHidden();
    if (!wanted) {
        // The layer is only hidden, so its picture is still there when the lamp goes on again.
        if (m_glow)
            m_glow->hide();
        return;
    }
    auto* glow = static_cast<LampGlowDetail::TLampGlowLayer*>(m_glow.data());
    // After a change of parent the old layer still sits in the former one, so a new layer is made.
    if (!glow || glow->parentWidget() != parent) {
        delete m_glow;
        glow = new LampGlowDetail::TLampGlowLayer(parent);
        m_glow = glow;
    }
    const QRect area = geometry().adjusted(-m_emboSize, -m_emboSize, m_emboSize, m_emboSize);
    // Comes before the early return below, so that a layer which stays in place still gets a new
    // colour or intensity.
    glow->Take(size(), m_emboSize, m_emboIntensity, ColorToRGB(m_plasticColor));
    // A new colour from a run's step leaves a shown layer where it is: restacking walks the
    // parent's children.
    if (!glow->isHidden() && glow->geometry() == area)
        return;
    glow->setGeometry(area);
    glow->stackUnder(this);
    glow->show();
}

void TITemboLED::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A lamp hidden by itself takes its glow along here. If only the parent is hidden, the layer
    // disappears with it as its child.
    UpdateGlow();
}

void TITemboLED::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_glow && !m_glow->isHidden())
        UpdateGlow();
}

bool TITemboLED::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        UpdateGlow();
    return result;
}

int TITemboLED::Margin() const
{
    // A border without a style takes no room whatever its depth: gap 2, inner depth 3 and no outer
    // border give 5.
    int m = m_gap;
    if (m_innerStyle != ixblsNone)
        m += m_innerDepth;
    if (m_outerStyle != ixblsNone)
        m += m_outerDepth;
    return m;
}

bool TITemboLED::QuarterAngle() const
{
    // The angle is in tenths of a degree, 1800 being half a turn. One tenth off a quarter turn
    // already gives about 0.0017, above the tolerance, so only multiples of 900 pass.
    const double a = m_angle * kPi / 1800.0;
    return std::abs(std::cos(a)) < 1e-4 || std::abs(std::sin(a)) < 1e-4;
}

void TITemboLED::Layout()
{
    m_laidOut = true;
    const int m = Margin();
    const double a = m_angle * kPi / 1800.0;
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const int bw = 2 * m + m_ledWidth;
    const int bh = 2 * m + m_ledHeight;
    // Size of the upright box around the turned lamp: 24 x 14 at 900 becomes 14 x 24.
    const int cw = RoundEven(std::abs(ca) * bw + std::abs(sa) * bh);
    const int ch = RoundEven(std::abs(sa) * bw + std::abs(ca) * bh);
    if (size() != QSize(cw, ch)) {
        // The resize can call resizeEvent at once, which would refit the body and lay out again;
        // the flag makes it return early.
        m_inLayout = true;
        resize(cw, ch);
        m_inLayout = false;
    }
    const int inner = m_innerStyle == ixblsNone ? 0 : m_innerDepth;
    const int outer = m_outerStyle == ixblsNone ? 0 : m_outerDepth;
    // Distances of the outlines from the body, from the inside out: the body itself, the end of
    // the gap, of the inner border and of the outer border. A border without a style makes two of
    // them coincide.
    const int grow[4] = {0, m_gap, m_gap + inner, m_gap + inner + outer};
    const double bx = m + m_ledWidth / 2.0;
    const double by = m + m_ledHeight / 2.0;
    // These offsets put the turned body centre at the centre of the widget. Positive angles turn
    // counterclockwise on screen.
    const double g = cw / 2.0 - (ca * bx + sa * by);
    const double hh = ch / 2.0 - (-sa * bx + ca * by);
    for (int r = 0; r < 4; ++r) {
        std::vector<QPointF> p = GrownOutline(m_ledClass, m_ledWidth, m_ledHeight, m, grow[r]);
        for (QPointF& q : p) {
            const double x = q.x();
            const double y = q.y();
            // Whole pixels let neighbouring rings meet in the same corner points.
            q = QPointF(RoundEven(g + ca * x + sa * y), RoundEven(hh - sa * x + ca * y));
        }
        m_outlines[size_t(r)] = std::move(p);
    }
    QPolygon region;
    for (const QPointF& q : m_outlines[3])
        region << q.toPoint();
    // The mask cuts the widget to the outermost outline, so the picture's corners never show and
    // the parent stays visible there.
    setMask(QRegion(region, Qt::OddEvenFill));
}

void TITemboLED::FollowParent()
{
    if (FillsParent && parentWidget())
        setGeometry(parentWidget()->rect());
}

void TITemboLED::FitBodyTo(QSize size)
{
    // At a slanted angle the outer size does not settle width and height of the body, so both stay
    // as they are.
    if (!QuarterAngle())
        return;
    const int m = Margin();
    // On its side the lamp swaps its measures: 30 x 20 with margin 3 at 900 gives a body 14 wide
    // and 24 high.
    const bool across = std::abs(std::sin(m_angle * kPi / 1800.0)) > 0.5;
    m_ledWidth = std::max(0, (across ? size.height() : size.width()) - 2 * m);
    m_ledHeight = std::max(0, (across ? size.width() : size.height()) - 2 * m);
}

void TITemboLED::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_inLayout)
        return;
    FitBodyTo(size());
    // At other angles the layout moves the widget back to the size the lamp needs.
    Layout();
    Render();
    update();
    if (m_glow && !m_glow->isHidden())
        UpdateGlow();
}

void TITemboLED::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_laidOut) {
        Layout();
        Render();
    }
    UpdateGlow();
}

void TITemboLED::Changed(bool relayout)
{
    // Only changes that move an outline need a layout; colours and textures just make the pictures
    // due.
    if (relayout) {
        // A lamp that fills its parent keeps doing so: the body takes what the border leaves.
        if (FillsParent && parentWidget())
            FitBodyTo(parentWidget()->size());
        Layout();
    }
    else if (!m_laidOut)
        Layout();
    // The pictures are rendered when they are next needed (painting or reading them).
    m_dirty = true;
    update();
}

void TITemboLED::EnsureRendered() const
{
    // Comparing the size as well catches a lamp that was resized since the last rendering.
    if (!m_dirty && m_lit.size() == size())
        return;
    m_unlit = RenderState(false);
    m_lit = RenderState(true);
    m_dirty = false;
}

QImage TITemboLED::RenderState(bool lit) const
{
    const int wb = width();
    const int hb = height();
    QImage image(std::max(wb, 1), std::max(hb, 1), QImage::Format_RGB32);
    if (image.isNull())
        return image;  // no memory for a picture of that size: nothing is drawn
    const int m = Margin();
    const double hx = wb / 2.0 - m;
    const double hy = hb / 2.0 - m;
    // The depth steepens the fall of brightness. With hx 12, hy 7 and depth 4, v is 1.4 and the
    // divisor drops from 19 to 16.2. At depth 10, v is half the smaller measure, so the divisor
    // stays positive as long as the body has a size.
    const double v = m_plasticDepth / 20.0 * std::min(hx, hy);
    double denom = hx + hy - 2 * v;
    if (denom <= 0)
        denom = 1;
    // The unlit lamp has half the brightness: a channel of 200 becomes 100, while lit it stays
    // 200.
    const int f = lit ? 2 : 1;
    const int r = (Channel(m_plasticColor, 0) * f) / 2;
    const int gch = (Channel(m_plasticColor, 8) * f) / 2;
    const int b = (Channel(m_plasticColor, 16) * f) / 2;
    // The body texture laid over the picture first, tiled from (0, 0) or stretched.
    const QImage body = m_bodyTexture.isNull() ? QImage() : Covering(m_bodyTexture, m_bodyMode, image.size());
    const int k = body.isNull() ? 90 : 127;
    QRandomGenerator* random = QRandomGenerator::global();
    const int grain = 3 * m_plasticDepth;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* texel = body.isNull() ? nullptr : reinterpret_cast<const QRgb*>(body.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Distance is counted as horizontal plus vertical, so equal brightness forms diamonds.
            // Without a texture the shade falls from 255 in the centre to 165 where the distance
            // equals the divisor.
            int shade = RoundEven(255 - k * (std::abs(x - wb / 2.0) + std::abs(y - hb / 2.0))
                                            / denom);
            // Random grain gives a slightly rough surface. Depth 4 shifts the shade by +4 to +15,
            // depth 10 by -14 to +15. The bound has to be above 0, which a depth of at least 1
            // ensures.
            shade += 15 - int(random->bounded(grain));
            shade = std::clamp(shade, 0, 255);
            if (texel)
                line[x] = qRgb(shade * ((qRed(texel[x]) * f) / 2) / 255,
                               shade * ((qGreen(texel[x]) * f) / 2) / 255,
                               shade * ((qBlue(texel[x]) * f) / 2) / 255);
            else
                line[x] = qRgb(shade * r / 255, shade * gch / 255, shade * b / 255);
        }
    }
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    auto textureBrush = [&](const QImage& texture) {
        return QBrush(Covering(texture, m_borderMode, image.size()));
    };
    const bool bordered = !m_borderTexture.isNull();
    const auto& p0 = m_outlines[0];
    const auto& p1 = m_outlines[1];
    if (m_gap > 0 && !p0.empty()) {
        QPainterPath ring;
        // Neighbouring pieces may overlap after rounding; with the odd-even rule such spots would
        // become holes.
        ring.setFillRule(Qt::WindingFill);
        for (size_t i = 0; i < p0.size(); ++i)
            ring.addPolygon(Quad(p0, p1, i));
        if (bordered)
            painter.fillPath(ring, textureBrush(m_borderTexture));
        else
            painter.fillPath(ring, TColorToQColor(m_gapColor));
    }
    auto border = [&](const std::vector<QPointF>& in, const std::vector<QPointF>& out,
                      TIxBorderLedStyle style) {
        const QBrush light = bordered ? textureBrush(m_borderLight)
                                      : QBrush(TColorToQColor(Shifted(m_borderColor, 32)));
        const QBrush dark = bordered ? textureBrush(m_borderDark)
                                     : QBrush(TColorToQColor(Shifted(m_borderColor, -32)));
        const double limit = 1.0 / std::sqrt(2.0);
        for (size_t i = 0; i < out.size(); ++i) {
            const size_t j = (i + 1) % out.size();
            // Direction of the edge in tenths of a degree, with y turned to point up. On a
            // clockwise outline the top edge gives 0, the left 900, the bottom 1800 and the right
            // -900.
            int tenths = RoundEven(std::atan2(out[i].y() - out[j].y(), out[j].x() - out[i].x())
                                   * 1800.0 / kPi);
            // Half a turn more swaps light and dark, which makes the border look sunken.
            if (style == ixblsDown)
                tenths += 1800;
            const double phi = tenths * kPi / 1800.0;
            const double s = std::sin(phi);
            const double c = std::cos(phi);
            // Dark from 135 to 315 degrees: the right and bottom edges of a raised border, as if
            // lit from the top left.
            const bool isDark = (s > 0 && c <= -limit) || (s <= 0 && c <= limit);
            painter.setBrush(isDark ? dark : light);
            painter.drawPolygon(Quad(in, out, i), Qt::OddEvenFill);
        }
    };
    if (m_outerStyle != ixblsNone && !m_outlines[3].empty())
        border(m_outlines[2], m_outlines[3], m_outerStyle);
    if (m_innerStyle != ixblsNone && !m_outlines[2].empty())
        border(m_outlines[1], m_outlines[2], m_innerStyle);
    return image;
}

void TITemboLED::Render()
{
    // Nothing is painted here; EnsureRendered does the work at the next painting or reading.
    m_dirty = true;
}

const QImage& TITemboLED::LitPicture() const
{
    EnsureRendered();
    return m_lit;
}

const QImage& TITemboLED::UnlitPicture() const
{
    EnsureRendered();
    return m_unlit;
}

void TITemboLED::paintEvent(QPaintEvent*)
{
    // Painting can come before the first show event, for instance when the widget is grabbed into
    // a picture.
    if (!m_laidOut)
        Layout();
    EnsureRendered();
    QPainter painter(this);
    painter.drawImage(0, 0, m_on ? m_lit : m_unlit);
    // A small red triangle in the top left corner marks the lamp while its parent has the keyboard
    // focus.
    if (parentWidget() && parentWidget()->hasFocus()) {
        painter.setPen(Qt::red);
        painter.setBrush(Qt::red);
        painter.drawPolygon(QPolygon({QPoint(3, 0), QPoint(5, 5), QPoint(0, 3)}));
    }
}

// --- Properties -----------------------------------------------------------------------------

void TITemboLED::SetLedClass(TIxLedClass value)
{
    if (value == m_ledClass || value > ixlcTrapezium)
        return;
    m_ledClass = value;
    Changed(true);
}

void TITemboLED::SetLedWidth(int value)
{
    if (value == m_ledWidth || value < 0)
        return;
    m_ledWidth = value;
    Changed(true);
}

void TITemboLED::SetLedHeight(int value)
{
    if (value == m_ledHeight || value < 0)
        return;
    m_ledHeight = value;
    Changed(true);
}

void TITemboLED::SetLedPlasticColor(int32_t value)
{
    if (value == m_plasticColor)
        return;
    m_plasticColor = value;
    Changed(false);
    // The glow has the body colour too and keeps its own picture, so it is told separately.
    UpdateGlow();
}

void TITemboLED::SetLedPlasticDepth(int value)
{
    // RenderState relies on this range for its grain bound and its divisor.
    if (value == m_plasticDepth || value < 1 || value > 10)
        return;
    m_plasticDepth = value;
    Changed(false);
}

void TITemboLED::SetLedOn(bool value)
{
    if (value == m_on)
        return;
    m_on = value;
    // Both pictures exist already: switching only shows the other one.
    update();
    UpdateGlow();
}

void TITemboLED::SetGap(int value)
{
    if (value == m_gap || value < 0)
        return;
    m_gap = value;
    Changed(true);
}

void TITemboLED::SetGapColor(int32_t value)
{
    if (value == m_gapColor)
        return;
    m_gapColor = value;
    Changed(false);
}

void TITemboLED::SetInnerBorderStyle(TIxBorderLedStyle value)
{
    // ixblsNone is the highest value accepted; Margin and Layout then leave the border out.
    if (value == m_innerStyle || value > ixblsNone)
        return;
    m_innerStyle = value;
    Changed(true);
}

void TITemboLED::SetOuterBorderStyle(TIxBorderLedStyle value)
{
    if (value == m_outerStyle || value > ixblsNone)
        return;
    m_outerStyle = value;
    Changed(true);
}

void TITemboLED::SetInnerBorderDepth(int value)
{
    if (value == m_innerDepth || value < 0)
        return;
    m_innerDepth = value;
    Changed(true);
}

void TITemboLED::SetOuterBorderDepth(int value)
{
    if (value == m_outerDepth || value < 0)
        return;
    m_outerDepth = value;
    Changed(true);
}

void TITemboLED::SetBorderColor(int32_t value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    Changed(false);
}

void TITemboLED::SetAngle(int value)
{
    // Brings the angle into -1799 to 1800 before the comparison, so a full turn counts as no
    // change: 2700 becomes -900, -1800 becomes 1800.
    while (value > 1800)
        value -= 3600;
    while (value < -1799)
        value += 3600;
    if (value == m_angle)
        return;
    m_angle = value;
    Changed(true);
}

void TITemboLED::SetEmboON(bool value)
{
    if (value == m_emboOn)
        return;
    m_emboOn = value;
    // The size of the glow does not affect the lamp's outlines or pictures, so neither layout nor
    // rendering is needed.
    update();
    UpdateGlow();
}

void TITemboLED::SetEmboSize(int value)
{
    if (value == m_emboSize || value < 0 || value > 49)
        return;
    m_emboSize = value;
    update();
    UpdateGlow();
}

void TITemboLED::SetBorderSubstance(const QImage& picture)
{
    // The pixel loops read 32-bit QRgb values, so other picture formats are converted first.
    m_borderTexture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    // The bevel shades are worked out once per texture, 64 up and 64 down, and not at each
    // rendering.
    m_borderLight = m_borderTexture.isNull() ? QImage() : Brightened(m_borderTexture, 64);
    m_borderDark = m_borderTexture.isNull() ? QImage() : Brightened(m_borderTexture, -64);
    Changed(false);
}

void TITemboLED::SetLedPlasticSubstance(const QImage& picture)
{
    m_bodyTexture = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    Changed(false);
}

void TITemboLED::SetBorderSubsMode(TIxglSubstanceMode value)
{
    if (value == m_borderMode)
        return;
    m_borderMode = value;
    Changed(false);
}

void TITemboLED::SetLedPlasticSubsMode(TIxglSubstanceMode value)
{
    if (value == m_bodyMode)
        return;
    m_bodyMode = value;
    Changed(false);
}

void TITemboLED::TakeBorderSubstance(const TWLXCustomImageList* list, int listIndex, int imageIndex)
{
    // An index without a picture removes the texture, and the border goes back to its plain
    // colours.
    SetBorderSubstance(PictureOf(list, listIndex, imageIndex));
}

void TITemboLED::TakeLedPlasticSubstance(const TWLXCustomImageList* list, int listIndex, int imageIndex)
{
    SetLedPlasticSubstance(PictureOf(list, listIndex, imageIndex));
}

void TITemboLED::SetEmboIntensity(int value)
{
    if (value == m_emboIntensity || value < 1 || value > 10)
        return;
    m_emboIntensity = value;
    update();
    UpdateGlow();
}
