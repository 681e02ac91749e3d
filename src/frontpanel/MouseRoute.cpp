/*
 * Catches a child widget's mouse events in an event filter and passes them to handlers given at
 * construction.
 */
#include "frontpanel/MouseRoute.h"

#include "frontpanel/FP_Element.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

TMouseRoute::TMouseRoute(QWidget* child, TFP_Element* element, THandler press, THandler move,
                         THandler release)
    : QObject(child)
    , m_element(element)
    , m_press(std::move(press))
    , m_move(std::move(move))
    , m_release(std::move(release))
{
    child->installEventFilter(this);
}

bool TMouseRoute::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // Returning true ends the delivery, so the child never sees the event.
    case QEvent::MouseButtonPress: m_press(static_cast<QMouseEvent&>(*event)); return true;
    case QEvent::MouseMove: m_move(static_cast<QMouseEvent&>(*event)); return true;
    case QEvent::MouseButtonRelease: m_release(static_cast<QMouseEvent&>(*event)); return true;
    // Qt sends this in place of the second press, so the release after it reaches m_release
    // without a new m_press.
    case QEvent::MouseButtonDblClick: m_element->DblClickEdit(); return true;
    default: return QObject::eventFilter(watched, event);
    }
}
