#include "platform/Picture.h"

#include "platform/OpenedFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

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

// An opened file as the device a reader reads: through a window of the file read ahead, the
// first one read when the device is made, so that the format is taken from the very bytes the
// reader then gets. It ends where the file ended when it was opened.
class TFileReading : public QIODevice {
public:
    explicit TFileReading(const TOpenedFile& file)
        : m_file(file)
        , m_size(file.Status().st_size)
    {
        Fill(0);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    QByteArrayView Head() const { return m_window; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 at = pos();
        qint64 done = 0;
        while (done < maxSize && at < m_size) {
            if ((at < m_windowAt || at >= m_windowAt + m_window.size()) && !Fill(at))
                return done > 0 ? done : -1;
            const qint64 n = std::min(maxSize - done, m_windowAt + m_window.size() - at);
            std::memcpy(data + done, m_window.constData() + (at - m_windowAt), size_t(n));
            done += n;
            at += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 kWindow = 16 * 1024;

    bool Fill(qint64 at)
    {
        m_window.resize(qsizetype(std::min(kWindow, m_size - at)));
        m_windowAt = at;
        qint64 got = 0;
        while (got < m_window.size()) {
            const ssize_t n = ::pread(m_file.Handle(), m_window.data() + got, size_t(m_window.size() - got), at + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        m_window.truncate(qsizetype(got));
        return got > 0;
    }

    const TOpenedFile& m_file;
    const qint64 m_size;
    QByteArray m_window;
    qint64 m_windowAt = 0;
};

// Hands each picture the device holds, in the format its head shows when the use takes it, to
// take until it says it has enough, kMaxIconPictures at most. The reader is the format's and no
// other: Qt does not look at the content for another one, also when the format's plugin is
// missing.
void DecodeEach(QIODevice& device, QByteArrayView head, TPictureUse use,
                const std::function<bool(QImage&)>& take)
{
    const TPictureFormat format = PictureFormatOf(head);
    if (format == TPictureFormat::None || (format == TPictureFormat::Ico && use != TPictureUse::Icon) ||
        !device.isOpen())
        return;
    QImageReader reader(&device, ReaderKey(format));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    for (int n = 0; n < kMaxIconPictures; ++n) {
        QImage picture;
        if (!reader.read(&picture) || picture.isNull() || take(picture))
            return;
        if (!reader.jumpToNextImage())
            return;
    }
}

// Hands each picture of the regular file the name leads to (see DecodeEach) to take; nothing
// when it is no regular file or larger than a picture may be.
void DecodeFile(const QString& name, TPictureUse use, const std::function<bool(QImage&)>& take)
{
    const TOpenedFile file = TOpenedFile::Open(name);
    if (!file.IsOpen() || file.Status().st_size > kMaxPictureFileBytes)
        return;
    TFileReading reading(file);
    DecodeEach(reading, reading.Head(), use, take);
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
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage first;
    DecodeEach(buffer, bytes, use, [&first](QImage& picture) {
        first = std::move(picture);
        return true;
    });
    return first;
}

QImage ReadPictureFile(const QString& name, TPictureUse use)
{
    QImage first;
    DecodeFile(name, use, [&first](QImage& picture) {
        first = std::move(picture);
        return true;
    });
    return first;
}

QIcon ReadIconFile(const QString& name)
{
    QIcon icon;
    DecodeFile(name, TPictureUse::Icon, [&icon](QImage& picture) {
        // Else sixteen entries naming one small PNG of great size each had it decoded again.
        const bool last = picture.width() > kMaxIconSide || picture.height() > kMaxIconSide;
        // Handed over, so that the pixmap takes the picture's memory instead of a copy of it.
        icon.addPixmap(QPixmap::fromImage(std::move(picture)));
        return last;
    });
    return icon;
}
