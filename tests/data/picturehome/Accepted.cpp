// Fixture of the picture-home check: pictures made, drawn, converted and written, which read
// nothing. Comments and strings may name QImageReader and QImage::load.
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

int Accepted(const QString& name)
{
    const char* text = "QImageReader reader(name); QImage::load QSvgRenderer";
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(name, "BMP");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.write(image);
    const QIcon icon(QPixmap::fromImage(image));
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    QPainter painter(&generator);
    painter.drawImage(0, 0, image);
    return int(text[0]) + int(icon.isNull());
}
