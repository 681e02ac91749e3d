#pragma once
// The Korvan frequency counter module on a COM port: each request carries the digital outputs
// and the PWM settings, each 37-byte answer the count, the period time stamps, eight analog and
// four digital inputs. Request and answer alternate.

#include "hardware/instruments/CounterProtocol.h"
#include "hardware/instruments/SerialInstrument.h"

// The answer is looked for at most this often; an answer missing this long is asked for again.
inline constexpr uint32_t kKorvanPollMs = 15;
inline constexpr uint32_t kKorvanSilenceMs = 1000;

class TKorvanFreq : public TSerialInstrument {
public:
    TV_CLASS_NAME(TKorvanFreq)
    static const TDeviceDescription Description;
    TKorvanFreq();

    void SimStart() override;
    void MachEsJetzt() override;

private:
    void Request();
    void Poll();
    void Decode(const TKorvanFrame& frame);

    bool m_waiting = false;
    uint8_t m_gate = 0;
    uint8_t m_skip = 0;
    int64_t m_lastPoll = 0;
    int64_t m_requested = 0;
};
