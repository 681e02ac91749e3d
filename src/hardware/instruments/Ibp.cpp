/*
 * Polls a device for lines of values and spreads each line over the channel pins. MachEsJetzt
 * moves through its states by m_switchedOn, m_awaiting and the m_pause deadline: switch on, ask,
 * gather bytes up to the line feed, pause, ask again. Too long a silence goes through Restart,
 * which returns to the state that SimStart sets up.
 */
#include "hardware/instruments/Ibp.h"

#include "core/model/Translator.h"
#include "hardware/instruments/ModuleProtocol.h"
#include "platform/Clock.h"
#include "platform/ValueText.h"
#include "ui/PropertySheet.h"

#include <algorithm>

TIBPAInPort::TIBPAInPort()
{
    Name = Translate(QStringLiteral("Kanäle"));
    SetInput(true);
    SetChannelCount(2);
}

void TIBPAInPort::SetChannelCount(int32_t count)
{
    SetChannelPins(*this, count, kIbpMaxChannels);
    SetInput(true);
}

void TIBPAInPort::SimStart()
{
    TSerialPort::SimStart();
    m_buffer.clear();
    m_awaiting = false;
    m_switchedOn = false;
    m_pause.Start(kIbpPauseMs);
}

void TIBPAInPort::SimStop()
{
    // Sent ahead of the base class's stop, while the port can still be written to.
    if (PortOpen(*this))
        WriteText(*this, "HDMCMF\r");
    TSerialPort::SimStop();
}

void TIBPAInPort::Restart()
{
    WriteText(*this, "HDMCMF\r");
    m_buffer.clear();
    m_awaiting = false;
    m_switchedOn = false;
    m_pause.Start(kIbpPauseMs);
}

void TIBPAInPort::MachEsJetzt()
{
    if (!PortOpen(*this) || !m_pause.Due())
        return;
    if (!m_switchedOn) {
        Comm->PurgeIn();
        WriteText(*this, "HDMCMO\r");
        m_switchedOn = true;
        m_lastLine = Clock().TickCount();
        return;
    }
    // Counts from the last complete line or from switching on, so bytes that never end in a line
    // feed do not put off the restart.
    if (Clock().TickCount() - m_lastLine >= kIbpSilenceMs) {
        Restart();
        return;
    }
    if (!m_awaiting) {
        Comm->PurgeIn();
        WriteText(*this, "hdm\r");
        m_awaiting = true;
        return;
    }
    ReadLine();
}

void TIBPAInPort::ReadLine()
{
    ReadWaitingBytes(*this, [this](char c) {
        if (c != '\n') {
            // The byte that finds the buffer full is kept as the first of a new line.
            if (m_buffer.size() >= kIbpMaxLine)
                m_buffer.clear();
            m_buffer.append(c);
            return true;
        }
        ParseLine();
        m_buffer.clear();
        m_lastLine = Clock().TickCount();
        m_awaiting = false;
        m_pause.Start(kIbpPauseMs);
        return false; // the next request drops what follows
    });
}

void TIBPAInPort::ParseLine()
{
    const std::vector<std::string> fields =
        IbpFields(std::string_view(m_buffer.constData(), size_t(m_buffer.size())));
    // Pins without a field go to 0 and surplus fields are ignored: three pins and the line "1/2"
    // give 1, 2 and 0.
    for (size_t i = 0; i < Pins.size(); ++i)
        SetPinValue(*Pins[i], i < fields.size()
                                  ? ParseValue(QString::fromLatin1(fields[i].data(),
                                                                   qsizetype(fields[i].size())))
                                  : 0.0L);
}

const TDeviceDescription TIBP::Description{
    .Name = "TIBP",
    .Ports = {ClassEntry<TIBPAInPort>()},
    .Prefix = {"IBP-"},
    .PaletteName = {"IBP"},
    .Caption = {"IBP"},
    .Category = TPaletteCategory::AndereHersteller};

TIBP::TIBP()
{
    Describe(Description);
    Name = QStringLiteral("IBP");
    SetLine({.Dtr = std::nullopt});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TIBPAInPort>());
    BuildPinList();
    PropagateAddress();
}

void TIBP::getKonfigData()
{
    TSerialInstrument::getKonfigData();
    // The dialog edits this copy; the pins themselves change only in ApplySettings.
    m_dialogChannels = int32_t(Port().Pins.size());
    if (TPropScrollbox* rows = DialogRows())
        rows->AddSpinProp(Translate(QStringLiteral("Kanäle")), m_dialogChannels, 1,
                          kIbpMaxChannels, 90);
}

void TIBP::ApplySettings()
{
    Port().SetChannelCount(m_dialogChannels);
    // The channel count may have added or removed pins, so the device's list is built anew.
    BuildPinList();
    TSerialInstrument::ApplySettings();
}
