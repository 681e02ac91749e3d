#pragma once
// Draws a picture as the picture store keeps it (platform/PictureStore.h). A picture of colour
// numbers or grey levels (1 or 8 bits a pixel: a monochrome or paletted BMP, a GIF, a grey JPEG)
// is kept as it was decoded, 4 to 32 times smaller than at 32 bits, and converted only here: the
// part a paint shows (the painter's clip), at the size it is drawn in the device's pixels (twice
// the size on a screen of two device pixels to one), each pixel the nearest of the picture's.
// What a paint converted is kept for the paints after it while the picture, its size and the
// part shown stay, while it is no larger than the picture would be at 32 bits and while what all
// drawings keep stays within kKeptInAll; so a repaint costs a copy, and however many elements
// show one picture, what they hold beside it is bounded. A picture of 32 bits is drawn as it is.
// Drawn smooth (as a projector shows its slides), the whole picture is brought to the size drawn,
// its colours mixed as at 32 bits, and kept so while picture and size stay, as large as the view;
// a picture of numbers brought down is mixed from its numbers, each pixel read once, with no copy
// of it at 32 bits.

#include <QImage>
#include <QRect>
#include <QRgb>

#include <optional>

class QPainter;

class TPictureDrawing {
public:
    enum class TScaling { Nearest, Smooth };
    // What the parts kept by all drawings may take together.
    static constexpr qint64 kKeptInAll = qint64(64) * 1024 * 1024;

    explicit TPictureDrawing(TScaling scaling = TScaling::Nearest)
        : m_scaling(scaling)
    {
    }
    ~TPictureDrawing();
    TPictureDrawing(const TPictureDrawing&) = delete;
    TPictureDrawing& operator=(const TPictureDrawing&) = delete;

    // Draws `picture` stretched into `target`. Pixels of the colour `leftOut` are left out where
    // the picture is one of colour numbers (others come with it left out).
    void Draw(QPainter& painter, const QRect& target, const QImage& picture,
              std::optional<QRgb> leftOut = std::nullopt);

    // What is kept of the last paint (tests).
    const QImage& Kept() const { return m_kept; }

private:
    // Brings what is kept into the count of all drawings.
    void Count();

    TScaling m_scaling;
    // The part of the picture at the size drawn, as the last paint converted it.
    QImage m_kept;
    qint64 m_picture = 0;  // its picture's cache key
    QSize m_size;          // the size it was drawn at, in the device's pixels
    QRect m_part;          // where in that size it lies
    std::optional<QRgb> m_leftOut;
    qint64 m_counted = 0;  // what this drawing's part counts of all that is kept
};

// Whether the picture is one of colour numbers or grey levels, kept as decoded.
bool IsPictureOfNumbers(const QImage& picture);
