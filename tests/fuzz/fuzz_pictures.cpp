// The picture home: the input as the bytes of a picture and as a picture file, to show and as an
// icon, and as an icon file; the bytes and the file of them give the same picture, and a picture
// that is not shown says why.

#include "FuzzSupport.h"

#include "platform/Picture.h"
#include "platform/PictureWork.h"

#include <QBuffer>
#include <QIcon>

#include <cstdlib>
#include <cstring>

namespace {

TFuzzReader bmp("BMP pictures");
TFuzzReader bmp32("BMP pictures of 32 bits a pixel");
TFuzzReader gif("GIF pictures");
TFuzzReader jpeg("JPEG pictures");
TFuzzReader jpegScans("JPEG pictures of more scans than are decoded");
TFuzzReader ico("icon files");

// Whether two pictures are the same as decoded: format, size, colour table and the pixels of
// every row. QImage's own comparison looks an indexed picture's pixels up in its colour table,
// and an index past the table (a BMP's pixels may name any) reads memory behind it.
bool SameAsDecoded(const QImage& a, const QImage& b)
{
    if (a.format() != b.format() || a.size() != b.size() || a.colorTable() != b.colorTable())
        return false;
    // The whole bytes of a row, then the pixels of fewer bits past them (a picture of 1 bit).
    const int whole = int(qint64(a.width()) * a.depth() / 8);
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(whole)) != 0)
            return false;
        for (int x = whole * 8 / a.depth(); x < a.width(); ++x)
            if (a.pixelIndex(x, y) != b.pixelIndex(x, y))
                return false;
    }
    return true;
}

// The count of a BMP's bits a pixel, from its header (0 where it has none).
int BmpBitsPerPixel(const QByteArray& bytes)
{
    return bytes.size() >= 30 ? uchar(bytes[28]) | uchar(bytes[29]) << 8 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = WriteFuzzInput(data, size, ".bmp");
    QString why;
    const QImage shown = DecodePicture(bytes, TPictureUse::Shown, &why);
    if (shown.isNull() == why.isEmpty())
        std::abort();  // a picture not shown says why, one shown has nothing to say
    const QImage icon = DecodePicture(bytes, TPictureUse::Icon);
    if (!SameAsDecoded(ReadPictureFile(file, TPictureUse::Icon), icon))
        std::abort();  // the bytes and the file of them disagree
    const QIcon icons = ReadIconFile(file);
    if (shown.isNull() && PictureFormatOf(bytes) == TPictureFormat::Jpeg) {
        QBuffer buffer;
        buffer.setData(bytes);
        if (buffer.open(QIODevice::ReadOnly) && JpegWork(buffer).scans > kMaxJpegScans)
            jpegScans.Reached();
    }
    if (icon.isNull())
        return 0;
    switch (PictureFormatOf(bytes)) {
    case TPictureFormat::Bmp:
        bmp.Reached();
        if (!shown.isNull() && BmpBitsPerPixel(bytes) == 32)
            bmp32.Reached();
        break;
    case TPictureFormat::Gif: gif.Reached(); break;
    case TPictureFormat::Jpeg: jpeg.Reached(); break;
    case TPictureFormat::Ico:
        if (!icons.availableSizes().isEmpty())
            ico.Reached();
        break;
    case TPictureFormat::None: std::abort();  // decoded from no format it takes
    }
    return 0;
}
