#pragma once
// The DLP-IO8 (eight channels, each an analog input, a digital input or output, or a one-wire
// temperature input) and the DLP-IOR4 (four relays) on a COM port, driven with one-character
// commands. One channel is served per step, in turn.

#include "hardware/instruments/ModuleProtocol.h"
#include "hardware/instruments/SerialInstrument.h"
#include "hardware/framework/kit/StepDeadline.h"

class TPinEdit;

// A read that is not answered completely within this time is given up for the channel's turn.
inline constexpr double kDlpAnswerTimeoutMs = 1000;

// The settings of a DLP-IO8 channel, kept in its pin: the mode (Option1), the sensor
// (Params[0]), the unit (Params[1]), disabled (Option2) and the drive (IsOutput).
TDlpMode DlpChannelMode(const TPin& pin);

class TDLP_IO8Port : public TSerialPort {
public:
    TV_CLASS_NAME(TDLP_IO8Port)
    TDLP_IO8Port();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    void NextChannel();
    void TakeAnswer(TPin& pin);

    int32_t m_channel = 0;
    bool m_pending = false;
    TStepDeadline m_answerDue;
};

class TDLP_IO8 : public TSerialInstrument {
public:
    TV_CLASS_NAME(TDLP_IO8)
    static const TDeviceDescription Description;
    TDLP_IO8();

    void getKonfigData() override;
    void ApplySettings() override;

    // The channel dialog of the pin chosen in the pin editor; true on OK.
    static bool ConfigureChannel(TPin& pin);
};

class TDLP_IOR4Port : public TSerialPort {
public:
    TV_CLASS_NAME(TDLP_IOR4Port)
    TDLP_IOR4Port();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    int32_t m_relay = 0;
};

class TDLP_IOR4 : public TSerialInstrument {
public:
    TV_CLASS_NAME(TDLP_IOR4)
    static const TDeviceDescription Description;
    TDLP_IOR4();
};
