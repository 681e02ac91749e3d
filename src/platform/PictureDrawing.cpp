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

// The numbers of row `y` of the picture, one byte each (those of 8 bits a pixel as they are; those
// of bits put in `numbers`, eight at a time: room for the picture's width rounded up to 8).
const uchar* NumbersOfRow(const QImage& picture, int y, std::vector<uint8_t>& numbers)
{
    const uchar* from = picture.constScanLine(y);
    const QImage::Format format = picture.format();
    if (format != QImage::Format_Mono && format != QImage::Format_MonoLSB)
        return from;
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
    for (size_t x = 0; x < numbers.size(); x += 8)
        std::memcpy(numbers.data() + x, order[from[x >> 3]].data(), 8);
    return numbers.data();
}

// What the drawings keep in all, counted in the window's thread (where they paint).
qint64 g_keptInAll = 0;

// A colour's four channels (blue, green, red, alpha: a QRgb's bytes in order), added and
// multiplied at once.
using TChannels = float __attribute__((vector_size(16)));
using TWhole = int __attribute__((vector_size(16)));

// Where a pixel drawn ends over the picture's, one way (`whole` of them brought to `drawn`, no
// more): the last of the picture's pixels under it, and the share of that one under the next
// pixel drawn (none where they end together).
struct TEnd {
    size_t last;
    float share;
};

std::vector<TEnd> EndsOf(qint64 whole, qint64 drawn)
{
    std::vector<TEnd> ends(static_cast<size_t>(drawn));
    for (qint64 o = 0; o < drawn; ++o) {
        // A pixel of the picture is `drawn` long, one drawn `whole`.
        const qint64 end = (o + 1) * whole, last = (end - 1) / drawn;
        ends[size_t(o)] = {size_t(last), float((last + 1) * drawn - end) / float(drawn)};
    }
    return ends;
}

// The picture brought down to `size` (no larger than the picture either way, nor the same),
// each pixel drawn the mean of the colours of the picture's pixels under it, each as much as lies
// under it: the colours mixed as Qt mixes them at 32 bits, from the numbers, with no copy of the
// picture at 32 bits. Each row of the picture is read once and its colours added, column by
// column, into the sums of the row drawn it lies under (a row across the border of two, by its
// share into each); a row drawn whole is then summed across, each pixel from the columns under it.
QImage Shrunk(const QImage& picture, QSize size)
{
    const size_t wide = size_t(picture.width()), w = size_t(size.width()), h = size_t(size.height());
    bool opaque = true;
    const std::vector<QRgb> colours = ColoursOf(picture, std::nullopt, &opaque);
    QImage out(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    std::vector<TChannels> channels(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        channels[i] = TChannels{float(qBlue(colours[i])), float(qGreen(colours[i])), float(qRed(colours[i])),
                                float(qAlpha(colours[i]))};
    const TChannels* colour = channels.data();
    const std::vector<TEnd> columns = EndsOf(qint64(wide), qint64(w)), rows = EndsOf(picture.height(), qint64(h));
    // The sums of the rows under the row drawn, column by column, and the shares of the next.
    std::vector<TChannels> under(wide), next(wide);
    std::vector<uint8_t> numbers[2];
    for (std::vector<uint8_t>& row : numbers)
        row.resize(picture.depth() == 1 ? (wide + 7) / 8 * 8 : 0);
    const float perPixel = float(w * h) / (float(wide) * float(picture.height()));
    size_t y = 0;
    for (size_t r = 0; r < h; ++r) {
        const TEnd end = rows[r];
        for (; y + 1 < end.last; y += 2) {
            const uchar* a = NumbersOfRow(picture, int(y), numbers[0]);
            const uchar* b = NumbersOfRow(picture, int(y) + 1, numbers[1]);
            for (size_t x = 0; x < wide; ++x)
                under[x] += colour[a[x]] + colour[b[x]];
        }
        if (y < end.last) {
            const uchar* a = NumbersOfRow(picture, int(y++), numbers[0]);
            for (size_t x = 0; x < wide; ++x)
                under[x] += colour[a[x]];
        }
        // The last row under it: its share under the next row drawn begins that one's sums.
        const uchar* a = NumbersOfRow(picture, int(y++), numbers[0]);
        for (size_t x = 0; x < wide; ++x) {
            const TChannels shared = colour[a[x]] * end.share;
            under[x] += colour[a[x]] - shared;
            next[x] = shared;
        }
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(int(r)));
        TChannels carried{};
        size_t x = 0;
        for (size_t o = 0; o < w; ++o) {
            TChannels sum = carried;
            for (; x < columns[o].last; ++x)
                sum += under[x];
            carried = under[x++] * columns[o].share;
            sum += under[x - 1] - carried;
            // Rounded to the nearest: the mean lies within 0 and 255.
            const TWhole mean = __builtin_convertvector(sum * perPixel + 0.5f, TWhole);
            to[o] = QRgb(mean[0]) | QRgb(mean[1]) << 8 | QRgb(mean[2]) << 16 | QRgb(mean[3]) << 24;
        }
        under.swap(next);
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
            // which it picks instead of mixing (and takes long to). A picture brought down is
            // mixed from its numbers (Shrunk); one drawn larger either way, or at its size, is
            // converted whole first.
            const bool numbers = IsPictureOfNumbers(picture);
            m_kept = numbers && drawn != picture.size() && drawn.width() <= picture.width() &&
                             drawn.height() <= picture.height()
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
