#pragma once
// A serial instrument on a scripted pty device behind COM 3: the device steps as the circuit
// would (also inside its own waits), and the test reads what the program wrote.
#include "hardware/SerialTestSupport.h"

#include "fakes/ScriptedSerialDevice.h"

// Bytes as the text that InstrumentFixture::Written() gives.
inline std::string TextOf(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

class InstrumentFixture : public SerialFixture {
protected:
    static constexpr int kCom = 3;

    // Attaches the device; every step inside a wait moves the clock by stepMs and steps the
    // device again.
    void Start(TSerialInterface& device, int32_t stepMs = 5)
    {
        ports.Attach(kCom, instrument);
        device.SetComPort(kCom);
        device.PropagateAddress();
        for (auto& port : device.Ports)
            port->StepCallback = [this, &device, stepMs] {
                fake.clock.AdvanceMs(stepMs);
                device.MachEsJetzt();
            };
        device.SimStart();
        ASSERT_TRUE(device.GetCate().Connected());
    }
    // What the program wrote since the last call.
    std::string Written()
    {
        std::string text(instrument.Received.begin() + long(m_seen), instrument.Received.end());
        m_seen = instrument.Received.size();
        return text;
    }
    // Steps the device n times, the clock moving stepMs before each.
    void Steps(TIOInterface& device, int n, int32_t stepMs = 1)
    {
        for (int i = 0; i < n; ++i) {
            fake.clock.AdvanceMs(stepMs);
            device.MachEsJetzt();
        }
    }

    TScriptedSerialPorts ports;
    TScriptedSerialDevice instrument;

private:
    size_t m_seen = 0;
};
