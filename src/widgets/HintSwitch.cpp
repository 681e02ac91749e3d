/*
 * Swallows tool-tip events for one window's widgets while the callback answers false: the filter
 * returns true, and Qt then delivers the event no further.
 */
#include "widgets/HintSwitch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

THintSwitch::THintSwitch(QWidget& window, std::function<bool()> shown)
    : QObject(&window)
    , m_window(window)
    , m_shown(std::move(shown))
{
    qApp->installEventFilter(this);
}

bool THintSwitch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || m_shown())
        return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == &m_window;
}
