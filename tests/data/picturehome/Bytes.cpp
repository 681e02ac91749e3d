// Fixture of the picture-home check: bytes decoded by a reader Qt picks (refused).
#include <QBuffer>
#include <QImage>
#include <QPixmap>

int FromBytes(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    const QImage other = QImage::fromData(bytes, "BMP");
    QBuffer buffer;
    buffer.setData(bytes);
    image.load(&buffer, nullptr);
    QPixmap pixmap;
    pixmap.loadFromData(bytes);
    return image.width() + other.width() + pixmap.width();
}
