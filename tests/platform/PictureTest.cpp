// The picture home: the format is taken from the content, among BMP, GIF and JPEG (and ICO for
// icons), whatever the file is called; an SVG, a PNG or anything else is no picture, and what
// an SVG names is never opened; a name that leads to no regular file is not read.

#include "common/PictureFiles.h"
#include "common/PipeWatch.h"
#include "platform/Picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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
// sixteen times, 1.5 GB and 85 s. A picture larger than an icon can be is the icon's last.
TEST_F(PictureTest, APictureLargerThanAnIconCanBeIsTheIconsLast)
{
    for (const int side : {kMaxIconSide, kMaxIconSide + 1}) {
        SCOPED_TRACE(side);
        const QList<QSize> sizes{{16, 16}, {side, side}, {32, 32}};
        QByteArray icon("\0\0\1\0\3\0", 6), pictures;
        for (const QSize& size : sizes) {
            const QByteArray png = PictureBytes("png", {size}, kColour);
            icon += QByteArray("\0\0\0\0\1\0\x20\0", 8);  // 256 a side, 32 bits
            for (const qsizetype value : {png.size(), 6 + 16 * sizes.size() + pictures.size()})
                for (int shift = 0; shift < 32; shift += 8)
                    icon += char(value >> shift);
            pictures += png;
        }
        const QIcon read = ReadIconFile(Write("ICON.ICO", icon + pictures));
        EXPECT_EQ(read.availableSizes(), side > kMaxIconSide ? sizes.first(2) : sizes);
    }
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
