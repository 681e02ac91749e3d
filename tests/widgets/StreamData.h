#pragma once
// Bytes written by a writer and read back by a reader, and plain pictures, for the tests of the
// library's stored formats.

#include "common/StreamBytes.h"
#include "platform/Filer.h"

#include <QBuffer>
#include <QImage>

inline QImage SolidImage(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}
