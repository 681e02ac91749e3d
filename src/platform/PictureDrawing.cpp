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

// The numbers of the eight pixels of each byte of a picture of 1 bit a pixel: the first in its
// high bit (Mono) or its low bit (MonoLSB).
const std::array<std::array<uint8_t, 8>, 256>& BitsOfBytes(QImage::Format format)
{
    static const auto bits = [] {
        std::array<std::array<std::array<uint8_t, 8>, 256>, 2> table{};
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k) {
                table[0][size_t(b)][size_t(k)] = uint8_t((b >> (7 - k)) & 1);
                table[1][size_t(b)][size_t(k)] = uint8_t((b >> k) & 1);
            }
        return table;
    }();
    return bits[format == QImage::Format_MonoLSB ? 1 : 0];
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
    const auto& order = BitsOfBytes(format);
    int x = 0;
    for (; x + 8 <= width; x += 8)
        std::memcpy(numbers.data() + x, order[from[x >> 3]].data(), 8);
    if (x < width)
        std::memcpy(numbers.data() + x, order[from[x >> 3]].data(), size_t(width - x));
}

// What the drawings keep in all, counted in the window's thread (where they paint).
qint64 g_keptInAll = 0;

// Where a pixel drawn lies over the picture's, one way (columns or rows), measured in steps of
// which a pixel of the picture is `drawn` long and one drawn `whole` (the picture's count): the
// picture's pixels wholly under it, [first, end), and those across its borders with their shares.
struct TSpan {
    int first, end;
    int before, after;  // the pixel across its first and its last border
    qint64 beforeShare, afterShare;
};

std::vector<TSpan> SpansOf(qint64 whole, qint64 drawn)
{
    std::vector<TSpan> spans(static_cast<size_t>(drawn));
    for (qint64 o = 0; o < drawn; ++o) {
        const qint64 from = o * whole, to = (o + 1) * whole;
        spans[size_t(o)] = {int((from + drawn - 1) / drawn), int(to / drawn), int(from / drawn), int(to / drawn),
                            from % drawn ? drawn - from % drawn : 0, to % drawn};
    }
    return spans;
}

// The four channels of a colour, 16 bits apart (alpha, red, green, blue from the top): sums of up
// to 257 colours stay apart. Then two words of two channels each, 32 bits apart (red and blue,
// alpha and green), whose sums stay apart up to 16 million colours.
uint64_t Spread(QRgb c)
{
    return uint64_t(qAlpha(c)) << 48 | uint64_t(qRed(c)) << 32 | uint64_t(qGreen(c)) << 16 | uint64_t(qBlue(c));
}

constexpr int kSpreadSums = 257;

// The fewest pixels of a picture of bytes to a pixel drawn that are brought down from its numbers
// (measured: a 400 x 300 slide of 1024 x 768 pixels, 6.6 to one, costs 11 % more so than
// converted whole and smoothed by Qt; one of 2048 x 2048, 47 to one, less than half).
constexpr qint64 kShrunkFromDrawn = 8;
constexpr uint64_t kPairLanes = 0x0000FFFF0000FFFF;

struct TPairs {
    uint64_t redBlue = 0, alphaGreen = 0;
    void Add(uint64_t spread, uint64_t times)
    {
        redBlue += (spread & kPairLanes) * times;
        alphaGreen += (spread >> 16 & kPairLanes) * times;
    }
    void Add(const TPairs& other)
    {
        redBlue += other.redBlue;
        alphaGreen += other.alphaGreen;
    }
    // Channel k (alpha, red, green, blue).
    uint64_t operator[](size_t k) const { return ((k % 2 ? redBlue : alphaGreen) >> (k < 2 ? 32 : 0)) & 0xFFFFFFFF; }
};

// Adds the colours of a row of numbers, and of a second where given, to each column's spread sum
// (`anew`: makes them its sum), one pixel after the other: GCC would gather them in vector
// registers, which without a gather instruction takes it three times the instructions (the empty
// statement keeps it from that).
template <bool anew>
void AddRows(uint64_t* to, const uchar* first, const uchar* second, const uint64_t* spread, qint64 wide)
{
    for (qint64 x = 0; x < wide; ++x) {
        const uint64_t colours = spread[first[x]] + (second ? spread[second[x]] : 0);
        to[x] = anew ? colours : to[x] + colours;
        asm("" ::: "memory");
    }
}

// The same for rows of bits (a picture of 1 bit a pixel), eight pixels a byte: `byteSpread` holds
// the colours of each byte's pixels spread, in their order.
template <bool anew>
void AddBitRows(uint64_t* to, const uchar* first, const uchar* second,
                const std::array<uint64_t, 8>* byteSpread, qint64 wide)
{
    const auto add = [&](qint64 byte, int pixels) {
        const uint64_t* a = byteSpread[first[byte]].data();
        const uint64_t* b = second ? byteSpread[second[byte]].data() : nullptr;
        uint64_t* into = to + 8 * byte;
        for (int k = 0; k < pixels; ++k) {
            const uint64_t colours = a[k] + (b ? b[k] : 0);
            into[k] = anew ? colours : into[k] + colours;
        }
        asm("" ::: "memory");
    };
    for (qint64 byte = 0; byte < wide / 8; ++byte)
        add(byte, 8);
    if (wide % 8)
        add(wide / 8, int(wide % 8));
}

// The columns under a pixel drawn, of a row of spread sums or of a row of numbers whose colours
// are spread, each by its share (`whole` where it lies wholly under it). Each spread sum holds at
// most 257 colours together with the others under the pixel.
TPairs Across(const uint64_t* row, const TSpan& c, uint64_t whole)
{
    uint64_t inside = 0;
    for (int x = c.first; x < c.end; ++x)
        inside += row[x];
    TPairs sum;
    sum.Add(inside, whole);
    if (c.beforeShare)
        sum.Add(row[c.before], uint64_t(c.beforeShare));
    if (c.afterShare)
        sum.Add(row[c.after], uint64_t(c.afterShare));
    return sum;
}

TPairs Across(const uchar* numbers, const uint64_t* spread, const TSpan& c, uint64_t whole)
{
    uint64_t inside = 0;
    for (int x = c.first; x < c.end; ++x)
        inside += spread[numbers[x]];
    TPairs sum;
    sum.Add(inside, whole);
    if (c.beforeShare)
        sum.Add(spread[numbers[c.before]], uint64_t(c.beforeShare));
    if (c.afterShare)
        sum.Add(spread[numbers[c.after]], uint64_t(c.afterShare));
    return sum;
}

// The picture brought down to `size` (no larger than the picture either way), each pixel drawn
// the mean of the colours of the picture's pixels under it, each as much as lies under it: the
// colours mixed as Qt mixes them at 32 bits, from the numbers, with no picture of 32 bits of the
// picture's size made. Each pixel of the picture is read once and costs an addition: the rows
// wholly under a row drawn are summed column by column (as many at a time as let the columns under
// a pixel drawn be summed spread), then those columns under each pixel drawn; a row across the
// border of two rows drawn is summed under each pixel drawn once, for both. Null where more than
// 256 columns lie under a pixel drawn, or a channel's sum under a row drawn would not fit in 32
// bits (thousands of the picture's rows or columns drawn in one), and for a picture of bytes of
// fewer than kShrunkFromDrawn pixels a pixel drawn: Qt converts bytes and smooths the result for
// less than summing them costs under so few (bits it converts at a higher cost).
QImage Shrunk(const QImage& picture, QSize size)
{
    const qint64 wide = picture.width(), high = picture.height(), w = size.width(), h = size.height();
    const qint64 mostColumns = (wide + w - 1) / w + 1, mostRows = (high + h - 1) / h + 1;
    const bool bits = picture.depth() == 1;
    if (mostColumns > kSpreadSums || uint64_t(255) * uint64_t(mostRows) * uint64_t(wide) >= (uint64_t(1) << 32) ||
        (!bits && wide * high < kShrunkFromDrawn * w * h))
        return QImage();
    bool opaque = true;
    const std::vector<QRgb> colours = ColoursOf(picture, std::nullopt, &opaque);
    QImage out(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    std::vector<uint64_t> spread(colours.size());
    std::transform(colours.begin(), colours.end(), spread.begin(), Spread);
    const std::vector<TSpan> columns = SpansOf(wide, w), rows = SpansOf(high, h);
    // The numbers of a row across a border: its bytes, or its bits one to a byte. The rows
    // wholly under a row drawn are read as they are, a picture of bits byte by byte.
    std::vector<uint8_t> numbers(bits ? size_t(wide) : 0);
    const auto numbersOf = [&](int y) {
        if (!bits)
            return picture.constScanLine(y);
        NumbersOfRow(picture, y, numbers);
        return static_cast<const uchar*>(numbers.data());
    };
    // The rows wholly under a row drawn, summed spread column by column, so many at a time that
    // the columns under a pixel drawn hold at most 257 colours; under each pixel drawn, their
    // sums, and those of the rows across its first and last border.
    const int rowsAtOnce = int(kSpreadSums / mostColumns);
    std::vector<uint64_t> spreadColumns(static_cast<size_t>(wide));
    std::vector<std::array<uint64_t, 8>> byteSpread(bits ? 256 : 0);
    for (size_t b = 0; b < byteSpread.size(); ++b)
        for (size_t k = 0; k < 8; ++k)
            byteSpread[b][k] = spread[BitsOfBytes(picture.format())[b][k]];
    const auto addRows = [&](int y, int stop, bool anew) {
        const uchar* first = picture.constScanLine(y);
        const uchar* second = y + 1 < stop ? picture.constScanLine(y + 1) : nullptr;
        if (bits)
            (anew ? AddBitRows<true> : AddBitRows<false>)(spreadColumns.data(), first, second, byteSpread.data(), wide);
        else
            (anew ? AddRows<true> : AddRows<false>)(spreadColumns.data(), first, second, spread.data(), wide);
    };
    std::vector<TPairs> inside(static_cast<size_t>(w)), above(static_cast<size_t>(w)), below(static_cast<size_t>(w));
    const uint64_t all = uint64_t(wide) * uint64_t(high);
    for (size_t r = 0; r < size_t(h); ++r) {
        const TSpan& span = rows[r];
        std::fill(inside.begin(), inside.end(), TPairs{});
        for (int from = span.first; from < span.end;) {
            const int stop = std::min(span.end, from + rowsAtOnce);
            for (int y = from; y < stop; y += 2)
                addRows(y, stop, y == from);
            from = stop;
            for (size_t o = 0; o < size_t(w); ++o)
                inside[o].Add(Across(spreadColumns.data(), columns[o], uint64_t(w)));
        }
        if (span.afterShare) {
            const uchar* n = numbersOf(span.after);
            for (size_t o = 0; o < size_t(w); ++o)
                below[o] = Across(n, spread.data(), columns[o], uint64_t(w));
        }
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(int(r)));
        for (size_t o = 0; o < size_t(w); ++o) {
            uint64_t mean[4];
            for (size_t k = 0; k < 4; ++k)
                mean[k] = (inside[o][k] * uint64_t(h) + above[o][k] * uint64_t(span.beforeShare) +
                           below[o][k] * uint64_t(span.afterShare) + all / 2) /
                          all;
            to[o] = qRgba(int(mean[1]), int(mean[2]), int(mean[3]), int(mean[0]));
        }
        // The row across its last border is the next one's across its first.
        above.swap(below);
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
            // which it picks instead of mixing (and takes long to). A picture brought down both
            // ways is mixed from its numbers (Shrunk), at what reading it once costs; where that
            // does not pay, and one drawn larger (a few of its pixels), is converted whole first.
            const bool numbers = IsPictureOfNumbers(picture);
            m_kept = numbers && drawn.width() <= picture.width() && drawn.height() <= picture.height()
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
