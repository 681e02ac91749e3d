#include "platform/PictureDrawing.h"

#include <QList>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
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

} // namespace

void TPictureDrawing::Draw(QPainter& painter, const QRect& target, const QImage& picture, std::optional<QRgb> leftOut)
{
    if (picture.isNull() || target.isEmpty())
        return;
    const bool same = !m_kept.isNull() && m_picture == picture.cacheKey() && m_size == target.size() &&
                      m_leftOut == leftOut;
    if (m_scaling == TScaling::Nearest && !IsPictureOfNumbers(picture)) {
        m_kept = QImage();
        painter.drawImage(target, picture);
        return;
    }
    if (m_scaling == TScaling::Smooth) {
        // At the device's pixels, as a label showing it scaled keeps it.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        if (!same || m_kept.devicePixelRatio() != ratio) {
            m_kept = picture.scaled(target.size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_kept.convertTo(m_kept.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            m_kept.setDevicePixelRatio(ratio);
            m_part = QRect(QPoint(0, 0), target.size());
        }
    } else {
        QRect shown = target;
        if (painter.hasClipping())
            shown &= painter.clipBoundingRect().toAlignedRect();
        if (shown.isEmpty())
            return;
        const QRect part = shown.translated(-target.topLeft());
        if (!same || !m_part.contains(part)) {
            m_kept = Converted(picture, target.size(), part, leftOut);
            m_part = part;
        }
    }
    m_picture = picture.cacheKey();
    m_size = target.size();
    m_leftOut = leftOut;
    painter.drawImage(target.topLeft() + m_part.topLeft(), m_kept);
    // The part shown is kept while it is no larger than the picture at 32 bits: a paint of the
    // whole of a large element (its picture for a published page) leaves nothing behind.
    if (m_scaling == TScaling::Nearest && m_kept.sizeInBytes() > qint64(picture.width()) * picture.height() * 4)
        m_kept = QImage();
}
