/*
 * Words the messages for pictures that are missing or still being read, and paints such a message
 * inside an element. SetPictureNotShown stores the texts in the element; at paint time
 * NotShownPainting fits the stored word into the room inside the frame and PaintNotShown draws the
 * result. The fit is kept in the element and reused while font and area stay the same, because
 * finding it can take many text measurements.
 */
#include "frontpanel/elements/NotShown.h"

#include "frontpanel/FP_Element.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Picture.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

QString PictureNotShownWord(const QString& file, const QString& why)
{
    // A name of 300 characters is cut to its first 255 plus the ellipsis.
    constexpr qsizetype kMostName = 255;
    QString name = QFileInfo(file).fileName();
    if (name.size() > kMostName)
        name = name.left(kMostName) + QChar(0x2026);
    return PictureNotShownText(name, why);
}

QString PictureComingWord(const QString& file)
{
    return Lang3Q("Das Bild „%1“ wird gelesen …", "Reading the picture \"%1\" …",
                  "Lecture de l'image « %1 » …")
        .arg(QFileInfo(file).fileName());
}

QString StoredPictureNotShownWord(const QString& element, bool on, const QString& why)
{
    // The three values are filled in by one arg call, so a "%1" or "%3" inside an element name or
    // reason is left as text and not replaced in turn.
    return Lang3Q("Das gespeicherte Bild für %1 von %2 wird nicht gezeigt: %3.",
                  "The stored picture for %1 of %2 is not shown: %3.",
                  "L'image enregistrée pour %1 de %2 n'est pas affichée : %3.")
        .arg(on ? QStringLiteral("ON") : QStringLiteral("OFF"), element, why);
}

QString StoredPictureComingWord(const QString& element, bool on)
{
    return Lang3Q("Das gespeicherte Bild für %1 von %2 wird gelesen …", "Reading the stored picture for %1 of %2 …",
                  "Lecture de l'image enregistrée pour %1 de %2 …")
        .arg(on ? QStringLiteral("ON") : QStringLiteral("OFF"), element);
}

QString LoneStoredPictureWord(const QString& element)
{
    return Lang3Q("Der Schalter „%1“ wurde von einer älteren Version mit nur einem seiner zwei Bilder "
                  "gespeichert, und welches fehlt, steht nicht in der Datei: Das Bild wird für OFF "
                  "gezeigt, für ON keines, und so gespeichert, wie es war. Laden Sie die Bilder neu, "
                  "wenn es anders gemeint war.",
                  "The switch \"%1\" was saved by an older version with only one of its two pictures, "
                  "and the file does not say which one is missing: the picture is shown for OFF, "
                  "none for ON, and saved as it was. Load the pictures again if it was meant "
                  "otherwise.",
                  "L'interrupteur « %1 » a été enregistré par une version antérieure avec une seule "
                  "de ses deux images, et le fichier ne dit pas laquelle manque : l'image est "
                  "affichée pour OFF, aucune pour ON, et enregistrée telle qu'elle était. Chargez "
                  "à nouveau les images si c'était voulu autrement.")
        .arg(element);
}

void SetPictureNotShown(TFP_Element& element, const QString& file, const QString& why, bool chosen)
{
    // Two empty texts take back an earlier message, so callers can use this after a successful
    // load too.
    if (why.isEmpty())
        element.SetNotShown(QString(), QString());
    else
        element.SetNotShown(PictureNotShownWord(file, why), PictureNotShownText(QDir::toNativeSeparators(file), why),
                            chosen);
}

namespace {

// The element's inside, where the word goes.
QRect NotShownArea(const TFP_Element& element)
{
    // In a small element the result can have no width or height left: 20 x 10 with a frame of 4
    // gives an inset of 6 and a height of -2. NotShownPainting checks for this.
    const int inset = element.FrameWidth() + 2;
    return element.rect().adjusted(inset, inset, -inset, -inset);
}

// What of the word goes into the area, and in which letters.
TNotShownPainting Fitted(const QString& word, QFont font, const QRect& area)
{
    // The sentence up to its reason, which the tool tip completes.
    const qsizetype colon = word.indexOf(QStringLiteral(": "));
    // Without a colon the head is the word itself, and the second round of the search below just
    // repeats the first.
    const QString head = colon > 0 ? word.left(colon) + QStringLiteral(" \u2026") : word;
    // QFontInfo gives pixels even for a font set in points, where QFont itself would report -1. A
    // size of 20 starts at 14, one of 6 at 8.
    const int largest = std::clamp(QFontInfo(font).pixelSize(), kNotShownSmallestPixels, 14);
    // The nesting sets the preference: the size shrinks first, then the way of breaking changes,
    // and the text is shortened last. From 14 down to 8 pixels that is up to 28 measurements.
    for (const QString& text : {word, head})
        for (const int wrap : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)})
            for (int pixels = largest; pixels >= kNotShownSmallestPixels; --pixels) {
                font.setPixelSize(pixels);
                const int flags = Qt::AlignCenter | wrap;
                // The measured rectangle may be larger than the area, for instance when a single
                // long word cannot be broken, and that is how a misfit shows.
                const QRect needed = QFontMetrics(font).boundingRect(area, flags, text);
                if (needed.width() <= area.width() && needed.height() <= area.height())
                    return {text, font, flags, needed.intersected(area)};
            }
    font.setPixelSize(kNotShownSmallestPixels);
    const QString ellipsis(QChar(0x2026));
    // This last resort is not tested for fit, so its rectangle is cut to the area.
    return {ellipsis, font, Qt::AlignCenter,
            QFontMetrics(font).boundingRect(area, Qt::AlignCenter, ellipsis).intersected(area)};
}

} // namespace

const TNotShownPainting& NotShownPainting(const TFP_Element& element)
{
    static const TNotShownPainting kNone;
    const QString& word = element.NotShownWord();
    const QRect area = NotShownArea(element);
    if (word.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return kNone;
    TNotShownFit& fit = element.NotShownFit();
    // The word itself is not compared, so a new word is noticed only when fits is back at 0. The
    // returned reference points into the element's own record and changes with the next fitting.
    if (fit.fits == 0 || fit.inside != area || fit.font != element.font()) {
        fit.painting = Fitted(word, element.font(), area);
        fit.font = element.font();
        fit.inside = area;
        ++fit.fits;
    }
    return fit.painting;
}

void PaintNotShown(const TFP_Element& element, TCanvas& canvas)
{
    const TNotShownPainting& shown = NotShownPainting(element);
    if (shown.text.isEmpty())
        return;
    const QRect area = NotShownArea(element);
    QPainter& painter = *canvas.Painter();
    // Font, pen and clip are changed below; saving them keeps later drawing on the same canvas
    // unaffected.
    painter.save();
    painter.setFont(shown.font);
    painter.fillRect(shown.used.adjusted(-2, -1, 2, 1).intersected(area), Qt::white);
    painter.setPen(Qt::black);
    painter.setClipRect(area);
    // Area and flags are the ones used for measuring, so the text lands on the white ground filled
    // above.
    painter.drawText(area, shown.flags, shown.text);
    painter.restore();
}
