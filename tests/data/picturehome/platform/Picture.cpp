// Fixture of the picture-home check: the home reads pictures with a reader of its choice
// (accepted), but not SVG (refused even here).
#include <QBuffer>
#include <QImageReader>
#include <QSvgRenderer>

int AtHome(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QSvgRenderer renderer(bytes);
    return reader.read().width() + int(renderer.isValid());
}
