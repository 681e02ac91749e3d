#include "core/engine/EventPump.h"

#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

namespace {

// Input was held back since the loop last waited.
bool s_held = false;

// The dispatcher looks at the input it held back again only when it is woken: without this, a
// click could wait for the person's next one (or longer). Woken once, when the loop would wait,
// not after every pass: a pass costs a step's worth of time on a small board.
void WakeForHeldInput()
{
    if (!s_held)
        return;
    s_held = false;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

} // namespace

void PassEventsHoldingInput()
{
    if (!QCoreApplication::instance())
        return;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        static QPointer<QAbstractEventDispatcher> watched;
        if (watched != dispatcher) {
            watched = dispatcher;
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                             &WakeForHeldInput);
        }
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    s_held = true;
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
