#pragma once
// An HD44780 display controller wired to a parallel port as the LCD device drives it: data
// register at the base, E (inverted), R/W (inverted), RS and the backlight (inverted) in the
// control register at base + 2. A falling E latches the data byte as an instruction (RS low)
// or as a character at the address counter (RS high). It keeps the 128 bytes of display
// memory, so a test reads the characters of any line.

#include "platform/PortIo.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class THd44780Model : public TSimulatedPortDevice {
public:
    explicit THd44780Model(uint16_t base, uint8_t control = 0xC0) : m_base(base), m_control(control)
    {
        m_memory.fill(uint8_t('?')); // not yet cleared
    }

    uint8_t Read(uint16_t port) override
    {
        if (port == m_base)
            return m_data;
        if (port == m_base + 2)
            return m_control;
        return 0xFF;
    }
    void Write(uint16_t port, uint8_t value) override
    {
        if (port == m_base) {
            m_data = value;
        } else if (port == m_base + 2) {
            const bool enabled = EnableHigh();
            m_control = value;
            if (enabled && !EnableHigh())
                Latch();
        }
    }

    uint8_t Control() const { return m_control; }
    bool Backlight() const { return !(m_control & 0x08); }
    // count characters of display memory from address start.
    QString Text(uint8_t start, int count) const
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(m_memory[size_t((start + i) & 0x7F)]);
        return text;
    }
    std::vector<uint8_t> Instructions; // in the order latched
    int Characters = 0;                // characters written

private:
    bool EnableHigh() const { return !(m_control & 0x01); }
    void Latch()
    {
        const bool reading = !(m_control & 0x02);
        if (reading)
            return;
        if (m_control & 0x04) {
            m_memory[m_address] = m_data;
            m_address = uint8_t((m_address + 1) & 0x7F);
            ++Characters;
            return;
        }
        Instructions.push_back(m_data);
        if (m_data & 0x80) {
            m_address = uint8_t(m_data & 0x7F);
        } else if (m_data == 0x01) {
            m_memory.fill(uint8_t(' '));
            m_address = 0;
        }
    }

    uint16_t m_base;
    uint8_t m_control;
    uint8_t m_data = 0;
    uint8_t m_address = 0;
    std::array<uint8_t, 128> m_memory{};
};
