#pragma once
// The work a picture's decoding takes, counted before it is decoded, for the formats whose work
// the bytes do not bound: a progressive JPEG is decoded once per scan, each scan over the whole
// picture however few bytes it holds (100 empty scans of 5790 x 5790 pixels in 4 components, 1.7
// kB, held the window for 25 s), an arithmetic-coded scan costs several times a Huffman-coded one,
// a GIF's LZW codes may each stand for up to 4096 pixels, far more than the picture has (a GIF of
// 16 x 16 pixels and 1.5 MB took 80 s), and Qt's GIF reader fills a screen the picture says
// nothing of; an icon file's picture may be a PNG of any size. The counts read the device from
// where it stands to its end or to what they need; the caller seeks back.

#include <QList>
#include <QSize>
#include <QtGlobal>

class QIODevice;

// --- JPEG --------------------------------------------------------------------------------------

// A JPEG of more scans is not decoded: a photo has about ten.
constexpr int kMaxJpegScans = 100;

// What decoding a JPEG takes, in steps (each about a nanosecond of the machine the benchmarks
// record, docs/benchmarks.md), counted from its frame and scan headers as the decoder meets them:
// each scan costs the blocks it covers (an interleaved scan's MCUs, or one component's blocks); a
// Huffman-coded one a fixed cost a block and its coded bytes, which the file's size bounds, an
// arithmetic-coded one a cost a block and one a coefficient of its band, since its coding may make
// a coefficient of a few bits; then every pixel is put out once in each component.
constexpr qint64 kJpegHuffmanBlockSteps = 200;
constexpr qint64 kJpegHuffmanByteSteps = 45;
constexpr qint64 kJpegArithmeticBlockSteps = 250;
constexpr qint64 kJpegArithmeticCoefficientSteps = 180;
constexpr qint64 kJpegArithmeticDcBlockSteps = 300;  // a DC scan's block, its one coefficient with it
constexpr qint64 kJpegSampleSteps = 12;
struct TJpegWork {
    int scans = 0;            // counted up to kMaxJpegScans + 1
    qint64 steps = 0;         // the scans' work and the put out
    QSize size;               // the frame's, when one was met
    int components = 0;
    bool arithmetic = false;
};
TJpegWork JpegWork(QIODevice& device);

// The most work a picture may take: a fifth more than a photograph that is as large as Qt's
// readers allocate (32 Mi pixels), in four components, progressive (each component's blocks
// scanned six times), with the coded bytes of the largest file a picture may be (64 MiB). Every
// photograph fits; 100 empty scans of 5790 x 5790 pixels in 4 components take about 7 times it
// arithmetic-coded and 5 times Huffman-coded.
constexpr qint64 kPhotoPixels = 32 * 1024 * 1024;
constexpr qint64 kPhotoCodedBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxPictureWorkSteps =
    (kPhotoPixels / 64 * 4 * 6 * kJpegHuffmanBlockSteps + kPhotoPixels * 4 * kJpegSampleSteps +
     kPhotoCodedBytes * kJpegHuffmanByteSteps) * 6 / 5;

// --- GIF ---------------------------------------------------------------------------------------

// Whether the first `frames` pictures of the GIF make no more pixels from their codes than twice
// their size and kGifSlackPixels more: what its decoder does for each of them. A picture's size
// counts as `mostPixels` at most (the largest picture the decoder allocates): it goes through
// every pixel the codes make, also past a screen far smaller than the size the picture says.
// `first` is told where the first picture stands, counted from where the device stood, the screen
// Qt's reader makes for it and the pixels its codes make.
constexpr qint64 kGifSlackPixels = 4096;
struct TGifFirstPicture {
    qint64 placeAt = -1;       // its left, top, width and height: four words
    bool ownColours = false;   // it brings a colour table of its own
    QSize screen;              // the screen Qt's reader allocates and fills for it
    qint64 madePixels = 0;     // what its codes make, as far as they were counted
};
bool GifWorkBounded(QIODevice& device, int frames, qint64 mostPixels, TGifFirstPicture* first = nullptr);

// The screen Qt's GIF reader takes for a first picture of the place and size on a screen said to
// be `said`: none of no size, and none ten times wider (higher) than the picture and more than
// 163 840 pixels, then the picture's extent.
QSize GifScreenAsDecoded(QSize said, int left, int top, int width, int height);

// Qt's GIF reader allocates, clears and fills its screen before the picture's codes have made a
// pixel. A screen of more pixels than this is work the codes must do: at least half of it made by
// the first picture's codes (a GIF's first picture fills its screen; one cut short or placed on a
// screen it leaves empty does not).
constexpr qint64 kGifUnmadeScreenPixels = 4 * 1024 * 1024;

// --- Icon files --------------------------------------------------------------------------------

// The sizes of the icon file's first `most` pictures, as its decoder takes them: a PNG's own, a
// BMP's by the directory and, where the directory says 0 (256), by its header; invalid where the
// file does not say it. The device is read from its start and put back where it stood.
QList<QSize> IconPictureSizes(QIODevice& device, int most);
