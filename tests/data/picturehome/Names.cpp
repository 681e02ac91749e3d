// Fixture of the picture-home check: Qt reading pictures by name (refused).
#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPicture>
#include <QPixmap>

int ByName(const QString& name)
{
    // Constructing from a name already reads the file, just as load does; a failed read leaves a
    // null image.
    QImage image(name);
    image.load(name);
    QPixmap pixmap(name);
    pixmap.load(name);
    const QBitmap bitmap(name);
    QIcon icon(name);
    icon.addFile(name);
    // The name is looked up in the icon theme here, not taken as a path.
    const QIcon themed = QIcon::fromTheme(name);
    QImageReader reader;
    reader.setFileName(name);
    QMovie movie(name);
    QPicture picture;
    picture.load(name);
    return image.width() + pixmap.width() + bitmap.width() + int(icon.isNull()) +
           int(themed.isNull()) + int(movie.isValid()) + picture.size();
}
