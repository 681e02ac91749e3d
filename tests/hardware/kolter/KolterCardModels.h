#pragma once
// Register models of Kolter's converter cards behind the simulated I/O space, with their
// conversion times on the program's clock. Violations counts what a real card would not have
// understood: a start before the multiplexer settled, a result read before it was ready.

#include "hardware/cards/CardModels.h"

#include <array>

// The analogue PCI card: multiplexer at +4, start pulse 1, 0 at +0, finished bit 0 at +1, the
// result's high byte after writing 1 to +0 and its low byte after writing 3; D/A bytes at
// +32 + 8i and +36 + 8i taken over by a read of +29; digital output +16, input bit 1 of +17.
class TPciAnalogModel : public TSimulatedPortDevice {
public:
    explicit TPciAnalogModel(uint16_t base) : m_base(base) {}
    int64_t SettleNs = Ms(0.05);
    int64_t ConversionNs = Ms(0.5);
    bool Silent = false; // a converter that never finishes
    std::array<uint16_t, 16> Analog{};
    std::array<int, 4> DaOut{-1, -1, -1, -1};
    uint8_t DigitalIn = 0; // the byte at +17
    int DigitalOut = -1;
    int Conversions = 0;
    int Violations = 0;

    bool Finished() const { return m_started && !Silent && NowNs() >= m_done; }
    uint8_t Read(uint16_t port) override
    {
        switch (port - m_base) {
        case 0:
            if (!Finished())
                ++Violations;
            return m_resultSelect == 1 ? uint8_t(Analog[m_converted] >> 8)
                                       : uint8_t(Analog[m_converted] & 0xFF);
        case 1:
            return Finished() ? 0x01 : 0x00;
        case 17:
            return DigitalIn;
        case 29:
            for (size_t i = 0; i < 4; ++i)
                DaOut[i] = m_da[i];
            return 0;
        default:
            ++Violations;
            return 0xFF;
        }
    }
    void Write(uint16_t port, uint8_t value) override
    {
        const int p = port - m_base;
        if (p == 0) {
            if (value == 0 && m_resultSelect == 1 && !m_readPhase) {
                // the falling edge of the start pulse
                if (NowNs() < m_muxSince + SettleNs)
                    ++Violations;
                m_started = true;
                m_converted = m_channel;
                m_done = NowNs() + ConversionNs;
                ++Conversions;
            }
            m_readPhase = value == 3 || (value == 1 && Finished());
            m_resultSelect = value;
        } else if (p == 4) {
            m_channel = value & 15;
            m_muxSince = NowNs();
            m_started = false;
        } else if (p == 16) {
            DigitalOut = value;
        } else if (p >= 32 && p < 64 && (p - 32) % 4 == 0) {
            const size_t i = size_t((p - 32) / 8);
            if ((p - 32) % 8 == 0)
                m_da[i] = (m_da[i] & 0xFF00) | value;
            else
                m_da[i] = (m_da[i] & 0x00FF) | (value << 8);
        } else {
            ++Violations;
        }
    }

private:
    uint16_t m_base;
    int m_channel = 0, m_converted = 0;
    int m_resultSelect = 0;
    bool m_readPhase = false;
    bool m_started = false;
    int64_t m_done = 0;
    int64_t m_muxSince = 0;
    std::array<int, 4> m_da{};
};

// The AD12LC: an 8255 (control word at +3, channel on port B at +1, finished when bit 7 of
// port C at +2 is clear), a read of +4 starts, +6 and +7 hold the result.
class TAd12Model : public TSimulatedPortDevice {
public:
    explicit TAd12Model(uint16_t base) : m_base(base) {}
    int64_t ConversionNs = Ms(0.1);
    std::array<uint16_t, 16> Analog{}; // 12-bit results
    uint8_t PortA = 0;                 // what the outside drives on port A
    int PortAOut = -1;                 // the last byte written to port A
    std::vector<uint8_t> ControlWords;
    int Violations = 0;

    bool Finished() const { return m_started && NowNs() >= m_done; }
    uint8_t Read(uint16_t port) override
    {
        switch (port - m_base) {
        case 0:
            return PortA;
        case 2:
            return Finished() ? 0x00 : 0x80;
        case 4:
            m_started = true;
            m_converted = m_channel;
            m_done = NowNs() + ConversionNs;
            return 0;
        case 6:
        case 7:
            if (!Finished())
                ++Violations;
            return port - m_base == 6 ? uint8_t(Analog[m_converted] >> 4)
                                      : uint8_t((Analog[m_converted] & 0x0F) << 4 | 0x0A);
        default:
            ++Violations;
            return 0xFF;
        }
    }
    void Write(uint16_t port, uint8_t value) override
    {
        switch (port - m_base) {
        case 0:
            PortAOut = value;
            break;
        case 1:
            m_channel = value & 15;
            m_started = false;
            break;
        case 3:
            ControlWords.push_back(value);
            break;
        default:
            ++Violations;
        }
    }

private:
    uint16_t m_base;
    int m_channel = 0, m_converted = 0;
    bool m_started = false;
    int64_t m_done = 0;
};

// The ADGVT: the channel written to +0; control lines at +1: 0, 2, 0 starts a conversion,
// busy in bit 0 of +0 until it is done; then 1, 3, 1 latches the result and every further
// rising edge of bit 1 puts the next bit (most significant first) on +0 as 0xFF or 0x00.
class TAdgvtModel : public TSimulatedPortDevice {
public:
    explicit TAdgvtModel(uint16_t base) : m_base(base) {}
    int64_t ConversionNs = Ms(0.2);
    std::array<uint16_t, 16> Analog{};
    int Starts = 0;
    int Violations = 0;

    uint8_t Read(uint16_t port) override
    {
        if (port != m_base) {
            ++Violations;
            return 0xFF;
        }
        if (m_shifting && (m_control & 2))
            return (m_latched >> (16 - m_bits) & 1) ? 0xFF : 0x00;
        return NowNs() >= m_done ? 0xFE : 0x01;
    }
    void Write(uint16_t port, uint8_t value) override
    {
        if (port == m_base) {
            m_channel = value & 15;
            return;
        }
        if (port != m_base + 1) {
            ++Violations;
            return;
        }
        if (value == m_control)
            return; // held for several cycles
        const bool rising = (value & 2) && !(m_control & 2);
        if (rising && value == 2) {
            m_done = NowNs() + ConversionNs;
            m_shifting = false;
            m_converted = m_channel;
            ++Starts;
        } else if (rising && value == 3) {
            if (!m_shifting) {
                if (NowNs() < m_done)
                    ++Violations;
                m_shifting = true;
                m_latched = Analog[m_converted];
                m_bits = 0;
            } else {
                ++m_bits;
            }
        }
        m_control = value;
    }

private:
    uint16_t m_base;
    int m_channel = 0, m_converted = 0;
    uint8_t m_control = 0;
    bool m_shifting = false;
    uint16_t m_latched = 0;
    int m_bits = 0;
    int64_t m_done = 0;
};
