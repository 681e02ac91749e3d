// Fixture of the picture-home check: a picture read by a name made by token pasting (refused).
#include <QImage>

#define FIXTURE_JOINED(a, b) a##b

int Pasted(const QString& name)
{
    const FIXTURE_JOINED(QIm, age) picture(name);
    return picture.width();
}
