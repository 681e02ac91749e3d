// Drawing a picture as the picture store keeps it: one of colour numbers or grey levels is drawn
// as Qt draws it at 32 bits, converted only where the painter's clip shows it, at the size
// drawn.

#include "platform/PictureDrawing.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <optional>

namespace {

// A picture of 64 x 32 whose neighbouring pixels differ, of a few colours each often; of colour
// numbers, one colour half transparent.
QImage PictureOf(QImage::Format format)
{
    QImage picture(64, 32, format);
    const int colours = format == QImage::Format_Mono || format == QImage::Format_MonoLSB ? 2 : 256;
    if (format != QImage::Format_Grayscale8) {
        picture.setColorCount(colours);
        for (int i = 0; i < colours; ++i)
            picture.setColor(i, qRgba(i * 37 % 256, 255 - i, i * 3 % 256, i == 1 ? 128 : 255));
    }
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, uint((x * 3 + y * 5) % std::min(colours, 7) * (format == QImage::Format_Grayscale8 ? 30 : 1)));
    return picture;
}

// The picture drawn into `target` of a white ground through a clip, by the drawing or by Qt from
// the picture at 32 bits (with `leftOut` cleared).
QImage Drawn(TPictureDrawing* drawing, const QImage& picture, const QRect& target, const QRect& clip,
             std::optional<QRgb> leftOut = std::nullopt)
{
    QImage ground(target.right() + 6, target.bottom() + 6, QImage::Format_ARGB32_Premultiplied);
    ground.fill(Qt::white);
    QPainter painter(&ground);
    painter.setClipRect(clip);
    if (drawing) {
        drawing->Draw(painter, target, picture, leftOut);
    } else {
        QImage wide = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; leftOut && y < wide.height(); ++y)
            for (int x = 0; x < wide.width(); ++x)
                if (wide.pixel(x, y) == *leftOut)
                    wide.setPixel(x, y, 0);
        painter.drawImage(target, wide);
    }
    return ground;
}

} // namespace

TEST(PictureDrawingTest, APictureOfNumbersIsDrawnAsAt32BitsConvertingOnlyThePartShown)
{
    const struct {
        const char* what;
        QImage::Format format;
        bool leftOut;  // the colour of its first pixel left out
    } cases[] = {
        {"1 bit", QImage::Format_Mono, false},
        {"1 bit, the low bit first", QImage::Format_MonoLSB, false},
        {"8 bits, a colour let through", QImage::Format_Indexed8, false},
        {"8 bits, a colour left out", QImage::Format_Indexed8, true},
        {"grey levels", QImage::Format_Grayscale8, false},
    };
    // A quarter of the picture's size (where the middle of a pixel drawn falls on the border of two
    // of the picture's) and three times it.
    for (const QSize size : {QSize(16, 8), QSize(192, 96)}) {
        const QRect target(QPoint(5, 3), size);
        const QRect clip(target.left() + size.width() / 4, target.top() + 1, size.width() / 2, size.height() / 2);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size.width()));
            const QImage picture = PictureOf(c.format);
            const std::optional<QRgb> leftOut = c.leftOut ? std::optional<QRgb>(picture.pixel(0, 0)) : std::nullopt;
            TPictureDrawing drawing;
            EXPECT_EQ(Drawn(&drawing, picture, target, clip, leftOut), Drawn(nullptr, picture, target, clip, leftOut));
            // Kept while no larger than the picture at 32 bits; painted again, it is drawn.
            const bool keeps = clip.width() * clip.height() <= picture.width() * picture.height();
            EXPECT_EQ(drawing.Kept().size(), keeps ? clip.size() : QSize(0, 0));
            const qint64 kept = drawing.Kept().cacheKey();
            Drawn(&drawing, picture, target, clip.adjusted(1, 1, -1, -1), leftOut);
            if (keeps) {
                EXPECT_EQ(drawing.Kept().cacheKey(), kept);
            }
        }
    }
    // A picture of 32 bits is drawn as it is, nothing kept.
    TPictureDrawing drawing;
    const QImage wide = PictureOf(QImage::Format_Indexed8).convertToFormat(QImage::Format_RGB32);
    const QRect target(0, 0, 16, 8);
    EXPECT_EQ(Drawn(&drawing, wide, target, target), Drawn(nullptr, wide, target, target));
    EXPECT_TRUE(drawing.Kept().isNull());
}
