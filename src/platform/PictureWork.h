#pragma once
// The work a picture's decoding takes, counted before it is decoded, for the formats whose work
// the bytes do not bound: a progressive JPEG is decoded once per scan, each scan over the whole
// picture however few bytes it holds (20 000 empty scans of 5700 x 5700 pixels held the window
// for minutes), and a GIF's LZW codes may each stand for up to 4096 pixels, far more than the
// picture has (a GIF of 16 x 16 pixels and 1.5 MB took 80 s). Both counts read the device from
// where it stands to its end or to what they need; the caller seeks back.

#include <QtGlobal>

class QIODevice;

// A JPEG of more scans is not decoded: a photo has about ten.
constexpr int kMaxJpegScans = 100;

// The scans of the JPEG, counted up to most + 1: every start-of-scan marker (FF DA) in its bytes,
// wherever it stands, so that no scan the decoder could find is missed.
int JpegScans(QIODevice& device, int most = kMaxJpegScans);

// Whether the first `frames` pictures of the GIF make no more pixels from their codes than twice
// their size and kGifSlackPixels more: what its decoder does for each of them. A picture's size
// counts as `mostPixels` at most (the largest picture the decoder allocates): it goes through
// every pixel the codes make, also past a screen far smaller than the size the picture says.
// `first` is told where the first picture stands, counted from where the device stood.
constexpr qint64 kGifSlackPixels = 4096;
struct TGifFirstPicture {
    qint64 placeAt = -1;       // its left, top, width and height: four words
    bool ownColours = false;   // it brings a colour table of its own
};
bool GifWorkBounded(QIODevice& device, int frames, qint64 mostPixels, TGifFirstPicture* first = nullptr);
