/*
 * Clocks A/D converters bit by bit over a serial port's control lines. TUartLines maps line
 * changes to register accesses, while the conversion functions see only IConverterLines and hold
 * the bit order and the clock sequence.
 */
#include "hardware/modules/ConverterLines.h"

#include "hardware/framework/device/IoPort.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/modules/ModuleProtocol.h"

void TUartLines::Write(uint16_t offset, uint8_t value)
{
    PortWriteByte(uint16_t(m_base + offset), value);
}

uint8_t TUartLines::ModemStatus()
{
    return PortReadByte(uint16_t(m_base + kModemStatus));
}

// The bytes read are discarded; only the time the accesses take matters.
void TUartLines::Delay(int reads)
{
    for (int i = 0; i < reads; ++i)
        PortReadByte(uint16_t(m_base + kData));
}

void TUartLines::Change(uint16_t offset, uint8_t bit, bool on)
{
    // The old value is read first so that the register's other bits survive.
    const uint8_t old = PortReadByte(uint16_t(m_base + offset));
    const uint8_t value = on ? uint8_t(old | bit) : uint8_t(old & ~bit);
    for (int i = 0; i < m_writes; ++i)
        Write(offset, value);
}

void TUartLines::SetBreak(bool on)
{
    const uint8_t old = PortReadByte(uint16_t(m_base + kLineControl));
    Write(kLineControl, on ? uint8_t(old | kBreak) : uint8_t(old & m_breakOffMask));
}

uint16_t Serai610Convert(IConverterLines& lines, int channel)
{
    lines.SetDtr(false);
    // Moves the channel into the upper four bits, sent highest first: channel 5 gives 0x50 and RTS
    // 0, 1, 0, 1, then zeros. Ten CTS bits make a result of 0 to 1023.
    uint8_t address = uint8_t(channel * 16);
    uint16_t result = 0;
    for (int round = 0; round < 10; ++round) {
        lines.SetRts(address & 0x80);
        lines.SetDtr(true);
        const bool cts = lines.Cts();
        lines.SetDtr(false);
        result = uint16_t(result * 2 + (cts ? 1 : 0));
        address = uint8_t(address * 2);
    }
    return result;
}

uint16_t ConradConvert(IConverterLines& lines, int channel)
{
    const std::string_view command = modproto::ConradCommand(channel);
    uint16_t result = 0;
    for (int i = 1; i <= 12; ++i) {
        lines.SetDtr(false);
        // The command is read from its last character back, so it needs at least twelve. Meanwhile
        // the result arrives highest bit first, with CTS inverted.
        lines.SetRts(command[size_t(12 - i)] == '1');
        lines.SetDtr(true);
        if (!lines.Cts())
            result = uint16_t(result | 1u << (12 - i));
    }
    lines.SetRts(false);
    lines.SetRts(true);
    return result;
}

void Ads12SendControl(IConverterLines& lines, int channel)
{
    lines.SetBreak(true);
    lines.SetRts(false);
    lines.SetDtr(false);
    lines.SetBreak(false);
    const uint8_t control = modproto::Ads12Control(channel);
    // Highest bit first: DTR carries the bit and must be set before the RTS pulse clocks it.
    for (int bit = 7; bit >= 0; --bit) {
        lines.SetDtr(control >> bit & 1);
        lines.SetRts(true);
        lines.SetRts(false);
    }
    lines.SetDtr(false);
    lines.SetBreak(true);
}

uint16_t Ads12ReadResult(IConverterLines& lines, TIOPort& waiter)
{
    lines.SetDtr(false);
    lines.SetBreak(false);
    uint16_t bits = 0;
    for (int n = 15; n >= 0; --n) {
        lines.SetRts(true);
        waiter.Wait(-0.001);
        lines.SetRts(false);
        waiter.Wait(-0.001);
        // CTS is inverted here too. All sixteen clocked bits are kept and Ads12Result extracts the
        // value.
        if (!lines.Cts())
            bits = uint16_t(bits | 1u << n);
    }
    lines.SetBreak(true);
    lines.SetDtr(false);
    return modproto::Ads12Result(bits);
}
