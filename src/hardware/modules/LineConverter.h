#pragma once
// What the A/D converters on the handshake lines of a COM port share. Each comes as a register
// variant, which programs the port's UART at its I/O address through port I/O, and a driver
// variant, which switches the lines through the shared serial-port object of its COM number.
// Both own one analog-input port and no outputs.

#include "hardware/framework/device/IoInterface.h"
#include "hardware/modules/SerialModule.h"
#include "hardware/transport/PortOpen.h"

class TUartLines;

// Register variant: BaseAddress is the UART's address (0x3F8 for COM 1); an address below the
// lowest a card may use switches the device off, so that no register outside a UART is touched.
class TUartConverter : public TIOInterface {
public:
    // span: the last register granted, counted from BaseAddress.
    explicit TUartConverter(uint16_t span) : m_span(span) {}
    int32_t GrantPortAccess() override;
    void PropagateAddress() override;
    // The COM addresses as a caption row and the address row.
    void getKonfigData() override;
    void ApplySettings() override;

protected:
    // Name, the port, pins, no outputs, address 0x3F8.
    void Setup(const QString& name, std::unique_ptr<TIOPort> port);

private:
    uint16_t m_span;
};

// Whether the port's address can be a UART.
bool UartPresent(const TIOPort& port);

// Driver variant: the line settings of the shared object stay as they are (only the modem lines
// and break are used).
class TLineConverter : public TSerialModule {
protected:
    void Setup(const QString& name, std::unique_ptr<TIOPort> port);
};

// Pins with a raw range.
TPin& AddRawPin(TIOPort& port, const QString& description, const QString& name, Extended min,
                Extended max, uint16_t rawMax, bool configurable);
// Whether ms have passed since lastTick on the tick count (then lastTick is now); signed, so
// that the wrap of the count does not stop the device.
bool TickGate(uint32_t& lastTick, int32_t ms);
