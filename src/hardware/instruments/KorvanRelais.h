#pragma once
// The Korvan USB relay card: eight relays on a (virtual) COM port, one byte per switched relay.
// The relays are visited one after the other, one at most every 10 ms.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/instruments/SerialInstrument.h"

inline constexpr double kKorvanRelayPaceMs = 10;

class TKorvanRelaisOutPort : public TSerialPort {
public:
    TV_CLASS_NAME(TKorvanRelaisOutPort)
    TKorvanRelaisOutPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    int32_t m_relay = 1;
    TStepDeadline m_pace;
};

class TKorvanRelais : public TSerialInstrument {
public:
    TV_CLASS_NAME(TKorvanRelais)
    static const TDeviceDescription Description;
    TKorvanRelais();
};
