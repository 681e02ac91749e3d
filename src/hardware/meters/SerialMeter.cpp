/*
 * Runs a meter on a serial port by polling. Poll takes the arrived bytes and either lets m_timing
 * form frames or cuts them with the kind's Cut; both ways lead to Decode, which fills the channels
 * and reports back whether the frame counted. Requests are started by m_timing or by SetComPort.
 */
#include "hardware/meters/SerialMeter.h"

#include "hardware/framework/kit/StepDeadline.h"

TSerialMeter::TSerialMeter(TSerialMeterKind kind)
    : m_kind(std::move(kind)), m_port(std::make_unique<TCate>()),
      m_timing(m_kind.FrameMs, m_kind.Watchdog)
{
    m_port->SetReadBufferSize(256);
    m_port->SetWriteBufferSize(256);
    m_port->Multimeter = true; // DTR powers the cable
    m_port->BisteGDM = m_kind.RtsPowered;
    m_port->SetBaudRate(m_kind.Baud);
    m_port->SetDatabits(m_kind.Databits);
    m_port->SetParity(m_kind.Parity);
    m_port->SetStopbits(m_kind.Stopbits);

    m_channels.SetCount(m_kind.Channels);
    if (m_kind.OverrangeChannel > 0)
        m_channels.Rename(m_kind.OverrangeChannel, QStringLiteral("Overrange"),
                          QStringLiteral("OL"));
    // Comes last, so a channel's own name wins over "Overrange".
    for (const TChannelName& n : m_kind.Names)
        m_channels.Rename(n.Channel, n.Name, n.ShortName);

    m_timing.OnFrame = [this](const std::string& frame) { return Decode(frame); };
    m_timing.OnRequest = [this] { SendRequest(); };
    m_timing.OnSilence = [this] { m_channels.Zero(); };

    m_poll.setInterval(10);
    connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
}

TSerialMeter::~TSerialMeter()
{
    m_poll.stop();
    m_port->SetPort(0);
}

// False means the frame does not count for the timing. That includes a reading marked Lost,
// although its values are applied.
bool TSerialMeter::Decode(std::string_view frame)
{
    if (!m_firstWindowDropped) {
        m_firstWindowDropped = true;
        return false;
    }
    const auto reading = m_kind.Decode ? m_kind.Decode(frame) : std::nullopt;
    if (!reading)
        return false;
    m_channels.Apply(*reading);
    if (reading->Lost) {
        m_port->PurgeIn();
        m_timing.Lost();
        return false;
    }
    return true;
}

void TSerialMeter::SetComPort(int32_t number)
{
    m_port->SetPort(number);
    m_comPort = number;
    // Drops a delayed request still waiting from the port used before.
    m_requestDue = -1;
    // With a delay set, several requests here become one, as each only moves m_requestDue.
    for (int i = 0; i < m_kind.RequestsOnOpen; ++i)
        SendRequest();
}

void TSerialMeter::Start()
{
    m_channels.Zero();
    m_channels.ClearDisplay();
    // Inverted: true means there is nothing left to drop.
    m_firstWindowDropped = !m_kind.DropFirstWindow;
    m_timing.Start();
    m_poll.start();
}

void TSerialMeter::Stop()
{
    m_poll.stop();
    m_timing.Stop();
}

void TSerialMeter::Poll()
{
    char buffer[256];
    // At most 16 reads of 256 bytes, 4096 in all, so a steady stream cannot hold the GUI thread.
    for (int guard = 0; guard < 16 && m_port->InQueCount() > 0; ++guard) {
        const int32_t n = m_port->Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        const std::string_view bytes(buffer, static_cast<size_t>(n));
        if (!m_kind.Cut) {
            m_timing.Received(bytes);
            continue;
        }
        m_cut.clear();
        m_kind.Cut(bytes, m_cut);
        for (const std::string& frame : m_cut)
            m_timing.FrameCut(Decode(frame));
    }
    m_timing.Poll();
    // A delayed request leaves only from here, so it needs Poll to be running.
    if (m_requestDue >= 0 && ClockMs() >= m_requestDue) {
        m_requestDue = -1;
        WriteRequest();
    }
}

void TSerialMeter::SendRequest()
{
    // A slow meter is asked a while after the request fell due (each new one restarts it).
    if (m_kind.RequestDelayMs > 0 && !m_kind.Request.isEmpty())
        m_requestDue = ClockMs() + m_kind.RequestDelayMs;
    else
        WriteRequest();
}

// An empty request writes nothing, so a streaming meter is never asked.
void TSerialMeter::WriteRequest()
{
    if (!m_kind.Request.isEmpty())
        m_port->Write(m_kind.Request.constData(), static_cast<int32_t>(m_kind.Request.size()));
}
