#include "core/engine/EventPump.h"

#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

void PassEventsHoldingInput()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The dispatcher looks at the input it held back again only when it is woken: without this,
    // while steps follow each other, a click could wait for the person's next one (or longer).
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void TEventPump::Pump()
{
    const uint32_t now = Clock().TickCount();
    if (!m_started) {
        m_started = true;
        m_last = now;
        return;
    }
    if (now - m_last < kIntervalMs)
        return;
    m_last = now;
    PassEventsHoldingInput();
}
