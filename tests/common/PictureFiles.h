#pragma once
// Small pictures of one colour in the formats the program shows, and an SVG that names files,
// for the tests of what reads pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <utility>

// The picture in a format Qt writes ("bmp", "jpeg", "png", "ico" ...), at its depth where the
// format has it; empty when Qt does not write it.
inline QByteArray PictureBytesOf(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, format).write(picture))
        return {};
    return bytes;
}

// A picture of one colour in a format Qt writes; an icon file holds one picture per size (Qt
// writes icon files of one picture: their directories and pictures are joined).
inline QByteArray PictureBytes(const char* format, const QList<QSize>& sizes, QRgb colour)
{
    QList<QByteArray> files;
    for (const QSize& size : sizes) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QByteArray bytes = PictureBytesOf(image, format);
        if (bytes.isEmpty())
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

inline void AppendWord(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

inline void AppendColours(QByteArray& bytes, const QList<QRgb>& colours)
{
    for (const QRgb c : colours) {
        bytes.append(char(qRed(c)));
        bytes.append(char(qGreen(c)));
        bytes.append(char(qBlue(c)));
    }
}

// A GIF whose head (up to its picture's colour tables) is given, then its LZW codes (of the least
// code size), which `codes` writes through the put it is given (a code and its width in bits).
template <typename Codes>
QByteArray GifWithCodes(QByteArray gif, Codes codes, int least = 2)
{
    gif.append(char(least));
    QByteArray bytes;
    quint32 bits = 0;
    int used = 0;
    codes([&](int code, int width) {
        bits |= quint32(code) << used;
        used += width;
        while (used >= 8) {
            bytes.append(char(bits & 0xFF));
            bits >>= 8;
            used -= 8;
        }
    });
    if (used > 0)
        bytes.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < bytes.size(); at += 255) {
        const QByteArray block = bytes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(';');
    return gif;
}

// A GIF of one picture of the size, in the colour and black, whose LZW codes `codes` writes.
template <typename Codes>
QByteArray GifOf(QSize size, QRgb colour, Codes codes, int least = 2)
{
    QByteArray gif("GIF89a");
    AppendWord(gif, size.width());
    AppendWord(gif, size.height());
    gif.append("\x80\0\0", 3);  // a global table of 2 colours
    AppendColours(gif, {colour, qRgb(0, 0, 0)});
    gif.append(',');
    AppendWord(gif, 0);
    AppendWord(gif, 0);
    AppendWord(gif, size.width());
    AppendWord(gif, size.height());
    gif.append(char(0));
    return GifWithCodes(gif, codes, least);
}

// Codes of 3 bits, a clear code before every two pixels so that the code size never grows, for
// `pixels` pixels of the colour numbers `index` gives.
template <typename Index>
auto GifLiterals(int pixels, Index index)
{
    return [pixels, index](const auto& put) {
        for (int p = 0; p < pixels; ++p) {
            if (p % 2 == 0)
                put(4, 3);  // clear
            put(index(p), 3);
        }
        put(5, 3);  // end
    };
}

// A GIF whose one picture stands on `frame` of a screen of `screen` (0 x 0: none said), with a
// screen's table of four colours of which `background` is the ground, a table of four colours
// of its own and, when not negative, a transparent colour; pixel k takes colour number k % 4.
inline QByteArray GifOnPartOfItsScreen(QSize screen, const QList<QRgb>& colours, int background, QRect frame,
                                       const QList<QRgb>& own, int transparent)
{
    QByteArray gif("GIF89a");
    AppendWord(gif, screen.width());
    AppendWord(gif, screen.height());
    gif.append(char(0x81));  // a global table of 4 colours
    gif.append(char(background));
    gif.append(char(0));
    AppendColours(gif, colours);
    if (transparent >= 0) {
        gif.append("!\xF9\x04\x01\0\0", 6);
        gif.append(char(transparent));
        gif.append(char(0));
    }
    gif.append(',');
    AppendWord(gif, frame.x());
    AppendWord(gif, frame.y());
    AppendWord(gif, frame.width());
    AppendWord(gif, frame.height());
    gif.append(char(0x81));  // a table of 4 colours of its own
    AppendColours(gif, own);
    return GifWithCodes(gif, GifLiterals(frame.width() * frame.height(), [](int p) { return p % 4; }));
}

// A GIF of one colour, which Qt cannot write.
inline QByteArray GifBytes(QSize size, QRgb colour)
{
    return GifOf(size, colour, GifLiterals(size.width() * size.height(), [](int) { return 0; }));
}

// The headers of a BMP file (14 bytes) and of its picture (40), then `rest` (colour table,
// masks, pixels): a picture of the size and bits a pixel, compressed as said (0 none, 1 RLE8,
// 2 RLE4, 3 bit fields), whose pixels start at `offset` of the file.
inline QByteArray BmpBytes(QSize size, int bits, int compression, quint32 offset, const QByteArray& rest)
{
    QByteArray bmp("BM");
    const auto put = [&bmp](quint32 value, int bytes) {
        for (int k = 0; k < bytes; ++k)
            bmp.append(char(value >> (8 * k)));
    };
    put(quint32(14 + 40 + rest.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(quint32(size.width()), 4);
    put(quint32(size.height()), 4);
    put(1, 2);
    put(quint32(bits), 2);
    put(quint32(compression), 4);
    bmp.append(QByteArray(4 * 5, '\0'));  // the size of its pixels, resolution and colours: none said
    return bmp + rest;
}

// A progressive JPEG whose last scan comes `more` times more: its decoder works through the whole
// picture once for each scan, however few bytes the scan holds.
inline QByteArray JpegOfManyScans(QSize size, int more)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 5, (x + y) * 3));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        return {};
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
    const QByteArray scan = jpeg.mid(last, end - last);
    QByteArray scans;
    scans.reserve(scan.size() * more);
    for (int k = 0; k < more; ++k)
        scans += scan;
    return jpeg.left(end) + scans + jpeg.mid(end);
}

// A GIF of one colour whose LZW codes, once their table is full, name its longest string
// (4 000 pixels and more) `repeats` times: far more pixels than it has, each one a step of its
// decoder. The table itself is filled by codes each one longer than the one before; the code size
// grows where Qt's reader lets it grow, for the least code size given.
inline QByteArray GifOfLongCodes(QSize size, int repeats, int least = 2)
{
    return GifOf(size, qRgb(255, 255, 255), [repeats, least](const auto& put) {
        const int clear = 1 << least;
        int width = least + 1;
        put(clear, width);
        put(0, width);
        // Each code names the string the table is about to add: the one before, one longer.
        for (int next = clear + 2; next < 4096;) {
            put(next, width);
            if (++next >= 1 << width && width < 12)
                ++width;
        }
        for (int k = 0; k < repeats; ++k)
            put(4095, 12);
        put(clear + 1, 12);
    }, least);
}

// A GIF of the size (least code size 11) with a code that names the last string of the table,
// which the table does not hold yet: the first code after its clear, or the code after a first
// pixel (one past the next string). The code after it starts a string of the table with it. The
// codes after fill the table up to that last string, each one longer than the one before, and then
// name the string started early `repeats` times: Qt's reader draws it as long as the last string
// then is (2 000 pixels and more).
inline QByteArray GifOfAStringNamedEarly(QSize size, int repeats, bool afterAPixel)
{
    return GifOf(size, qRgb(255, 255, 255), [repeats, afterAPixel](const auto& put) {
        put(2048, 12);  // clear
        if (afterAPixel)
            put(0, 12);
        put(4095, 12);
        put(0, 12);  // starts string `early`: the string 4095 stands for when drawn, and pixel 0
        const int early = afterAPixel ? 2051 : 2050;
        for (int next = early + 1; next < 4096; ++next)
            put(next, 12);
        for (int k = 0; k < repeats; ++k)
            put(early, 12);
        put(2049, 12);
    }, 11);
}

// The GIF (one that GifOf makes) with an extension of the label before its picture: its first
// block empty, then the bytes of a trailer and of 59 more and an empty block. Qt's reader takes a
// graphic control or application extension's first block by its size alone and only the blocks
// after it as ending at an empty one: it takes the trailer for the size of a block of 59 bytes
// and goes on to the picture.
inline QByteArray GifBehindAnEmptyFirstBlock(QByteArray gif, char label)
{
    constexpr int kHead = 6 + 7 + 2 * 3;  // the signature, the screen, its table of 2 colours
    QByteArray extension("!");
    extension += label;
    extension += '\0';
    extension += ';';
    extension += QByteArray(59, ';');
    extension += '\0';
    return gif.insert(kHead, extension);
}

// The GIF (one that GifOf makes) with its picture said to be of the size, whatever its screen.
inline QByteArray GifSaidOfSize(QByteArray gif, QSize said)
{
    constexpr int kSizeAt = 6 + 7 + 2 * 3 + 1 + 4;  // after the screen, its table, ',' and the place
    gif[kSizeAt] = char(said.width() & 0xFF);
    gif[kSizeAt + 1] = char(said.width() >> 8);
    gif[kSizeAt + 2] = char(said.height() & 0xFF);
    gif[kSizeAt + 3] = char(said.height() >> 8);
    return gif;
}

// A GIF of a screen of the size said (0: none), with a table of two colours, and one picture on
// `frame` of it, interlaced or not, whose codes make `pixels` pixels: the screen Qt's reader fills
// comes of a few bytes.
inline QByteArray GifOfFewCodes(QSize screen, QRect frame, bool interlaced, int pixels)
{
    QByteArray gif("GIF89a");
    AppendWord(gif, screen.width());
    AppendWord(gif, screen.height());
    gif.append("\x80\0\0", 3);
    AppendColours(gif, {qRgb(200, 30, 30), qRgb(0, 0, 0)});
    gif.append(',');
    AppendWord(gif, frame.x());
    AppendWord(gif, frame.y());
    AppendWord(gif, frame.width());
    AppendWord(gif, frame.height());
    gif.append(char(interlaced ? 0x40 : 0));
    return GifWithCodes(gif, GifLiterals(pixels, [](int) { return 0; }));
}

// One scan of a JPEG: its components (numbered from 1) and the band of coefficients it codes.
struct TJpegScan {
    QList<int> components;
    int first = 0;
    int last = 63;
};

// The headers of a JPEG of the size whose components sample as given (h << 4 | v each), Huffman-
// or arithmetic-coded, sequential or progressive, then its scans' headers with no coded data:
// what its decoder does the headers say, not its bytes.
inline QByteArray JpegOfScans(QSize size, const QList<int>& samplings, bool arithmetic, bool progressive,
                              const QList<TJpegScan>& scans)
{
    const auto segment = [](int marker, const QByteArray& body) {
        QByteArray bytes("\xFF");
        bytes += char(marker);
        bytes += char((body.size() + 2) >> 8);
        bytes += char((body.size() + 2) & 0xFF);
        return bytes + body;
    };
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += segment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));  // a table of ones
    QByteArray frame(1, char(8));
    frame += char(size.height() >> 8);
    frame += char(size.height() & 0xFF);
    frame += char(size.width() >> 8);
    frame += char(size.width() & 0xFF);
    frame += char(samplings.size());
    for (int c = 0; c < samplings.size(); ++c) {
        frame += char(c + 1);
        frame += char(samplings[c]);
        frame += '\0';
    }
    jpeg += segment(arithmetic ? (progressive ? 0xCA : 0xC9) : (progressive ? 0xC2 : 0xC1), frame);
    if (!arithmetic)  // one code of one bit for each table the scans take
        for (const char table : {'\x00', '\x10'})
            jpeg += segment(0xC4, QByteArray(1, table) + QByteArray(1, '\1') + QByteArray(16, '\0'));
    for (const TJpegScan& s : scans) {
        QByteArray scan(1, char(s.components.size()));
        for (const int c : s.components) {
            scan += char(c);
            scan += '\0';
        }
        scan += char(s.first);
        scan += char(s.last);
        scan += '\0';
        jpeg += segment(0xDA, scan);
    }
    return jpeg + QByteArray("\xFF\xD9", 2);
}

// The scans of a progressive photo of the components (libjpeg's): for three (YCbCr) ten, for any
// other number two DC scans of them all and four scans of each one's AC coefficients.
inline QList<TJpegScan> PhotoScans(int components)
{
    QList<int> all;
    for (int c = 1; c <= components; ++c)
        all << c;
    if (components == 3)
        return {{all, 0, 0}, {{1}, 1, 5}, {{3}, 1, 63}, {{2}, 1, 63}, {{1}, 6, 63},
                {{1}, 1, 63}, {all, 0, 0}, {{3}, 1, 63}, {{2}, 1, 63}, {{1}, 1, 63}};
    QList<TJpegScan> scans{{all, 0, 0}};
    for (const auto& [first, last] : {std::pair(1, 5), std::pair(6, 63), std::pair(1, 63)})
        for (const int c : all)
            scans.append({{c}, first, last});
    scans.append({all, 0, 0});
    for (const int c : all)
        scans.append({{c}, 1, 63});
    return scans;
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
