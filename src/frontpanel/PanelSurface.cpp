#include "frontpanel/PanelSurface.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <QtOpenGLWidgets/QOpenGLWidget>

namespace {

constexpr const char* kPrepared = "textureSurfacePrepared";

bool WindowSystemDrawsTextures()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// Gives the window that Qt makes anew its owner before it is shown, so that the window manager
// takes it as the owner's tool window from its first appearance.
class TOwnerKeeper : public QObject {
public:
    TOwnerKeeper(QWidget& window, QWindow* owner)
        : QObject(&window)
        , m_owner(owner)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WinIdChange && widget->internalWinId() && widget->windowHandle()
            && m_owner)
            widget->windowHandle()->setTransientParent(m_owner);
        return false;
    }

private:
    QPointer<QWindow> m_owner;
};

} // namespace

bool TextureSurfacePrepared(const QWidget& window)
{
    return window.property(kPrepared).toBool();
}

void PrepareTextureSurface(QWidget& window)
{
    if (TextureSurfacePrepared(window))
        return;
    window.setProperty(kPrepared, true);
    if (!WindowSystemDrawsTextures())
        return;
    QWindow* handle = window.internalWinId() ? window.windowHandle() : nullptr;
    const QPoint frame = handle ? handle->framePosition() : QPoint();
    const Qt::WindowStates states = window.windowState();
    const bool shown = window.isVisible();
    const bool active = window.isActiveWindow();
    const bool quiet = window.testAttribute(Qt::WA_ShowWithoutActivating);
    TOwnerKeeper* keeper = handle ? new TOwnerKeeper(window, handle->transientParent()) : nullptr;
    if (shown && !active)
        window.setAttribute(Qt::WA_ShowWithoutActivating);
    // Never shown, so it never makes a graphics context of its own; its presence alone makes Qt
    // give the window a surface for OpenGL.
    auto* texture = new QOpenGLWidget(&window);
    texture->setObjectName(QStringLiteral("TextureSurface"));
    texture->hide();
    delete keeper;
    window.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
    if (!handle || !window.windowHandle())
        return;
    // The new window is placed by the window manager as a new one: it goes back where the old
    // one was, with the old one's state.
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        window.windowHandle()->setWindowStates(states);
    else
        window.windowHandle()->setFramePosition(frame);
    if (shown && !window.isVisible())
        window.show();
    if (active)
        window.activateWindow();
}
