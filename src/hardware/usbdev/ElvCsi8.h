#pragma once
// The ELV CSI 8 module on an FTDI chip: eight digital outputs and eight digital inputs,
// exchanged in turn through the module's framed byte protocol at 38400 baud.

#include "hardware/usbdev/FtdiDevice.h"

#include <array>

class TELV_CSI8_OutPort : public TIOPort {
public:
    TV_CLASS_NAME(TELV_CSI8_OutPort)
    TELV_CSI8_OutPort();
};

class TELV_CSI8_InPort : public TIOPort {
public:
    TV_CLASS_NAME(TELV_CSI8_InPort)
    TELV_CSI8_InPort();
};

class TELV_CSI8 : public TFTDIDevice {
public:
    TV_CLASS_NAME(TELV_CSI8)
    static const TDeviceDescription Description;
    TELV_CSI8();

    // How long the module may take for an answer before it counts as silent.
    static constexpr uint32_t kAnswerTimeoutMs = 500;

    void SimStart() override;
    void MachEsJetzt() override;

private:
    enum class TPhase { Outputs, Inputs };
    TIOPort& OutPort() const { return *Ports[0]; }
    TIOPort& InPort() const { return *Ports[1]; }
    void Send(const std::vector<uint8_t>& bytes);
    // One byte the module sent, if one is waiting (never blocks).
    std::optional<uint8_t> Receive();
    // Whether the answer awaited since the wait began is overdue (told once per run).
    bool Overdue();

    TPhase m_phase = TPhase::Inputs;
    bool m_outBusy = false;
    bool m_inBusy = false;
    static constexpr uint16_t kNothingSent = 0x100; // above any byte
    uint16_t m_lastOut = kNothingSent;
    std::array<uint8_t, 4> m_answer{};
    size_t m_answerLength = 0;
    uint32_t m_waitStart = 0;
};
