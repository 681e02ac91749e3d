/*
 * Turns backslash-separated text lines from a COM port into channel values. Each step the port
 * gathers the waiting bytes into m_line, hands a finished line to ParseLine and keeps an
 * unfinished one for the next step. The device owns that single port, puts the user's line
 * settings on the COM object and stores them with the COM number. The channel count travels from
 * the dialog to ApplySettings through one value shared by all devices of this type.
 */
#include "hardware/instruments/UserInterface.h"

#include "core/model/Translator.h"
#include "hardware/instruments/SerialInstrument.h"
#include "hardware/transport/SerialLineSettings.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>

// One variable serves the whole process, so getKonfigData must load this device's count before
// ApplySettings uses it.
int32_t& UserInterfaceChannels()
{
    static int32_t channels = 1;
    return channels;
}

TUserInterfacePort::TUserInterfacePort()
{
    Name = Translate(QStringLiteral("Kanäle"));
    SetInput(true);
    SetChannels(1);
}

void TUserInterfacePort::SetChannels(int32_t count)
{
    SetChannelPins(*this, count, kUserMaxChannels);
}

void TUserInterfacePort::SimStart()
{
    TSerialPort::SimStart();
    // Half a line left from the last run must not be joined to the first bytes of this one.
    m_line.clear();
    m_overlong = false;
    if (PortOpen(*this))
        Comm->PurgeIn();
}

void TUserInterfacePort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    // Either character ends a line, so for "\r\n" the "\n" finds an empty line and changes
    // nothing. If several lines arrive in one step, each is parsed in turn and the last one
    // decides the values.
    ReadWaitingBytes(*this, [this](char c) {
        if (c == '\r' || c == '\n') {
            if (!m_line.isEmpty() && !m_overlong)
                ParseLine(m_line);
            m_line.clear();
            m_overlong = false;
        } else if (m_line.size() < kUserMaxLine) {
            m_line.append(c);
        } else {
            // The surplus bytes are not stored, and the flag makes the line end discard what was
            // gathered, so a cut-off line never reaches the pins.
            m_overlong = true;
        }
        return true;
    });
    // Every channel is stamped in every step, whether a line came or not.
    for (auto& pin : Pins)
        SetPinValue(*pin, GetPinValue(*pin));
}

void TUserInterfacePort::ParseLine(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split('\\');
    for (size_t i = 0; i < Pins.size(); ++i) {
        if (qsizetype(i) >= fields.size()) {
            SetPinValue(*Pins[i], 0.0L);
            continue;
        }
        // Blanks and control characters around the field do not count.
        QByteArray field = fields[qsizetype(i)];
        // The cast matters where char is signed: bytes above 127 would be negative and be stripped
        // as blanks.
        while (!field.isEmpty() && uint8_t(field.front()) <= ' ')
            field.remove(0, 1);
        while (!field.isEmpty() && uint8_t(field.back()) <= ' ')
            field.chop(1);
        if (const std::optional<Extended> value = TextValue(QString::fromLatin1(field)))
            SetPinValue(*Pins[i], *value);
    }
}

const TDeviceDescription TUserInterface::Description{
    .Name = "TUserInterface",
    .Ports = {ClassEntry<TUserInterfacePort>()},
    .Prefix = {"UI-"},
    .PaletteName = {"User Interface"},
    .Caption = {"COM"},
    .Category = TPaletteCategory::RS232};

TUserInterface::TUserInterface()
{
    Describe(Description);
    Name = QStringLiteral("User Interface");
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TUserInterfacePort>());
    BuildPinList();
    PropagateAddress();
}

void TUserInterface::PrepareLine()
{
    TCate& cate = *ComTableEntry(ComNumber);
    if (cate.Port() != 0)
        cate.SetPort(0);
    // The indexes come unchecked from the stream, so they are limited here before they become enum
    // values.
    SetSerialFrame(cate, TBaudRate(std::clamp(Baud, 0, int32_t(TBaudRate::Baud256000))),
                   TDataBits(std::clamp(Databits, 0, int32_t(TDataBits::_8))),
                   TParity(std::clamp(Parity, 0, int32_t(TParity::Space))),
                   TStopBits(std::clamp(Stopbits, 0, int32_t(TStopBits::_2))));
}

void TUserInterface::getKonfigData()
{
    TSerialInterface::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(Translate(QStringLiteral("Parameter")));
    rows->AddComboProp(QStringLiteral("Baud"), Baud, BaudList(), 90);
    rows->AddComboProp(QStringLiteral("Data"), Databits, DatabitsList(), 90);
    rows->AddComboProp(QStringLiteral("Parity"), Parity, ParityList(), 90);
    rows->AddComboProp(QStringLiteral("Stop"), Stopbits, StopbitsList(), 90);
    rows->AddCaptionProp(Translate(QStringLiteral("Kanäle")));
    // The current count is loaded before the spin row is built on the shared value.
    UserInterfaceChannels() = int32_t(Port().Pins.size());
    rows->AddSpinProp(Translate(QStringLiteral("Kanäle")), UserInterfaceChannels(), 1,
                      kUserMaxChannels, 90);
}

void TUserInterface::ApplySettings()
{
    // Pins may appear or vanish here, so the device's pin list is rebuilt before the base applies
    // its settings.
    Port().SetChannels(UserInterfaceChannels());
    BuildPinList();
    TSerialInterface::ApplySettings();
}

void TUserInterface::writeToStream(TWriter& writer)
{
    TSerialInterface::writeToStream(writer);
    writer.WriteInteger(ComNumber);
    // Stop bits go before parity, unlike the order of the fields in the class; readFromStream has
    // to follow the same order.
    writer.WriteInteger(Baud);
    writer.WriteInteger(Databits);
    writer.WriteInteger(Stopbits);
    writer.WriteInteger(Parity);
}

void TUserInterface::readFromStream(TReader& reader)
{
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadInteger());
    Baud = reader.ReadInteger();
    Databits = reader.ReadInteger();
    Stopbits = reader.ReadInteger();
    Parity = reader.ReadInteger();
    PropagateAddress();
}
