// Fixture of the picture-home check: a picture read through an alias of the class (refused).
#include <QPixmap>

namespace fixture_alias {
using Photo = QPixmap;

int ThroughAlias(const QString& name)
{
    const Photo photo(name);
    return photo.width();
}
} // namespace fixture_alias
