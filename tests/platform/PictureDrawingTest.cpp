// Drawing a picture as the picture store keeps it: one of colour numbers or grey levels is drawn
// as Qt draws it at 32 bits, converted only where the painter's clip shows it, at the size
// drawn in the device's pixels; smoothed, its colours are mixed as at 32 bits.

#include "platform/PictureDrawing.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A picture (of 64 x 32) whose neighbouring pixels differ, of a few colours each often; of colour
// numbers, one colour half transparent.
QImage PictureOf(QImage::Format format, QSize size = QSize(64, 32))
{
    QImage picture(size, format);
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

// The picture drawn into `target` of a white ground through a clip, on a device of the pixel
// ratio, by the drawing or by Qt from the picture at 32 bits (with `leftOut` cleared).
QImage Drawn(TPictureDrawing* drawing, const QImage& picture, const QRect& target, const QRect& clip,
             std::optional<QRgb> leftOut = std::nullopt, qreal ratio = 1)
{
    QImage ground(QSize(target.right() + 6, target.bottom() + 6) * ratio, QImage::Format_ARGB32_Premultiplied);
    ground.setDevicePixelRatio(ratio);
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
    // of the picture's) and three times it, on a screen of one and of two device pixels to one.
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QSize size : {QSize(16, 8), QSize(192, 96)}) {
            const QRect target(QPoint(5, 3), size);
            const QRect clip(target.left() + size.width() / 4, target.top() + 1, size.width() / 2, size.height() / 2);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(size.width()) + ", ratio " +
                             std::to_string(ratio));
                const QImage picture = PictureOf(c.format);
                const std::optional<QRgb> leftOut =
                    c.leftOut ? std::optional<QRgb>(picture.pixel(0, 0)) : std::nullopt;
                TPictureDrawing drawing;
                EXPECT_EQ(Drawn(&drawing, picture, target, clip, leftOut, ratio),
                          Drawn(nullptr, picture, target, clip, leftOut, ratio));
                // Kept while no larger than the picture at 32 bits; painted again, it is drawn.
                const QSize part = clip.size() * ratio;
                const bool keeps = part.width() * part.height() <= picture.width() * picture.height();
                EXPECT_EQ(drawing.Kept().size(), keeps ? part : QSize(0, 0));
                const qint64 kept = drawing.Kept().cacheKey();
                Drawn(&drawing, picture, target, clip.adjusted(1, 1, -1, -1), leftOut, ratio);
                if (keeps) {
                    EXPECT_EQ(drawing.Kept().cacheKey(), kept);
                }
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

// What the drawings keep in all is bounded: many elements showing one picture keep the parts they
// show while those stay within the bound, and the next paints keep nothing (drawing as well); a
// drawing gone leaves room again.
TEST(PictureDrawingTest, WhatAllDrawingsKeepIsBounded)
{
    const QImage picture = PictureOf(QImage::Format_Mono, QSize(2048, 1024));
    const QRect target(0, 0, 1024, 1024);  // 4 MiB at 32 bits, half the picture's
    const int fit = int(TPictureDrawing::kKeptInAll / (qint64(target.width()) * target.height() * 4));
    std::vector<std::unique_ptr<TPictureDrawing>> drawings;
    qint64 kept = 0;
    for (int i = 0; i < fit + 3; ++i) {
        drawings.push_back(std::make_unique<TPictureDrawing>());
        QImage device(target.size(), QImage::Format_RGB32);
        QPainter painter(&device);
        painter.setClipRect(target);
        drawings.back()->Draw(painter, target, picture);
        kept += drawings.back()->Kept().sizeInBytes();
    }
    EXPECT_LE(kept, TPictureDrawing::kKeptInAll);
    EXPECT_FALSE(drawings.front()->Kept().isNull());
    EXPECT_TRUE(drawings.back()->Kept().isNull());
    drawings.erase(drawings.begin());
    QImage device(target.size(), QImage::Format_RGB32);
    QPainter painter(&device);
    painter.setClipRect(target);
    drawings.back()->Draw(painter, target, picture);
    EXPECT_FALSE(drawings.back()->Kept().isNull());
}

// The largest difference of a channel between the two pictures' pixels.
int MostDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qAlpha(p) - qAlpha(q), qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                most = std::max(most, std::abs(d));
        }
    return most;
}

// A slide (as a projector shows it) of colour numbers or grey levels is the picture at 32 bits
// smoothed to the size shown in the device's pixels, as a label showing that picture scaled made
// it: its colours mixed, not numbers picked. A large picture is brought down from its numbers,
// mixed as Qt mixes them but for rounding.
TEST(PictureDrawingTest, ASlideOfNumbersIsSmoothedAsAt32Bits)
{
    for (const QImage::Format format :
         {QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8, QImage::Format_Grayscale8}) {
        for (const QSize pictureSize : {QSize(64, 32), QSize(2100, 2000)}) {
            const QImage picture = PictureOf(format, pictureSize);
            for (const qreal ratio : {1.0, 2.0}) {
                for (const QSize size : {QSize(16, 8), QSize(192, 96)}) {
                    SCOPED_TRACE(std::to_string(int(format)) + ", " + std::to_string(pictureSize.width()) + " at " +
                                 std::to_string(size.width()) + ", ratio " + std::to_string(ratio));
                    const QRect target(QPoint(5, 3), size);
                    TPictureDrawing drawing(TPictureDrawing::TScaling::Smooth);
                    QImage smoothed =
                        picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                          : QImage::Format_RGB32)
                            .scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    smoothed.setDevicePixelRatio(ratio);
                    QImage expected(QSize(target.right() + 6, target.bottom() + 6) * ratio,
                                    QImage::Format_ARGB32_Premultiplied);
                    expected.setDevicePixelRatio(ratio);
                    expected.fill(Qt::white);
                    QPainter(&expected).drawImage(target.topLeft(), smoothed);
                    EXPECT_LE(MostDifference(Drawn(&drawing, picture, target, target, std::nullopt, ratio), expected), 1);
                }
            }
        }
    }
}
