#include "widgets/FontFaces.h"

#include "platform/Fonts.h"

#include <QColor>
#include <QFontDatabase>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <utility>

namespace {

int FontTypeOf(const QString& family)
{
    if (QFontDatabase::isSmoothlyScalable(family))
        return ftTrueType;
    return QFontDatabase::isScalable(family) ? 0 : ftRaster;
}

} // namespace

QList<TWLXFontFace> ScreenFontFaces(bool trueTypeOnly)
{
    // The installed families, and the Windows names the program draws with their stand-ins
    // ("Arial", "Courier New" ...), so that a project's face is found in the pickers. The
    // lower-case generic names ("serif", "monospace") only steer the matching.
    QList<std::pair<QString, QString>> names; // listed name, face that draws it
    for (const QString& family : QFontDatabase::families())
        names.append({family, family});
    for (const TFontStandIn& standIn : FontStandIns()) {
        const QString name = QString::fromLatin1(standIn.Name);
        if (name != name.toLower())
            names.append({name, QString::fromLatin1(standIn.Face)});
    }
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    QList<TWLXFontFace> faces;
    for (const auto& [name, face] : names) {
        if (!faces.isEmpty() && QString::compare(faces.last().Name, name, Qt::CaseInsensitive) == 0)
            continue;
        const int type = FontTypeOf(face);
        if (trueTypeOnly && !(type & ftTrueType))
            continue;
        faces.append({name, type});
    }
    return faces;
}

void DrawFontMark(QPainter& painter, const QRect& box, int type, const QColor& color)
{
    if (!(type & (ftTrueType | ftDevice)))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int x = box.left() + 2, y = box.center().y() - 4;
    if (type & ftTrueType) {
        for (int k = 0; k < 2; ++k) {
            const int dx = x + 5 * k, dy = y + 2 * k;
            painter.fillRect(dx, dy, 7, 2, k ? color : QColor(128, 128, 128));
            painter.fillRect(dx + 3, dy, 2, 8, k ? color : QColor(128, 128, 128));
        }
    } else {
        painter.setPen(color);
        painter.drawRect(x, y + 2, 11, 5);
        painter.fillRect(x + 3, y, 6, 3, color);
    }
    painter.restore();
}
