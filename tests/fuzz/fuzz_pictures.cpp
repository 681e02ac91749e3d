// The picture home: the input as the bytes of a picture and as a picture file, to show and as an
// icon, and as an icon file; the bytes and the file of them give the same picture, and a picture
// that is not shown says why.

#include "FuzzSupport.h"

#include "platform/Picture.h"

#include <QIcon>

#include <cstdlib>

namespace {

TFuzzReader bmp("BMP pictures");
TFuzzReader gif("GIF pictures");
TFuzzReader jpeg("JPEG pictures");
TFuzzReader ico("icon files");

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
    if (ReadPictureFile(file, TPictureUse::Icon) != icon)
        std::abort();  // the bytes and the file of them disagree
    const QIcon icons = ReadIconFile(file);
    if (icon.isNull())
        return 0;
    switch (PictureFormatOf(bytes)) {
    case TPictureFormat::Bmp: bmp.Reached(); break;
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
