/*
 * Works through the channels as a state machine held in two flags, making at most one move per
 * call.
 */
#include "hardware/kolter/KolterAdPort.h"

#include "hardware/framework/kit/PortCard.h"

void TKolterAdPort::ClearConversion()
{
    ChannelSelected = false;
    ConvStarted = false;
}

void TKolterAdPort::MachEsJetzt()
{
    if (BaseAddress < portcard::kFirstAddress || Pins.size() < 16)
        return;
    const bool ready = Ready();
    // Readiness alone is not enough: before a start it says nothing about this channel.
    if (ready && ChannelSelected && ConvStarted) {
        ClearConversion();
        PinRawToValue(*Pins[Channel], ReadResult());
        return;
    }
    if (!ChannelSelected) {
        Channel = uint8_t((Channel + 1) % 16);
        Select(Channel);
        ChannelSelected = true;
        // Takes effect in later calls, which return until the settling time is over.
        m_settled.Start(SettleTime);
        return;
    }
    if (!ConvStarted) {
        if (!m_settled.Due())
            return;
        ConvStarted = true;
        Start();
        m_timeout.Start(kConversionTimeoutMs);
        return;
    }
    if (m_timeout.Due())
        ClearConversion(); // the converter stays silent: on to the next channel
}
