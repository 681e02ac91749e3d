#pragma once
// A fake LabJack U12 control: the module's analogue inputs and digital levels the test sets,
// the outputs as last written, a counter that a reset clears, and a call log.

#include "fakes/FakeActiveXControls.h"

struct TLabJackU12Module {
    float Inputs[8] = {};        // single-ended channels 0..7
    float Differential[4] = {};  // pairs 8..11
    int32_t LevelsD = 0;         // lines that read high (inputs)
    int32_t LevelsIO = 0;
    double Count = 0.0;
    float Outputs[2] = {};
    int32_t Result = 0;          // the error code every method returns
    std::vector<std::string> Calls;
};

class TFakeLabJackU12 : public ILabJackU12Control {
public:
    explicit TFakeLabJackU12(TLabJackU12Module& module) : m_module(module) {}

    // The code of four numbers: each in 4 bits.
    static int32_t Code(int32_t a, int32_t b, int32_t c, int32_t d)
    {
        return a | b << 4 | c << 8 | d << 12;
    }

    int32_t SampleFour(int32_t& localId, int32_t, int32_t&, int32_t, int32_t ledOn, int32_t count,
                       int32_t channels, int32_t gains, int32_t, int32_t&, float volts[4]) override
    {
        m_module.Calls.push_back(CallLine("Sample", localId, ledOn, count, channels, gains));
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t channel = (channels >> (4 * i)) & 0xF;
            volts[i] = channel < 8 ? m_module.Inputs[channel] : m_module.Differential[channel - 8];
        }
        return m_module.Result;
    }
    int32_t ChannelCode(int32_t a, int32_t b, int32_t c, int32_t d) override
    {
        m_module.Calls.push_back(CallLine("Code", a, b, c, d));
        return Code(a, b, c, d);
    }
    int32_t Update(int32_t& localId, int32_t, int32_t trisD, int32_t trisIO, int32_t& stateD,
                   int32_t& stateIO, int32_t updateDigital, int32_t resetCounter, double& count,
                   float out0, float out1) override
    {
        m_module.Calls.push_back(CallLine("Update", localId, trisD, trisIO, stateD, stateIO,
                                          updateDigital, resetCounter));
        if (resetCounter)
            m_module.Count = 0.0;
        m_module.Outputs[0] = out0;
        m_module.Outputs[1] = out1;
        // Output lines show what was written, input lines the module's levels.
        stateD = (stateD & trisD) | (m_module.LevelsD & ~trisD);
        stateIO = (stateIO & trisIO) | (m_module.LevelsIO & ~trisIO);
        count = m_module.Count;
        return m_module.Result;
    }

private:
    TLabJackU12Module& m_module;
};
