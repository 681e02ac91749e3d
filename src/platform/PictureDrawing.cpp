#include "platform/PictureDrawing.h"

#include <QList>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

bool IsPictureOfNumbers(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return true;
    default:
        return false;
    }
}

namespace {

// The colours the picture's numbers stand for, premultiplied, with `leftOut` cleared; *opaque
// whether none lets anything through.
std::vector<QRgb> ColoursOf(const QImage& picture, std::optional<QRgb> leftOut, bool* opaque)
{
    std::vector<QRgb> colours(size_t(1) << picture.depth(), qRgb(0, 0, 0));
    if (picture.format() == QImage::Format_Grayscale8) {
        for (int i = 0; i < 256; ++i)
            colours[size_t(i)] = qRgb(i, i, i);
    } else {
        const QList<QRgb> table = picture.colorTable();
        std::copy_n(table.begin(), std::min<size_t>(table.size(), colours.size()), colours.begin());
    }
    *opaque = true;
    for (QRgb& colour : colours) {
        if (leftOut && colour == *leftOut)
            colour = 0;
        *opaque = *opaque && qAlpha(colour) == 255;
        colour = qPremultiply(colour);
    }
    return colours;
}

// The picture drawn at `size`, the part `part` of it: each pixel the picture's nearest one.
QImage Converted(const QImage& picture, QSize size, const QRect& part, std::optional<QRgb> leftOut)
{
    bool opaque = true;
    const std::vector<QRgb> colours = ColoursOf(picture, leftOut, &opaque);
    QImage out(part.size(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    // The pixel of the picture under the middle of each one drawn; a middle on the border of
    // two is the first's, as Qt takes it.
    const auto nearest = [](int at, qint64 drawn, qint64 whole) {
        return int(std::min<qint64>(whole - 1, ((2 * qint64(at) + 1) * whole - 1) / (2 * drawn)));
    };
    std::vector<int> columns(size_t(part.width()));
    for (int x = 0; x < part.width(); ++x)
        columns[size_t(x)] = nearest(part.left() + x, size.width(), picture.width());
    const QImage::Format format = picture.format();
    int lastRow = -1;
    for (int y = 0; y < part.height(); ++y) {
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int row = nearest(part.top() + y, size.height(), picture.height());
        if (row == lastRow) {
            std::memcpy(to, out.constScanLine(y - 1), size_t(part.width()) * sizeof(QRgb));
            continue;
        }
        lastRow = row;
        const uchar* from = picture.constScanLine(row);
        if (format == QImage::Format_Mono) {
            for (int x = 0; x < part.width(); ++x) {
                const int c = columns[size_t(x)];
                to[x] = colours[(from[c >> 3] >> (7 - (c & 7))) & 1];
            }
        } else if (format == QImage::Format_MonoLSB) {
            for (int x = 0; x < part.width(); ++x) {
                const int c = columns[size_t(x)];
                to[x] = colours[(from[c >> 3] >> (c & 7)) & 1];
            }
        } else {
            for (int x = 0; x < part.width(); ++x)
                to[x] = colours[from[columns[size_t(x)]]];
        }
    }
    return out;
}

// The numbers of row `y` of the picture, one byte each.
void NumbersOfRow(const QImage& picture, int y, std::vector<uint8_t>& numbers)
{
    const uchar* from = picture.constScanLine(y);
    const int width = picture.width();
    const QImage::Format format = picture.format();
    if (format != QImage::Format_Mono && format != QImage::Format_MonoLSB) {
        std::memcpy(numbers.data(), from, size_t(width));
        return;
    }
    // Eight pixels a byte, the first in its high bit (Mono) or its low bit (MonoLSB).
    static const auto bits = [] {
        std::array<std::array<std::array<uint8_t, 8>, 256>, 2> table{};
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k) {
                table[0][size_t(b)][size_t(k)] = uint8_t((b >> (7 - k)) & 1);
                table[1][size_t(b)][size_t(k)] = uint8_t((b >> k) & 1);
            }
        return table;
    }();
    const auto& order = bits[format == QImage::Format_MonoLSB ? 1 : 0];
    for (int x = 0; x < width; x += 8)
        std::memcpy(numbers.data() + x, order[from[x >> 3]].data(), size_t(std::min(8, width - x)));
}

// What the drawings keep in all, counted in the window's thread (where they paint).
qint64 g_keptInAll = 0;

// A picture of numbers of more pixels is brought down to a slide from its numbers, not converted
// whole first (writing 128 MB for a 1-bit picture of 8192 x 4096 took the window half a second).
constexpr qint64 kShrunkFromPixels = 4 * 1024 * 1024;

// The picture brought down to `size` (no larger than the picture either way), each pixel drawn
// the mean of the colours of the picture's pixels under it, each as much as lies under it: the
// colours mixed as Qt mixes them at 32 bits, from the numbers, with no picture of 32 bits of the
// picture's size made. Null where the picture is too large to be summed so.
QImage Shrunk(const QImage& picture, QSize size)
{
    const qint64 wide = picture.width(), high = picture.height(), w = size.width(), h = size.height();
    if (wide >= (qint64(1) << 23))
        return QImage();
    bool opaque = true;
    const std::vector<QRgb> colours = ColoursOf(picture, std::nullopt, &opaque);
    QImage out(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    // Each colour as two words of two channels, 32 bits apart, summed at once: a row's sum of a
    // channel, each pixel by its share, is at most 255 times the row's width and w more.
    std::vector<uint64_t> redBlue(colours.size()), alphaGreen(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        redBlue[i] = uint64_t(qRed(colours[i])) << 32 | uint64_t(qBlue(colours[i]));
        alphaGreen[i] = uint64_t(qAlpha(colours[i])) << 32 | uint64_t(qGreen(colours[i]));
    }
    // Measured in steps of which a pixel of the picture is w (h) wide and one drawn `wide`
    // (`high`): column o drawn takes the picture's pixels wholly under it, [first, end), and
    // the share of the one across each of its borders.
    struct TColumn {
        qint64 first, end;
        qint64 leftPixel, leftShare;    // the pixel across its left border, and its share
        qint64 rightPixel, rightShare;  // the pixel across its right border, and its share
    };
    std::vector<TColumn> drawnColumns(static_cast<size_t>(w));
    for (qint64 o = 0; o < w; ++o) {
        const qint64 left = o * wide, right = (o + 1) * wide;
        TColumn& c = drawnColumns[size_t(o)];
        c.first = (left + w - 1) / w;
        c.end = right / w;
        c.leftPixel = left / w;
        c.leftShare = left % w ? w - left % w : 0;
        c.rightPixel = right / w;
        c.rightShare = right % w;
    }
    std::vector<uint8_t> numbers(static_cast<size_t>(wide));
    // The rows summed into the row drawn and the next, channel by channel: those wholly under
    // it counted once, the others by their share.
    std::vector<uint64_t> whole(size_t(w) * 4), part(size_t(w) * 4), next(size_t(w) * 4);
    const uint64_t all = uint64_t(wide) * uint64_t(high);
    qint64 drawnRow = 0;
    for (qint64 y = 0; y < high && drawnRow < h; ++y) {
        NumbersOfRow(picture, int(y), numbers);
        const qint64 down = std::min(h, (drawnRow + 1) * high - y * h);
        for (qint64 o = 0; o < w; ++o) {
            const TColumn& c = drawnColumns[size_t(o)];
            uint64_t rb = 0, ag = 0;
            for (qint64 x = c.first; x < c.end; ++x) {
                rb += redBlue[numbers[size_t(x)]];
                ag += alphaGreen[numbers[size_t(x)]];
            }
            rb *= uint64_t(w);
            ag *= uint64_t(w);
            if (c.leftShare) {
                rb += redBlue[numbers[size_t(c.leftPixel)]] * uint64_t(c.leftShare);
                ag += alphaGreen[numbers[size_t(c.leftPixel)]] * uint64_t(c.leftShare);
            }
            if (c.rightShare) {
                rb += redBlue[numbers[size_t(c.rightPixel)]] * uint64_t(c.rightShare);
                ag += alphaGreen[numbers[size_t(c.rightPixel)]] * uint64_t(c.rightShare);
            }
            const uint64_t channels[4] = {ag >> 32, rb >> 32, ag & 0xFFFFFFFF, rb & 0xFFFFFFFF};
            uint64_t* const sums = (down == h ? whole : part).data() + size_t(o) * 4;
            for (size_t k = 0; k < 4; ++k)
                sums[k] += down == h ? channels[k] : channels[k] * uint64_t(down);
            if (down < h)
                for (size_t k = 0; k < 4; ++k)
                    next[size_t(o) * 4 + k] += channels[k] * uint64_t(h - down);
        }
        if ((y + 1) * h < (drawnRow + 1) * high)
            continue;
        // The row drawn is whole: its sums share out as its colours.
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(int(drawnRow)));
        for (size_t o = 0; o < size_t(w); ++o) {
            const auto mean = [&, o](size_t k) {
                return int(((whole[o * 4 + k] * uint64_t(h) + part[o * 4 + k]) + all / 2) / all);
            };
            to[o] = qRgba(mean(1), mean(2), mean(3), mean(0));
        }
        std::fill(whole.begin(), whole.end(), 0);
        part.swap(next);
        std::fill(next.begin(), next.end(), 0);
        ++drawnRow;
    }
    return out;
}

} // namespace

void TPictureDrawing::Draw(QPainter& painter, const QRect& target, const QImage& picture, std::optional<QRgb> leftOut)
{
    if (picture.isNull() || target.isEmpty())
        return;
    if (m_scaling == TScaling::Nearest && !IsPictureOfNumbers(picture)) {
        m_kept = QImage();
        Count();
        painter.drawImage(target, picture);
        return;
    }
    // At the device's pixels: on a screen of 2 device pixels to one, twice as many of the
    // picture's pixels show, as where Qt draws it.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize drawn = (QSizeF(target.size()) * ratio).toSize();
    if (drawn.isEmpty())
        return;
    const bool same = !m_kept.isNull() && m_picture == picture.cacheKey() && m_size == drawn &&
                      m_kept.devicePixelRatio() == ratio && m_leftOut == leftOut;
    if (m_scaling == TScaling::Smooth) {
        if (!same) {
            // Colour numbers are smoothed as their colours: Qt's scaling of them keeps numbers,
            // which it picks instead of mixing (and takes long to). A large picture brought down
            // both ways is mixed from its numbers; any other is converted whole first.
            const bool numbers = IsPictureOfNumbers(picture);
            m_kept = numbers && qint64(picture.width()) * picture.height() > kShrunkFromPixels &&
                    drawn.width() <= picture.width() && drawn.height() <= picture.height()
                ? Shrunk(picture, drawn)
                : QImage();
            if (m_kept.isNull())
                m_kept = (numbers ? picture.convertToFormat(picture.hasAlphaChannel()
                                                                ? QImage::Format_ARGB32_Premultiplied
                                                                : QImage::Format_RGB32)
                                  : picture)
                             .scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_kept.convertTo(m_kept.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            m_part = QRect(QPoint(0, 0), drawn);
        }
    } else {
        QRectF shown = target;
        if (painter.hasClipping())
            shown &= painter.clipBoundingRect();
        const QRect part =
            QRectF(shown.translated(-target.topLeft()).topLeft() * ratio, shown.size() * ratio).toAlignedRect() &
            QRect(QPoint(0, 0), drawn);
        if (part.isEmpty())
            return;
        if (!same || !m_part.contains(part)) {
            m_kept = Converted(picture, drawn, part, leftOut);
            m_part = part;
        }
    }
    m_kept.setDevicePixelRatio(ratio);
    m_picture = picture.cacheKey();
    m_size = drawn;
    m_leftOut = leftOut;
    painter.drawImage(QPointF(target.topLeft()) + QPointF(m_part.topLeft()) / ratio, m_kept);
    // The part shown is kept while it is no larger than the picture at 32 bits (a paint of the
    // whole of a large element, its picture for a published page, leaves nothing behind), and
    // while what all drawings keep stays within kKeptInAll: however many elements show one
    // picture, they hold no more beside it.
    if (m_scaling == TScaling::Nearest) {
        const qint64 bytes = m_kept.sizeInBytes();
        if (bytes > qint64(picture.width()) * picture.height() * 4 || g_keptInAll - m_counted + bytes > kKeptInAll)
            m_kept = QImage();
        Count();
    }
}

TPictureDrawing::~TPictureDrawing()
{
    m_kept = QImage();
    Count();
}

void TPictureDrawing::Count()
{
    const qint64 bytes = m_kept.isNull() ? 0 : m_kept.sizeInBytes();
    g_keptInAll += bytes - m_counted;
    m_counted = bytes;
}
