#pragma once
// Draws a picture as the picture store keeps it (platform/PictureStore.h). A picture of colour
// numbers or grey levels (1 or 8 bits a pixel: a monochrome or paletted BMP, a GIF, a grey JPEG)
// is kept as it was decoded, 4 to 32 times smaller than at 32 bits, and converted only here: the
// part a paint shows (the painter's clip), at the size it is drawn, each pixel the nearest of the
// picture's. What a paint converted is kept for the paints after it while the picture, its size
// and the part shown stay and while it is no larger than the picture would be at 32 bits; so a
// repaint costs a copy, and what an element holds beside its picture is bounded by what it
// shows. A picture of 32 bits is drawn as it is. Drawn smooth (as a projector shows its slides),
// the whole picture is brought to the size drawn, and kept so while picture and size stay.

#include <QImage>
#include <QRect>
#include <QRgb>

#include <optional>

class QPainter;

class TPictureDrawing {
public:
    enum class TScaling { Nearest, Smooth };
    explicit TPictureDrawing(TScaling scaling = TScaling::Nearest)
        : m_scaling(scaling)
    {
    }

    // Draws `picture` stretched into `target`. Pixels of the colour `leftOut` are left out where
    // the picture is one of colour numbers (others come with it left out).
    void Draw(QPainter& painter, const QRect& target, const QImage& picture,
              std::optional<QRgb> leftOut = std::nullopt);

    // What is kept of the last paint (tests).
    const QImage& Kept() const { return m_kept; }

private:
    TScaling m_scaling;
    // The part of the picture at the size drawn, as the last paint converted it.
    QImage m_kept;
    qint64 m_picture = 0;  // its picture's cache key
    QSize m_size;          // the size it was drawn at
    QRect m_part;          // where in that size it lies
    std::optional<QRgb> m_leftOut;
};

// Whether the picture is one of colour numbers or grey levels, kept as decoded.
bool IsPictureOfNumbers(const QImage& picture);
