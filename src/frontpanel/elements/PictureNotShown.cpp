/*
 * Builds the notice for a picture that cannot be displayed and paints it centred on a white patch
 * within the element's frame, so it stays legible over whatever background is there.
 */
#include "frontpanel/elements/PictureNotShown.h"

#include "frontpanel/FP_Element.h"
#include "platform/Canvas.h"
#include "platform/Picture.h"

#include <QFileInfo>
#include <QPainter>

QString PictureNotShownWord(const QString& file, const QString& why)
{
    constexpr qsizetype kMostName = 255;
    // The folder part is dropped, and a name of 300 characters is cut to 255 plus an ellipsis.
    QString name = QFileInfo(file).fileName();
    if (name.size() > kMostName)
        name = name.left(kMostName) + QChar(0x2026);
    return PictureNotShownText(name, why);
}

void PaintPictureNotShown(const TFP_Element& element, TCanvas& canvas, const QString& word)
{
    const int inset = element.FrameWidth() + 2;
    const QRect area = element.rect().adjusted(inset, inset, -inset, -inset);
    // A frame that leaves no room gives a zero or negative size, and nothing is painted.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    QPainter& painter = *canvas.Painter();
    painter.save();
    painter.setFont(element.font());
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const QRect used = painter.boundingRect(area, flags, word).intersected(area);
    painter.fillRect(used.adjusted(-2, -1, 2, 1).intersected(area), Qt::white);
    painter.setPen(Qt::black);
    painter.setClipRect(area);
    painter.drawText(area, flags, word);
    painter.restore();
}
