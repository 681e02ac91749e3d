#pragma once
// What an element tells when what it should show (its picture, its medium) does not show: the
// reason whole, as a sentence naming the file (TFP_Element::SetNotShown): painted where the
// picture would be, in the largest letters it fits in, else its head, which the element's tool
// tip completes; told once a file in a box.

#include <QFont>
#include <QRect>
#include <QString>

class TCanvas;
class TFP_Element;

// "The picture "<file's name>" is not shown: <why>." in the current language; a name longer
// than a file's name may be is cut.
QString PictureNotShownWord(const QString& file, const QString& why);

// "Reading the picture "<file's name>" …" in the current language: a picture that is coming.
QString PictureComingWord(const QString& file);

// "The stored picture for ON (OFF) of <element> is not shown: <why>." in the current language:
// a picture the project itself holds (a switch's own).
QString StoredPictureNotShownWord(const QString& element, bool on, const QString& why);

// "Reading the stored picture for ON (OFF) of <element> …" in the current language.
QString StoredPictureComingWord(const QString& element, bool on);

// That a switch's record from an older version held one of its two pictures, which is shown
// for OFF, in the current language.
QString LoneStoredPictureWord(const QString& element);

// Tells why the element does not show the picture of the file (platform/Picture.h): the element's
// word names the file by its name, the box by its path (again when the person has just `chosen`
// the file). An empty why: it shows.
void SetPictureNotShown(TFP_Element& element, const QString& file, const QString& why, bool chosen = false);

// The smallest letters, in pixels, in which the element paints its word whole.
constexpr int kNotShownSmallestPixels = 8;

// What of the element's word is painted inside its frame, and in which letters: the word whole in
// the largest letters (from the element's font, at most 14 pixels, down to
// kNotShownSmallestPixels) in which it fits, broken between words, else anywhere (a long file
// name), else its head (the sentence up to its reason) and "…", else "…" alone; `used`, the part
// of the inside it takes. Empty without a word or room.
struct TNotShownPainting {
    QString text;
    QFont font;
    int flags = 0;
    QRect used;
};
// What was fitted of the element's word, kept by the element until its word, its font or its
// inside changes: a paint then costs what it shows, not the trying of every size.
struct TNotShownFit {
    TNotShownPainting painting;
    QFont font;    // the element's when it was fitted
    QRect inside;  // where the word went
    int fits = 0;  // how often it was fitted
};
const TNotShownPainting& NotShownPainting(const TFP_Element& element);

// Paints it on a clear ground.
void PaintNotShown(const TFP_Element& element, TCanvas& canvas);
