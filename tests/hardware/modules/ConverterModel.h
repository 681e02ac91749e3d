#pragma once
// A converter on the handshake lines of a COM port, for the tests of the devices that clock
// it bit by bit: it counts the clock edges, records the data line at each of them and answers
// on CTS by a rule of the test. The devices reach it either through the registers of a 16550
// UART on the simulated I/O space or through a serial line that every port opened in the test
// is made of.

#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "platform/SerialLine.h"
#include "hardware/ModemLineModel.h"

#include <functional>
#include <vector>

struct TConverterModel {
    std::function<bool(const TConverterModel&)> CtsRule = [](const TConverterModel&) { return false; };
    bool Dsr = true;

    int DtrRises = 0;
    int RtsRises = 0;
    std::vector<int> RtsAtDtrRise;
    std::vector<int> DtrAtRtsRise;
    bool DtrLevel = false, RtsLevel = false, BreakLevel = false;
    int LineCalls = 0;

    void Dtr(bool on)
    {
        ++LineCalls;
        if (on && !DtrLevel) {
            ++DtrRises;
            RtsAtDtrRise.push_back(RtsLevel);
        }
        DtrLevel = on;
    }
    void Rts(bool on)
    {
        ++LineCalls;
        if (on && !RtsLevel) {
            ++RtsRises;
            DtrAtRtsRise.push_back(DtrLevel);
        }
        RtsLevel = on;
    }
    void Break(bool on)
    {
        ++LineCalls;
        BreakLevel = on;
    }
    bool Cts() const { return CtsRule(*this); }
};

// The bits of value from bit `from` down, as recorded levels.
inline std::vector<int> BitsOf(uint32_t value, int count)
{
    std::vector<int> bits;
    for (int i = count - 1; i >= 0; --i)
        bits.push_back(int(value >> i & 1));
    return bits;
}

// A 16550 at base whose modem lines are the model.
class TUartModel : public TSimulatedPortDevice {
public:
    TUartModel(TConverterModel& model, uint16_t base) : m_model(model), m_base(base) {}
    uint8_t Read(uint16_t port) override
    {
        const uint16_t offset = uint16_t(port - m_base);
        if (offset == 6)
            return uint8_t((m_model.Cts() ? 0x10 : 0) | (m_model.Dsr ? 0x20 : 0));
        return m_registers[offset & 7];
    }
    void Write(uint16_t port, uint8_t value) override
    {
        const uint16_t offset = uint16_t(port - m_base);
        if (offset == 4) {
            m_model.Dtr(value & 1);
            m_model.Rts(value & 2);
        } else if (offset == 3) {
            m_model.Break(value & 0x40);
        }
        m_registers[offset & 7] = value;
    }

private:
    TConverterModel& m_model;
    uint16_t m_base;
    uint8_t m_registers[8] = {};
};

// Every serial line opened while it lives is the model's.
class TScopedConverterLine {
public:
    explicit TScopedConverterLine(TConverterModel& model)
    {
        SetSerialLineMaker([&model] { return std::make_unique<TLine>(model); });
    }
    ~TScopedConverterLine() { SetSerialLineMaker(nullptr); }

private:
    using TLine = TModemLineModel<TConverterModel>;
};

// A clock that moves 10 µs whenever it is read, so that the devices' busy waits end.
class TScopedTickingClock : public IClock {
public:
    TScopedTickingClock() { SetClock(this); }
    ~TScopedTickingClock() override { SetClock(nullptr); }
    int64_t PerformanceCounter() override { return m_ns += 10000; }
    uint32_t TickCount() override { return uint32_t(m_ns / 1000000); }
    QDateTime LocalTime() override { return {}; }
    void AdvanceMs(int64_t ms) { m_ns += ms * 1000000; }

private:
    int64_t m_ns = 0;
};
