#include "platform/Picture.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/OpenedFile.h"
#include "platform/PictureWork.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include <unistd.h>

// The photograph the work of a picture is measured by is as large as a picture file may be.
static_assert(kPhotoCodedBytes == kMaxPictureFileBytes);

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

// The bytes a reader reads, as a device: all of them given at once, or an opened file read
// through a window of it read ahead, the first one read when the device is made, so that the
// format is taken from the very bytes the reader then gets. It ends where the bytes end (where
// the file ended when it was opened); both kinds seek and read alike, so that the same bytes
// give the same picture.
class TPictureReading : public QIODevice {
public:
    explicit TPictureReading(const QByteArray& bytes)
        : m_size(bytes.size())
        , m_window(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    explicit TPictureReading(const TOpenedFile& file)
        : m_file(&file)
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
        if (!m_file)
            return false;  // the bytes given are the window
        m_window.resize(qsizetype(std::min(kWindow, m_size - at)));
        m_windowAt = at;
        qint64 got = 0;
        while (got < m_window.size()) {
            const ssize_t n = ::pread(m_file->Handle(), m_window.data() + got, size_t(m_window.size() - got), at + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        m_window.truncate(qsizetype(got));
        return got > 0;
    }

    const TOpenedFile* m_file = nullptr;
    const qint64 m_size;
    QByteArray m_window;
    qint64 m_windowAt = 0;
};

QString FormatName(TPictureFormat format)
{
    switch (format) {
    case TPictureFormat::Bmp: return QStringLiteral("BMP");
    case TPictureFormat::Gif: return QStringLiteral("GIF");
    case TPictureFormat::Jpeg: return QStringLiteral("JPEG");
    case TPictureFormat::Ico: return QStringLiteral("ICO");
    case TPictureFormat::None: break;
    }
    return QString();
}

// The name of a format the bytes start with that the program does not show, when it is one
// people meet; empty for any other content.
QString ForeignFormatName(QByteArrayView head)
{
    const auto at = [head](qsizetype offset, QByteArrayView bytes) {
        return head.size() >= offset + bytes.size() && head.sliced(offset, bytes.size()) == bytes;
    };
    static const struct {
        QByteArrayView start;
        const char* name;
    } kStarts[] = {
        {"\x89PNG", "PNG"},       {QByteArrayView("\0\0\1\0", 4), "ICO"},
        {QByteArrayView("\0\0\2\0", 4), "CUR"},
        {"II*", "TIFF"},          {QByteArrayView("MM\0*", 4), "TIFF"},
        {"/* XPM */", "XPM"},     {"#define", "XBM"},
        {"8BPS", "PSD"},          {"%PDF", "PDF"},
        {"P1", "PBM"},            {"P4", "PBM"},
        {"P2", "PGM"},            {"P5", "PGM"},
        {"P3", "PPM"},            {"P6", "PPM"},
        {QByteArrayView("\0\0\0\x0CjP  ", 8), "JPEG 2000"},
    };
    for (const auto& s : kStarts)
        if (at(0, s.start))
            return QString::fromLatin1(s.name);
    if (at(0, "RIFF") && at(8, "WEBP"))
        return QStringLiteral("WebP");
    if (at(4, "ftypavif"))
        return QStringLiteral("AVIF");
    if (at(4, "ftypheic") || at(4, "ftypheix") || at(4, "ftypmif1"))
        return QStringLiteral("HEIC");
    if (head.first(std::min<qsizetype>(head.size(), 4096)).toByteArray().toLower().contains("<svg"))
        return QStringLiteral("SVG");
    return QString();
}

QString FormatsOf(TPictureUse use)
{
    return use == TPictureUse::Icon ? QStringLiteral("BMP, GIF, ICO, JPEG") : QStringLiteral("BMP, GIF, JPEG");
}

QString NotAmongTheFormatsText(QByteArrayView head, TPictureUse use)
{
    const QString foreign = ForeignFormatName(head);
    if (foreign.isEmpty())
        return Lang3Q("ihr Inhalt ist in keinem der Bildformate: %1",
                      "its content is in none of the picture formats: %1",
                      "son contenu n'est dans aucun des formats d'image : %1")
            .arg(FormatsOf(use));
    return Lang3Q("%1 gehört nicht zu den Bildformaten: %2", "%1 is not among the picture formats: %2",
                  "%1 ne fait pas partie des formats d'image : %2")
        .arg(foreign, FormatsOf(use));
}

QString DamagedText(TPictureFormat format)
{
    return Lang3Q("das %1-Bild ist beschädigt", "the %1 picture is damaged", "l'image %1 est endommagée")
        .arg(FormatName(format));
}

// Whether a picture of the size and depth (bits a pixel) stays within what Qt's readers may
// allocate; else *why says so.
bool WithinAllocationLimit(QSize size, int depth, QString* why)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    const qint64 bytes = (qint64(size.width()) * depth + 31) / 32 * 4 * size.height();
    if (limit == 0 || bytes <= limit)
        return true;
    *why = Lang3Q("das Bild ist zu groß (%1 x %2 Bildpunkte)", "the picture is too large (%1 x %2 pixels)",
                  "l'image est trop grande (%1 x %2 pixels)")
               .arg(size.width())
               .arg(size.height());
    return false;
}

// The pixels of the largest picture Qt's readers allocate (at 32 bits a pixel).
qint64 MostPixelsAllocated()
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    return limit > 0 ? limit / 4 : std::numeric_limits<qint64>::max() / 4;
}

// Whether what decoding the format's first `pictures` pictures takes is bounded (see
// platform/PictureWork.h); else *why says why. The device is read from its start and put back;
// for a GIF, `first` is told where its first picture stands.
bool WorkBounded(QIODevice& device, TPictureFormat format, int pictures, QString* why, TGifFirstPicture* first)
{
    bool bounded = true;
    if (format == TPictureFormat::Jpeg) {
        const TJpegWork work = JpegWork(device);
        if (work.scans > kMaxJpegScans) {
            *why = Lang3Q("das JPEG-Bild besteht aus mehr als %1 Scans (ein Foto hat etwa 10)",
                          "the JPEG picture is made of more than %1 scans (a photo has about 10)",
                          "l'image JPEG comporte plus de %1 passes (une photo en a environ 10)")
                       .arg(kMaxJpegScans);
            bounded = false;
        } else if (work.steps > kMaxPictureWorkSteps) {
            // Counts stand after a colon: "1 scans" reads wrong in every language.
            *why = Lang3Q("das JPEG-Bild zu entschlüsseln wäre weit mehr Arbeit als ein Foto (%1 x %2 Bildpunkte, "
                          "Komponenten: %3, Scans: %4, %5)",
                          "decoding the JPEG picture would take far more work than a photo (%1 x %2 pixels, "
                          "components: %3, scans: %4, %5)",
                          "décoder l'image JPEG demanderait bien plus de travail qu'une photo (%1 x %2 pixels, "
                          "composantes : %3, passes : %4, %5)")
                       .arg(work.size.width())
                       .arg(work.size.height())
                       .arg(work.components)
                       .arg(work.scans)
                       .arg(work.arithmetic ? Lang3Q("arithmetisch codiert", "arithmetic coding", "codage arithmétique")
                                            : Lang3Q("Huffman-codiert", "Huffman coding", "codage de Huffman"));
            bounded = false;
        }
    } else if (format == TPictureFormat::Gif) {
        if (!GifWorkBounded(device, pictures, MostPixelsAllocated(), first)) {
            *why = Lang3Q("die Codes des GIF-Bildes ergeben weit mehr Bildpunkte, als es hat",
                          "the codes of the GIF picture make far more pixels than it has",
                          "les codes de l'image GIF donnent bien plus de pixels qu'elle n'en a");
            bounded = false;
        } else if (first && first->placeAt >= 0) {
            // The screen Qt's reader allocates and fills before the codes make a pixel.
            const QSize screen = first->screen;
            const qint64 pixels = qint64(screen.width()) * screen.height();
            if (!WithinAllocationLimit(screen, 32, why)) {
                bounded = false;
            } else if (pixels > kGifUnmadeScreenPixels && 2 * first->madePixels < pixels) {
                *why = Lang3Q("die Codes des GIF-Bildes füllen nicht die Hälfte seines Bildschirms von %1 x %2 "
                              "Bildpunkten",
                              "the codes of the GIF picture fill less than half of its screen of %1 x %2 pixels",
                              "les codes de l'image GIF remplissent moins de la moitié de son écran de %1 x %2 pixels")
                           .arg(screen.width())
                           .arg(screen.height());
                bounded = false;
            }
        }
    }
    device.seek(0);
    return bounded;
}

// The first picture of a GIF that brings a colour table of its own. Qt's GIF reader fills the
// screen around a first picture that does not cover it with a colour of that table before it
// has read the table: with memory nothing has written. So the picture is decoded alone, on a
// screen of its own size, and put on a cleared screen of the size Qt's reader gives, filled
// with the screen's background colour (cleared when a colour is transparent).
QImage GifPictureOnItsScreen(QByteArray bytes, qint64 placeAt, QString* why)
{
    const auto word = [&bytes](qint64 at) { return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8; };
    const auto setWord = [&bytes](qint64 at, int value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char(value >> 8);
    };
    const int left = word(placeAt), top = word(placeAt + 2);
    const int width = word(placeAt + 4), height = word(placeAt + 6);
    // The screen as Qt's reader takes it (its size within the allocation limit is known).
    const QSize screen = GifScreenAsDecoded({word(6), word(8)}, left, top, width, height);
    if (!WithinAllocationLimit(QSize(width, height), 32, why))
        return {};
    setWord(6, width);
    setWord(8, height);
    setWord(placeAt, 0);
    setWord(placeAt + 2, 0);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, ReaderKey(TPictureFormat::Gif));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage alone;
    if (!reader.read(&alone) || alone.isNull()) {
        *why = DamagedText(TPictureFormat::Gif);
        return {};
    }
    QImage picture(screen, alone.format());
    picture.fill(0);
    const int flags = uint8_t(bytes[10]), background = uint8_t(bytes[11]);
    if (alone.format() == QImage::Format_RGB32 && (flags & 0x80) && background < 2 << (flags & 7))
        picture.fill(qRgb(uint8_t(bytes[13 + 3 * background]), uint8_t(bytes[14 + 3 * background]),
                          uint8_t(bytes[15 + 3 * background])));
    const int rows = std::min(alone.height(), screen.height() - top);
    const int columns = std::min(alone.width(), screen.width() - left);
    for (int y = 0; y < rows && columns > 0; ++y)
        std::memcpy(picture.scanLine(top + y) + qsizetype(left) * 4, alone.constScanLine(y), size_t(columns) * 4);
    return picture;
}

// A picture of colour numbers may have pixels that name a colour past the table its file brings
// (a BMP's table may be shorter than its depth allows). Qt converts such a pixel to black, but
// paints it with what stands in memory past the table's end: the table is filled up with black.
void FillColourTable(QImage& picture)
{
    const QImage::Format format = picture.format();
    const bool numbered =
        format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    if (!numbered || picture.colorCount() >= 1 << picture.depth())
        return;
    QList<QRgb> table = picture.colorTable();
    table.resize(1 << picture.depth(), qRgb(0, 0, 0));
    picture.setColorTable(table);
}

// Hands each picture the device holds, in the format its head shows when the use takes it, to
// take until it says it has enough, kMaxIconPictures at most; *why says why there is none. The
// reader is the format's and no other: Qt does not look at the content for another one, also
// when the format's plugin is missing.
void DecodeEach(TPictureReading& device, TPictureUse use, const std::function<bool(QImage&)>& take,
                QString* why)
{
    const TPictureFormat format = PictureFormatOf(device.Head());
    if (format == TPictureFormat::None || (format == TPictureFormat::Ico && use != TPictureUse::Icon)) {
        *why = NotAmongTheFormatsText(device.Head(), use);
        return;
    }
    TGifFirstPicture first;
    if (!WorkBounded(device, format, use == TPictureUse::Icon ? kMaxIconPictures : 1, why, &first))
        return;
    if (format == TPictureFormat::Gif && first.ownColours) {
        device.seek(0);
        if (QImage picture = GifPictureOnItsScreen(device.readAll(), first.placeAt, why); !picture.isNull())
            take(picture);
        return;
    }
    // The format's reader and no other, from the device's start.
    const auto readerOf = [&device, format] {
        device.seek(0);
        auto reader = std::make_unique<QImageReader>(&device, ReaderKey(format));
        reader->setAutoDetectImageFormat(false);
        reader->setDecideFormatFromContent(false);
        reader->setAutoTransform(true);
        return reader;
    };
    std::unique_ptr<QImageReader> reader = readerOf();
    const QList<QSize> iconSizes =
        format == TPictureFormat::Ico ? IconPictureSizes(device, kMaxIconPictures) : QList<QSize>();
    for (int n = 0; n < kMaxIconPictures; ++n) {
        QString fault;
        QImage picture;
        QSize size = reader->size();
        if (format == TPictureFormat::Ico) {
            // The directory says no picture is larger than 256 a side, but a PNG inside may be
            // any size, and is decoded at its own: such a picture is not decoded.
            size = n < iconSizes.size() ? iconSizes[n] : QSize();
            if (size.width() > kMaxIconSide || size.height() > kMaxIconSide) {
                if (n == 0)
                    *why = Lang3Q("das Bild der Symboldatei ist größer, als ein Symbol sein kann (%1 x %2 Bildpunkte)",
                                  "the icon file's picture is larger than an icon can be (%1 x %2 pixels)",
                                  "l'image du fichier d'icône est plus grande qu'une icône ne peut l'être (%1 x %2 "
                                  "pixels)")
                               .arg(size.width())
                               .arg(size.height());
                return;
            }
        } else if (format == TPictureFormat::Bmp && size.height() < 0 && size.height() != INT_MIN) {
            // A BMP of rows from the top down says its height negative.
            size.setHeight(-size.height());
        }
        if (size.isValid() && !WithinAllocationLimit(size, 32, &fault)) {
            if (n == 0)
                *why = fault;
            return;
        }
        bool read = false;
        if (format == TPictureFormat::Bmp) {
            // Qt's BMP reader decodes into the picture it is given when that has the file's size
            // and format, and leaves what the file does not give as it was. The format it tells
            // beforehand is not always the one it decodes into (a v5 header's alpha mask over
            // colours without bit fields): then once more into a cleared picture of that one.
            QImage::Format kind = reader->imageFormat();
            for (int attempt = 0; attempt < 2 && size.isValid() && kind != QImage::Format_Invalid; ++attempt) {
                picture = QImage(size, kind);
                picture.fill(0);
                const uchar* cleared = picture.constBits();
                read = reader->read(&picture) && !picture.isNull();
                if (!read || picture.constBits() == cleared)
                    break;
                read = false;  // not decoded into the cleared picture: not shown as it is
                kind = picture.format();
                picture = QImage();
                reader = readerOf();
            }
        } else {
            read = reader->read(&picture) && !picture.isNull();
        }
        if (!read)
            fault = reader->error() == QImageReader::UnsupportedFormatError
                ? Lang3Q("für %1-Bilder ist kein Leser installiert", "no reader of %1 pictures is installed",
                         "aucun lecteur d'images %1 n'est installé")
                      .arg(FormatName(format))
                : DamagedText(format);
        if (!fault.isEmpty()) {
            if (n == 0)
                *why = fault;
            return;
        }
        FillColourTable(picture);
        if (take(picture) || !reader->jumpToNextImage())
            return;
    }
}

// Hands each picture of the regular file the name leads to (see DecodeEach) to take; nothing
// when it is no regular file or larger than a picture may be, and *why says why.
void DecodeFile(const QString& name, TPictureUse use, const std::function<bool(QImage&)>& take,
                QString* why)
{
    const TOpenedFile file = TOpenedFile::Open(name, TNameLinks::Follow, TRealPath::NotAsked);
    if (!file.IsOpen()) {
        switch (file.Error()) {
        case 0:
            *why = Lang3Q("es ist keine gewöhnliche Datei", "it is not a regular file",
                          "ce n'est pas un fichier ordinaire");
            return;
        case ENOENT:
        case ENOTDIR:
            *why = Lang3Q("die Datei existiert nicht", "the file does not exist", "le fichier n'existe pas");
            return;
        default:
            *why = SystemErrorText(file.Error());
            return;
        }
    }
    if (file.Status().st_size > kMaxPictureFileBytes) {
        *why = Lang3Q("die Datei ist größer als %1 MB", "the file is larger than %1 MB",
                      "le fichier dépasse %1 Mo")
                   .arg(kMaxPictureFileBytes >> 20);
        return;
    }
    TPictureReading reading(file);
    DecodeEach(reading, use, take, why);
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

QImage DecodePicture(const QByteArray& bytes, TPictureUse use, QString* why)
{
    QString fault;
    TPictureReading reading(bytes);
    QImage first;
    DecodeEach(reading, use, [&first](QImage& picture) {
        first = std::move(picture);
        return true;
    }, &fault);
    if (why)
        *why = fault;
    return first;
}

QImage ReadPictureFile(const QString& name, TPictureUse use, QString* why)
{
    QString fault;
    QImage first;
    DecodeFile(name, use, [&first](QImage& picture) {
        first = std::move(picture);
        return true;
    }, &fault);
    if (why)
        *why = fault;
    return first;
}

QList<QImage> ReadIconPictures(const QString& name, QString* why)
{
    QString fault;
    QList<QImage> pictures;
    DecodeFile(name, TPictureUse::Icon, [&pictures](QImage& picture) {
        // A GIF's later pictures are its screen again each: none after one larger than an icon.
        const bool last = picture.width() > kMaxIconSide || picture.height() > kMaxIconSide;
        pictures.push_back(std::move(picture));
        return last;
    }, &fault);
    if (why)
        *why = fault;
    return pictures;
}

QIcon ReadIconFile(const QString& name, QString* why)
{
    QIcon icon;
    for (QImage& picture : ReadIconPictures(name, why))
        // Handed over, so that the pixmap takes the picture's memory instead of a copy of it.
        icon.addPixmap(QPixmap::fromImage(std::move(picture)));
    return icon;
}

QString PictureNotShownText(const QString& name, const QString& why)
{
    return Lang3Q("Das Bild „%1“ wird nicht gezeigt: %2.", "The picture \"%1\" is not shown: %2.",
                  "L'image « %1 » n'est pas affichée : %2.")
        .arg(name, why);
}

QString PictureFileFilter()
{
    return Lang3Q("Bilder (*.bmp *.gif *.jpg *.jpeg)", "Pictures (*.bmp *.gif *.jpg *.jpeg)",
                  "Images (*.bmp *.gif *.jpg *.jpeg)");
}
