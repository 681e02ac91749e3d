#pragma once
// The IBP device on a COM port: switched on with "HDMCMO", asked with "hdm" for a line of values
// separated by "/", one value per channel, and switched off with "HDMCMF". Without a complete
// line for five seconds it is switched off and on again.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/instruments/SerialInstrument.h"

inline constexpr int32_t kIbpMaxChannels = 40;
inline constexpr double kIbpPauseMs = 500;
inline constexpr int64_t kIbpSilenceMs = 5000;
// A longer run of bytes without a line feed is garbage and is dropped.
inline constexpr qsizetype kIbpMaxLine = 10000;

class TIBPAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TIBPAInPort)
    TIBPAInPort();
    // 1..40 channel pins: added at the end or taken from the end.
    void SetChannelCount(int32_t count);
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

private:
    void Restart();
    void ReadLine();
    void ParseLine();

    QByteArray m_buffer;
    bool m_awaiting = false;
    bool m_switchedOn = false;
    TStepDeadline m_pause;   // no request before it is due
    uint32_t m_lastLine = 0; // tick of the last complete line (or of switching on)
};

class TIBP : public TSerialInstrument {
public:
    TV_CLASS_NAME(TIBP)
    static const TDeviceDescription Description;
    TIBP();

    void getKonfigData() override;
    void ApplySettings() override;

private:
    TIBPAInPort& Port() { return static_cast<TIBPAInPort&>(*Ports[0]); }
    int32_t m_dialogChannels = 2;
};
