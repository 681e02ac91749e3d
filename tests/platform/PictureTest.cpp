// The picture home: the format is taken from the content, among BMP, GIF and JPEG (and ICO for
// icons), whatever the file is called; an SVG, a PNG or anything else is no picture, and what
// an SVG names is never opened; a name that leads to no regular file is not read.

#include "common/PictureFiles.h"
#include "common/PipeWatch.h"
#include "platform/Context.h"
#include "platform/Picture.h"
#include "platform/PictureWork.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

constexpr QRgb kColour = qRgb(40, 160, 220);

class PictureTest : public ::testing::Test {
protected:
    QString Write(const char* name, const QByteArray& bytes) const
    {
        const QString file = dir.filePath(QString::fromLatin1(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
    QTemporaryDir dir;
};

// Blocks of the program's memory holding a marker, let go: a picture whose decoder leaves
// pixels as their memory was shows the marker. Under the address sanitizer freed blocks are
// held back and new ones come filled with a byte of its own: a picture shows that instead.
constexpr char kMarker[] = "FREED!!!";
void LeaveMarkersInFreedMemory()
{
    for (const size_t size : {256, 1024, 4096, 16384, 65536})
        for (int k = 0; k < 4; ++k) {
            auto* block = static_cast<char*>(std::malloc(size));
            for (size_t at = 0; at + 8 <= size; at += 8)
                std::memcpy(block + at, kMarker, 8);
            asm volatile("" : : "r"(block) : "memory");
            std::free(block);
        }
}

// What the first eight bytes of a block nobody has written show after LeaveMarkersInFreedMemory:
// the marker, or the sanitizer's byte eight times; the marker for anything else.
QByteArray UnwrittenBytes()
{
    LeaveMarkersInFreedMemory();
    auto* block = static_cast<char*>(std::malloc(1024));
    asm volatile("" : : "r"(block) : "memory");
    const QByteArray bytes(block, 8);
    std::free(block);
    const bool filled = bytes == QByteArray(8, bytes[0]) && bytes[0] != '\0';
    return filled ? bytes : QByteArray(kMarker, 8);
}

// The bytes, and after their first scan's header as many zeros as said, made as they are read:
// a JPEG as large as a picture file may be, without the memory of one.
class TJpegWithZeros : public QIODevice {
public:
    TJpegWithZeros(const QByteArray& jpeg, qint64 zeros)
        : m_jpeg(jpeg)
        , m_zeros(zeros)
    {
        const qsizetype scan = jpeg.indexOf("\xFF\xDA");
        m_at = scan + 2 + (uint8_t(jpeg[scan + 2]) << 8 | uint8_t(jpeg[scan + 3]));
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_jpeg.size() + m_zeros; }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        qint64 at = pos(), done = 0;
        while (done < most && at < size()) {
            // The headers, the zeros, the rest: as much of one as is asked for.
            const qint64 end = at < m_at ? m_at : at < m_at + m_zeros ? m_at + m_zeros : size();
            const qint64 n = std::min(most - done, end - at);
            if (at >= m_at && at < m_at + m_zeros)
                std::memset(data + done, 0, size_t(n));
            else
                std::memcpy(data + done, m_jpeg.constData() + (at < m_at ? at : at - m_zeros), size_t(n));
            done += n;
            at += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_jpeg;
    qint64 m_zeros;
    qint64 m_at = 0;
};

bool HoldsMarker(const QImage& picture)
{
    static const QByteArray unwritten = UnwrittenBytes();
    const QByteArrayView pixels(picture.constBits(), picture.sizeInBytes());
    return pixels.contains(QByteArrayView(kMarker, 4)) || pixels.contains(unwritten);
}

// Near enough for a JPEG's losses.
bool ShowsColour(const QImage& picture, QRgb colour)
{
    const QRgb c = picture.pixel(picture.width() / 2, picture.height() / 2);
    return std::abs(qRed(c) - qRed(colour)) < 8 && std::abs(qGreen(c) - qGreen(colour)) < 8 &&
           std::abs(qBlue(c) - qBlue(colour)) < 8;
}

} // namespace

TEST_F(PictureTest, TheContentChoosesAmongTheFormatsTheUseTakes)
{
    const QSize size(6, 4);
    struct Case {
        const char* what;
        QByteArray bytes;
        TPictureFormat format;
        bool shown;  // a picture to show
        bool icon;   // an icon
    };
    const Case cases[] = {
        {"BMP", PictureBytes("bmp", {size}, kColour), TPictureFormat::Bmp, true, true},
        {"GIF", GifBytes(size, kColour), TPictureFormat::Gif, true, true},
        {"JPEG", PictureBytes("jpeg", {size}, kColour), TPictureFormat::Jpeg, true, true},
        {"ICO", PictureBytes("ico", {size}, kColour), TPictureFormat::Ico, false, true},
        {"PNG", PictureBytes("png", {size}, kColour), TPictureFormat::None, false, false},
        {"SVG", SvgNaming({}), TPictureFormat::None, false, false},
        {"XPM", "/* XPM */\nstatic const char* x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n",
         TPictureFormat::None, false, false},
        {"a BMP cut short", PictureBytes("bmp", {size}, kColour).left(30), TPictureFormat::Bmp,
         false, false},
        {"nothing", QByteArray(), TPictureFormat::None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureFormatOf(c.bytes), c.format);
        // Every one under a name that says BMP: the name chooses nothing.
        const QString file = Write("logo.bmp", c.bytes);
        const QImage shown = ReadPictureFile(file);
        EXPECT_EQ(!shown.isNull(), c.shown);
        if (c.shown) {
            EXPECT_EQ(shown.size(), size);
            EXPECT_TRUE(ShowsColour(shown, kColour));
        }
        const QImage icon = ReadPictureFile(file, TPictureUse::Icon);
        EXPECT_EQ(!icon.isNull(), c.icon);
        EXPECT_EQ(!ReadIconFile(file).isNull(), c.icon);
        EXPECT_EQ(DecodePicture(c.bytes, TPictureUse::Icon).size(), icon.size());
    }
}

TEST_F(PictureTest, AnIconBringsEachOfItsSizes)
{
    const QString file = Write("ICON.ICO", PictureBytes("ico", {{16, 16}, {32, 32}}, kColour));
    const QIcon icon = ReadIconFile(file);
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    EXPECT_TRUE(ShowsColour(icon.pixmap(QSize(32, 32)).toImage(), kColour));
}

// An icon file may list any number of pictures (one listed thousands of times held a compiled
// program's start for minutes): only its first kMaxIconPictures are decoded. Each entry here has
// a size of its own, so the sizes the icon brings count the pictures decoded.
TEST_F(PictureTest, AnIconFileIsDecodedNoFurtherThanItsFirstPictures)
{
    QList<QSize> sizes;
    for (int i = 0; i < 2000; ++i)
        sizes << QSize(1 + i % 64, 1 + i / 64);
    const QIcon icon = ReadIconFile(Write("ICON.ICO", PictureBytes("ico", sizes, kColour)));
    EXPECT_EQ(icon.availableSizes(), sizes.first(kMaxIconPictures));
}

// An icon's directory says no picture is larger than 256 a side, but a PNG inside may be any
// size: a file of 100 kB whose sixteen entries named one PNG of 5000 by 5000 had it decoded
// sixteen times, 1.5 GB and 85 s, and one PNG of 5790 x 5790 took 3 s as the panel's icon. A
// picture larger than an icon can be is not decoded: the icon ends before it.
TEST_F(PictureTest, APictureLargerThanAnIconCanBeIsNotDecoded)
{
    const auto iconOf = [](const QList<QByteArray>& pngs) {
        QByteArray icon("\0\0\1\0", 4), pictures;
        icon += char(pngs.size());
        icon += '\0';
        for (const QByteArray& png : pngs) {
            icon += QByteArray("\0\0\0\0\1\0\x20\0", 8);  // 256 a side, 32 bits
            for (const qsizetype value : {png.size(), 6 + 16 * pngs.size() + pictures.size()})
                for (int shift = 0; shift < 32; shift += 8)
                    icon += char(value >> shift);
            pictures += png;
        }
        return icon + pictures;
    };
    const auto png = [](QSize size) { return PictureBytes("png", {size}, kColour); };
    for (const int side : {kMaxIconSide, kMaxIconSide + 1}) {
        SCOPED_TRACE(side);
        const QList<QSize> sizes{{16, 16}, {side, side}, {32, 32}};
        const QIcon read = ReadIconFile(Write("ICON.ICO", iconOf({png(sizes[0]), png(sizes[1]), png(sizes[2])})));
        EXPECT_EQ(read.availableSizes(), side > kMaxIconSide ? sizes.first(1) : sizes);
    }
    // A PNG whose header alone says 5790 x 5790 pixels: refused before its decoder sees it.
    QByteArray large = png({1, 1});
    for (const int at : {16, 20}) {
        large[at + 2] = char(5790 >> 8);
        large[at + 3] = char(5790 & 0xFF);
    }
    QString why;
    Ctx().CurrentLanguage = 1;
    EXPECT_TRUE(ReadIconFile(Write("ICON.ICO", iconOf({large, png({16, 16})})), &why).isNull());
    EXPECT_EQ(why.toStdString(), "the icon file's picture is larger than an icon can be (5790 x 5790 pixels)");
    Ctx().CurrentLanguage = 0;
}

// An SVG under a picture's or an icon's name opens none of the files it names: not a pipe
// beside it, which would hold the window, and not itself, which would overflow the stack.
TEST_F(PictureTest, AnSvgOpensNothingItNames)
{
    TPipeWatch pipe(dir.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(pipe.Made());
    for (const char* name : {"logo.bmp", "logo.gif", "ICON.ICO"}) {
        SCOPED_TRACE(name);
        const QString file = Write(name, SvgNaming({dir.filePath(QStringLiteral("pipe")),
                                                    dir.filePath(QString::fromLatin1(name))}));
        EXPECT_TRUE(ReadPictureFile(file).isNull());
        EXPECT_TRUE(ReadIconFile(file).isNull());
    }
    EXPECT_FALSE(pipe.Opened());
}

// A pipe, a folder, a missing name and a file larger than a picture may be are not read: the
// call comes back at once with no picture.
TEST_F(PictureTest, ANameThatLeadsToNoPictureFileIsNotRead)
{
    TPipeWatch pipe(dir.filePath(QStringLiteral("pipe.bmp")));
    ASSERT_TRUE(pipe.Made());
    const QString large = Write("large.bmp", PictureBytes("bmp", {{4, 4}}, kColour));
    ASSERT_EQ(::truncate(QFile::encodeName(large).constData(), kMaxPictureFileBytes + 1), 0);
    for (const QString& name : {dir.filePath(QStringLiteral("pipe.bmp")), dir.path(),
                                dir.filePath(QStringLiteral("missing.bmp")), large, QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ReadPictureFile(name).isNull());
        EXPECT_TRUE(ReadIconFile(name).isNull());
    }
    EXPECT_FALSE(pipe.Opened());
}

// Qt's BMP reader allocates the picture without clearing it, stops at the first short read or
// at a run-length code that ends the picture early (or jumps), and reports success: what the
// file did not give showed the program's freed memory. Every pixel of a picture comes from its
// bytes or is cleared, for every format, and the bytes give the same picture as a file of them.
TEST_F(PictureTest, APictureHoldsOnlyWhatItsBytesGiveAndBytesAndFileAgree)
{
    const QSize size(16, 16);
    const QRgb grey = qRgb(64, 64, 64);
    // The colour tables: 0 black, 1 grey, the rest red, which no pixel of these files takes.
    const auto table = [grey](int colours) {
        QByteArray bytes;
        for (int k = 0; k < colours; ++k) {
            const QRgb c = k == 0 ? qRgb(0, 0, 0) : k == 1 ? grey : qRgb(255, 0, 0);
            bytes += char(qBlue(c));
            bytes += char(qGreen(c));
            bytes += char(qRed(c));
            bytes += char(0);
        }
        return bytes;
    };
    const QByteArray masks("\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0", 12);
    // 32 bits under a v5 header (124 bytes) whose alpha mask stands beside colours without bit
    // fields: Qt's reader tells one format beforehand and decodes into another.
    const auto v5 = [&size](const QByteArray& pixels) {
        QByteArray head = BmpBytes(size, 32, 0, 14 + 124, {});
        head[10] = char(14 + 124);
        head[14] = char(124);
        head += QByteArray("\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0\0\0\0\xFF", 16);  // masks: red, green, blue, alpha
        head += QByteArray(124 - 40 - 16, '\0');
        return head + pixels;
    };
    QImage scene(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < scene.height(); ++y)
        for (int x = 0; x < scene.width(); ++x)
            scene.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) * 4));
    QByteArray jpeg;
    QBuffer written(&jpeg);
    written.open(QIODevice::WriteOnly);
    ASSERT_TRUE(scene.save(&written, "JPEG"));
    const QByteArray progressive = JpegOfManyScans({64, 48}, 0);
    const struct {
        const char* what;
        QByteArray bytes;
        bool bmp;  // every pixel black or grey
    } cases[] = {
        {"a BMP whose pixels lie past its end", BmpBytes(size, 24, 0, 4000, QByteArray(16, '\x40')), true},
        {"a BMP cut within its rows", BmpBytes(size, 24, 0, 54, QByteArray(48 * 5 + 10, '\x40')), true},
        {"a BMP of 32 bits in bit fields cut short", BmpBytes(size, 32, 3, 66, masks + QByteArray(100, '\x40')), true},
        {"a BMP of 8 bits cut short", BmpBytes(size, 8, 0, 54 + 1024, table(256) + QByteArray(40, '\x01')), true},
        {"a BMP of 1 bit cut short", BmpBytes(size, 1, 0, 62, table(2) + QByteArray(9, '\xFF')), true},
        {"a BMP in RLE8 that ends early", BmpBytes(size, 8, 1, 54 + 1024, table(256) + QByteArray("\x10\x01\0\0\0\x01", 6)), true},
        {"a BMP in RLE8 that jumps", BmpBytes(size, 8, 1, 54 + 1024, table(256) + QByteArray("\0\x02\x05\x05\x04\x01\0\x01", 8)), true},
        {"a BMP in RLE8 cut short", BmpBytes(size, 8, 1, 54 + 1024, table(256) + QByteArray("\x10\x01\0\0\x08\x01", 6)), true},
        {"a BMP in RLE4 that ends early", BmpBytes(size, 4, 2, 54 + 64, table(16) + QByteArray("\x10\x11\0\x01", 4)), true},
        {"a BMP of 32 bits with an alpha mask cut short", v5(QByteArray(500, '\x40')), true},
        {"a GIF cut within its codes", GifBytes(size, grey).left(40), false},
        {"a GIF of no codes", GifBytes(size, grey).left(32) + QByteArray("\0;", 2), false},
        {"a JPEG cut within its scan", jpeg.left(jpeg.size() * 3 / 4), false},
        {"a progressive JPEG cut within its scans", progressive.left(progressive.size() / 2), false},
        {"an icon file cut within its picture", PictureBytes("ico", {size}, grey).left(200), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = Write("picture.bmp", c.bytes);
        LeaveMarkersInFreedMemory();
        const QImage fromBytes = DecodePicture(c.bytes, TPictureUse::Icon);
        LeaveMarkersInFreedMemory();
        const QImage fromFile = ReadPictureFile(file, TPictureUse::Icon);
        EXPECT_EQ(fromBytes, fromFile);
        for (const QImage& picture : {fromBytes, fromFile}) {
            EXPECT_FALSE(HoldsMarker(picture));
            if (!c.bmp || picture.isNull())
                continue;
            EXPECT_EQ(picture.size(), size);
            const QImage seen = picture.convertToFormat(QImage::Format_RGB32);
            int strange = 0;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x)
                    strange += seen.pixel(x, y) != qRgb(0, 0, 0) && seen.pixel(x, y) != grey;
            EXPECT_EQ(strange, 0);
        }
    }
    const QImage whole = DecodePicture(v5(QByteArray(16 * 16 * 4, '\x40')));
    ASSERT_FALSE(whole.isNull());
    EXPECT_EQ(whole.convertToFormat(QImage::Format_RGB32).pixel(8, 8), grey);
}

// A BMP's colour table may be shorter than its bits a pixel allow, and its pixels may name colours
// past it: they show black, painted as converted (Qt paints them with what stands in memory past
// the table).
TEST_F(PictureTest, APixelPastItsColourTableShowsBlack)
{
    const QSize size(16, 16);
    const QRgb grey = qRgb(64, 64, 64);
    // A table of one colour, grey; the pixels past the header's and the table's 58 bytes.
    const auto oneColour = [](QSize said, int bits, int compression, const QByteArray& pixels) {
        QByteArray bmp = BmpBytes(said, bits, compression, 58, QByteArray("\x40\x40\x40\0", 4) + pixels);
        bmp[46] = 1;  // the colours the table holds
        return bmp;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"1 bit", oneColour(size, 1, 0, QByteArray(64, '\xF0'))},
        {"4 bits", oneColour(size, 4, 0, QByteArray(128, '\xE0'))},
        {"8 bits", oneColour(size, 8, 0, QByteArray(256, '\x0E'))},
        {"8 bits from the top down", oneColour({16, -16}, 8, 0, QByteArray(256, '\xFE'))},
        {"RLE8", oneColour(size, 8, 1, QByteArray("\x10\xFE\0\0", 4).repeated(16) + QByteArray("\0\x01", 2))},
        {"RLE4", oneColour(size, 4, 2, QByteArray("\x10\xE0\0\0", 4).repeated(16) + QByteArray("\0\x01", 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QImage& picture : {DecodePicture(c.bytes), ReadPictureFile(Write("picture.bmp", c.bytes))}) {
            ASSERT_EQ(picture.size(), size);
            QImage painted(size, QImage::Format_ARGB32);
            painted.fill(0);
            QPainter(&painted).drawImage(0, 0, picture);
            int strange = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    strange += painted.pixel(x, y) != qRgb(0, 0, 0) && painted.pixel(x, y) != grey;
            EXPECT_EQ(strange, 0);
            EXPECT_EQ(painted.pixel(0, 0), qRgb(0, 0, 0));
        }
    }
}

// Qt's GIF reader fills the screen around a first picture that does not cover it before it has
// read the picture's own colour table, with a colour of that table: freed memory. The screen
// around it shows the screen's background colour, or is transparent, and the picture its own.
TEST_F(PictureTest, AGifOnPartOfItsScreenShowsItsGroundAndItsOwnColours)
{
    const QRgb ground = qRgb(10, 200, 30);
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(255, 0, 0), ground, qRgb(255, 0, 0)};
    const QList<QRgb> own{qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(70, 80, 90), qRgb(200, 210, 220)};
    const struct {
        const char* what;
        QSize screen;
        QRect frame;
        int transparent;
        QSize shown;
    } cases[] = {
        {"on the background colour", {20, 16}, {4, 3, 10, 8}, -1, {20, 16}},
        {"with a transparent colour", {20, 16}, {4, 3, 10, 8}, 1, {20, 16}},
        {"reaching past the screen", {20, 16}, {14, 10, 10, 8}, -1, {20, 16}},
        {"on a screen of no size", {0, 0}, {4, 3, 10, 8}, -1, {14, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = GifOnPartOfItsScreen(c.screen, colours, 2, c.frame, own, c.transparent);
        const QString file = Write("picture.gif", bytes);
        LeaveMarkersInFreedMemory();
        const QImage fromBytes = DecodePicture(bytes);
        LeaveMarkersInFreedMemory();
        const QImage fromFile = ReadPictureFile(file, TPictureUse::Icon);
        EXPECT_EQ(fromBytes, fromFile);
        ASSERT_EQ(fromBytes.size(), c.shown);
        EXPECT_FALSE(HoldsMarker(fromBytes));
        for (int y = 0; y < c.shown.height(); ++y)
            for (int x = 0; x < c.shown.width(); ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const QRgb seen = fromBytes.pixel(x, y);
                const int index = ((y - c.frame.y()) * c.frame.width() + x - c.frame.x()) % 4;
                if (c.frame.contains(x, y)) {
                    if (index != c.transparent) {
                        EXPECT_EQ(seen, own[index]);
                    }
                } else if (c.transparent >= 0) {
                    EXPECT_EQ(qAlpha(seen), 0);
                } else {
                    EXPECT_EQ(seen, ground);
                }
            }
    }
}

// A progressive JPEG is decoded once per scan, over the whole picture however few bytes a scan
// holds (20 000 empty scans of 5700 x 5700 pixels held the window for minutes); a GIF's codes
// may each make thousands of pixels (one of 16 x 16 pixels and 1.5 MB took 80 s). The work is
// counted before decoding: such a picture is not decoded, a picture of that size is.
TEST_F(PictureTest, ADecodersWorkIsCountedBeforeItStarts)
{
    const QSize size(64, 48);
    // Whose budget holds the pixels of a table filled by strings each one longer.
    const QSize large(1100, 1000);
    // Codes of the longest string (4 095 pixels) enough to make twice the pixels of the largest
    // picture Qt's readers allocate, and more.
    const int beyondAllocation = int((qint64(QImageReader::allocationLimit()) << 20) / 4 * 2 / 4095) + 1000;
    const QByteArray progressive = JpegOfManyScans(size, 0);
    QBuffer buffer;
    buffer.setData(progressive);
    buffer.open(QIODevice::ReadOnly);
    const int ownScans = JpegWork(buffer).scans;
    ASSERT_GT(ownScans, 1);
    const struct {
        const char* what;
        QByteArray bytes;
        int scans;  // counted, for a JPEG
        bool shown;
    } cases[] = {
        {"a progressive JPEG", progressive, ownScans, true},
        {"a JPEG of as many scans as one may have", JpegOfManyScans(size, kMaxJpegScans - ownScans), kMaxJpegScans, true},
        {"a JPEG of one scan more", JpegOfManyScans(size, kMaxJpegScans - ownScans + 1), kMaxJpegScans + 1, false},
        {"a JPEG of 20 000 scans", JpegOfManyScans(size, 20000), kMaxJpegScans + 1, false},
        {"a GIF", GifBytes(size, kColour), 0, true},
        {"a GIF whose codes make far more pixels than it has", GifOfLongCodes(size, 0), 0, false},
        {"... and make its longest string 1 000 times", GifOfLongCodes(size, 1000), 0, false},
        {"... of least code size 1, whose code size grows sooner", GifOfLongCodes(size, 0, 1), 0, false},
        {"a GIF of a string started on a code the table does not hold yet, named",
         GifOfAStringNamedEarly(large, 20000, false), 0, false},
        {"... named so after a pixel", GifOfAStringNamedEarly(large, 20000, true), 0, false},
        {"... not named", GifOfAStringNamedEarly(large, 0, false), 0, true},
        {"a GIF of far too many pixels behind a graphic control extension whose first block is empty",
         GifBehindAnEmptyFirstBlock(GifOfLongCodes(size, 0), '\xF9'), 0, false},
        {"... behind an application extension so", GifBehindAnEmptyFirstBlock(GifOfLongCodes(size, 0), '\xFF'), 0,
         false},
        {"a GIF on a small screen whose picture is said to be of 65 535 x 65 535 pixels, whose codes make more "
         "than twice the pixels of the largest picture Qt's readers allocate",
         GifSaidOfSize(GifOfLongCodes(size, beyondAllocation), {65535, 65535}), 0, false},
        // Qt's reader allocates, clears and fills its screen before a code is read.
        {"a GIF of 40 bytes whose screen is 3000 x 0, one interlaced picture 2052 rows down: a screen of 3000 x "
         "10 260 pixels for 20 pixels of codes",
         GifOfFewCodes({3000, 0}, {0, 2052, 3000, 8208}, true, 20), 0, false},
        {"... its picture of no codes", GifOfFewCodes({3000, 0}, {0, 2052, 3000, 8208}, true, 0), 0, false},
        {"... said of 3000 x 10 260 pixels", GifOfFewCodes({3000, 10260}, {0, 0, 3000, 10260}, false, 20), 0, false},
        {"... a screen of 2048 x 2048 pixels, which any GIF may leave empty",
         GifOfFewCodes({2048, 2048}, {0, 2048 - 16, 2048, 16}, true, 20), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.scans > 0) {
            QBuffer counted;
            counted.setData(c.bytes);
            counted.open(QIODevice::ReadOnly);
            EXPECT_EQ(JpegWork(counted).scans, c.scans);
        }
        EXPECT_EQ(!DecodePicture(c.bytes).isNull(), c.shown);
        EXPECT_EQ(!ReadPictureFile(Write("picture.bmp", c.bytes)).isNull(), c.shown);
    }
}

// A JPEG's decoder works through the blocks of each scan however few bytes the scan holds, an
// arithmetic-coded one far longer than a Huffman-coded one: 100 empty arithmetic-coded scans of
// 5790 x 5790 pixels in 4 components (1.7 kB) held the window for 25 s, Huffman-coded 7.9 s, one
// arithmetic-coded sequential scan 2.2 s. What the scans cost is counted from their headers, and
// a JPEG that would cost more than a photograph is refused before its decoder sees it.
TEST_F(PictureTest, AJpegsWorkIsCountedByItsScansBlocksAndCoding)
{
    // The blocks each scan covers: a 4:2:0 frame of 100 x 60 pixels has 7 x 4 MCUs of six blocks,
    // its Y 13 x 8 blocks of its own and each chroma component 7 x 4; every pixel is put out in
    // each of the three.
    const QList<TJpegScan> three{{{1, 2, 3}, 0, 0}, {{1}, 1, 63}, {{2}, 1, 5}};
    const qint64 putOut = 100 * 60 * 3 * kJpegSampleSteps;
    const QByteArray arithmetic = JpegOfScans({100, 60}, {0x22, 0x11, 0x11}, true, true, three);
    const QByteArray huffman = JpegOfScans({100, 60}, {0x22, 0x11, 0x11}, false, true, three);
    const struct {
        const char* what;
        QByteArray bytes;
        qint64 steps;
    } counted[] = {
        {"arithmetic-coded: a DC scan's block, and each coefficient of an AC scan's band", arithmetic,
         168 * kJpegArithmeticDcBlockSteps + 104 * (kJpegArithmeticBlockSteps + 63 * kJpegArithmeticCoefficientSteps) +
             28 * (kJpegArithmeticBlockSteps + 5 * kJpegArithmeticCoefficientSteps) + putOut},
        {"Huffman-coded: each block alike, and its coded bytes", huffman,
         (168 + 104 + 28) * kJpegHuffmanBlockSteps + huffman.size() * kJpegHuffmanByteSteps + putOut},
    };
    for (const auto& c : counted) {
        SCOPED_TRACE(c.what);
        QBuffer device;
        device.setData(c.bytes);
        device.open(QIODevice::ReadOnly);
        EXPECT_EQ(JpegWork(device).steps, c.steps);
        EXPECT_FALSE(DecodePicture(c.bytes).isNull());
    }

    // As large as Qt's readers allocate, as a photograph is taken, and as the attacks were made.
    const QSize limit(5792, 5792), attacked(5790, 5790);
    const QList<int> four{0x11, 0x11, 0x11, 0x11};
    QList<TJpegScan> dcScans(100, TJpegScan{{1, 2, 3, 4}, 0, 0}), acScans{{{1, 2, 3, 4}, 0, 0}};
    for (int k = 0; k < 99; ++k)
        acScans.append({{1 + k % 4}, 1, 63});
    const struct {
        const char* what;
        QByteArray bytes;
        bool photo;  // within what a photograph takes
        qint64 coded = 0;  // its coded bytes
    } cases[] = {
        {"a progressive photo in 4 components, its file as large as a picture's may be",
         JpegOfScans(limit, four, false, true, PhotoScans(4)), true, kMaxPictureFileBytes - 4096},
        {"a progressive photo of 4:4:4", JpegOfScans(limit, {0x11, 0x11, 0x11}, false, true, PhotoScans(3)), true},
        {"a sequential photo of 4:2:0", JpegOfScans(limit, {0x22, 0x11, 0x11}, false, false, {{{1, 2, 3}}}), true},
        {"100 empty arithmetic-coded DC scans in 4 components", JpegOfScans(attacked, four, true, true, dcScans), false},
        {"... Huffman-coded", JpegOfScans(attacked, four, false, true, dcScans), false},
        {"a DC scan and 99 AC scans, Huffman-coded", JpegOfScans(attacked, four, false, true, acScans), false},
        {"one arithmetic-coded sequential scan in 4 components", JpegOfScans(attacked, four, true, false, {{{1, 2, 3, 4}}}),
         false},
    };
    Ctx().CurrentLanguage = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TJpegWithZeros device(c.bytes, c.coded);
        EXPECT_EQ(JpegWork(device).steps <= kMaxPictureWorkSteps, c.photo);
        if (c.photo)
            continue;  // not decoded here: a photograph's work
        for (const bool fromFile : {false, true}) {
            QString why;
            const QImage picture = fromFile ? ReadPictureFile(Write("photo.jpg", c.bytes), TPictureUse::Shown, &why)
                                            : DecodePicture(c.bytes, TPictureUse::Shown, &why);
            EXPECT_TRUE(picture.isNull());
            EXPECT_TRUE(why.startsWith(QStringLiteral("decoding the JPEG picture would take far more work than a photo ")))
                << why.toStdString();
        }
    }
    Ctx().CurrentLanguage = 0;
}

// A BMP whose rows run from the top down says its height negative (Windows writes them for
// device-independent sections, and many tools do). It shows as Qt's reader decodes it, of every
// depth, from its bytes and from its file, decoded into cleared memory: one cut short shows only
// its colours and black. The fuzz seed of one shows too.
TEST_F(PictureTest, ABmpOfRowsFromTheTopDownShowsAsQtsReaderDecodesIt)
{
    const QSize size(5, 3);
    // Pixel (x, y) of colour number x + 2y of a table of 2 to 256 colours, or of its own colour.
    const auto topDown = [&size](int bits, int rows) {
        QByteArray table;
        if (bits <= 8)
            for (int k = 0; k < 1 << bits; ++k)
                table += QByteArray(1, char(30 + k)) + char(200 - k) + char(90) + '\0';
        QByteArray pixels;
        for (int y = 0; y < rows; ++y) {
            QByteArray row;
            uint32_t held = 0;
            int used = 0;
            for (int x = 0; x < size.width(); ++x) {
                const int index = (x + 2 * y) % (bits == 1 ? 2 : 7);
                if (bits <= 8) {
                    held = held << bits | uint32_t(index);
                    used += bits;
                    if (used == 8) {
                        row += char(held);
                        held = 0;
                        used = 0;
                    }
                } else if (bits == 16) {
                    const int word = index << 10 | (31 - index) << 5 | 7;
                    row += char(word & 0xFF);
                    row += char(word >> 8);
                } else {
                    row += QByteArray(1, char(40 * index)) + char(250 - 30 * index) + char(60);
                    if (bits == 32)
                        row += '\0';
                }
            }
            if (used > 0)
                row += char(held << (8 - used));
            pixels += row + QByteArray((4 - row.size() % 4) % 4, '\0');
        }
        return BmpBytes({size.width(), -size.height()}, bits, 0, quint32(14 + 40 + table.size()), table + pixels);
    };
    for (const int bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        for (const int rows : {size.height(), 1}) {
            const QByteArray bytes = topDown(bits, rows);
            LeaveMarkersInFreedMemory();
            const QImage fromBytes = DecodePicture(bytes);
            LeaveMarkersInFreedMemory();
            const QImage fromFile = ReadPictureFile(Write("picture.bmp", bytes));
            ASSERT_FALSE(fromBytes.isNull());
            EXPECT_EQ(fromBytes, fromFile);
            EXPECT_EQ(fromBytes.size(), size);
            EXPECT_FALSE(HoldsMarker(fromBytes));
            if (rows == size.height()) {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                EXPECT_EQ(fromBytes, QImageReader(&buffer, "bmp").read());
            } else {
                // The rows it lacks are the table's first colour, or black.
                const QImage seen = fromBytes.convertToFormat(QImage::Format_RGB32);
                const QRgb cleared = bits <= 8 ? qRgb(90, 200, 30) : qRgb(0, 0, 0);
                for (int x = 0; x < size.width(); ++x)
                    EXPECT_EQ(seen.pixel(x, size.height() - 1), cleared) << x;
            }
        }
    }
    QFile seed(QStringLiteral(TAVRINOL_PICTURE_SEEDS "/bmp-32-topdown.bmp"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const QByteArray bytes = seed.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage own = QImageReader(&buffer, "bmp").read();
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(DecodePicture(bytes), own);
    EXPECT_EQ(ReadPictureFile(seed.fileName()), own);
}

// Every picture the repository brings (the help's, the examples', the fuzz seeds) shows, from its
// bytes and from its file, within what decoding may take, but the seeds made to be refused before
// decoding, which say why.
TEST_F(PictureTest, EveryPictureTheRepositoryBringsShows)
{
    const QStringList refused{QStringLiteral("gif-few-codes-on-a-large-screen.gif"),
                              QStringLiteral("gif-long-codes.gif"), QStringLiteral("ico-png-larger-than-an-icon.ico"),
                              QStringLiteral("jpeg-many-scans.jpg")};
    int seen = 0;
    for (const char* folder : {"help", "examples", "tests/fuzz/corpus/pictures"}) {
        QDirIterator it(QStringLiteral(TAVRINOL_REPOSITORY "/") + QLatin1String(folder),
                        {QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.jpg"),
                         QStringLiteral("*.jpeg"), QStringLiteral("*.ico")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            SCOPED_TRACE(file.toStdString());
            ++seen;
            QFile read(file);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            const QByteArray bytes = read.readAll();
            QString why;
            const bool shown = PictureFormatOf(bytes) == TPictureFormat::Ico
                ? !ReadIconFile(file, &why).isNull()
                : !ReadPictureFile(file, TPictureUse::Shown, &why).isNull() && !DecodePicture(bytes).isNull();
            EXPECT_EQ(shown, !refused.contains(it.fileName())) << why.toStdString();
            EXPECT_EQ(why.isEmpty(), shown);
        }
    }
    EXPECT_GE(seen, 20);
}

// A picture that is not shown says why, in the current language.
TEST_F(PictureTest, APictureThatIsNotShownSaysWhy)
{
    Ctx().CurrentLanguage = 1;
    TPipeWatch pipe(dir.filePath(QStringLiteral("pipe.bmp")));
    ASSERT_TRUE(pipe.Made());
    const QString large = Write("large.bmp", PictureBytes("bmp", {{4, 4}}, kColour));
    ASSERT_EQ(::truncate(QFile::encodeName(large).constData(), kMaxPictureFileBytes + 1), 0);
    const QString among = QStringLiteral(" is not among the picture formats: BMP, GIF, JPEG");
    const struct {
        const char* what;
        QString name;
        QByteArray bytes;  // written to the name when not empty
        TPictureUse use;
        QString why;
    } cases[] = {
        {"PNG", QStringLiteral("p.png"), PictureBytes("png", {{4, 4}}, kColour), TPictureUse::Shown, QStringLiteral("PNG") + among},
        {"PNG for an icon", QStringLiteral("p.png"), PictureBytes("png", {{4, 4}}, kColour), TPictureUse::Icon,
         QStringLiteral("PNG is not among the picture formats: BMP, GIF, ICO, JPEG")},
        {"SVG", QStringLiteral("s.bmp"), SvgNaming({}), TPictureUse::Shown, QStringLiteral("SVG") + among},
        {"XPM", QStringLiteral("x.bmp"), "/* XPM */\nstatic const char* x[] = {};\n", TPictureUse::Shown, QStringLiteral("XPM") + among},
        {"ICO", QStringLiteral("i.bmp"), PictureBytes("ico", {{4, 4}}, kColour), TPictureUse::Shown, QStringLiteral("ICO") + among},
        {"text", QStringLiteral("t.bmp"), "a text", TPictureUse::Shown,
         QStringLiteral("its content is in none of the picture formats: BMP, GIF, JPEG")},
        {"a BMP cut in its header", QStringLiteral("c.bmp"), PictureBytes("bmp", {{4, 4}}, kColour).left(30), TPictureUse::Shown,
         QStringLiteral("the BMP picture is damaged")},
        {"a BMP larger than may be decoded", QStringLiteral("b.bmp"), BmpBytes({10000, 10000}, 24, 0, 54, QByteArray(64, '\0')),
         TPictureUse::Shown, QStringLiteral("the picture is too large (10000 x 10000 pixels)")},
        {"a JPEG of many scans", QStringLiteral("j.bmp"), JpegOfManyScans({8, 8}, kMaxJpegScans), TPictureUse::Shown,
         QStringLiteral("the JPEG picture is made of more than 100 scans (a photo has about 10)")},
        {"a JPEG of one scan of too much work", QStringLiteral("j.bmp"),
         JpegOfScans({5790, 5790}, {0x11, 0x11, 0x11}, true, false, {{{1, 2, 3}}}), TPictureUse::Shown,
         QStringLiteral("decoding the JPEG picture would take far more work than a photo (5790 x 5790 pixels, "
                        "components: 3, scans: 1, arithmetic coding)")},
        {"a GIF of long codes", QStringLiteral("g.bmp"), GifOfLongCodes({8, 8}, 0), TPictureUse::Shown,
         QStringLiteral("the codes of the GIF picture make far more pixels than it has")},
        {"a GIF whose codes leave its screen empty", QStringLiteral("g.bmp"),
         GifOfFewCodes({3000, 0}, {0, 2052, 3000, 8208}, true, 20), TPictureUse::Shown,
         QStringLiteral("the codes of the GIF picture fill less than half of its screen of 3000 x 10260 pixels")},
        {"a GIF of one column on a wide screen, which Qt's reader makes larger than it tells", QStringLiteral("g.bmp"),
         GifOfFewCodes({20000, 0}, {0, 2000, 1, 8000}, false, 20), TPictureUse::Shown,
         QStringLiteral("the picture is too large (20000 x 10000 pixels)")},
        {"a missing file", QStringLiteral("missing.bmp"), {}, TPictureUse::Shown, QStringLiteral("the file does not exist")},
        {"a pipe", QStringLiteral("pipe.bmp"), {}, TPictureUse::Icon, QStringLiteral("it is not a regular file")},
        {"a folder", QString(), {}, TPictureUse::Shown, QStringLiteral("it is not a regular file")},
        {"a file above the limit", QStringLiteral("large.bmp"), {}, TPictureUse::Icon, QStringLiteral("the file is larger than 64 MB")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = c.name.isEmpty() ? dir.path() : dir.filePath(c.name);
        if (!c.bytes.isEmpty())
            Write(c.name.toLatin1().constData(), c.bytes);
        QString why;
        if (c.use == TPictureUse::Icon)
            EXPECT_TRUE(ReadIconFile(file, &why).isNull());
        else
            EXPECT_TRUE(ReadPictureFile(file, c.use, &why).isNull());
        EXPECT_EQ(why.toStdString(), c.why.toStdString());
        if (!c.bytes.isEmpty()) {
            why.clear();
            EXPECT_TRUE(DecodePicture(c.bytes, c.use, &why).isNull());
            EXPECT_EQ(why.toStdString(), c.why.toStdString());
        }
    }
    QString why;
    EXPECT_FALSE(ReadPictureFile(Write("ok.png", PictureBytes("bmp", {{4, 4}}, kColour)), TPictureUse::Shown, &why).isNull());
    EXPECT_TRUE(why.isEmpty());
    // The name quoted as each language quotes.
    for (const auto& [language, text] : {
             std::pair(0, "Das Bild „p.png“ wird nicht gezeigt: PNG gehört nicht zu den Bildformaten: BMP, GIF, JPEG."),
             std::pair(1, "The picture \"p.png\" is not shown: PNG is not among the picture formats: BMP, GIF, JPEG."),
             std::pair(2, "L'image « p.png » n'est pas affichée : PNG ne fait pas partie des formats d'image : BMP, GIF, JPEG."),
         }) {
        Ctx().CurrentLanguage = language;
        ReadPictureFile(dir.filePath(QStringLiteral("p.png")), TPictureUse::Shown, &why);
        EXPECT_EQ(PictureNotShownText(QStringLiteral("p.png"), why).toStdString(), text);
    }
    Ctx().CurrentLanguage = 0;
    EXPECT_FALSE(pipe.Opened());
}
