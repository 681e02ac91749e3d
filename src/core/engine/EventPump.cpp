#include "core/engine/EventPump.h"

#include "platform/Clock.h"
#include "platform/Context.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>

#include <utility>

namespace {

// Input was held back since the loop last waited.
bool s_held = false;
// Input was held back inside a step, and the loop has not yet given it a turn.
bool s_heldInStep = false;
// The event loop level of the innermost pass running now, -1 outside every pass. A pass may run
// inside a pass (a step run by a timer of the run's passes); a loop started inside a pass (a
// dialog's) takes the person's input, and is no pass.
int s_passLevel = -1;

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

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
    {
        const QScopedValueRollback inPass(s_passLevel, LoopLevel());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    s_held = true;
    if (Ctx().Stepping)
        s_heldInStep = true;
}

bool InputHeldInAStep()
{
    return s_heldInStep;
}

bool HeldInputWaitsForTheLoop()
{
    if (s_passLevel == LoopLevel())
        return s_heldInStep;
    return std::exchange(s_heldInStep, false);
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
