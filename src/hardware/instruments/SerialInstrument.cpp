/*
 * Implements the serial instrument base and the helpers its ports share. TInstrumentLine, set by
 * the device constructor, drives the base: it decides the frame put on the COM object, the modem
 * lines set at run start and the width of the stored COM number. The helpers work on open ports
 * and pins and keep no state except what they write into the pin or the splitter.
 */
#include "hardware/instruments/SerialInstrument.h"

#include "core/model/Translator.h"
#include "hardware/transport/SerialLineSettings.h"
#include "platform/Filer.h"
#include "platform/ValueText.h"

#include <algorithm>

void TSerialInstrument::PrepareLine()
{
    TCate& cate = *ComTableEntry(ComNumber);
    if (m_line.ClosePort && cate.Port() != 0)
        cate.SetPort(0);
    SetSerialFrame(cate, m_line.Baud, TDataBits::_8, TParity::None, m_line.Stopbits);
    cate.Multimeter = m_line.Multimeter;
}

void TSerialInstrument::SimStart()
{
    TSerialInterface::SimStart();
    // The base call comes first because the modem lines can only be set on a connected port.
    TCate& cate = GetCate();
    if (!cate.Connected())
        return;
    // This tests whether a level was given, not which one: a stored false still reaches SetRTS and
    // lowers the line.
    if (m_line.Rts)
        cate.SetRTS(*m_line.Rts);
    if (m_line.Dtr)
        cate.SetDTR(*m_line.Dtr);
}

void TSerialInstrument::ApplySettings()
{
    TSerialInterface::ApplySettings();
    PreparePort();
}

void TSerialInstrument::writeToStream(TWriter& writer)
{
    TSerialInterface::writeToStream(writer);
    if (m_line.IntegerComNumber)
        writer.WriteInteger(ComNumber);
    else
        writer.WriteRawByte(uint8_t(ComNumber));
}

void TSerialInstrument::readFromStream(TReader& reader)
{
    TSerialInterface::readFromStream(reader);
    // The flag comes from the constructor and must match the one used when writing, or later reads
    // start at the wrong byte. The number is set before PreparePort because PrepareLine looks up
    // the COM object by it.
    SetComPort(m_line.IntegerComNumber ? reader.ReadInteger() : reader.ReadRawByte());
    PreparePort();
    PropagateAddress();
}

bool LevelToSend(TPin& pin)
{
    // Exactly 2.5 counts as low. The new level is remembered before anything is sent, so a caller
    // that gets true has to send it; the next call returns false.
    const uint8_t level = GetPinValue(pin) > 2.5L ? 1 : 0;
    if (level == pin.SentState)
        return false;
    pin.SentState = level;
    return true;
}

void SetChannelPins(TIOPort& port, int32_t count, int32_t max)
{
    count = std::clamp(count, 1, max);
    // The resize can only shrink; the loop below does the growing. With 3 pins, a count of 5 adds
    // CH4 and CH5, and a count of 2 drops the third. Pins that stay are not touched.
    port.Pins.resize(std::min(port.Pins.size(), size_t(count)));
    for (int32_t n = int32_t(port.Pins.size()) + 1; n <= count; ++n)
        port.AddPin(Translate(QStringLiteral("Kanal")) + QLatin1Char(' ') + QString::number(n),
                    QStringLiteral("CH") + QString::number(n), 0.0L, 5.0L, false);
}

void WriteText(TSerialPort& port, const std::string& text)
{
    if (PortOpen(port) && !text.empty())
        port.Comm->Write(text.data(), int32_t(text.size()));
}

void ReadInto(TSerialPort& port, TLineSplitter& lines, int32_t maxBytes)
{
    if (!PortOpen(port))
        return;
    char buffer[1000];
    // One read per call: with 2500 bytes waiting and the default limit, 1000 are taken and 1500
    // stay queued.
    const int32_t wanted = std::min<int32_t>(std::min(port.Comm->InQueCount(), maxBytes),
                                             int32_t(sizeof buffer));
    if (wanted <= 0)
        return;
    const int32_t got = port.Comm->Read(buffer, wanted);
    if (got > 0)
        lines.Append(buffer, size_t(got));
}

std::optional<Extended> TextValue(const QString& text)
{
    const QString upper = text.toUpper();
    // A text such as "OL" has no digit and neither word, so it yields nothing instead of a number.
    const bool holdsValue = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })
                            || upper.contains(QStringLiteral("TRUE"))
                            || upper.contains(QStringLiteral("FALSE"));
    if (!holdsValue)
        return std::nullopt;
    return ParseValue(text);
}
