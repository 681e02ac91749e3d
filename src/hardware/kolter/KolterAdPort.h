#pragma once
// The 16 multiplexed A/D channels of Kolter's converter cards, converted one after the other
// with one action per step: select the next channel, start the conversion (after the
// multiplexer's settling time), read the result once the converter reports it ready. No step
// waits for the card. A conversion that is never reported ready is given up after
// kConversionTimeoutMs, and the next channel follows; the pin keeps its last value.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/framework/device/IoInterface.h"

class TKolterAdPort : public TAInPort {
public:
    uint8_t Channel = 0; // the channel in conversion; a fresh port converts channel 1 first
    bool ChannelSelected = false;
    bool ConvStarted = false;
    double SettleTime = 0.0; // milliseconds between the selection and the start

    static constexpr double kConversionTimeoutMs = 100.0;

    void MachEsJetzt() override;
    // Forgets a selection or conversion in progress (run start).
    void ClearConversion();

protected:
    // The card's registers, reached only with a base address of 255 or more.
    virtual bool Ready() = 0;
    virtual void Select(uint8_t channel) = 0;
    virtual void Start() = 0;
    virtual uint16_t ReadResult() = 0;

private:
    TStepDeadline m_settled;
    TStepDeadline m_timeout;
};
