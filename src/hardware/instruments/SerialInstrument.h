#pragma once
// The base of the instruments that talk through the shared object of their COM number with
// line settings of their own: the settings are put on the object whenever it is prepared, the
// modem lines are set once the port is open at run start, and the stored record is the
// interface record followed by the COM number (one byte, or an Integer for some devices).

#include "hardware/instruments/InstrumentProtocol.h"
#include "hardware/transport/PortOpen.h"
#include "hardware/transport/SerialInterface.h"

#include <algorithm>
#include <optional>

struct TInstrumentLine {
    TBaudRate Baud = TBaudRate::Baud9600;
    TStopBits Stopbits = TStopBits::_1;
    std::optional<bool> Dtr = false; // set at run start; left as it is when not given
    std::optional<bool> Rts = std::nullopt;
    bool Multimeter = false;       // the object's meter line handling (raises DTR on opening)
    bool ClosePort = false;        // the object is closed before the settings go on it
    bool IntegerComNumber = false; // the stored COM number is an Integer, not a byte
};

class TSerialInstrument : public TSerialInterface {
public:
    TV_CLASS_NAME(TSerialInstrument)

    void PrepareLine() override;
    void SimStart() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    // Called by the device constructor before its first PropagateAddress.
    void SetLine(const TInstrumentLine& line) { m_line = line; }

private:
    TInstrumentLine m_line;
};

// The level a switching pin last sent: unknown at run start, so that the first step sends it.
inline constexpr uint8_t kLevelUnknown = 2;
// Whether the pin's level (above 2.5) differs from the one last sent; remembers it.
bool LevelToSend(TPin& pin);
// Gives a port count (1..max) channel pins "CH1" .. ("Kanal 1" ..., 0..5): added at the end or
// taken from the end.
void SetChannelPins(TIOPort& port, int32_t count, int32_t max);

// Helpers of the instrument ports: writing a text, and taking the waiting bytes (at most
// maxBytes) into a line splitter.
void WriteText(TSerialPort& port, const std::string& text);
void ReadInto(TSerialPort& port, TLineSplitter& lines, int32_t maxBytes = 1000);
// Reads the bytes waiting at the open port, in order, and hands each to take(char); take
// returns false to stop reading (the rest of the chunk read last is dropped). At most 16 000
// bytes per call, so a peer that never stops sending cannot hold the step; the rest waits.
template <class Take>
void ReadWaitingBytes(TSerialPort& port, Take&& take)
{
    char buffer[1000];
    int32_t waiting = 0;
    for (int chunk = 0; chunk < 16 && (waiting = port.Comm->InQueCount()) > 0; ++chunk) {
        const int32_t got =
            port.Comm->Read(buffer, std::min<int32_t>(waiting, int32_t(sizeof buffer)));
        if (got <= 0)
            return;
        for (int32_t i = 0; i < got; ++i)
            if (!take(buffer[i]))
                return;
    }
}
// The value of a text an instrument sent, read the tolerant way of pin texts (blanks and units
// around it, "," as the point, "$" hexadecimal, TRUE and FALSE); nothing for a text that holds
// no value at all, which then changes no pin.
std::optional<Extended> TextValue(const QString& text);
