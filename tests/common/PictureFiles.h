#pragma once
// Small pictures of one colour in the formats the program shows, and an SVG that names files,
// for the tests of what reads pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QSize>
#include <QString>

// A picture of one colour in a format Qt writes ("bmp", "jpeg", "png", "ico" ...); an icon
// file holds one picture per size (Qt writes icon files of one picture: their directories and
// pictures are joined).
inline QByteArray PictureBytes(const char* format, const QList<QSize>& sizes, QRgb colour)
{
    QList<QByteArray> files;
    for (const QSize& size : sizes) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!QImageWriter(&buffer, format).write(image))
            return {};
        files << bytes;
    }
    if (files.size() == 1)
        return files.front();
    // Each icon file: a 6-byte header, one 16-byte entry whose last 4 bytes give where its
    // picture starts, the picture.
    constexpr int kHeader = 6, kEntry = 16;
    QByteArray head = files.front().left(kHeader);
    head[4] = char(files.size());
    head[5] = char(files.size() >> 8);
    QByteArray pictures;
    for (const QByteArray& file : files) {
        QByteArray entry = file.mid(kHeader, kEntry);
        const quint32 at = quint32(kHeader + kEntry * files.size() + pictures.size());
        for (int k = 0; k < 4; ++k)
            entry[12 + k] = char(at >> (8 * k));
        head += entry;
        pictures += file.mid(kHeader + kEntry);
    }
    return head + pictures;
}

// A GIF of one colour, which Qt cannot write: a two-colour table and LZW codes of 3 bits, a
// clear code before every two pixels, so that the code size never grows.
inline QByteArray GifBytes(QSize size, QRgb colour)
{
    QByteArray gif("GIF89a");
    const auto word = [&gif](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char(v >> 8));
    };
    word(size.width());
    word(size.height());
    gif.append(char(0x80));  // a global table of 2 colours
    gif.append(char(0));
    gif.append(char(0));
    gif.append(char(qRed(colour)));
    gif.append(char(qGreen(colour)));
    gif.append(char(qBlue(colour)));
    gif.append(QByteArray(3, '\0'));
    gif.append(',');
    word(0);
    word(0);
    word(size.width());
    word(size.height());
    gif.append(char(0));
    gif.append(char(2));  // the least code size
    QByteArray codes;
    int bits = 0;
    int used = 0;
    const auto put = [&](int code) {
        bits |= code << used;
        used += 3;
        while (used >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            used -= 8;
        }
    };
    const int pixels = size.width() * size.height();
    for (int p = 0; p < pixels; ++p) {
        if (p % 2 == 0)
            put(4);  // clear
        put(0);
    }
    put(5);  // end
    if (used > 0)
        codes.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(';');
    return gif;
}

// An SVG of one picture for each name, each an <image> that Qt's SVG reader would open.
inline QByteArray SvgNaming(const QStringList& names)
{
    QByteArray svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"20\" height=\"20\">\n";
    for (const QString& name : names)
        svg += "<image x=\"0\" y=\"0\" width=\"20\" height=\"20\" xlink:href=\"" + name.toUtf8() +
               "\"/>\n";
    return svg + "<rect width=\"20\" height=\"20\" fill=\"red\"/>\n</svg>\n";
}
