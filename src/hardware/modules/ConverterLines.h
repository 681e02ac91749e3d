#pragma once
// The handshake lines of a COM port as the A/D converters clocked over them see them: DTR,
// RTS and the break state of the transmit line out, CTS and DSR in. Two ways to the lines:
// the UART's registers through port I/O (the register variants of the devices), or the shared
// serial-port object of a COM number (the driver variants). The conversions that both
// variants of a converter run alike are here too.

#include "hardware/transport/HandshakeShift.h"

#include <cstdint>

class TIOPort;

class IConverterLines {
public:
    virtual ~IConverterLines() = default;
    virtual void SetDtr(bool on) = 0;
    virtual void SetRts(bool on) = 0;
    virtual void SetBreak(bool on) = 0;
    virtual bool Cts() = 0;
    virtual bool Dsr() = 0;
};

// A 16550 UART at base. A line change reads its register and writes it back with only that
// bit changed, `writes` times (the repeated writes are the bit timing of slow converters).
class TUartLines : public IConverterLines {
public:
    // Register offsets and bits.
    enum : uint16_t { kData = 0, kInterruptEnable = 1, kLineControl = 3, kModemControl = 4,
                      kModemStatus = 6 };
    enum : uint8_t { kDtr = 0x01, kRts = 0x02, kBreak = 0x40, kDivisorLatch = 0x80,
                     kCts = 0x10, kDsr = 0x20 };

    explicit TUartLines(uint16_t base, int writes = 1, uint8_t breakOffMask = uint8_t(~kBreak))
        : m_base(base), m_writes(writes), m_breakOffMask(breakOffMask)
    {
    }

    void SetDtr(bool on) override { Change(kModemControl, kDtr, on); }
    void SetRts(bool on) override { Change(kModemControl, kRts, on); }
    void SetBreak(bool on) override;
    bool Cts() override { return ModemStatus() & kCts; }
    bool Dsr() override { return ModemStatus() & kDsr; }

    void Write(uint16_t offset, uint8_t value);
    uint8_t ModemStatus();
    // Reads of the data register whose value is dropped: the only delay between line changes.
    void Delay(int reads);

private:
    void Change(uint16_t offset, uint8_t bit, bool on);
    uint16_t m_base;
    int m_writes;
    uint8_t m_breakOffMask;
};

// The lines of a shared serial-port object (none: every change dropped, CTS and DSR clear).
class TComLines : public IConverterLines {
public:
    explicit TComLines(TCate* cate) : m_lines(cate) {}
    void SetDtr(bool on) override { m_lines.SetDtr(on); }
    void SetRts(bool on) override { m_lines.SetRts(on); }
    void SetBreak(bool on) override { m_lines.SetBreak(on); }
    bool Cts() override { return m_lines.Cts(); }
    bool Dsr() override { return m_lines.Dsr(); }

private:
    THandshakeLines m_lines;
};

// SERAI 6-10: sends the 4-bit address of channel on RTS, ten clocks on DTR; the 10-bit result
// on CTS belongs to the channel addressed by the conversion before.
uint16_t Serai610Convert(IConverterLines& lines, int channel);
// Conrad 8-channel interface: the channel's command on RTS from its last character, one DTR
// clock per character; CTS clear is a 1, the first bit read is bit 11.
uint16_t ConradConvert(IConverterLines& lines, int channel);
// ADS12: the control byte on DTR clocked by RTS, framed by the break state.
void Ads12SendControl(IConverterLines& lines, int channel);
// ADS12: sixteen RTS clocks, CTS clear is a 1; busy waits of 1 µs on waiter between edges.
uint16_t Ads12ReadResult(IConverterLines& lines, TIOPort& waiter);
