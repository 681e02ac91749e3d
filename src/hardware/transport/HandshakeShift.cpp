/*
 * Turns words into timed changes of the handshake lines and back. ShiftOut and ShiftIn set the
 * data or load line, wait, and let ShiftClock move the register on by one bit. THandshakeLines
 * hides which kind of serial object carries the changes, and the TIOPort passed in does the
 * waiting.
 */
#include "hardware/transport/HandshakeShift.h"

#include "hardware/framework/device/IoPort.h"

#include <QThread>

namespace {

// A time of 0 skips Wait altogether, so an unset timing field costs no step.
void WaitIf(TIOPort& waiter, double ms)
{
    if (ms > 0)
        waiter.Wait(ms);
}

} // namespace

void THandshakeLines::SetDtr(bool on)
{
    if (m_line)
        m_line->SetModemLine(TModemLine::Dtr, on);
    else if (m_cate)
        m_cate->SetDTR(on);
}

void THandshakeLines::SetRts(bool on)
{
    if (m_line)
        m_line->SetModemLine(TModemLine::Rts, on);
    else if (m_cate)
        m_cate->SetRTS(on);
}

void THandshakeLines::SetBreak(bool on)
{
    if (m_line)
        m_line->SetBreak(on);
    else if (m_cate)
        m_cate->SetBreak(on);
}

void THandshakeLines::SendZeroByte()
{
    const uint8_t zero = 0;
    if (m_line)
        m_line->Write(&zero, 1, 100);
    else if (m_cate)
        m_cate->Write(&zero, 1);
}

bool THandshakeLines::Cts()
{
    if (m_line) {
        uint32_t status = 0;
        // A failed status query reads as a clear line, the same as having no line.
        return m_line->GetModemStatus(status) == 0 && (status & kModemCts);
    }
    return m_cate && m_cate->GetModemSignal(msCts);
}

bool THandshakeLines::Dsr()
{
    if (m_line) {
        uint32_t status = 0;
        return m_line->GetModemStatus(status) == 0 && (status & kModemDsr);
    }
    return m_cate && m_cate->GetModemSignal(msDsr);
}

void ShiftClock(THandshakeLines& lines, TIOPort& waiter, const TShiftClock& clock)
{
    // Releases a break left on earlier, so that the pulse below begins with a real change.
    lines.SetBreak(false);
    if (clock.ZeroByte) {
        lines.SendZeroByte();
        WaitIf(waiter, clock.Ms);
    } else {
        lines.SetBreak(true);
        WaitIf(waiter, clock.Ms);
        lines.SetBreak(false);
    }
}

void ShiftOut(THandshakeLines& lines, TIOPort& waiter, uint32_t word, int count,
              const TShiftOutTiming& timing)
{
    lines.SetRts(true);
    WaitIf(waiter, timing.LeadMs);
    for (int i = 0; i < count; ++i) {
        // Word 5 with count 3 sets DTR on, off, on. The count must not exceed 32, the width of
        // word.
        lines.SetDtr(word >> i & 1u);
        WaitIf(waiter, timing.DataMs);
        ShiftClock(lines, waiter, timing.Clock);
    }
    lines.SetRts(false);
    WaitIf(waiter, timing.TrailMs);
}

uint32_t ShiftIn(THandshakeLines& lines, TIOPort& waiter, int count, const TShiftInTiming& timing)
{
    if (timing.ClearRts)
        lines.SetRts(false);
    lines.SetDtr(true);
    WaitIf(waiter, timing.LoadMs);
    lines.SetDtr(false);
    uint32_t word = 0;
    for (int i = 0; i < count; ++i) {
        // The line is read before the clock, so bit 0 is what the load pulse put out. CTS on, off,
        // on gives 5, or 2 when Inverted. Without a line CTS reads clear, so an inverted read of 8
        // bits gives 255.
        if (lines.Cts() != timing.Inverted)
            word |= 1u << i;
        ShiftClock(lines, waiter, timing.Clock);
        WaitIf(waiter, timing.BitMs);
    }
    return word;
}

void InitUsbLines(THandshakeLines& lines)
{
    lines.SetBreak(false);
    lines.SetDtr(false);
    lines.SetRts(false);
    // These sleeps block the calling thread, at least 5 + 8 * 3 = 29 ms in all, because no port is
    // passed in to wait with.
    QThread::msleep(5);
    for (int i = 0; i < 8; ++i) {
        lines.SetDtr(false);
        lines.SetRts(true);
        QThread::msleep(3);
        lines.SetDtr(false);
        lines.SetRts(false);
    }
}
