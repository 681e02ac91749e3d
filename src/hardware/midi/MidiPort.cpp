/*
 * Runs the clock pin and the message queue that the MIDI ports share. In each step MachEsJetzt
 * either watches the clock for a falling edge, which a send port then acts on, or drives the clock
 * itself and moves one queued message onto the pins through ApplyMessage. Enqueue fills the queue
 * and TakeMessage empties it, both under m_queueLock because they run on different threads.
 */
#include "hardware/midi/MidiPort.h"

#include <cmath>

int32_t MidiNumber(Extended value, int32_t upper)
{
    // Written as a negation so that NaN, which fails the comparison, gives 0 too; with the upper
    // test below, infinity never reaches the integer conversion.
    if (!(value >= 0))
        return 0;
    if (value > upper)
        return upper;
    return int32_t(std::nearbyint(double(value)));
}

uint32_t PackMidi(int32_t status, int32_t data1, int32_t data2)
{
    // Note on, key 60, velocity 100: 0x90, 0x3C and 0x64 pack to 0x643C90.
    return uint32_t(status & 0xFF) | uint32_t(data1 & 0x7F) << 8 | uint32_t(data2 & 0x7F) << 16;
}

void AddMidiChannelPin(TMidiPort& port)
{
    port.AddPin(QStringLiteral("Channel"), QStringLiteral("CHN"), 0.0L, 15.0L, false);
}

void BuildSystemMessagePort(TMidiPort& port, uint8_t k, bool send)
{
    const char* what = "Tune Request";
    switch (k) {
    case 2: what = "Song Position"; break;
    case 3: what = "Song Select"; break;
    case 8: what = "Timing Clock"; break;
    case 10: what = "Start"; break;
    case 11: what = "Continue"; break;
    case 12: what = "Stop"; break;
    case 14: what = "Active Sensing"; break;
    case 15: what = "System Reset"; break;
    default: break;
    }
    port.ClearPins();
    port.Name = (send ? QStringLiteral("Send ") : QStringLiteral("Receive ")) + QLatin1String(what);
    if (k == 2)
        port.AddPin(send ? QStringLiteral("Position") : QStringLiteral("Song Position"),
                    QStringLiteral("POS"), 0.0L, 0.0L, false);
    else if (k == 3)
        port.AddPin(QStringLiteral("Song"), QStringLiteral("SONG"), 0.0L, 0.0L, false);
    // The clock must be added last, since MachEsJetzt takes Pins.back() as the clock.
    port.AddPin(QStringLiteral("Clock"), QStringLiteral("|CLK"), 0.0L, 0.0L, false);
    port.SetInput(!send);
}

TMidiPort::TMidiPort()
{
    Name = QStringLiteral("MIDI");
    SetInput(false);
}

void TMidiPort::MachEsJetzt()
{
    ClockEdge = false;
    if (Pins.empty())
        return;
    TPin& clock = *Pins.back();
    if (clock.IsOutput) {
        const bool level = GetPinValue(clock) > 2.5L;
        if (level != LastClockLevel) {
            LastClockLevel = level;
            ClockEdge = !level;
        }
        return;
    }
    if (HoldCounter > 0) {
        --HoldCounter;
        return;
    }
    if (GetPinDigital(clock)) {
        // With an empty queue the clock stays high and no hold starts, so a new message can go out
        // in the very next step.
        if (const std::optional<uint32_t> message = TakeMessage()) {
            ApplyMessage(*message);
            SetPinValue(clock, 0.0L);
            HoldCounter = 5;
        }
    } else {
        SetPinValue(clock, 5.0L);
        HoldCounter = 5;
    }
}

void TMidiPort::SimStart()
{
    // Starting from high makes a clock input that is low in the first step count as a falling
    // edge.
    LastClockLevel = true;
    HoldCounter = 0;
    {
        std::lock_guard lock(m_queueLock);
        m_queueHead = 0;
        m_queueCount = 0;
        m_dropped = 0;
    }
    TIOPort::SimStart();
}

size_t TMidiPort::QueuedCount() const
{
    std::lock_guard lock(m_queueLock);
    return m_queueCount;
}

uint64_t TMidiPort::DroppedCount() const
{
    std::lock_guard lock(m_queueLock);
    return m_dropped;
}

void TMidiPort::Enqueue(uint32_t message)
{
    std::lock_guard lock(m_queueLock);
    if (m_queueCount >= kQueueLimit) {
        ++m_dropped;
        return;
    }
    // When full, the new message is dropped and the waiting ones stay. With head 1023 and two
    // queued, the next slot is 1025 % 1024 = 1.
    m_queue[(m_queueHead + m_queueCount) % kQueueLimit] = message;
    ++m_queueCount;
}

void TMidiPort::Send(uint32_t message) const
{
    if (MidiHandle != 0)
        MidiSystem().Send(MidiHandle, message);
}

std::optional<uint32_t> TMidiPort::TakeMessage()
{
    std::lock_guard lock(m_queueLock);
    if (m_queueCount == 0)
        return std::nullopt;
    const uint32_t message = m_queue[m_queueHead];
    m_queueHead = (m_queueHead + 1) % kQueueLimit;
    --m_queueCount;
    return message;
}
