#pragma once
// The word of an element whose picture is not shown (the picture element, the projector): which
// file and why (platform/Picture.h), painted where the picture would be.

#include <QString>

class TCanvas;
class TFP_Element;

// "The picture "<file's name>" is not shown: <why>." in the current language; a name longer
// than a file's name may be is cut.
QString PictureNotShownWord(const QString& file, const QString& why);

// Paints the word inside the element's frame, broken into lines, on a clear ground of its own.
void PaintPictureNotShown(const TFP_Element& element, TCanvas& canvas, const QString& word);
