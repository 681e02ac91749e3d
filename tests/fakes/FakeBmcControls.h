#pragma once
// Fakes of BMC's ActiveX controls in their roles (meM-PIO, meM-ADfo/ADDA, PC20): a simulated
// module whose inputs the test sets and whose outputs and properties it reads, and the call
// log of what the driver did. Registered for a scope with TScopedActiveXControl.

#include "fakes/FakeActiveXControls.h"

#include <array>

// A meM-PIO module: three ports, the directions and card number as set.
struct TMemPioModule {
    std::array<int32_t, 4> Ports{};      // index 1..3: A, B, C as read and as written
    std::array<int32_t, 4> Directions{-1, -1, -1, -1}; // A, B, C low, C high
    int32_t CardId = -1;
    bool ErrorsDisabled = false;
    int32_t Polls = 0;
    std::vector<std::string> Calls;      // "WritePort 3 5", "ReadPort 1" (no Poll lines)
};

class TFakeMemPioControl : public IMemPioControl {
public:
    explicit TFakeMemPioControl(TMemPioModule& module) : m_module(module) {}
    void SetDisableErrors(bool disable) override { m_module.ErrorsDisabled = disable; }
    void SetCardId(int32_t card) override { m_module.CardId = card; }
    void SetDirection(TMemPioPort port, int32_t direction) override
    {
        m_module.Directions[size_t(port)] = direction;
    }
    void WritePort(int16_t port, int32_t value) override
    {
        m_module.Calls.push_back(CallLine("WritePort", port, value));
        if (port >= 1 && port <= 3)
            m_module.Ports[size_t(port)] = value;
    }
    int32_t ReadPort(int16_t port) override
    {
        m_module.Calls.push_back(CallLine("ReadPort", port));
        return port >= 1 && port <= 3 ? m_module.Ports[size_t(port)] : 0;
    }
    void Poll() override { ++m_module.Polls; }

private:
    TMemPioModule& m_module;
};

// A meM-ADfo or meM-ADDA module: 16 analog inputs, one analog output, digital ports by number.
struct TMemAnalogModule {
    std::array<float, 17> Inputs{};      // index 1..16
    float Output = 0.0f;
    std::array<int32_t, 3> Digital{};    // index 1: inputs, 2: outputs
    int32_t CardId = -1;
    bool ErrorsDisabled = false;
    int32_t Polls = 0;
    std::vector<std::string> Calls;      // "WriteDigital 2 5", "WriteAnalog 1" (no reads, no Poll)
};

class TFakeMemAnalogControl : public IMemAnalogControl {
public:
    explicit TFakeMemAnalogControl(TMemAnalogModule& module) : m_module(module) {}
    void SetDisableErrors(bool disable) override { m_module.ErrorsDisabled = disable; }
    void SetCardId(int32_t card) override { m_module.CardId = card; }
    float ReadAnalog(int32_t channel) override
    {
        return channel >= 1 && channel <= 16 ? m_module.Inputs[size_t(channel)] : 0.0f;
    }
    void WriteAnalog(int32_t channel, float volts) override
    {
        m_module.Calls.push_back(CallLine("WriteAnalog", channel));
        m_module.Output = volts;
    }
    void WriteDigital(int16_t port, int32_t value) override
    {
        m_module.Calls.push_back(CallLine("WriteDigital", port, value));
        if (port >= 1 && port <= 2)
            m_module.Digital[size_t(port)] = value;
    }
    int32_t ReadDigital(int16_t port) override
    {
        return port >= 1 && port <= 2 ? m_module.Digital[size_t(port)] : 0;
    }
    void Poll() override { ++m_module.Polls; }

private:
    TMemAnalogModule& m_module;
};

// A PC16/PC20 card: 16 analog inputs, 2 outputs, 32 digital lines.
struct TPc20Card {
    std::array<double, 17> Inputs{};     // index 1..16
    std::array<double, 3> Outputs{};     // index 1..2
    std::array<int32_t, 33> Lines{};     // index 1..32, as read and as written
    std::array<int32_t, 4> Directions{-1, -1, -1, -1};
    int32_t CardId = -1;
    int32_t Range = -1;
    int32_t Reads = 0;                   // analog and digital reads
    int32_t Writes = 0;                  // analog and digital writes
};

class TFakePc20Control : public IPc20Control {
public:
    explicit TFakePc20Control(TPc20Card& card) : m_card(card) {}
    void SetCardId(int32_t card) override { m_card.CardId = card; }
    void SetAnalogInRange(int32_t range) override { m_card.Range = range; }
    void SetDirection(int32_t group, int32_t direction) override
    {
        if (group >= 0 && group < 4)
            m_card.Directions[size_t(group)] = direction;
    }
    double ReadAnalog(int16_t channel) override
    {
        ++m_card.Reads;
        return channel >= 1 && channel <= 16 ? m_card.Inputs[size_t(channel)] : 0.0;
    }
    void WriteAnalog(int16_t channel, double volts) override
    {
        ++m_card.Writes;
        if (channel >= 1 && channel <= 2)
            m_card.Outputs[size_t(channel)] = volts;
    }
    int32_t ReadDigital(int16_t line) override
    {
        ++m_card.Reads;
        return line >= 1 && line <= 32 ? m_card.Lines[size_t(line)] : 0;
    }
    void WriteDigital(int16_t line, int32_t level) override
    {
        ++m_card.Writes;
        if (line >= 1 && line <= 32)
            m_card.Lines[size_t(line)] = level;
    }

private:
    TPc20Card& m_card;
};
