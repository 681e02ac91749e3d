#pragma once
// The H-TRONIC Bluetooth module (8 analog inputs, 8 digital outputs) on a (virtual) COM port,
// with its variants HB627 (analog inputs only) and HB628 (with a watchdog). Requests and
// answers alternate; a module that leaves an answer out for 5 s is closed and opened again.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/instruments/SerialInstrument.h"

inline constexpr uint32_t kHtronicAnswerTimeoutMs = 5000;
inline constexpr double kHtronicRestartPauseMs = 100;

// What both ports share: waiting for an answer of a known length, given up after 5 s.
class THtronicPort : public TSerialPort {
public:
    // A request is out and its answer not yet complete (the framework's Waiting stays visible:
    // it counts the ports inside Wait).
    bool AwaitsAnswer() const { return m_waiting; }
    bool TimedOut() const { return m_timedOut; }
    void SimStart() override;

protected:
    // Writes a request and waits for its answer of length bytes.
    void Request(const std::vector<uint8_t>& bytes, size_t length);
    // Collects the answer; true once it is complete (in Answer()).
    bool Collect();
    const std::vector<uint8_t>& Answer() const { return m_answer; }

private:
    bool m_waiting = false;
    bool m_timedOut = false;
    size_t m_length = 0;
    uint32_t m_asked = 0;
    std::vector<uint8_t> m_answer;
};

class THTronic_BT_ModulAInPort : public THtronicPort {
public:
    TV_CLASS_NAME(THTronic_BT_ModulAInPort)
    THTronic_BT_ModulAInPort();
    void MachEsJetzt() override;
};

class THTronic_BT_ModulDOutPort : public THtronicPort {
public:
    TV_CLASS_NAME(THTronic_BT_ModulDOutPort)
    THTronic_BT_ModulDOutPort();
    void SimStart() override;
    void MachEsJetzt() override;
    // Sends a command that the module acknowledges like an output byte.
    void Command(const std::string& text);

private:
    uint8_t m_sent = 0;
};

class THTronic_BT_Modul : public TSerialInstrument {
public:
    TV_CLASS_NAME(THTronic_BT_Modul)
    static const TDeviceDescription Description;
    THTronic_BT_Modul();

    void SimStart() override;
    void MachEsJetzt() override;

protected:
    // The variants: their own description, with or without the output port.
    THTronic_BT_Modul(const TDeviceDescription& description, bool outputs);
    THTronic_BT_ModulAInPort* Analog() const;
    THTronic_BT_ModulDOutPort* Digital() const;

private:
    void StepPorts();
    bool m_restarting = false;
    TStepDeadline m_restart;
};

class THTronic_HB627 : public THTronic_BT_Modul {
public:
    TV_CLASS_NAME(THTronic_HB627)
    static const TDeviceDescription Description;
    THTronic_HB627();
};

class THTronic_HB628 : public THTronic_BT_Modul {
public:
    TV_CLASS_NAME(THTronic_HB628)
    static const TDeviceDescription Description;
    THTronic_HB628();

    bool Watchdog = false;

    void SimStart() override;
    void getKonfigData() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};
