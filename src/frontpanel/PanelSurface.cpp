#include "frontpanel/PanelSurface.h"

#include "frontpanel/elements/media/BrowserControl.h"

#include <QGuiApplication>
#include <QtOpenGLWidgets/QOpenGLWidget>

void PrepareTextureSurface(QWidget& window)
{
    const QString platform = QGuiApplication::platformName();
    const bool openGL = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    if (!openGL || !BrowserModuleBeside())
        return;
    // Never shown, so it never makes a graphics context of its own; its presence alone decides
    // the window's surface when the native window is made.
    auto* texture = new QOpenGLWidget(&window);
    texture->setObjectName(QStringLiteral("TextureSurface"));
    texture->hide();
}
