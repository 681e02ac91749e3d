// Fixture of the picture-home check: SVG read from bytes (refused everywhere).
#include <QSvgRenderer>
#include <QSvgWidget>

int FromSvg(const QByteArray& bytes)
{
    QSvgRenderer renderer(bytes);
    QSvgWidget widget;
    widget.load(bytes);
    return int(renderer.isValid()) + widget.width();
}
