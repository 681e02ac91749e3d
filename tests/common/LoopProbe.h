#pragma once
// A probe of the window's event loop: a timer of 5 ms, which counts the longest time between two
// of its turns while it lives. Whatever holds the window's thread (a wait for a sound server in a
// run's start or step) shows as that long a gap.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class TLoopProbe {
public:
    TLoopProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        m_since.start();
        m_timer.start(5);
    }
    // The longest gap so far, in ms.
    qint64 LongestMs() const { return std::max(m_longest, m_since.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};
