/*
 * Gathers serial bytes into frames and judges from them whether the meter still answers. Received
 * opens a window and fills the buffer; Poll has to be called again and again, since it closes the
 * window, passes the buffer to OnFrame and runs the watchdog. Both sides share m_frameSeen, which
 * a decoded frame sets and the next watchdog period clears.
 */
#include "hardware/meters/FrameTiming.h"

#include "hardware/framework/kit/StepDeadline.h"

void TSerialFrameTiming::Received(std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (!m_collecting) {
        m_frame.clear();
        m_collecting = true;
        m_frameStart = ClockMs();
    }
    // With 250 bytes held, 6 of 10 new ones are kept.
    const size_t room = MaxFrame - m_frame.size();
    m_frame.append(bytes.substr(0, room));
}

void TSerialFrameTiming::FrameCut(bool decoded)
{
    if (decoded) {
        m_frameSeen = true;
        m_receiving = true;
    }
}

void TSerialFrameTiming::Poll()
{
    const int64_t now = ClockMs();
    if (m_collecting && now - m_frameStart >= m_frameMs) {
        m_collecting = false;
        if (OnFrame && OnFrame(m_frame)) {
            m_frameSeen = true;
            m_receiving = true;
        }
        if (OnRequest)
            OnRequest();
    }
    if (m_watching && now >= m_nextWatchdog) {
        // A long stall runs one period, not a burst of them.
        m_nextWatchdog += m_rule.PeriodMs;
        // Due at 2000 with a 2000-ms period but polled at 7000: 4000 is already past, so 9000 is
        // next.
        if (m_nextWatchdog <= now)
            m_nextWatchdog = now + m_rule.PeriodMs;
        Watchdog();
    }
}

void TSerialFrameTiming::Watchdog()
{
    if (m_frameSeen) {
        m_frameSeen = false;
        m_silence = 0;
        return;
    }
    if (OnRequest)
        OnRequest();
    // The count stops at the limit, so each further silent period calls OnSilence again.
    if (m_silence < m_rule.SilentLimit)
        ++m_silence;
    const bool limit = m_silence == m_rule.SilentLimit;
    if (limit && m_rule.ZeroValues && OnSilence)
        OnSilence();
    if (limit || !m_rule.ClearAtLimit)
        m_receiving = false;
}

void TSerialFrameTiming::Start()
{
    m_collecting = false;
    m_frame.clear();
    m_frameSeen = false;
    m_silence = 0;
    m_receiving = false;
    m_watching = true;
    m_nextWatchdog = ClockMs() + m_rule.PeriodMs;
}

void TSerialFrameTiming::Stop()
{
    m_watching = false;
    m_collecting = false;
}
