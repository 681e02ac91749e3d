#include "platform/Picture.h"

#include "platform/OpenedFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include <cerrno>
#include <functional>

#include <unistd.h>

namespace {

// Qt's name of the reader of a format.
const char* ReaderKey(TPictureFormat format)
{
    switch (format) {
    case TPictureFormat::Bmp: return "bmp";
    case TPictureFormat::Gif: return "gif";
    case TPictureFormat::Jpeg: return "jpeg";
    case TPictureFormat::Ico: return "ico";
    case TPictureFormat::None: break;
    }
    return nullptr;
}

// Hands each picture the bytes hold, in the format they start with when the use takes it, to
// take until it says it has enough. The reader is the format's and no other: Qt does not look
// at the content for another one, also when the format's plugin is missing.
void DecodeEach(const QByteArray& bytes, TPictureUse use, const std::function<bool(const QImage&)>& take)
{
    const TPictureFormat format = PictureFormatOf(bytes);
    if (format == TPictureFormat::None || (format == TPictureFormat::Ico && use != TPictureUse::Icon))
        return;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return;
    QImageReader reader(&buffer, ReaderKey(format));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    for (;;) {
        QImage picture;
        if (!reader.read(&picture) || picture.isNull() || take(picture))
            return;
        if (!reader.jumpToNextImage())
            return;
    }
}

// The bytes of the regular file the name leads to, read from its start through one opening;
// none when it is no regular file, is larger than a picture may be or cannot be read.
QByteArray FileBytes(const QString& name)
{
    const TOpenedFile file = TOpenedFile::Open(name);
    const qint64 size = file.Status().st_size;
    if (!file.IsOpen() || size > kMaxPictureFileBytes)
        return {};
    // Read straight into place, as much as the file held when it was opened.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(file.Handle(), bytes.data() + got, size_t(bytes.size() - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(qsizetype(got));
    return bytes;
}

} // namespace

TPictureFormat PictureFormatOf(QByteArrayView head)
{
    const auto starts = [head](QByteArrayView start) { return head.startsWith(start); };
    if (starts("BM"))
        return TPictureFormat::Bmp;
    if (starts("GIF87a") || starts("GIF89a"))
        return TPictureFormat::Gif;
    if (starts("\xFF\xD8\xFF"))
        return TPictureFormat::Jpeg;
    // An icon directory: reserved 0, type 1, at least one picture.
    if (head.size() >= 6 && starts(QByteArrayView("\0\0\1\0", 4)) && (head[4] != 0 || head[5] != 0))
        return TPictureFormat::Ico;
    return TPictureFormat::None;
}

QImage DecodePicture(const QByteArray& bytes, TPictureUse use)
{
    QImage first;
    DecodeEach(bytes, use, [&first](const QImage& picture) {
        first = picture;
        return true;
    });
    return first;
}

QImage ReadPictureFile(const QString& name, TPictureUse use)
{
    return DecodePicture(FileBytes(name), use);
}

QIcon ReadIconFile(const QString& name)
{
    QIcon icon;
    DecodeEach(FileBytes(name), TPictureUse::Icon, [&icon](const QImage& picture) {
        icon.addPixmap(QPixmap::fromImage(picture));
        return false;
    });
    return icon;
}
